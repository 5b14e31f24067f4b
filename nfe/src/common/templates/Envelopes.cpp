// The SOAP 1.2 envelope of each web service.

#include "nfe/src/common/templates/Modelo.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::templates {

using platform::Concat;
using platform::ReplaceAll;
using platform::ReplaceEach;

namespace {

// An XML declaration may stand only at the very start of a document, so this has to be the first
// piece of each Concat that uses it.
constexpr std::string_view kDeclaracao = R"(<?xml version="1.0" encoding="utf-8"?>)";

// The start of an envelope under the prefix soap12 that declares XSI and XSD.
constexpr std::string_view kSoap12 =
    R"(<soap12:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
    R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:soap12="http://www.w3.org/2003/05/soap-envelope">)";

// Most envelopes of layout 3.10 are this one, with the service's name and the version of its data.
std::string Layout310(std::string_view servico, std::string_view versao_dados) {
  // Only {servico} and {versao} are filled here; {nfe} stays until LoadTemplate replaces it. Two
  // %s holes remain, the state code and then the request, and the caller must give its values in
  // that order. For "NfeConsulta2" and "3.10" both namespaces end in /wsdl/NfeConsulta2 and
  // versaoDados holds 3.10.
  return ReplaceEach(
      Concat(
          kDeclaracao, kSoap12,
          R"(<soap12:Header><nfeCabecMsg xmlns="{nfe}/wsdl/{servico}"><cUF>%s</cUF>)"
          R"(<versaoDados>{versao}</versaoDados></nfeCabecMsg></soap12:Header>)"
          R"(<soap12:Body><nfeDadosMsg xmlns="{nfe}/wsdl/{servico}">%s</nfeDadosMsg></soap12:Body></soap12:Envelope>)"),
      {{"{servico}", servico}, {"{versao}", versao_dados}});
}

// And most of layout 4.00 this one, with the service's name and the prefix of its namespace.
std::string Layout400(std::string_view servico, std::string_view prefixo) {
  // One %s hole remains, for the request, as this header is empty. The prefix stands in the
  // namespace declaration and in both tags of nfeDadosMsg, so all three must change together or
  // the XML is no longer well formed. This form has no XML declaration.
  return ReplaceEach(
      R"(<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope" xmlns:{prefixo}="{nfe}/wsdl/{servico}">)"
      R"(<soap:Header/><soap:Body><{prefixo}:nfeDadosMsg>%s</{prefixo}:nfeDadosMsg></soap:Body></soap:Envelope>)",
      {{"{servico}", servico}, {"{prefixo}", prefixo}});
}

// The queries of the national environment: under the prefix soap without XSI and XSD, with the state code in the
// header, or with an empty header.
std::string ConsultaComEstado(std::string_view servico, std::string_view versao_dados) {
  // The holes are those of Layout310, in the same order: state code, then request.
  return ReplaceEach(
      Concat(kDeclaracao, R"(<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope">)",
             R"(<soap:Header><nfeCabecMsg xmlns="{nfe}/wsdl/{servico}"><cUF>%s</cUF>)"
             R"(<versaoDados>{versao}</versaoDados></nfeCabecMsg></soap:Header>)"
             R"(<soap:Body><nfeDadosMsg xmlns="{nfe}/wsdl/{servico}">%s</nfeDadosMsg></soap:Body></soap:Envelope>)"),
      {{"{servico}", servico}, {"{versao}", versao_dados}});
}

// With no state code in the header, the request is the only hole. A caller that changes between
// this form and ConsultaComEstado must change its number of values too.
std::string ConsultaSemEstado(std::string_view servico) {
  return ReplaceAll(
      Concat(kDeclaracao, R"(<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope">)",
             R"(<soap:Header></soap:Header>)"
             R"(<soap:Body><nfeDadosMsg xmlns="{nfe}/wsdl/{servico}">%s</nfeDadosMsg></soap:Body></soap:Envelope>)"),
      "{servico}", servico);
}

// The services whose envelopes are the two usual forms.
struct Servico {
  std::string_view nome;
  std::string_view servico310;
  // Goes into the 3.10 form alone; Layout400 has no place for a data version.
  std::string_view versao_dados;
  std::string_view servico400;
  std::string_view prefixo;
};

