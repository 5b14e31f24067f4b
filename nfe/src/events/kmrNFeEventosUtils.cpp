#include "nfe/src/events/kmrNFeEventosUtils.h"

#include <algorithm>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

std::string TkmrEventosXMLUtils::GetValueTag(std::string_view tag, std::string_view texto) {
  const std::string abertura = Concat("<", tag, ">");
  const std::string fechamento = Concat("</", tag, ">");
  return std::string(texto.find(abertura) < texto.find(fechamento) ? Between(texto, abertura, fechamento) : "");
}

std::string TkmrEventosXMLUtils::GetValueTagFilho(std::string_view tag_pai, std::string_view tag_filho,
                                                  std::string_view xml) {
  return GetValueTag(tag_filho, GetValueTag(tag_pai, xml));
}

int TkmrEventosXMLUtils::ObterNumEventos(std::string_view lote) {
  return static_cast<int>(ElementosXml("infEvento", lote).size());
}

std::string TkmrEventosXMLUtils::ObterEvento(int index, std::string_view lote) {
  return ElementoXml("infEvento", lote, index);
}

std::string TkmrEventosXMLUtils::getNotaXPath(int index, std::string_view elemento, std::string_view lote) {
  const XmlDocument documento = DocumentoOuVazio(lote);
  for (const XmlNode candidato : documento.Node().Descendants(elemento)) {
    if (candidato.NamespaceUri() == kNFeNamespace && index-- == 0) return candidato.Xml();
  }
  return {};
}

std::string TkmrEventosXMLUtils::RemoveHeaderXml(std::string_view xml) { return DocumentoOuVazio(xml).Root().Xml(); }

std::string TkmrEventosXMLUtils::Eventos_DesenveloparSOAP(std::string_view xml) {
  const XmlDocument documento = DocumentoOuVazio(xml);
  const XmlNode conteudo = documento.Node().Child("Envelope").Child("Body").Child();
  return conteudo ? conteudo.Xml() : std::string(xml);
}

std::string TkmrEventosXMLUtils::EscapeXml(std::string_view texto) {
  return ReplaceEach(texto, {{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&apos;"}});
}

std::string TkmrEventosXMLUtils::UnEscapeXml(std::string_view texto) {
  return ReplaceEach(texto, {{"&apos;", "'"}, {"&quot;", "\""}, {"&gt;", ">"}, {"&lt;", "<"}, {"&amp;", "&"}});
}

std::string TkmrEventosXMLUtils::ExtractEscapedContent(std::string_view xml) {
  constexpr std::string_view kCdata = "<![CDATA[";
  if (const std::size_t inicio = xml.find(kCdata); inicio != kNotFound) {
    xml.remove_prefix(inicio + kCdata.size());
    return std::string(xml.substr(0, xml.find("]]>")));
  }
  if (const std::size_t inicio = xml.find("&lt;"); inicio != kNotFound) {
    xml.remove_prefix(inicio);
    return UnEscapeXml(xml.substr(0, xml.find('<')));
  }
  return std::string(xml);
}

std::string TkmrEventosXMLUtils::LoadTemplate(std::string_view arquivo) {
  return TkmrVornaltUtils::RemoveAccents(LerArquivoDeTemplate(TkmrVornaltUtils::ExpandPath(arquivo)));
}

bool TkmrEventosXMLUtils::SeguePadrao(std::string_view texto, std::string_view padrao) {
  return std::ranges::equal(texto, padrao, [](char caractere, char esperado) {
    switch (esperado) {
      case '#': return IsDigit(caractere);
      case '&': return caractere >= 'a' && caractere <= 'z';
      case '@': return caractere >= 'A' && caractere <= 'Z';
      default: return caractere == esperado;
    }
  });
}

std::string TkmrEventosXMLLogs::LoadLog(std::string_view log, std::string_view log_dir) {
  log = WithoutBom(log);
  if (TrimView(log).starts_with('<')) return std::string(log);
  if (!HasPathSeparator(log)) return TkmrNFeXMLLogs::LoadLog(log, log_dir);
  if (!FileExists(log)) throw EkmrEventoLogNotFoundException(Fmt("Arquivo de Log %s não existe.", log));
  return ReadTextFile(log);
}

std::string TkmrEventosXMLLogs::AchaInfChaveLogConsRec(std::string_view id_evento, std::string_view log,
                                                       std::string_view log_dir) {
  for (const std::string& retorno : ElementosXml("retEnvEvento", LoadLog(log, log_dir))) {
    if (ContainsText(retorno, id_evento)) return retorno;
  }
  return {};
}

std::string TkmrEventosXMLLogs::getIDNotaXPath(std::string_view xml_nota, bool literal_nfe) {
  return TkmrNFeXmlUtils::getIDNotaXPath(xml_nota, literal_nfe);
}

std::string TkmrEventosXmlDestinatario::GerarXmlDestinatario() const {
  const std::string evento = ElementoXml("evento", TkmrEventosXMLLogs::LoadLog(LogEnvio, DiretorioLog));
  if (evento.empty()) {
    throw EkmrEventoXmlDestinatario(Fmt("Evento Id: %s não encontrada no Log : %s ", IdEvento, LogEnvio));
  }
  std::string copia = Format(Template, evento, ElementoXml("retEvento", LogConsRec));
  if (!SalvarComo.empty()) {
    SalvarLinhas(SalvarComo, copia);
    if (OnGenerateXMLDestinatario) OnGenerateXMLDestinatario(SalvarComo, copia);
  }
  return copia;
}

}  // namespace kmr::nfe
