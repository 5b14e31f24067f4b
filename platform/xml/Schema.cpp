#include "platform/xml/Schema.h"

#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlschemas.h>

#include <mutex>

#include "platform/runtime/Cache.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Libxml.h"

namespace kmr::platform {
namespace {

// The files that the schema being compiled on this thread has asked for; null outside a compilation.
thread_local std::vector<std::string>* files_read = nullptr;

xmlExternalEntityLoader other_loader = nullptr;

// The library has one loader for the whole process, so ours hands on whatever is not a schema of ours.
xmlParserInput* LoadSchemaFile(const char* uri, const char* id, xmlParserCtxt* parser) noexcept {
  if (files_read == nullptr) return other_loader(uri, id, parser);
  // A document's parser is between inputs; one that is inside a document is asking for a DTD or an entity.
  if (uri == nullptr || parser->inputNr > 0 || Contains(uri, "://")) return nullptr;
  const std::string path = ResolvePath(libxml::Take(reinterpret_cast<xmlChar*>(xmlURIUnescapeString(uri, 0, nullptr))));
  files_read->push_back(path);
  return FileExists(path) ? xmlNewInputFromFile(parser, path.c_str()) : nullptr;
}

void KeepFirstError(void* first, xmlError* error) noexcept {
  auto& message = *static_cast<std::string*>(first);
  if (message.empty() && error->level >= XML_ERR_ERROR) message = libxml::MessageOf(*error);
}

void AddViolation(void* violations, xmlError* error) noexcept {
  if (error->level < XML_ERR_ERROR) return;
  XmlNode where(static_cast<xmlNode*>(error->node));
  if (!where.IsElement()) where = where.Parent();
  static_cast<std::vector<SchemaViolation>*>(violations)->push_back({where, libxml::MessageOf(*error)});
}

std::shared_ptr<const Schema> Compile(SourceFile& file) {
  InitializeXml();
  const std::shared_lock lock(libxml::LoaderMutex());
  static std::once_flag once;
  std::call_once(once, [] {
    other_loader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(LoadSchemaFile);
  });

  std::string first_error;
  const Finally restore([data = xmlStructuredErrorContext, handler = xmlStructuredError] {
    files_read = nullptr;
    xmlSetStructuredErrorFunc(data, handler);
  });
  files_read = &file.includes;
  xmlSetStructuredErrorFunc(&first_error, KeepFirstError);

  const std::string uri = libxml::Take(xmlURIEscapeStr(libxml::Chars(file.path), libxml::Chars("/")));
  const libxml::Owned<xmlSchemaParserCtxt> parser(xmlSchemaNewParserCtxt(uri.c_str()), xmlSchemaFreeParserCtxt);
  xmlSchemaSetParserStructuredErrors(parser.get(), KeepFirstError, &first_error);
  xmlSchema* schema = xmlSchemaParse(parser.get());
  if (schema == nullptr)
    throw SchemaError(Fmt("Não foi possível compilar o esquema \"%s\": %s", file.path, first_error));
  return std::make_shared<Schema>(schema);
}

}  // namespace

std::shared_mutex& libxml::LoaderMutex() {
  static std::shared_mutex mutex;
  return mutex;
}

Schema::~Schema() { xmlSchemaFree(schema_); }

template <class Run>
std::vector<SchemaViolation> Schema::Violations(const Run& run) const {
  std::vector<SchemaViolation> violations;
  const libxml::Owned<xmlSchemaValidCtxt> validator(xmlSchemaNewValidCtxt(schema_), xmlSchemaFreeValidCtxt);
  xmlSchemaSetValidStructuredErrors(validator.get(), AddViolation, &violations);
  if (run(validator.get()) != 0 && violations.empty())
    violations.push_back({.message = "The document could not be validated."});
  return violations;
}

std::vector<SchemaViolation> Schema::Validate(const XmlDocument& document) const {
  return Violations([&](xmlSchemaValidCtxt* validator) { return xmlSchemaValidateDoc(validator, document.Native()); });
}

std::vector<SchemaViolation> Schema::Validate(XmlNode element) const {
  return Violations(
      [&](xmlSchemaValidCtxt* validator) { return xmlSchemaValidateOneElement(validator, element.Native()); });
}

std::shared_ptr<const Schema> LoadSchema(std::string_view path) {
  try {
    return CachedFromFile<Schema>(path, Compile);
  } catch (const EInOutError& error) {
    throw SchemaError(error.Message());
  }
}

}  // namespace kmr::platform