constexpr Servico kServicos[] = {
    // name, layout 3.10: service and versaoDados, layout 4.00: service and prefix
    {"pedido_enviarnfe.soap", "NfeAutorizacao", "3.10", "NFeAutorizacao4", "nfe"},
    {"pedido_consultarecibo.soap", "NfeRetAutorizacao", "3.10", "NFeRetAutorizacao4", "nfer"},
    {"pedido_consultanf.soap", "NfeConsulta2", "3.10", "NFeConsultaProtocolo4", "nfec"},
    {"pedido_inutilizarnf.soap", "NfeInutilizacao2", "3.10", "NFeInutilizacao4", "nfe"},
    {"envio.soap", "RecepcaoEvento", "1.00", "NFeRecepcaoEvento4", "nfer"},
};

}  // namespace

std::vector<Modelo> Envelopes() {
  // These differ from the usual pair. Replacing "soap12" also renames the xmlns declaration, so
  // the new prefix stays bound, and replacing "nfeDadosMsg" changes the opening and the closing
  // tag alike. In 4.00 consulta_dest.soap and evento_downloadnfe.soap take state code and request
  // for "AN" but the request alone for other states. An entry without a layout310 text serves 3.10
  // with its general one.
  std::vector<Modelo> modelos = {
      {.nome = "pedido_status.soap",
       .texto = Layout400("NFeStatusServico4", "nfes"),
       .layout310 = ReplaceAll(Layout310("NfeStatusServico2", "3.10"), "soap12", "SOAP-ENV")},
      {.nome = "pedido_enviarnfezip.soap",
       .texto = Concat(R"(<?xml version="1.0" encoding="UTF-8"?>)", kSoap12,
                       R"(<soap12:Body><nfeDadosMsgZip xmlns="{nfe}/wsdl/NFeAutorizacao4">%s</nfeDadosMsgZip>)"
                       R"(</soap12:Body></soap12:Envelope>)"),
       .layout310 = ReplaceAll(Layout310("NfeAutorizacao", "3.10"), "nfeDadosMsg", "nfeDadosMsgZip")},
      {.nome = "pedido_consultacadastro.soap",
       .texto = Concat(kDeclaracao, kSoap12,
                       R"(<soap12:Header/><soap12:Body><consultaCadastro xmlns="{nfe}/wsdl/CadConsultaCadastro4">)"
                       R"(<nfeDadosMsg>%s</nfeDadosMsg></consultaCadastro></soap12:Body></soap12:Envelope>)"),
       .layout310 = Layout310("CadConsultaCadastro2", "2.00"),
       .direto = Concat(kDeclaracao, kSoap12,
                        R"(<soap12:Body><nfeDadosMsg xmlns="{nfe}/wsdl/CadConsultaCadastro4">%s</nfeDadosMsg>)"
                        R"(</soap12:Body></soap12:Envelope>)")},
      {.nome = "consulta_dest.soap",
       .texto = ConsultaSemEstado("NfeConsultaDest"),
       .layout310 = ConsultaComEstado("NfeConsultaDest", "1.01"),
       .nacional = ConsultaComEstado("NfeConsultaDest", "1.01")},
      {.nome = "evento_downloadnfe.soap",
       .texto = ConsultaSemEstado("NfeDownloadNF"),
       .layout310 = ConsultaComEstado("NfeDownloadNF", "1.00"),
       .nacional = ConsultaComEstado("NfeDownloadNF", "1.00")},

      // One form for both layouts.
      {"consulta_dfe.soap",
       Concat(kDeclaracao, kSoap12,
              R"(<soap12:Body><nfeDistDFeInteresse xmlns="{nfe}/wsdl/NFeDistribuicaoDFe"><nfeDadosMsg>%s</nfeDadosMsg>)"
              R"(</nfeDistDFeInteresse></soap12:Body></soap12:Envelope>)")},
      {"consulta_gtin.soap",
       Concat(kDeclaracao, kSoap12,
              R"(<soap12:Body><ccgConsGTIN xmlns="{nfe}/wsdl/ccgConsGtin"><nfeDadosMsg>%s</nfeDadosMsg></ccgConsGTIN>)"
              R"(</soap12:Body></soap12:Envelope>)")},
  };
  for (const Servico& servico : kServicos) {
    // The fields nacional and direto stay empty, so in 4.00 these services have one text for all
    // states.
    modelos.push_back({.nome = servico.nome,
                       .texto = Layout400(servico.servico400, servico.prefixo),
                       .layout310 = Layout310(servico.servico310, servico.versao_dados)});
  }
  return modelos;
}

}  // namespace kmr::nfe::templates
