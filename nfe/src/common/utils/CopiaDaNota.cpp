/*
 * Joins a signed note with its protocol and writes the result, taking both from logs. The route
 * depends on where the protocol comes from: a receipt log supplies it ready made, while a note
 * query supplies loose fields from which it is rebuilt. Both routes end in Concluir, which fills
 * the template or, for a refused note, produces a message. The object's own fields carry the state
 * between steps, so ChaveNFe has to be set before a log is searched or a file is named.
 */
#include "nfe/src/common/utils/CopiaDaNota.h"

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/utils/ChaveAcesso.h"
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

namespace {

bool RendeCopia(std::string_view protocolo) { return CStatAutorizado(protocolo) || CStatDenegado(protocolo); }

// The protocols of a receipt that yield a copy, the authorised before the denied.
std::vector<std::string> ProtocolosComCopia(std::string_view recibo) {
  // Scanning once per code groups the result in the order of the list, whatever the order in the
  // receipt: protocols with 302, 100 and 110 come out as 100, 110, 302. A protocol has one cStat,
  // so it is added once at most.
  const std::vector<std::string> todos = ElementosXml("infProt", recibo);
  std::vector<std::string> protocolos;
  for (const std::string_view cstat : {"100", "150", "110", "301", "302"}) {
    for (const std::string& protocolo : todos) {
      if (GetTagContent("cStat", protocolo) == cstat) protocolos.push_back(protocolo);
    }
  }
  return protocolos;
}

// Builds an infProt from the answer to a note query. The order of the tags in the list is the
// order in the copy. cMsg and xMsg go in as a pair, and only when cMsg has content.
std::string RemontarProtocolo(std::string_view resposta) {
  const auto copiar = [resposta](std::string_view tag) { return MontarTag(tag, GetTagContent(tag, resposta)); };
  std::string campos;
  for (const auto* tag : {"tpAmb", "verAplic", "chNFe", "dhRecbto", "nProt", "digVal", "cStat", "xMotivo"}) {
    campos += copiar(tag);
  }
  if (!GetTagContent("cMsg", resposta).empty()) campos += copiar("cMsg") + copiar("xMsg");
  return Format(R"(<infProt Id="ID%s">%s</infProt>)", GetTagContent("nProt", resposta), campos);
}

// The attribute that starts at `inicio`, up to its closing quote; empty when it has none.
std::string_view Atributo(std::string_view tag, std::size_t inicio) {
  // The value may stand in either kind of quote, and the closing one must match the opening one.
  // For `Id="NFe1" versao=` with inicio 0, the quotes are at 3 and 8, so the nine characters
  // `Id="NFe1"` are returned.
  const std::size_t aspas = tag.find_first_of("\"'", inicio);
  const std::size_t fim = aspas == kNotFound ? kNotFound : tag.find(tag[aspas], aspas + 1);
  return fim == kNotFound ? std::string_view() : tag.substr(inicio, fim + 1 - inicio);
}

// The start tag of infNFe with its Id and then its versao, one blank apart. A note whose versao comes first is left as
// it is, and so is one whose start tag lacks either attribute. What stood between the two goes after versao, since
// the signature covers it and a namespace declared there may be in use.
std::string AlinharInfNFe(std::string_view nota) {
  // The blank in front keeps the search from matching an attribute whose name merely ends in "Id".
  const std::size_t id = nota.find(" Id=");
  if (id == kNotFound || Contains(nota.substr(0, id), "versao=")) return std::string(nota);
  const std::string_view tag = nota.substr(0, nota.find('>', id));
  const std::string_view atributo_id = Atributo(tag, id + 1);
  // The position just after the closing quote of Id, from which versao is sought.
  const std::size_t entre = id + 1 + atributo_id.size();
  const std::size_t versao = tag.find("versao=", entre);
  const std::string_view atributo_versao = versao == kNotFound ? std::string_view() : Atributo(tag, versao);
  if (atributo_id.empty() || atributo_versao.empty()) return std::string(nota);
  const std::string_view deslocado = TrimView(nota.substr(entre, versao - entre));
  // With `<infNFe Id="NFe1" xmlns="u" versao="4.00">` the result is `<infNFe Id="NFe1"
  // versao="4.00" xmlns="u">`. When the two attributes are already neighbours, deslocado is empty
  // and no extra blank is added.
  return Concat(nota.substr(0, id + 1), atributo_id, " ", atributo_versao, deslocado.empty() ? "" : " ", deslocado,
                nota.substr(versao + atributo_versao.size()));
}

}  // namespace

