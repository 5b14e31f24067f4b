/*
 * Checks that a request and the tax authority's return belong together and were approved, then
 * places both in a template. One routine, GerarCopia, does this for all builders, and a constant
 * TipoDePedido tells it what differs between cancellation, manifestation and voiding. The builders
 * for cancellation and manifestation also test the kind of document when a log is set, before
 * anything is generated. The two free functions at the end resolve logs and templates through
 * Origem, run a builder and pass its result to Salvar.
 */
#include "nfe/src/common/utils/CopiaDoPedido.h"

#include <algorithm>
#include <array>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeTemplates.h"
#include "nfe/src/common/utils/Logs.h"
#include "nfe/src/common/utils/Pastas.h"
#include "nfe/src/common/utils/Texto.h"
#include "nfe/src/common/utils/XmlUtils.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

namespace {

// The exception type is a template parameter, so every instance has the same signature and
// TipoDePedido can hold one as a plain function pointer.
template <class Erro>
void Exigir(bool condicao, std::string_view mensagem, std::string_view path_log) {
  if (!condicao) throw Erro(mensagem, path_log);
}

constexpr auto ExigirDoCancelamento = Exigir<EkmrNFeNotaCanceladaDestinatario>;
constexpr auto ExigirDaManifestacao = Exigir<EkmrNFeEnviarManifestacaoDestinatario>;

// What sets one kind of request apart from another. A new kind needs a constant of this type, not
// another copy of the checks.
struct TipoDePedido {
  // Kinds that name no function of their own, voiding among them, throw the cancellation
  // exception.
  void (*exigir)(bool, std::string_view, std::string_view) = ExigirDoCancelamento;
  std::string_view assunto;      // as the messages name it
  std::string_view elemento_id;  // of the request
  // Whether request and return must carry the same chNFe.
  bool confere_chave = true;
  std::string_view elemento_ret;  // empty to take the whole return
  // The cStat values that count as approval. Fill both slots: one left out would be an empty text
  // and would match an empty cStat.
  std::array<std::string_view, 2> aceitos;
  std::string_view nao_aceito;
};

// No elemento_ret here, so the whole return goes into the copy and its cStat is read directly.
constexpr TipoDePedido kCancelamento{.assunto = "cancelamento",
                                     .elemento_id = "infCanc",
                                     .aceitos = {"101", "151"},
                                     .nao_aceito = "Não se trata de cancelamento de NF-e homologado."};

constexpr TipoDePedido kCancelamentoPorEvento{.assunto = "cancelamento",
                                              .elemento_id = "infEvento",
                                              .elemento_ret = "retEvento",
                                              .aceitos = {"135", "155"},
                                              .nao_aceito = kCancelamento.nao_aceito};

constexpr TipoDePedido kManifestacao{.exigir = ExigirDaManifestacao,
                                     .assunto = "manifestação",
                                     .elemento_id = "infEvento",
                                     .elemento_ret = "retEvento",
                                     .aceitos = {"135", "136"},
                                     .nao_aceito = "Não se trata de um manifesto de destinatário."};

// A voiding concerns a range of numbers rather than one note, hence no comparison of keys. Its
// single accepted code is repeated to fill both slots.
constexpr TipoDePedido kInutilizacao{.assunto = "Inutilização",
                                     .elemento_id = "infInut",
                                     .confere_chave = false,
                                     .elemento_ret = "retInutNFe",
                                     .aceitos = {"102", "102"},
                                     .nao_aceito = "Não se trata de uma inutilização de faixa homologada."};

constexpr std::string_view kPedidoInvalido = "O conteúdo do Log de pedido de Cancelamento é inválido.";
constexpr std::string_view kRetornoInvalido = "O conteúdo do Log de Retorno de Cancelamento é inválido.";

// The XML declaration has to go because the text is placed inside another document, where a
// declaration is not allowed. Line breaks are dropped only as CR LF pairs.
std::string Limpar(std::string_view xml) { return ReplaceAll(RemoverDeclaracaoXml(xml), kCrLf, ""); }

// Compares the caller's Id with the one in the request itself. "ID" is put in front unless the
// text already holds it, so "35" is looked for as "ID35" and "ID35" stays as it is.
bool IdConfere(const TipoDePedido& tipo, std::string_view id, std::string_view pedido) {
  const XmlDocument documento = DocumentoOuVazio(pedido);
  return ContainsText(documento.Node().Descendant(tipo.elemento_id).Attribute("Id"),
                      Concat(Contains(id, "ID") ? "" : "ID", id));
}

// Leaves `pedido` and `retorno` as they stand in the copy. A missing template is logged in `log_do_template`.
std::string GerarCopia(const TipoDePedido& tipo, std::string_view id, std::string& pedido, std::string& retorno,
                       std::string_view modelo, std::string_view path_log, std::string_view log_do_template) {
  // Turns away a key passed with its "NFe" prefix. An Id beginning with "ID" gets through, as
  // IdConfere expects.
  tipo.exigir(!id.starts_with('N'), "A Chave deve ser composta apenas por Números", {});
  tipo.exigir(IdConfere(tipo, id, pedido),
              Format("ID informado não confere com a chave do log de pedido de %s.", tipo.assunto), path_log);
  // The %0:s in the message takes the first argument again, so one assunto fills both places.
  tipo.exigir(!tipo.confere_chave || GetTagContent("chNFe", pedido) == GetTagContent("chNFe", retorno),
              Format("A chave do log de pedido de %s não confere com a chave do log de retorno de %0:s.", tipo.assunto),
              path_log);
  // The status must be that of the single request. The envelope returned for a batch of events has
  // a cStat of its own, and cutting out the element first keeps that one from being read.
  const std::string resposta = tipo.elemento_ret.empty() ? retorno : ElementoXml(tipo.elemento_ret, retorno);
  tipo.exigir(std::ranges::count(tipo.aceitos, GetTagContent("cStat", resposta)) > 0, tipo.nao_aceito, path_log);
  // Both strings belong to the builder, so its logs hold the shortened text after the call. This
  // happens before the template is checked: a missing template throws with the logs already
  // changed.
  pedido = Limpar(pedido);
  retorno = Limpar(resposta);
  tipo.exigir(!modelo.empty(), "O arquivo de template não foi configurado.", log_do_template);
  return Format(modelo, pedido, retorno);
}

// Where the two free routines find their logs and templates.
struct Origem {
  // The members are views of the caller's arguments, so an Origem must not outlive the call that
  // creates it.
  std::string_view assunto;
  std::string_view diretorio_log;
  std::string_view diretorio_templates;
  std::string_view uf;
  TVersaoManual versao;
  std::string_view path_log;

