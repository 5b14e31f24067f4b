#include "platform/xml/Schema.h"

#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlschemas.h>

#include <chrono>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/runtime/Cache.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Libxml.h"
#include "platform/xml/PreparedSchemaText.h"

namespace kmr::platform {
namespace {

// What the compilation on this thread gathers; null outside a compilation.
struct Compilation {
  std::vector<std::string>& files_read;
  Schema::PatternsAsWritten patterns;
  std::exception_ptr failure;  // the first of our loader, which may not throw into the library
};
thread_local Compilation* compilation = nullptr;

xmlExternalEntityLoader other_loader = nullptr;

// The schema file as the library is to read it; nothing when it may read the file itself.
std::optional<std::string> SchemaFileForLibrary(const std::string& path, Schema::PatternsAsWritten& patterns) {
  try {
    return PreparedSchemaText(path, patterns);
  } catch (const EInOutError&) {
    return std::nullopt;
  }
}

// As the library would read the file, but from `text`; includes are still found beside the file.
xmlParserInput* InputFromText(xmlParserCtxt* parser, const std::string& path, const std::string& text) {
  xmlParserInputBuffer* buffer =
      xmlParserInputBufferCreateMem(text.data(), static_cast<int>(text.size()), XML_CHAR_ENCODING_NONE);
  if (buffer == nullptr) return nullptr;
  xmlParserInput* input = xmlNewIOInputStream(parser, buffer, XML_CHAR_ENCODING_NONE);
  if (input == nullptr) {
    xmlFreeParserInputBuffer(buffer);
    return nullptr;
  }
  input->filename = reinterpret_cast<char*>(xmlCanonicPath(libxml::Chars(path)));
  if (parser->directory == nullptr) parser->directory = xmlParserGetDirectory(path.c_str());
  return input;
}

// The library has one loader for the whole process, so ours hands on whatever is not a schema of ours.
xmlParserInput* LoadSchemaFile(const char* uri, const char* id, xmlParserCtxt* parser) noexcept {
  if (compilation == nullptr) return other_loader(uri, id, parser);
  // A document's parser is between inputs; one that is inside a document is asking for a DTD or an entity.
  if (uri == nullptr || parser->inputNr > 0 || Contains(uri, "://")) return nullptr;
  try {
    const std::string path =
        ResolvePath(libxml::Take(reinterpret_cast<xmlChar*>(xmlURIUnescapeString(uri, 0, nullptr))));
    compilation->files_read.push_back(path);
    if (!FileExists(path)) return nullptr;
    if (const auto text = SchemaFileForLibrary(path, compilation->patterns)) return InputFromText(parser, path, *text);
    return xmlNewInputFromFile(parser, path.c_str());
  } catch (...) {
    if (!compilation->failure) compilation->failure = std::current_exception();
    return nullptr;
  }
}

// The first error of a compilation, and whether memory ran out while it was being kept.
struct FirstError {
  std::string message;
  bool out_of_memory = false;
};

// The library calls this and Hear from C, so nothing may be thrown: a lack of memory is marked, and thrown once the
// library returns.
void KeepFirstError(void* first, xmlError* error) noexcept {
  auto& kept = *static_cast<FirstError*>(first);
  if (!kept.message.empty() || error->level < XML_ERR_ERROR) return;
  if (error->code == XML_ERR_NO_MEMORY) {
    kept.out_of_memory = true;
    return;
  }
  try {
    kept.message = libxml::MessageOf(*error);
  } catch (const std::bad_alloc&) {
    kept.out_of_memory = true;
  }
}

// What one validation hears from the library.
struct Heard {
  std::size_t most_of_one_kind;
  std::vector<SchemaViolation> violations;
  // By the library's code: how many were kept, and the index of the last one.
  std::unordered_map<int, std::pair<std::size_t, std::size_t>> kinds;
  std::string own_faults;  // what the library says of itself, which tells nothing of the document; one line each
  bool out_of_memory = false;
};

void Hear(void* heard, xmlError* error) noexcept {
  if (error->level < XML_ERR_ERROR) return;
  auto& into = *static_cast<Heard*>(heard);
  // The library's own lack of memory tells nothing of the document either.
  if (error->code == XML_ERR_NO_MEMORY) {
    into.out_of_memory = true;
    return;
  }
  try {
    if (error->code == XML_SCHEMAV_INTERNAL) {
      into.own_faults += Concat(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()), " ", libxml::MessageOf(*error), "\n");
      return;
    }
    auto& [kept, last] = into.kinds[error->code];
    if (kept == into.most_of_one_kind) {
      ++into.violations[last].more;
      return;
    }
    XmlNode where(static_cast<xmlNode*>(error->node));
    if (!where.IsElement()) where = where.Parent();
    into.violations.push_back({where, libxml::MessageOf(*error)});
    ++kept;
    last = into.violations.size() - 1;
  } catch (const std::bad_alloc&) {
    into.out_of_memory = true;
  }
}

void LogOwnFaults(std::string_view lines) {
  const std::string folder = HostFolder() + "Log/";
  try {
    ForceDirectories(folder);
    AppendLogEntry(Concat(folder, kLibraryLog), lines);
  } catch (const Exception&) {
    // A log that cannot be written changes no verdict.
  }
}

// The heap that compiling a schema takes, with room to spare: that of layout 4.00 grows it by 5 MB.
constexpr std::size_t kCompilationNeed = 16 << 20;

std::shared_ptr<const Schema> Compile(SourceFile& file) {
  InitializeXml();
  const std::shared_lock lock(libxml::LoaderMutex());
  static std::once_flag once;
  std::call_once(once, [] {
    other_loader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(LoadSchemaFile);
  });

  FirstError first_error;
  Compilation gathered{.files_read = file.includes, .patterns = {}};
  const Finally restore([data = xmlStructuredErrorContext, handler = xmlStructuredError] {
    compilation = nullptr;
    xmlSetStructuredErrorFunc(data, handler);
  });
  compilation = &gathered;
  xmlSetStructuredErrorFunc(&first_error, KeepFirstError);

  const std::string uri = libxml::Take(xmlURIEscapeStr(libxml::Chars(file.path), libxml::Chars("/")));
  const libxml::Owned<xmlSchemaParserCtxt> parser(xmlSchemaNewParserCtxt(uri.c_str()), xmlSchemaFreeParserCtxt);
  xmlSchemaSetParserStructuredErrors(parser.get(), KeepFirstError, &first_error);
  // The library does not survive every allocation that fails while it compiles.
  RequireAddressSpace(kCompilationNeed, "compilar o esquema");
  xmlSchema* schema = xmlSchemaParse(parser.get());
  if (gathered.failure) {
    xmlSchemaFree(schema);
    std::rethrow_exception(gathered.failure);
  }
  if (first_error.out_of_memory) {
    xmlSchemaFree(schema);
    throw std::bad_alloc();
  }
  if (schema == nullptr)
    throw SchemaError(Fmt("Não foi possível compilar o esquema \"%s\": %s", file.path, first_error.message));
  return std::make_shared<Schema>(schema, std::move(gathered.patterns));
}

}  // namespace

