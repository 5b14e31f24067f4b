/*
 * Turns each request to the tax authority into one SOAP call and gives back the reply. A public
 * call builds its XML from a template, or takes a lot that is ready, and hands it to Postar.
 * Postar finds the route in kRotas, looks up the address, wraps the XML in an envelope and posts
 * it through Vornalt, and ExtrairRetorno then cuts the useful element out of the answer. Two
 * versions are at work: geracao_ chooses the route and how the reply is read, while VersaoManual
 * of nfe_data_ chooses the templates. A service that has no route or no template ends in
 * RecusarServico, which throws before anything is sent.
 */
#include "nfe/src/component/kmrNFeInterface.h"

#include "backends/vornalt/kmrVornalt.h"
#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeTemplates.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;
using enum TVersaoManual;
using enum TkmrNFEInterface::Servico;

namespace {

// The SOAP action is the namespace of `wsdl` followed by `operacao`. The spellings are the tax authority's own.
struct Rota {
  // The oldest generation that the row serves. Later ones use it too, unless a row for the same
  // service stands above it.
  TVersaoManual desde;
  TkmrNFEInterface::Servico servico;
  std::string_view chave;  // in the servers list
  std::string_view wsdl;
  // Keeps its leading slash, since it is appended to the namespace as it stands. When empty, the
  // namespace alone is the action.
  std::string_view operacao;
  std::string_view resultado;
};

// The newest first. From manual 4.0 on, the keys of the oldest rows end in "2".
constexpr Rota kRotas[] = {
    {vm60, kStatus, "NfeStatusServico4", "NfeStatusServico4", "/nfeStatusServicoNF", "nfeStatusServicoNFResult"},
    {vm60, kConsulta, "NfeConsulta4", "NfeConsulta4", "/nfeConsultaNF", "nfeConsultaNFResult"},
    {vm60, kInutilizacao, "NfeInutilizacao4", "NfeInutilizacao4", "/nfeInutilizacaoNF", "nfeInutilizacaoNFResult"},
    {vm60, kLote, "NfeRecepcao4", "NfeAutorizacao4", "/NfeAutorizacaoLote", "nfeAutorizacaoLoteResult"},
    {vm60, kLoteZip, "NfeRecepcao4", "NfeAutorizacao4", "/nfeAutorizacaoLoteZIP", "nfeAutorizacaoLoteZIPResult"},
    {vm60, kSincronoZip, "NfeRecepcao4", "NfeAutorizacao4", "/NfeAutorizacaoLoteZip", "nfeAutorizacaoLoteZipResult"},
    {vm60, kRecibo, "NfeRetRecepcao4", "NFeRetAutorizacao4", "/NFeRetAutorizacao4", "nfeConsultaNFResult"},
    {vm60, kCadastro, "CadConsulta4", "CadConsultaCadastro4", "/consultaCadastro", "consultaCadastro2Result"},
    {vm60, kGtin, "GTINConsulta1", "ccgConsGtin", "/ws/ccgConsGTIN/ccgConsGTIN", "ccgConsGTINResponse"},

    {vm50a, kStatus, "NfeStatusServico3", "NfeStatusServico3", "/nfeStatusServicoNF", "nfeStatusServicoNFResult"},
    {vm50a, kConsulta, "NfeConsulta3", "NfeConsulta3", "/nfeConsultaNF", "nfeConsultaNFResult"},
    {vm50a, kInutilizacao, "NfeInutilizacao3", "NfeInutilizacao3", "/nfeInutilizacaoNF", "nfeInutilizacaoNFResult"},
    {vm50a, kLote, "NfeRecepcao3", "NfeAutorizacao", "/NfeAutorizacaoLote", "nfeAutorizacaoLoteResult"},
    {vm50a, kLoteZip, "NfeRecepcao3", "NfeAutorizacao", "/nfeAutorizacaoLoteZip", "nfeAutorizacaoLoteZipResult"},
    {vm50a, kSincronoZip, "NfeRecepcao3", "NfeAutorizacao", "/NfeAutorizacaoLoteZip", "nfeAutorizacaoLoteZipResult"},
    {vm50a, kRecibo, "NfeRetRecepcao3", "NfeRetAutorizacao", "/NfeRetAutorizacaoLote", "NfeRetAutorizacaoLoteResult"},
    {vm50a, kCadastro, "CadConsulta3", "CadConsultaCadastro2", "/consultaCadastro2", "consultaCadastro2Result"},

    {vm30, kStatus, "NfeStatusServico", "NfeStatusServico2", "/nfeStatusServicoNF2", "nfeStatusServicoNF2Result"},
    {vm30, kCancelamento, "NfeCancelamento", "NfeCancelamento2", "/nfeCancelamentoNF2", "nfeCancelamentoNF2Result"},
    {vm30, kConsulta, "NfeConsulta", "NfeConsulta2", "/nfeConsultaNF2", "nfeConsultaNF2Result"},
    {vm30, kInutilizacao, "NfeInutilizacao", "NfeInutilizacao2", "/nfeInutilizacaoNF2", "nfeInutilizacaoNF2Result"},
    {vm30, kLote, "NfeRecepcao", "NfeRecepcao2", "/nfeRecepcaoLote2", "nfeRecepcaoLote2Result"},
    {vm30, kRecibo, "NfeRetRecepcao", "NfeRetRecepcao2", "/nfeRetRecepcao2", "nfeRetRecepcao2Result"},
    {vm30, kCadastro, "CadConsulta", "CadConsultaCadastro2", "", "CadConsultaCadastroNF2Result"},
};

// Names the outer SOAP template; the inner request has its own, mostly of the same base name but
// ending in ".xml". Both compressed services share one envelope, as they differ only in the
// operation called.
std::string_view NomeDoEnvelope(TkmrNFEInterface::Servico servico) {
  switch (servico) {
    case kStatus: return "pedido_status.soap";
    case kCancelamento: return "pedido_cancelarnf.soap";
    case kConsulta: return "pedido_consultanf.soap";
    case kInutilizacao: return "pedido_inutilizarnf.soap";
    case kLote: return "pedido_enviarnfe.soap";
    case kLoteZip:
    case kSincronoZip: return "pedido_enviarnfezip.soap";
    case kRecibo: return "pedido_consultarecibo.soap";
    case kCadastro: return "pedido_consultacadastro.soap";
    case kGtin: return "consulta_gtin.soap";
  }
  return {};
}

// Only the template is cleaned: the signed text must reach the tax authority as it is.
std::string ComAssinado(std::string_view modelo, std::string_view assinado) {
  // An XML declaration may stand only at the very start of a document, so both texts lose theirs
  // before one goes inside the other. Trim touches only the white space around the signed element,
  // which leaves the signed content unchanged.
  return Format(RemoveChars(RemoverDeclaracaoXml(modelo), kCrLf), Trim(RemoverDeclaracaoXml(assinado)));
}

}  // namespace

