#pragma once

#include <memory>
#include <string_view>

#include "infra/kmrBasicTypes.h"
#include "infra/kmrObject.h"
#include "platform/runtime/Exception.h"
#include "platform/xml/Xml.h"

namespace kmr::service {

// The tree of a request's XML, parsed once where the text is first checked and handed on, in the record's element
// "ArvoreDoXml", to the workers after, so that none parses the batch again. It stands for the text only as long as
// "xml" holds what it was parsed from: a worker that changes "xml" drops it.
struct TArvoreDoXml : TObject {
  explicit TArvoreDoXml(platform::XmlDocument documento) : Documento(std::move(documento)) {}

  platform::XmlDocument Documento;  // "<root>" around the text of "xml" without its declarations
};

// The tree of an input's XML as both doors read it: "<root>" around its text without its declarations, line breaks
// kept, for without them an attribute on a line of its own would run into the name of its element. Throws
// EXmlParseError for a text that is not well formed, which XmlInvalido words as the doors refuse it.
platform::XmlDocument LerArvoreDaEntrada(std::string_view xml);
platform::ExceptionMessage XmlInvalido(const platform::EXmlParseError& erro);

// Takes the tree over; a null one drops the tree held.
void GuardarArvore(TqbProduct& record, std::unique_ptr<TArvoreDoXml> arvore);

// The tree held, which stays in the record; null when there is none.
const TArvoreDoXml* ArvoreDoXml(const TqbProduct& record);

// Takes the tree held out of the record; null when there is none.
std::unique_ptr<TArvoreDoXml> TomarArvore(TqbProduct& record);

}  // namespace kmr::service