std::string MoreOfTheKind(std::size_t more) { return Format("… e mais %d do mesmo tipo", static_cast<int>(more)); }

std::shared_mutex& libxml::LoaderMutex() {
  static std::shared_mutex mutex;
  return mutex;
}

Schema::~Schema() { xmlSchemaFree(schema_); }

template <class Run>
std::vector<SchemaViolation> Schema::Violations(std::size_t most, const Run& run) const {
  Heard heard{.most_of_one_kind = most};
  const libxml::Owned<xmlSchemaValidCtxt> validator(xmlSchemaNewValidCtxt(schema_), xmlSchemaFreeValidCtxt);
  xmlSchemaSetValidStructuredErrors(validator.get(), Hear, &heard);
  const int result = run(validator.get());
  if (heard.out_of_memory) throw std::bad_alloc();
  if (!heard.own_faults.empty()) LogOwnFaults(heard.own_faults);
  std::vector<SchemaViolation>& violations = heard.violations;
  if (result != 0 && violations.empty())
    violations.push_back({.message = "Não foi possível validar o documento pelo esquema."});
  for (SchemaViolation& violation : violations) NameThePatternAsWritten(violation.message);
  return std::move(violations);
}

void Schema::NameThePatternAsWritten(std::string& message) const {
  static constexpr std::string_view kNaming = "is not accepted by the pattern '";
  const std::size_t start = message.find(kNaming);
  const std::size_t end = message.rfind('\'');
  if (start == kNotFound || end < start + kNaming.size()) return;
  const std::size_t from = start + kNaming.size();
  if (const auto found = patterns_.find(std::string_view(message).substr(from, end - from)); found != patterns_.end())
    message.replace(from, end - from, found->second);
}