std::unique_ptr<TkmrNFEInterface> CriarInterfaceNFe(TVersaoManual versao, const TNFeData& nfe_data,
                                                    const vornalt::TkmrVornalt& vornalt) {
  switch (versao) {
    // Manual vm202a has no class of its own and is served by that of vm30.
    case vm202a:
    case vm30: return std::make_unique<TkmrNFE30Intf>(nfe_data, vornalt);
    case vm40: return std::make_unique<TkmrNFE40Intf>(nfe_data, vornalt);
    case vm50: return std::make_unique<TkmrNFE50Intf>(nfe_data, vornalt);
    case vm50a: return std::make_unique<TkmrNFE50aIntf>(nfe_data, vornalt);
    case vm60: return std::make_unique<TkmrNFE60Intf>(nfe_data, vornalt);
  }
  // Reached only by a value outside the cases above, so a caller that casts a number to the enum
  // must be ready for null.
  return nullptr;
}

// Before vm50a the templates are files in a folder for each state, and their accents are removed
// after reading. From vm50a on they come from TkmrNFeTemplates, where an empty text means that the
// version or state lacks the service.
std::string TkmrNFEInterface::LoadTemplate(std::string_view nome) const {
  if (nfe_data_.VersaoManual < vm50a) {
    const std::string pasta = TkmrVornaltUtils::ExpandPath(Concat(nfe_data_.DiretorioTemplates, nfe_data_.UF, "/"));
    return TkmrVornaltUtils::RemoveAccents(LerArquivoDeTemplate(Concat(pasta, nome), DiretorioLogErro));
  }
  std::string modelo = TkmrNFeTemplates::LoadTemplate(nfe_data_.VersaoManual, nfe_data_.UF, nome, &nfe_data_);
  if (modelo.empty()) RecusarServico();
  return modelo;
}

// Must not return: Postar reads the route right after this check, and would otherwise dereference
// the end of the table.
void TkmrNFEInterface::RecusarServico() const {
  throw EkmrNFeException(Fmt("Serviço não disponível na versão %s do manual.", VersaoManualToStr(geracao_)),
                         DiretorioLogErro);
}

