#pragma once

// The text-level routines of the events, their logs and their recipient copies.

#include <string>
#include <string_view>

#include "nfe/src/common/kmrNFeType.h"

namespace kmr::nfe {

// What is absent, or cannot be parsed, reads as the empty text or zero. Indexes start at 0.
class TkmrEventosXMLUtils {
 public:
  // What lies between the first "<tag>", without attributes, and the first "</tag>".
  static std::string GetValueTag(std::string_view tag, std::string_view texto);
  static std::string GetValueTagFilho(std::string_view tag_pai, std::string_view tag_filho, std::string_view xml);

  // Of the infEvento elements.
  static int ObterNumEventos(std::string_view lote);
  static std::string ObterEvento(int index, std::string_view lote);

  // An element of the NF-e namespace, at any depth.
  static std::string getNotaXPath(int index, std::string_view elemento, std::string_view lote);

  // The document element alone.
  static std::string RemoveHeaderXml(std::string_view xml);

  // The first element of a SOAP 1.1 or 1.2 body; any other text comes back as it is.
  static std::string Eventos_DesenveloparSOAP(std::string_view xml);

  // Of the five XML entities.
  static std::string EscapeXml(std::string_view texto);
  static std::string UnEscapeXml(std::string_view texto);

  // The content of the first CDATA section, else the escaped XML that the text holds, else the text.
  static std::string ExtractEscapedContent(std::string_view xml);

  // A template file without its accents. Throws EkmrTemplateNotFoundException.
  static std::string LoadTemplate(std::string_view arquivo);

  // In the pattern "#" is a digit, "&" a small letter and "@" a capital; any other character is itself.
  static bool SeguePadrao(std::string_view texto, std::string_view padrao);
};

class TkmrEventosXMLLogs {
 public:
  // A text that starts with "<" is the log itself. A path must exist, or EkmrEventoLogNotFoundException is thrown. A
  // bare name is looked up in `log_dir`, and comes back as it is when no such file is there.
  static std::string LoadLog(std::string_view log, std::string_view log_dir);

  // The first retEnvEvento that mentions `id_evento`; empty when none does.
  static std::string AchaInfChaveLogConsRec(std::string_view id_evento, std::string_view log, std::string_view log_dir);

  static std::string getIDNotaXPath(std::string_view xml_nota, bool literal_nfe);
};

// Joins the first evento of a send log and the first retEvento of a reply, whatever IdEvento says.
struct TkmrEventosXmlDestinatario {
  // Writes the copy when SalvarComo is set. Throws EkmrEventoXmlDestinatario when the log holds no event.
  std::string GerarXmlDestinatario() const;

  std::string Template;  // with a hole for the event and one for the answer
  std::string IdEvento;
  std::string DiretorioLog;
  std::string DiretorioXmlDestinatario;  // not read
  std::string LogConsChave;              // not read
  std::string LogConsRec;                // XML
  std::string LogEnvio;                  // XML or a file
  std::string SalvarComo;
  TOnGenerateXMLDestinatario OnGenerateXMLDestinatario;
};

}  // namespace kmr::nfe