std::vector<SchemaViolation> Schema::Validate(const XmlDocument& document, std::size_t most) const {
  return Violations(most,
                    [&](xmlSchemaValidCtxt* validator) { return xmlSchemaValidateDoc(validator, document.Native()); });
}

std::vector<SchemaViolation> Schema::Validate(XmlNode element, std::size_t most) const {
  return Violations(
      most, [&](xmlSchemaValidCtxt* validator) { return xmlSchemaValidateOneElement(validator, element.Native()); });
}

namespace {

std::shared_ptr<const Schema> CompiledSchema(std::string_view path) {
  try {
    return CachedFromFile<Schema>(path, Compile);
  } catch (const EInOutError& error) {
    throw SchemaError(error.Message());
  }
}

// The compilations started ahead, by path, until one is seen done. Each is waited for at exit at the latest.
class SchemasAhead {
 public:
  static SchemasAhead& Instance() {
    static SchemasAhead ahead;
    return ahead;
  }

  void Start(std::string_view path) {
    const std::lock_guard lock(mutex_);
    // One that nobody waited for, because its schema was not the one asked for after all.
    std::erase_if(running_, [](const auto& entry) { return IsDone(entry.second); });
    if (running_.contains(path)) return;
    try {
      running_.emplace(path, std::async(std::launch::async, [file = std::string(path)] {
                               try {
                                 CompiledSchema(file);
                               } catch (const std::exception&) {
                                 // LoadSchema meets it again, and reports it.
                               }
                             }).share());
    } catch (const std::system_error&) {
      // No thread to be had: LoadSchema compiles it on its caller's.
    }
  }

  // Every load that comes while it runs waits for it.
  void WaitFor(std::string_view path) {
    std::shared_future<void> compiling;
    {
      const std::lock_guard lock(mutex_);
      const auto found = running_.find(path);
      if (found == running_.end()) return;
      compiling = found->second;
    }
    compiling.wait();
    const std::lock_guard lock(mutex_);
    if (const auto found = running_.find(path); found != running_.end() && IsDone(found->second)) running_.erase(found);
  }

 private:
  static bool IsDone(const std::shared_future<void>& compiling) {
    return compiling.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  std::mutex mutex_;
  std::map<std::string, std::shared_future<void>, std::less<>> running_;
};

}  // namespace

std::shared_ptr<const Schema> LoadSchema(std::string_view path) {
  SchemasAhead::Instance().WaitFor(path);
  return CompiledSchema(path);
}

void CompileSchemaAhead(std::string_view path) {
  InitializeXml();
  // Made before the compilations, so that they outlive every one of them at exit.
  libxml::LoaderMutex();
  if (!KeptFromFile<Schema>(path)) SchemasAhead::Instance().Start(path);
}

}  // namespace kmr::platform
