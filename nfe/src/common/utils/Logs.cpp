#include "nfe/src/common/utils/Logs.h"

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/utils/Pastas.h"
#include "nfe/src/common/utils/Texto.h"
#include "nfe/src/common/utils/XmlUtils.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;

namespace {

constexpr std::string_view kChaveComPrefixo = "A Chave deve ser composta apenas por Números";

// Empty when the log is not well formed.
XmlDocument LerLog(std::string_view log, std::string_view log_dir) {
  return DocumentoOuVazio(TkmrNFeXMLLogs::LoadLog(log, log_dir));
}

std::string ChaveDaNota(XmlNode inf_nfe) { return Copy(inf_nfe.Attribute("Id"), 4, 48); }

void ExigirLista(const StringList* lista, std::string_view path_log) {
  if (lista == nullptr) throw EkmrNFeCheckParams("Lista não foi instanciada.", path_log);
}

}  // namespace

std::string TkmrNFeXMLLogs::LoadLog(std::string_view log, std::string_view log_dir) {
  if (WithoutBom(log).starts_with('<')) return std::string(WithoutBom(log));
  if (CaminhoAbsoluto(log)) {
    if (!FileExists(log)) throw EkmrNFeLogNotFoundException(Fmt("Arquivo de Log %s não existe.", log));
    return ReadTextFile(log);
  }
  const std::string candidato = JoinPath(vornalt::TkmrVornaltUtils::ExpandPath(log_dir), ExtractFileName(log));
  return FileExists(candidato) ? ReadTextFile(candidato) : std::string(WithoutBom(log));
}

TkmrNFeXMLLogs::NotasPorChave TkmrNFeXMLLogs::NFesAssinadasLogEnvio(std::string_view log_env_lote,
                                                                    std::string_view log_dir,
                                                                    std::string_view path_log) {
  const std::string texto = LoadLog(log_env_lote, log_dir);
  if (texto.empty()) throw EkmrNFeCheckParams("Arquivo de Log Vazio", path_log);
  const XmlDocument lote = DocumentoOuVazio(texto);
  NotasPorChave notas;
  for (const XmlNode nota : lote.Node().Descendants("NFe"))
    notas.emplace(ChaveDaNota(nota.Child("infNFe")), nota.Xml());
  if (notas.empty()) throw EkmrNFeCheckParams("Arquivo Log não contém Chave de NFe ou é inválido.", path_log);
  return notas;
}

std::string TkmrNFeXMLLogs::AchaNFeAssinadaLogEnvio(std::string_view id_nfe, std::string_view log_env_lote,
                                                    std::string_view log_dir, std::string_view path_log) {
  if (id_nfe.starts_with('N')) throw Exception(kChaveComPrefixo);
  const NotasPorChave notas = NFesAssinadasLogEnvio(log_env_lote, log_dir, path_log);
  const auto nota = notas.find(id_nfe);
  return nota == notas.end() ? "" : nota->second;
}

std::string TkmrNFeXMLLogs::AchaInfProtLogConsRec(std::string_view id_nfe, std::string_view log_cons_recibo,
                                                  std::string_view log_dir, std::string_view path_log) {
  if (id_nfe.starts_with('N')) throw EkmrChaveNFeException(kChaveComPrefixo, path_log);
  const XmlDocument recibo = LerLog(log_cons_recibo, log_dir);
  for (const XmlNode protocolo : recibo.Node().Descendants("infProt")) {
    if (SameText(protocolo.Child("chNFe").Text(), id_nfe)) return protocolo.Xml();
  }
  return {};
}

std::string TkmrNFeXMLLogs::AchaInfProtLogConsNF(std::string_view id_nfe, std::string_view log_cons_nf,
                                                 std::string_view log_dir) {
  if (id_nfe.starts_with('N')) throw Exception(kChaveComPrefixo);
  const XmlDocument consulta = LerLog(log_cons_nf, log_dir);
  if (const XmlNode protocolo = consulta.Node().Descendant("infProt")) return protocolo.Xml();
  const std::string retorno = consulta.Node().Descendant("retEnviNFe").Xml();
  return CStatDenegado(retorno) ? retorno : "";
}

void TkmrNFeXMLLogs::ListaChavesLogRecibo(std::string_view log_cons_recibo, int cstat, StringList* lista,
                                          std::string_view log_dir, std::string_view path_log) {
  if (cstat < 1) throw EkmrNFeCheckParams("O cStat deve ser informado.", path_log);
  ExigirLista(lista, path_log);
  const XmlDocument recibo = LerLog(log_cons_recibo, log_dir);
  for (const XmlNode protocolo : recibo.Node().Descendants("protNFe")) {
    if (StrToInt(protocolo.Descendant("cStat").Text()) == cstat) lista->Add(protocolo.Descendant("chNFe").Text());
  }
}

void TkmrNFeXMLLogs::ListaChavesLogEnv(std::string_view log_env, StringList* lista, std::string_view log_dir,
                                       std::string_view path_log) {
  ExigirLista(lista, path_log);
  const XmlDocument lote = LerLog(log_env, log_dir);
  for (const XmlNode nota : lote.Node().Descendants("infNFe")) lista->Add(ChaveDaNota(nota));
}

}  // namespace kmr::nfe
