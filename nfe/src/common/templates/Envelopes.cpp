// The SOAP 1.2 envelope of each web service.

#include "nfe/src/common/templates/Modelo.h"
#include "nfe/src/common/utils/Texto.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe::templates {

using namespace platform;

namespace {

struct Forma {
  std::string_view declaracao;
  std::string_view prefixo;
  bool declara_xsi = false;
};

constexpr Forma kSoap12{kDeclaracaoMinuscula, "soap12", true};
constexpr Forma kSoap12Maiusculo{kDeclaracaoMaiuscula, "soap12", true};
constexpr Forma kSoapEnv{kDeclaracaoMinuscula, "SOAP-ENV", true};
constexpr Forma kSoap{kDeclaracaoMinuscula, "soap"};
constexpr Forma kSoapSemDeclaracao{"", "soap"};

struct Envelope {
  std::string_view nome;
  Variante variante = Variante::kComum;
  std::string_view servico;
  Forma forma = kSoap12;
  std::string_view versao_dados;     // asks for the header with the state code
  std::string_view cabecalho;        // or for this one, as written
  std::string_view prefixo_servico;  // declared on the envelope; otherwise the service is the default namespace
  std::string_view operacao;         // an element around the message
  std::string_view mensagem = "nfeDadosMsg";
};

constexpr Envelope Layout310(std::string_view nome, std::string_view servico, std::string_view versao_dados = "3.10",
                             Forma forma = kSoap12) {
  return {
      .nome = nome, .variante = Variante::kLayout310, .servico = servico, .forma = forma, .versao_dados = versao_dados};
}

constexpr Envelope Layout400(std::string_view nome, std::string_view servico, std::string_view prefixo) {
  return {.nome = nome,
          .servico = servico,
          .forma = kSoapSemDeclaracao,
          .cabecalho = "<soap:Header/>",
          .prefixo_servico = prefixo};
}

constexpr Envelope Nacional(Envelope envelope) {
  envelope.variante = Variante::kNacional;
  return envelope;
}

constexpr Envelope Compactado(Envelope envelope) {
  envelope.mensagem = "nfeDadosMsgZip";
  return envelope;
}

constexpr Envelope kConsultaDest = Layout310("consulta_dest.soap", "NfeConsultaDest", "1.01", kSoap);
constexpr Envelope kDownload = Layout310("evento_downloadnfe.soap", "NfeDownloadNF", "1.00", kSoap);

constexpr Envelope SemEstado(const Envelope& base) {
  return {.nome = base.nome, .servico = base.servico, .forma = base.forma, .cabecalho = "<soap:Header></soap:Header>"};
}

constexpr Envelope kEnvelopes[] = {
    Layout310("pedido_status.soap", "NfeStatusServico2", "3.10", kSoapEnv),
    Layout400("pedido_status.soap", "NFeStatusServico4", "nfes"),
    Layout310("pedido_enviarnfe.soap", "NfeAutorizacao"),
    Layout400("pedido_enviarnfe.soap", "NFeAutorizacao4", "nfe"),
    Compactado(Layout310("pedido_enviarnfezip.soap", "NfeAutorizacao")),
    Compactado({.nome = "pedido_enviarnfezip.soap", .servico = "NFeAutorizacao4", .forma = kSoap12Maiusculo}),
    Layout310("pedido_consultarecibo.soap", "NfeRetAutorizacao"),
    Layout400("pedido_consultarecibo.soap", "NFeRetAutorizacao4", "nfer"),
    Layout310("pedido_consultanf.soap", "NfeConsulta2"),
    Layout400("pedido_consultanf.soap", "NFeConsultaProtocolo4", "nfec"),
    Layout310("pedido_inutilizarnf.soap", "NfeInutilizacao2"),
    Layout400("pedido_inutilizarnf.soap", "NFeInutilizacao4", "nfe"),
    Layout310("envio.soap", "RecepcaoEvento", "1.00"),
    Layout400("envio.soap", "NFeRecepcaoEvento4", "nfer"),
    Layout310("pedido_consultacadastro.soap", "CadConsultaCadastro2", "2.00"),
    {.nome = "pedido_consultacadastro.soap", .variante = Variante::kCadastroDireto, .servico = "CadConsultaCadastro4"},
    {.nome = "pedido_consultacadastro.soap",
     .servico = "CadConsultaCadastro4",
     .cabecalho = "<soap12:Header/>",
     .operacao = "consultaCadastro"},
    kConsultaDest,
    Nacional(kConsultaDest),
    SemEstado(kConsultaDest),
    kDownload,
    Nacional(kDownload),
    SemEstado(kDownload),
    {.nome = "consulta_dfe.soap", .servico = "NFeDistribuicaoDFe", .operacao = "nfeDistDFeInteresse"},
    {.nome = "consulta_gtin.soap", .servico = "ccgConsGtin", .operacao = "ccgConsGTIN"},
};

std::string Montar(const Envelope& envelope) {
  const std::string servico = Concat("{nfe}/wsdl/", envelope.servico);
  const auto soap = [&](std::string_view nome) { return Concat(envelope.forma.prefixo, ":", nome); };
  const auto do_servico = [&](std::string_view nome, std::string_view conteudo) {
    if (!envelope.prefixo_servico.empty()) return MontarTag(Concat(envelope.prefixo_servico, ":", nome), conteudo);
    return Concat("<", nome, " xmlns=\"", servico, "\">", conteudo, "</", nome, ">");
  };

  std::string xml = Concat(envelope.forma.declaracao, "<", soap("Envelope"));
  if (envelope.forma.declara_xsi) {
    xml += R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema")";
  }
  xml += Concat(" xmlns:", envelope.forma.prefixo, "=\"", kSoap12Namespace, "\"");
  if (!envelope.prefixo_servico.empty()) xml += Concat(" xmlns:", envelope.prefixo_servico, "=\"", servico, "\"");
  xml += Concat(">", envelope.cabecalho);
  if (!envelope.versao_dados.empty()) {
    xml +=
        MontarTag(soap("Header"), do_servico("nfeCabecMsg", Campos(Concat("cUF versaoDados=", envelope.versao_dados))));
  }
  const std::string corpo = envelope.operacao.empty()
                                ? do_servico(envelope.mensagem, "%s")
                                : do_servico(envelope.operacao, MontarTag(envelope.mensagem, "%s"));
  return Concat(xml, MontarTag(soap("Body"), corpo), "</", soap("Envelope"), ">");
}

}  // namespace

std::vector<Modelo> Envelopes() {
  std::vector<Modelo> modelos;
  for (const Envelope& envelope : kEnvelopes) modelos.push_back({envelope.nome, Montar(envelope), envelope.variante});
  return modelos;
}

}  // namespace kmr::nfe::templates