// The signed note is fetched first, so its absence is reported before any query log is read.
// LogConsRec wins when both query logs are set. On that route SalvarComo is used as the caller
// left it, and an empty one means that no file is written for an accepted note.
std::string TkmrNFeXmlDestinatario::GerarXmlDestinatario() {
  const std::string nota = NotaAssinada();
  if (!LogConsRec.empty()) return Concluir(nota, ProtocoloDoRecibo());
  return Concluir(nota,
                  ProtocoloDaConsulta(TkmrNFeXMLLogs::AchaInfProtLogConsNF(ChaveNFe, LogConsChave, DiretorioLog)));
}

std::string TkmrNFeXmlDestinatario::GerarXmlDestinatario(std::string_view num_doc, std::string_view path_log) {
  const std::string indice = ArquivoIndice(num_doc, path_log);
  LogEnvio = FileExists(indice) ? JoinPath(DiretorioLog, StringList(ReadTextFile(indice)).Value("env-lot")) : "";
  if (LogEnvio.empty()) return {};

  if (TemFormatoDeRecibo(num_doc)) {
    GerarCopiasDoRecibo(num_doc);
    return {};
  }
  // Must precede the two searches below, which look for ChaveNFe.
  ChaveNFe = num_doc;
  const std::string nota = NotaAssinada();
  // By the note-query log alone, which also names the copy, so that the name says what the copy holds.
  const std::string protocolo =
      ProtocoloDaConsulta(TkmrNFeXMLLogs::AchaInfProtLogConsNF(ChaveNFe, LogConsChave, DiretorioLog));
  // Set even when a name is left from an earlier call, which ProtocoloDaConsulta would have kept.
  // If the query rejected the note, protocolo is empty and Concluir returns before this name is
  // used.
  SalvarComo = NomeDaCopia(protocolo);
  Concluir(nota, protocolo);
  return {};
}

void TkmrNFeXmlDestinatario::GerarCopiasDoRecibo(std::string_view recibo) {
  const std::vector<std::string> protocolos = ProtocolosComCopia(TkmrNFeXMLLogs::LoadLog(LogConsRec, DiretorioLog));
  // The index file stays when the receipt yields no copy.
  if (protocolos.empty()) return;
  TkmrNFeXMLLogs::NotasPorChave notas = TkmrNFeXMLLogs::NFesAssinadasLogEnvio(LogEnvio, DiretorioLog);
  for (const std::string& protocolo : protocolos) {
    // Each turn moves the object on to another note: the name, the error text and the index file
    // in Concluir all follow ChaveNFe.
    ChaveNFe = GetTagContent("chNFe", protocolo);
    SalvarComo = NomeDaCopia(protocolo);
    Concluir(Exigir(notas[ChaveNFe], LogEnvio), protocolo);
  }
  // Reached only after every copy went through. An exception in the loop leaves the receipt's
  // index file in place.
  DeleteFile(ArquivoIndice(recibo));
}

// The protocol's status is not tested here, so a refused note goes on to Concluir and ends as a
// message. ProtocoloDaConsulta instead returns empty text for it.
std::string TkmrNFeXmlDestinatario::ProtocoloDoRecibo() const {
  return Exigir(TkmrNFeXMLLogs::AchaInfProtLogConsRec(ChaveNFe, LogConsRec, DiretorioLog), LogConsRec);
}

