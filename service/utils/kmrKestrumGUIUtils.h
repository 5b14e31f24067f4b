#pragma once

#include <string>
#include <string_view>

#include "infra/kmrBasicTypes.h"

namespace kmr::service {

enum class TTipoDecode { tdUTF8, tdHTTP };

// Turns what a validation left in its record into what a user reads. Stateless.
struct TkmrKestrumGUIUtils {
  // The report of a result (see ResultadoDoLote.h) or the failure, as JSON or as text. An empty result stays empty.
  static std::string FormatKestrumGUIResponse(const TqbProduct& record, bool use_json);

  // Whether "Resultado" holds "EXCEPTION", in this case, anywhere. FormatKestrumGUIResponse answers such a record as a
  // failure unless it is already an answer (a status object or a batch result), whose note may quote the word.
  static bool OcorreuException(const TqbProduct& record);

  // On one line: the status object with the message alone, or the text as it is.
  static std::string FormatException(std::string_view message, bool use_json);

  // {"notas":[...],"tags":[...],"helper":[...]}; the last two lists are inserted as they are. A note has "ID" and
  // either "valido", perhaps with "alertas" and "validacao", or "erros", "validacao" and "alertas".
  static std::string MontarJSON(std::string_view resultado, std::string_view tags, std::string_view dados_helper);

  // Ends the object of a failed note that `inicio` has begun. Each list holds quoted lines, each followed by a comma.
  static std::string MontarJsonFinal(std::string_view inicio, std::string_view erros, std::string_view regras,
                                     std::string_view alertas);

  // For each note its label, and then "XML Válido" with its alerts or else all its messages.
  static std::string MontarRespostaDownload(std::string_view resultado);

  // The alert lines and the rule lines of a valid note, as text or as the two members of its object.
  static std::string getAlertasERegrasDeValidacao(std::string_view resposta, bool json);

  // Drops a final CR LF, turns double quotes into single ones and doubles backslashes.
  static std::string ReplaceSpecialCharsKestrumGUI(std::string_view text);

  // A form parameter whose escapes are UTF-8 or, with tdHTTP, ANSI; without its tabs.
  static std::string DecodeParametro(std::string_view xml, bool retirar_quebras_de_linha, TTipoDecode tipo);

  // Deletes the folder's files of more than ten minutes ago. Gives the message of the last failure, if any.
  static std::string RemoveArquivosKestrumGUI(std::string_view path);
};

}  // namespace kmr::service
