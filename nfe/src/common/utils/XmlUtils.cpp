#include "nfe/src/common/utils/XmlUtils.h"

#include <utility>

#include "nfe/src/common/kmrNFeException.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

// Each element `nome` from its start tag through the next `fim`; empty where no such end follows.
std::vector<std::string_view> Trechos(std::string_view texto, std::string_view nome, std::string_view fim) {
  const std::string abertura = Concat("<", nome);
  std::vector<std::string_view> trechos;
  std::size_t proximo_fim = 0;
  for (std::size_t i = texto.find(abertura); i != kNotFound; i = texto.find(abertura, i + abertura.size())) {
    if (texto.substr(i + abertura.size(), 1).find_first_of(" \t\r\n/>") == kNotFound) continue;  // a longer name
    if (proximo_fim <= i) proximo_fim = texto.find(fim, i);
    trechos.push_back(proximo_fim == kNotFound ? "" : texto.substr(i, proximo_fim + fim.size() - i));
  }
  return trechos;
}

std::string_view ElementoDaNota(bool aprovada) { return aprovada ? "nfeProc" : "infNFe"; }

}  // namespace

std::vector<std::string_view> TkmrNFeXmlUtils::GetNotas(std::string_view lote, bool aprovada) {
  return Trechos(lote, "infNFe", aprovada ? "</protNFe>" : "</infNFe>");
}

std::string TkmrNFeXmlUtils::GetNota(int index, std::string_view lote, bool aprovada) {
  const std::vector<std::string_view> notas = GetNotas(lote, aprovada);
  return std::string(index >= 0 && index < std::ssize(notas) ? notas[index] : "");
}

int TkmrNFeXmlUtils::GetNumNotas(std::string_view lote) { return static_cast<int>(GetNotas(lote).size()); }

bool TkmrNFeXmlUtils::NFeIsCancelado(std::string_view chave, std::string_view xml) {
  const char* fim_anterior = nullptr;
  for (const std::string_view evento : Trechos(xml, "infEvento", "</infEvento>")) {
    // Start tags that share one end tag would have the same text searched over and over.
    if (std::exchange(fim_anterior, evento.end()) == evento.end()) continue;
    if (Between(evento, "<chNFe>", "</chNFe>") == chave && Between(evento, "<tpEvento>", "</tpEvento>") == "110111") {
      return true;
    }
  }
  return false;
}

std::vector<std::string> TkmrNFeXmlUtils::getNotasXPath(std::string_view lote, bool aprovada) {
  return ElementosXml(ElementoDaNota(aprovada), lote);
}

std::string TkmrNFeXmlUtils::getNotaXPath(int index, std::string_view lote, bool aprovada) {
  return ElementoXml(ElementoDaNota(aprovada), lote, index);
}

int TkmrNFeXmlUtils::GetNumNotasXPath(std::string_view lote) {
  return static_cast<int>(DocumentoOuVazio(lote).Node().Descendants("infNFe").size());
}

std::string TkmrNFeXmlUtils::getIDNotaXPath(std::string_view xml_nota, bool literal_nfe) {
  const XmlNamespace nfe[] = {{"nfe", std::string(kNFeNamespace)}};
  const std::string id = DocumentoOuVazio(xml_nota).Node().SelectFirst(".//nfe:infNFe/@Id", nfe).Text();
  return literal_nfe ? id : Copy(id, 4, 48);
}

std::string TkmrNFeXmlUtils::GetXMLAttribute(std::string_view xml, std::string_view tag, std::string_view attribute,
                                             std::string_view path_log) {
  try {
    return DocumentoOuVazio(xml).Node().SelectFirst(Format(R"(//*[local-name()="%s"]/@%s)", tag, attribute)).Text();
  } catch (const std::exception&) {
    throw EkmrNFeException(Fmt("Problema ao localizar o atributo : %s  na tag: %s do Xml", attribute, tag), path_log);
  }
}

XmlDocument DocumentoOuVazio(std::string_view xml) { return XmlDocument::TryParse(xml).value_or(XmlDocument()); }

std::vector<std::string> ElementosXml(std::string_view nome, std::string_view xml) {
  const XmlDocument documento = DocumentoOuVazio(xml);
  std::vector<std::string> elementos;
  for (const XmlNode elemento : documento.Node().Descendants(nome)) elementos.push_back(elemento.Xml());
  return elementos;
}

std::string ElementoXml(std::string_view nome, std::string_view xml, int index) {
  const XmlDocument documento = DocumentoOuVazio(xml);
  const std::vector<XmlNode> elementos = documento.Node().Descendants(nome);
  return index >= 0 && index < std::ssize(elementos) ? elementos[index].Xml() : "";
}

}  // namespace kmr::nfe