// In the two SVC contingency modes the address comes from the section named after the mode, not
// from that of the state. A missing servers list counts as an empty address, which throws when
// `validar` is set and is returned as empty otherwise.
std::string TkmrNFEInterface::GetWSAddress(std::string_view ws_name, bool validar) const {
  const TModoOperacao modo = nfe_data_.ModoOperacao;
  const bool svc = modo == TModoOperacao::moSVCAN || modo == TModoOperacao::moSVCRS;
  const std::string secao = svc ? ModoOperacaoToStr(modo) : nfe_data_.UF;
  std::string endereco = nfe_data_.ServersIni ? nfe_data_.ServersIni->ReadString(secao, ws_name) : "";
  if (endereco.empty() && validar) {
    throw EkmrNFeAddressException(
        Fmt("Servidor para %s não definido no arquivo: %s", ws_name, nfe_data_.ServersIniFileName), DiretorioLogErro);
  }
  return endereco;
}

std::string TkmrNFEInterface::Postar(Servico servico, std::string_view pedido) const {
  // Some states offer only the older register query, which the settings then ask for.
  const TVersaoManual geracao = servico == kCadastro && nfe_data_.VersaoManual == vm50a ? vm50a : geracao_;
  // The first match wins, so the newest-first order of the table is what picks the right row. For
  // kStatus at vm50a the vm60 row is too new and "NfeStatusServico3" is taken; at vm40 the search
  // goes down to the vm30 row. kGtin has a row for vm60 alone, so older generations are refused.
  const Rota* rota =
      std::ranges::find_if(kRotas, [&](const Rota& r) { return r.servico == servico && r.desde <= geracao; });
  if (rota == std::end(kRotas)) RecusarServico();

  // At vm40 the status row of vm30 gives the key "NfeStatusServico2", while at vm30 itself it
  // stays "NfeStatusServico". The WSDL name is the same for both.
  const std::string url = GetWSAddress(Concat(rota->chave, rota->desde == vm30 && geracao > vm30 ? "2" : ""), true);
  std::string corpo = TkmrVornaltUtils::Escape(pedido);
  if (servico == kLoteZip || servico == kSincronoZip) corpo = TkmrVornaltUtils::CompressBase64Gz(corpo);
  const std::string modelo = LoadTemplate(NomeDoEnvelope(servico));
  // Envelopes of vm60 have one slot, for the body. Older ones take the state's code first, so a
  // template paired with a route of the other kind would be filled wrongly.
  const std::string envelope = rota->desde == vm60 ? Format(modelo, corpo) : Format(modelo, nfe_data_.LocalCode, corpo);

  const std::string wsdl = Concat(kNFeNamespace, "/wsdl/", rota->wsdl);
  // The GTIN service has its own base address for the action, but `wsdl` is still passed on as the
  // namespace.
  const std::string acao = Concat(servico == kGtin ? EnderecoGTIN : wsdl, rota->operacao);
  return ExtrairRetorno(vornalt_.PostSOAP(url, envelope, acao, rota->resultado, wsdl));
}

// Gives the reply element without its SOAP wrapping. Before vm50a, or when the text is not
// well-formed XML, the answer is returned untouched, so callers must not count on getting XML.
std::string TkmrNFEInterface::ExtrairRetorno(std::string resposta) const {
  const std::optional<XmlDocument> documento = geracao_ >= vm50a ? XmlDocument::TryParse(resposta) : std::nullopt;
  if (!documento) return resposta;
  const XmlNode raiz = documento->Root();
  // The search starts at the document node, above the root, so that a reply whose root is itself
  // the wanted element is found too.
  const auto sempre = [&](std::string_view nome) { return documento->Node().Descendant(nome); };
  const auto desde_60 = [&](std::string_view nome) { return geracao_ == vm60 ? sempre(nome) : XmlNode(); };
  const XmlNode no_corpo = raiz.LocalName() == "Envelope" ? raiz.Child("Body").Child() : XmlNode();
  // The order is the priority, and a null node counts as not found. The names limited to vm60 are
  // not looked for in vm50a: there a status reply inside an Envelope comes back as the first child
  // of Body, with whatever wraps retConsStatServ.
  for (const XmlNode retorno :
       {desde_60("retConsStatServ"), sempre("retConsReciNFe"), sempre("retConsSitNFe"), sempre("retEnviNFe"),
        sempre("retInutNFe"), desde_60("retConsCad"), no_corpo, desde_60("retConsGTIN")}) {
    if (retorno) return retorno.Xml();
  }
  return resposta;
}

