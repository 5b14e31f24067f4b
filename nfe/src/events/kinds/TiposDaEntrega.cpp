// Delivery, the interested carrier and financial reconciliation.

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/events/kinds/Tipo.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::eventos {

using namespace platform;

namespace {

std::string DataDoEvento(const Dados& dados) {
  return Concat(TkmrNFeEventos::FormatarDataHora(dados.data_hora), dados.fuso);
}

std::string DataDaEntrega(const Dados& dados) {
  return Concat(TkmrNFeEventos::FormatarDataHora(dados.data_hora_entrega), dados.fuso);
}

// Every full line is ended, the last one too.
std::string Base64Mime(std::string_view bytes) {
  constexpr std::size_t kLinha = 76;
  const std::string base64 = EncodeBase64(bytes);
  std::string linhas;
  for (std::size_t i = 0; i < base64.size(); i += kLinha) {
    linhas.append(base64, i, kLinha);
    if (i + kLinha <= base64.size()) linhas += kCrLf;
  }
  return linhas;
}

// That of a failed attempt is made in the same way.
std::string GerarHashComprovante(const Dados& dados) {
  const std::string imagem = FileExists(dados.imagem) ? Base64Mime(ReadFile(dados.imagem)) : std::string(dados.imagem);
  return vornalt::TkmrVornaltUtils::HashSha1Base64(Concat(dados.chave, imagem));
}

std::string Autorizado(const Dados& dados) { return DocumentoToTag(true, dados.cnpj_cpf_autorizado); }

std::string MontarCondicaoUso(const Dados& dados) {
  if (dados.tp_autorizacao != "1" || dados.tp_autor == "3") return {};
  return MontarTag("xCondUso",
                   "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo "
                   "CNPJ/CPF deste evento a autorizar os transportadores subcontratados ou redespachados a terem "
                   "acesso ao download da NF-e");
}

// A carrier cannot pass the authorisation on.
std::string SemAutorizacaoDoTransportador(std::string_view xml, const Dados& dados) {
  if (dados.tp_autor != "3") return std::string(xml);
  return ReplaceAllText(xml, MontarTag("tpAutorizacao", Escapar(dados.tp_autorizacao)), "");
}

std::string DetalheDoPagamento(const Dados& dados) {
  const Pagamento& p = dados.pagamento;
  const std::pair<std::string_view, std::string_view> campos[] = {
      {"indPag", p.indPag}, {"tPag", p.tPag},       {"xPag", p.xPag},           {"vPag", p.vPag},
      {"dPag", p.dPag},     {"CNPJPag", p.CNPJPag}, {"UFPag", p.UFPag},         {"CNPJIF", p.CNPJIF},
      {"tBand", p.tBand},   {"cAut", p.cAut},       {"CNPJReceb", p.CNPJReceb}, {"UFReceb", p.UFReceb}};
  std::string xml;
  for (const auto& [tag, valor] : campos) {
    if (!valor.empty() || IsOneOf(tag, {"tPag", "vPag", "dPag"})) xml += MontarTag(tag, Escapar(valor));
  }
  return xml;
}

// These kinds are copied only once they are tied to their note.
Copia SeVinculado(std::string_view sufixo, std::string_view nao_autorizado) {
  return {.sufixo = sufixo, .aceitos = {"135"}, .nao_autorizado = nao_autorizado};
}

Tipo ComprovanteDeEntrega() {
  const Regras datas = {SequenciaAte20(),
                        DataValida(),
                        {DataInvalida(&Dados::data_hora_entrega), "Data/Hora da entrega inválida"},
                        FusoValido()};
  const Regras entrega = {
      {EmBranco(&Dados::data_hora_entrega), "Favor preencher a Data da Entrega do Comprovante."},
      {EmBranco(&Dados::documento_recebedor),
       "Favor preencher o Documento de Identificação do assinante do comprovante de entrega."},
      {TamanhoFora(&Dados::documento_recebedor, 2, 20),
       "O Tamanho do campo Documento de Identificação do assinante deve ser de 2 a 20."},
      {EmBranco(&Dados::nome_recebedor), "Favor preencher o nome do assinante do comprovante de entrega."},
      {TamanhoFora(&Dados::nome_recebedor, 2, 60), "O Tamanho do campo Nome do assinante deve ser de 2 a 60."},
      VersaoDe1A20(),
      {EmBranco(&Dados::imagem), "Favor preencher o caminho da imagem capturada do comprovante de entrega."}};
  return {"110130",
          {.modelo = "evento_enviocomprovanteentrega.xml",
           .regras = Juntar({Chave(), Orgao(), OrgaoAutor(), datas, Cnpj(), entrega}),
           .lacunas = {&Dados::tp_evento, Sequencia, &Dados::orgao_autor, &Dados::tp_autor, &Dados::versao_aplicativo,
                       DataDaEntrega, &Dados::documento_recebedor, &Dados::nome_recebedor,
                       Lacuna::Opcional("latGPS", &Dados::latitude), Lacuna::Opcional("longGPS", &Dados::longitude),
                       GerarHashComprovante, DataDoEvento},
           .erro = R"(Um problema foi encontrado durante a geração do XML de envio comprovante entrega: "%s")"},
          {"ENVIOCOMPROVANTEENTREGA", "cent-env", "cent-ret", Rota::kPropria, true},
          SeVinculado("-cent.xml",
                      "Não foi possível gerar o XML Destinatário: O comprovante de entrega não está autorizado.")};
}

Tipo CancelamentoDoComprovante() {
  const Regra protocolo = ProtocoloDe15(
      "O Tamanho do campo Protocolo de autorização do evento de entrega deve conter exatamente 15 dígitos.");
  return {"110131",
          {.modelo = "evento_cancelacomprovanteentrega.xml",
           .regras = Juntar({Chave(),
                             Orgao(),
                             OrgaoAutor(),
                             {SequenciaAte20(), DataValida(), FusoValido()},
                             Cnpj(),
                             {VersaoDe1A20(), protocolo}}),
           .lacunas = {&Dados::tp_evento, Sequencia, &Dados::orgao_autor, &Dados::tp_autor, &Dados::versao_aplicativo,
                       &Dados::protocolo},
           .erro = "Um problema foi encontrado durante a geração do XML de envio do cancelamento comprovante entrega: "
                   "\"%s\""},
          {"CANCELACOMPROVANTEENTREGA", "canccent-env", "canccent-ret", Rota::kPropria, true},
          SeVinculado("-canccent.xml",
                      "Não foi possível gerar o XML Destinatário: "
                      "O cancelamento do comprovante de entrega não está autorizado.")};
}

Tipo InsucessoNaEntrega() {
  const Regras datas = {SequenciaAte99(),
                        DataValida(),
                        {DataInvalida(&Dados::data_hora_entrega), "Data/Hora da tentativa de entrega inválida"},
                        FusoValido()};
  const Regras tentativa = {
      {EmBranco(&Dados::data_hora_entrega), "Favor preencher a Data da tentativa de entrega."},
      VersaoDe1A20(),
      {EmBranco(&Dados::imagem), "Favor preencher o caminho da imagem capturada da tentativa de entrega."}};
  return {"110192",
          {.modelo = "evento_insucessoentrega.xml",
           .regras = Juntar({Chave(), Orgao92(), OrgaoAutor(), datas, Cnpj(), tentativa}),
           .lacunas = {&Dados::tp_evento, Sequencia, &Dados::orgao_autor, &Dados::versao_aplicativo, DataDaEntrega,
                       Lacuna::Opcional("nTentativa", &Dados::tentativa), &Dados::tp_motivo,
                       Lacuna::Opcional("xJustMotivo", &Dados::texto), Lacuna::Opcional("latGPS", &Dados::latitude),
                       Lacuna::Opcional("longGPS", &Dados::longitude), GerarHashComprovante, DataDoEvento},
           .erro = R"(Um problema foi encontrado durante a geração do XML de envio insucesso na entrega: "%s")"},
          {"ENVIOINSUCESSOENTREGA", "ient-env", "ient-ret", Rota::kPropria, true},
          SeVinculado("-ient.xml",
                      "Não foi possível gerar o XML Destinatário: O insucesso na entrega não está autorizado.")};
}

Tipo CancelamentoDoInsucesso() {
  const Regra protocolo = ProtocoloDe15(
      "O Tamanho do campo Protocolo de autorização do evento de insucesso na entrega deve conter exatamente 15 "
      "dígitos.");
  return {"110193",
          {.modelo = "evento_cancelainsucessoentrega.xml",
           .regras = Juntar({Chave(),
                             Orgao92(),
                             OrgaoAutor(),
                             {SequenciaAte99(), DataValida(), FusoValido()},
                             Cnpj(),
                             {VersaoDe1A20(), protocolo}}),
           .lacunas = {&Dados::tp_evento, Sequencia, &Dados::orgao_autor, &Dados::versao_aplicativo, &Dados::protocolo},
           .erro = "Um problema foi encontrado durante a geração do XML de envio do cancelamento de insucesso na "
                   "entrega: \"%s\""},
          {"CANCELAINSUCESSOENTREGA", "cancient-env", "cancient-ret", Rota::kPropria, true},
          SeVinculado("-cancient.xml",
                      "Não foi possível gerar o XML Destinatário: "
                      "O cancelamento do Insucesso na entrega não está autorizado.")};
}

Tipo AtorInteressado() {
  const Regras autorizado = {{EmBranco(&Dados::cnpj_cpf_autorizado), "Favor preencher CNPJ/CPF do Autorizado."},
                             {NemNumeroNemCnpj(&Dados::cnpj_cpf_autorizado),
                              "CNPJ/CPF do Autorizado deve conter apenas números, ou ser um CNPJ alfanumérico válido."},
                             {NemCnpjNemCpf(&Dados::cnpj_cpf_autorizado),
                              "CNPJ do Autorizado deve conter 14 dígitos ou 11 dígitos quando for CPF."}};
  return {"110150",
          {.modelo = "evento_envioatorinteressado.xml",
           .regras = Juntar(
               {Chave(), Orgao(), OrgaoAutor(), {SequenciaAte20(), DataValida(), FusoValido()}, Cnpj(), autorizado}),
           .lacunas = {&Dados::tp_evento, Sequencia, &Dados::orgao_autor, &Dados::tp_autor, &Dados::versao_aplicativo,
                       Autorizado, &Dados::tp_autorizacao, MontarCondicaoUso},
           .acabamento = SemAutorizacaoDoTransportador,
           .erro = R"(Um problema foi encontrado durante a geração do XML de envio: "%s")"},
          {"ENVIOATORINTERESSADO", "atorint-env", "atorint-ret", Rota::kPropria, true},
          SeVinculado("-atorint.xml",
                      "Não foi possível gerar o XML Destinatário: O evento Ator Interessado não está autorizado.")};
}

Tipo ConciliacaoFinanceira() {
  return {"110750",
          {.modelo = "evento_conciliacaofinanceira.xml",
           .regras = Juntar({Chave(), Orgao92(), {SequenciaAte99(), DataValida(), FusoValido()}, Cnpj()}),
           .lacunas = {&Dados::tp_evento, Sequencia, &Dados::versao_aplicativo, DetalheDoPagamento},
           .erro = R"(Um problema foi encontrado durante a geração do XML de envio de Conciliação Financeira: "%s")"},
          {.comando = "ENVIOCONCILIACAOFINANCEIRA",
           .log_envio = "econf-env",
           .log_retorno = "econf-ret",
           .limita_tamanho = true,
           .logs_com_chave = true},
          SeVinculado("-econf.xml",
                      "Não foi possível gerar o XML Destinatário: A Conciliação Financeira não está autorizada.")};
}

Tipo CancelamentoDaConciliacao() {
  const Regra protocolo = ProtocoloDe15(
      "O Tamanho do campo Protocolo de autorização do evento de Conciliação Financeira deve conter exatamente 15 "
      "dígitos.");
  return {
      "110751",
      {.modelo = "evento_cancelaconciliacaofinanceira.xml",
       .regras = Juntar(
           {Chave(), Orgao92(), {SequenciaAte99(), DataValida(), FusoValido()}, Cnpj(), {VersaoDe1A20(), protocolo}}),
       .lacunas = {&Dados::tp_evento, Sequencia, &Dados::versao_aplicativo, &Dados::protocolo},
       .erro = "Um problema foi encontrado durante a geração do XML de envio do Cancelamento de Conciliação "
               "Financeira: \"%s\""},
      {"CANCELACONCILIACAOFINANCEIRA", "canceconf-env", "canceconf-ret", Rota::kGenerica, true},
      SeVinculado("-canceconf.xml",
                  "Não foi possível gerar o XML Destinatário: "
                  "O cancelamento da Conciliação Financeira não está autorizado.")};
}

}  // namespace

std::vector<Tipo> TiposDaEntrega() {
  return {ComprovanteDeEntrega(), CancelamentoDoComprovante(), InsucessoNaEntrega(),       CancelamentoDoInsucesso(),
          AtorInteressado(),      ConciliacaoFinanceira(),     CancelamentoDaConciliacao()};
}

}  // namespace kmr::nfe::eventos
