#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/runtime/StringList.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

// Searches in the logs of the exchanges with the tax authority. A `log` is a file or the XML itself, as LoadLog
// tells. A key has no "NFe" in front; one that starts with "N" throws. What is not found gives the empty text.
class TkmrNFeXMLLogs {
 public:
  using NotasPorChave = std::unordered_map<std::string, std::string, platform::TextHash, platform::TextEqual>;

  // An absolute path must exist, or EkmrNFeLogNotFoundException is thrown. Any other text is looked up by its file
  // name in `log_dir`, and is itself the log when no such file is there.
  static std::string LoadLog(std::string_view log, std::string_view log_dir);

  // The signed NFe elements of a send log. Throws EkmrNFeCheckParams when it is empty or holds none.
  static NotasPorChave NFesAssinadasLogEnvio(std::string_view log_env_lote, std::string_view log_dir,
                                             std::string_view path_log = {});
  static std::string AchaNFeAssinadaLogEnvio(std::string_view id_nfe, std::string_view log_env_lote,
                                             std::string_view log_dir, std::string_view path_log = {});

  // The infProt of that key in the answer to a receipt query.
  static std::string AchaInfProtLogConsRec(std::string_view id_nfe, std::string_view log_cons_recibo,
                                           std::string_view log_dir, std::string_view path_log = {});

  // The first infProt of an answer about one note, or the whole retEnviNFe when that denies the note.
  static std::string AchaInfProtLogConsNF(std::string_view id_nfe, std::string_view log_cons_nf,
                                          std::string_view log_dir);

  // Append the keys that reached `cstat` in a receipt, or all the keys of a lot. A null list, or a status below 1,
  // throws EkmrNFeCheckParams.
  static void ListaChavesLogRecibo(std::string_view log_cons_recibo, int cstat, platform::StringList* lista,
                                   std::string_view log_dir, std::string_view path_log = {});
  static void ListaChavesLogEnv(std::string_view log_env, platform::StringList* lista, std::string_view log_dir,
                                std::string_view path_log = {});
};

}  // namespace kmr::nfe