  std::string Log(std::string_view qual, std::string_view log) const {
    ExigirDoCancelamento(!log.empty(), Format("O log de %s de %s não pode ser vazio.", qual, assunto), path_log);
    // An existing file of that name comes first; anything else, XML text included, is left to
    // LoadLog with the log folder.
    return FileExists(log) ? ReadTextFile(log) : TkmrNFeXMLLogs::LoadLog(log, diretorio_log);
  }

  std::string Pedido(std::string_view log) const {
    // An absolute path to a file that does not exist becomes empty text, so it is reported by the
    // XML check below instead of being handed to LoadLog as if it were a log.
    std::string xml = CaminhoAbsoluto(log) && !FileExists(log) ? "" : Log("pedido", log);
    ExigirDoCancelamento(TkmrVornaltUtils::IsValidXml(xml),
                         Format("O log de pedido de %s deve ser um Xml válido.", assunto), path_log);
    return xml;
  }

  std::string Template(std::string_view nome) const {
    // The comparison relies on the enumerators of TVersaoManual being declared in order of
    // version.
    if (versao >= TVersaoManual::vm50a) return TkmrNFeTemplates::LoadTemplate(versao, uf, nome);
    const std::string pasta = TkmrVornaltUtils::ExpandPath(JoinPath(diretorio_templates, uf));
    return LerArquivoDeTemplate(JoinPath(pasta, nome), path_log);
  }
};

// The builder's type decides between the old service and the event, since its constructor fixes
// which documents the setters accept.
template <class Builder>
std::string GerarCancelamento(std::string_view id, std::string_view pedido, std::string_view retorno,
                              std::string_view nome_template, const Origem& origem) {
  Builder builder;
  // Comes before the setters, because they pass PathLog to the exception they throw.
  builder.PathLog = origem.path_log;
  builder.SetLogPedCanc(pedido);
  builder.SetLogRetCanc(retorno);
  builder.Template = origem.Template(nome_template);
  builder.IdNFe = id;
  return builder.GerarXmlCancelamentoDestinatario();
}

// Returns the copy whether or not a file is written. The folder is created before the write, so
// `arquivo` may point into one that does not exist yet.
std::string Salvar(std::string copia, std::string_view arquivo) {
  if (arquivo.empty()) return copia;
  const std::string destino = TkmrVornaltUtils::ExpandPath(arquivo);
  ForceDirectories(ExtractFilePath(destino));
  WriteFile(destino, copia);
  return copia;
}

}  // namespace

void TkmrNFeXmlCancelamentoDestinatario::SetLogPedCanc(std::string_view xml) {
  // The event type is sought as one unbroken tag, so an event of another type is refused even
  // though it also has an infEvento.
  const bool valido = por_evento_ ? Contains(xml, "infEvento") && ContainsText(xml, "<tpEvento>110111</tpEvento>")
                                  : Contains(xml, "infCanc");
  // Checked before the assignment: after an exception the earlier request is still in place.
  ExigirDoCancelamento(valido, kPedidoInvalido, PathLog);
  pedido_ = xml;
}