std::string TkmrNFeXmlDestinatario::ProtocoloDaConsulta(std::string_view resposta) {
  if (!RendeCopia(Exigir(std::string(resposta), LogConsChave))) return {};
  // A name chosen by the caller is kept.
  if (SalvarComo.empty()) SalvarComo = NomeDaCopia(resposta);
  return RemontarProtocolo(resposta);
}

std::string TkmrNFeXmlDestinatario::NotaAssinada() const {
  return Exigir(TkmrNFeXMLLogs::AchaNFeAssinadaLogEnvio(ChaveNFe, LogEnvio, DiretorioLog), LogEnvio);
}

// Hands the text back unchanged, so that a log search can be wrapped in the call and an empty
// result never travels further.
std::string TkmrNFeXmlDestinatario::Exigir(std::string achado, std::string_view log) const {
  if (achado.empty()) throw EkmrNFeXmlDestinatario(Fmt("NFe Id: %s não encontrada no Log : %s ", ChaveNFe, log));
  return achado;
}

std::string TkmrNFeXmlDestinatario::NomeDaCopia(std::string_view protocolo) const {
  return JoinPath(DiretorioXmlDestinatario,
                  Concat(ExigirChaveDeArquivo(ChaveNFe), CStatAutorizado(protocolo) ? "-nfe.xml" : "-den.xml"));
}

std::string TkmrNFeXmlDestinatario::Concluir(std::string_view nota, std::string_view protocolo) {
  const std::string sem_namespace = ReplaceFirst(Trim(protocolo), Concat(" xmlns=\"", kNFeNamespace, "\""), "");
  if (sem_namespace.empty()) return {};
  const std::string copia =
      RendeCopia(sem_namespace) ? Format(Template, AlinharInfNFe(nota), sem_namespace) : Recusar(nota, sem_namespace);
  // Applies to the refusal message as well, because Recusar has by then pointed SalvarComo at the
  // error file.
  if (SalvarLogsEmDisco && !copia.empty()) {
    // Worked out before writing, so that a malformed key throws while no file has been touched.
    // The deletion comes last: if SalvarXml or its event handler throws, the index file survives.
    const std::string indice = ArquivoIndice(ExigirChaveDeArquivo(ChaveNFe));
    SalvarXml(copia);
    DeleteFile(indice);
  }
  return Trim(copia);
}

std::string TkmrNFeXmlDestinatario::Recusar(std::string_view nota, std::string_view protocolo) {
  SalvarComo = JoinPath(vornalt::TkmrVornaltUtils::ExpandPath(DiretorioXmlDestinatario),
                        Concat("Erro-", ExigirChaveDeArquivo(ChaveNFe)));
  // When the digests agree, the refusal is explained by the status code; otherwise the message
  // shows both digests.
  if (ConferirDigVal(nota, protocolo)) {
    return Format("O xml não está autorizado, cstat de retorno: %s ", GetTagContent("cStat", protocolo));
  }
  return Format("O digVal encontrado no Xml de Envio %s difere do digVal de processamento %s ",
                GetTagContent("DigestValue", nota), GetTagContent("digVal", protocolo));
}

void TkmrNFeXmlDestinatario::SalvarXml(std::string_view copia) const {
  if (SalvarComo.empty()) return;
  SalvarLinhas(SalvarComo, copia);
  // Raised after the write, so a handler can open the file it is told about.
  if (OnXmlDestinatario) OnXmlDestinatario(SalvarComo);
}

std::string TkmrNFeXmlDestinatario::ArquivoIndice(std::string_view num_doc, std::string_view path_log) const {
  if (!TemFormatoDeRecibo(num_doc) && !TemFormatoDeChave(num_doc)) {
    throw EkmrNFeXmlDestinatario(
        Fmt("O Número informado: %s não se refere nem a um Recibo e nem a uma Chave de NFe", num_doc), path_log);
  }
  return JoinPath(DiretorioXmlDestinatario, num_doc);
}

}  // namespace kmr::nfe