std::string TkmrNFEInterface::GetPedido_Status() const {
  return Format(LoadTemplate("pedido_status.xml"), nfe_data_.AmbienteStr, nfe_data_.LocalCode);
}

std::string TkmrNFEInterface::GetPedido_CancelarNF(std::string_view cancelamento_assinado) const {
  return ComAssinado(LoadTemplate("pedido_cancelarnf.xml"), cancelamento_assinado);
}

// The identifier is escaped because it is the caller's text, and a "&" or "<" in it would break
// the request.
std::string TkmrNFEInterface::GetPedido_ConsultarNF(std::string_view nota_id) const {
  return Format(LoadTemplate("pedido_consultanf.xml"), nfe_data_.AmbienteStr, EscaparEntidadesXml(nota_id));
}

std::string TkmrNFEInterface::GetPedido_ConsultaRecibo(std::string_view num_recibo) const {
  return Format(LoadTemplate("pedido_consultarecibo.xml"), nfe_data_.AmbienteStr, EscaparEntidadesXml(num_recibo));
}

std::string TkmrNFEInterface::GetPedido_InutilizarNF(std::string_view inutilizacao_assinada) const {
  return ComAssinado(LoadTemplate("pedido_inutilizarnf.xml"), inutilizacao_assinada);
}

// Only `uf` is escaped. `xml_documento` goes in as markup, so its own values must have been
// escaped by whoever built it.
std::string TkmrNFEInterface::GetPedido_ConsultaCadastro(std::string_view uf, std::string_view xml_documento) const {
  return Format(LoadTemplate("pedido_consultacadastro.xml"), EscaparEntidadesXml(uf), xml_documento);
}

std::string TkmrNFEInterface::GetPedido_ConsultaGTIN(std::string_view gtin) const {
  return Format(LoadTemplate("consulta_gtin.xml"), EscaparEntidadesXml(gtin));
}

std::string TkmrNFEInterface::StatusDoServico() const { return Postar(kStatus, GetPedido_Status()); }

// The only route is that of vm30, so later generations fall back to it under the key
// "NfeCancelamento2". The request is built first, so a missing template is refused before any
// address is looked up.
std::string TkmrNFEInterface::CancelarNF(std::string_view cancelamento_assinado) const {
  return Postar(kCancelamento, GetPedido_CancelarNF(cancelamento_assinado));
}

std::string TkmrNFEInterface::ConsultarNF(std::string_view nota_id) const {
  return Postar(kConsulta, GetPedido_ConsultarNF(nota_id));
}

std::string TkmrNFEInterface::InutilizarNF(std::string_view inutilizacao_assinada) const {
  return Postar(kInutilizacao, GetPedido_InutilizarNF(inutilizacao_assinada));
}

std::string TkmrNFEInterface::ConsultarRecibo(std::string_view num_recibo) const {
  return Postar(kRecibo, GetPedido_ConsultaRecibo(num_recibo));
}

std::string TkmrNFEInterface::ConsultarCadastro(std::string_view uf, std::string_view xml_documento) const {
  return Postar(kCadastro, GetPedido_ConsultaCadastro(uf, xml_documento));
}

std::string TkmrNFEInterface::ConsultarGTIN(std::string_view gtin) const {
  return Postar(kGtin, GetPedido_ConsultaGTIN(gtin));
}

// Before vm50a there is no compressed route, so `compactado` is ignored and the lot goes as plain
// text.
std::string TkmrNFEInterface::EnviarNF(std::string_view lote, bool compactado) const {
  return Postar(compactado && geracao_ >= vm50a ? kLoteZip : kLote, lote);
}

// Unlike EnviarNF, refuses older generations outright. Without compression the call is the same as
// that of EnviarNF, so the lot itself must already ask for synchronous processing; nothing is
// added here.
std::string TkmrNFEInterface::EnviarNFSincrono(std::string_view lote, bool compactado) const {
  if (geracao_ < vm50a) RecusarServico();
  return Postar(compactado ? kSincronoZip : kLote, lote);
}

std::string TkmrNFEInterface::CalculaChaveNFe(std::string_view dt_emissao, std::string_view uf,
                                              std::string_view cnpj_cpf, std::string_view modelo,
                                              std::string_view serie, std::string_view nr_nota,
                                              std::string_view cod_sistema, std::string_view tp_emis) {
  // MontarChaveNFe takes the type of emission before the system code, the reverse of this method's
  // own parameters. All are string views, so the compiler would not notice a swap.
  return MontarChaveNFe(dt_emissao, uf, cnpj_cpf, modelo, serie, nr_nota, tp_emis, cod_sistema);
}

}  // namespace kmr::nfe