void TkmrNFeXmlCancelamentoDestinatario::SetLogRetCanc(std::string_view xml) {
  ExigirDoCancelamento(Contains(xml, por_evento_ ? "retEvento" : "retCancNFe"), kRetornoInvalido, PathLog);
  retorno_ = xml;
}

std::string TkmrNFeXmlCancelamentoDestinatario::GerarXmlCancelamentoDestinatario() {
  // PathLog is given twice, so a missing template is logged there too. Manifestation and voiding
  // pass an empty path for that case.
  return GerarCopia(por_evento_ ? kCancelamentoPorEvento : kCancelamento, IdNFe, pedido_, retorno_, Template, PathLog,
                    PathLog);
}

void TkmrNFeEventoXmlManifestacaoDestinatario::SetLogPedMan(std::string_view xml) {
  // The text sought is built from TipoEvento at this moment: with "210200" the request must
  // contain `<tpEvento>210200</tpEvento>`. Changing TipoEvento later does not repeat the test.
  ExigirDaManifestacao(ContainsText(xml, "infEvento") && ContainsText(xml, MontarTag("tpEvento", TipoEvento)),
                       "O conteúdo do Log de pedido de Manifestação é inválido.", PathLog);
  pedido_ = xml;
}

void TkmrNFeEventoXmlManifestacaoDestinatario::SetLogRetMan(std::string_view xml) {
  ExigirDaManifestacao(ContainsText(xml, "retEvento"), "O conteúdo do Log de Retorno de Manifestação é inválido.",
                       PathLog);
  retorno_ = xml;
}

std::string TkmrNFeEventoXmlManifestacaoDestinatario::GerarXmlManifestacaoDestinatario(std::string_view path_log) {
  // The checks made here log to the path_log argument, whereas the setters use the PathLog member.
  return GerarCopia(kManifestacao, IdNFe, pedido_, retorno_, Template, path_log, {});
}

// There are no setters to test the documents. A wrong request is caught by the search for the Id
// in infInut, and the return by its cStat within retInutNFe.
std::string TkmrNFeInutilizacaoDestinatario::GerarXmlInutilizacaoDestinatario(std::string_view path_log) {
  return GerarCopia(kInutilizacao, IdInut, LogPedInut, LogRetInut, Template, path_log, {});
}

std::string MontarXmlCancelamentoDestinatario(std::string_view id_nfe, std::string_view log_ped_canc,
                                              std::string_view log_ret_canc, std::string_view diretorio_log,
                                              std::string_view diretorio_templates, std::string_view uf,
                                              std::string_view /*diretorio_xml_destinatario*/, std::string_view arquivo,
                                              TVersaoManual versao, std::string_view diretorio_log_erro) {
  const Origem origem{"cancelamento", diretorio_log, diretorio_templates, uf, versao, diretorio_log_erro};
  const std::string pedido = origem.Pedido(log_ped_canc);
  const std::string retorno = origem.Log("retorno", log_ret_canc);
  const std::string evento = ElementoXml("evento", pedido);
  // A request without an evento element is taken as one for the old cancellation service.
  if (evento.empty()) {
    return Salvar(
        GerarCancelamento<TkmrNFeXmlCancelamentoDestinatario>(id_nfe, pedido, retorno, "cancxml_dest.xml", origem),
        arquivo);
  }
  // The caller gives the key alone; the event's sequence number ends its Id.
  const std::string sequencia = RightStr(DocumentoOuVazio(evento).Node().Descendant("infEvento").Attribute("Id"), 2);
  // The Id of the event is rebuilt from type, key and sequence: if it ends in "01", the builder
  // gets "110111", the key and "01", and IdConfere adds the "ID". The builder receives evento, not
  // pedido, so that any batch envelope around it stays out of the copy.
  return Salvar(GerarCancelamento<TkmrNFeEventoXmlCancelamentoDestinatario>(Concat("110111", id_nfe, sequencia), evento,
                                                                            retorno, "eventoxml_dest.xml", origem),
                arquivo);
}

std::string MontarXmlInutilizacaoDestinatario(std::string_view id_inut, std::string_view log_ped_inut,
                                              std::string_view log_ret_inut, std::string_view diretorio_log,
                                              std::string_view diretorio_templates, std::string_view uf,
                                              std::string_view /*diretorio_xml_destinatario*/, std::string_view arquivo,
                                              TVersaoManual versao, std::string_view diretorio_log_erro) {
  const Origem origem{"inutilização", diretorio_log, diretorio_templates, uf, versao, diretorio_log_erro};
  // Braced initialisers run in order, so a problem with the request is reported before one with
  // the return, and the template is loaded last.
  TkmrNFeInutilizacaoDestinatario builder{.IdInut = std::string(id_inut),
                                          .LogPedInut = origem.Pedido(log_ped_inut),
                                          .LogRetInut = origem.Log("retorno", log_ret_inut),
                                          .Template = origem.Template("inutxml_dest.xml")};
  return Salvar(builder.GerarXmlInutilizacaoDestinatario(), arquivo);
}

}  // namespace kmr::nfe
