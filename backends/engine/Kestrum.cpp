#include "backends/engine/Kestrum.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "backends/engine/SchemaMessages.h"
#include "backends/engine/ScriptCache.h"
#include "backends/engine/Verdict.h"
#include "backends/engine/script/Evaluator.h"
#include "platform/crypto/XmlSignature.h"
#include "platform/runtime/Cache.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Schema.h"

namespace kmr::engine {

using namespace platform;

namespace {

constexpr std::string_view kUnnamedScript = "de regras";

struct Paths {
  std::string xsd;
  std::string script;
  std::string mapping;
};

// Names come from requests and documents, and must not lead to another folder.
std::string PlainName(std::string_view what, std::string_view name) {
  if (HasPathSeparator(name) || name == ".." || Contains(name, std::string_view("\0", 1)))
    throw EngineError(Fmt("%s não pode conter um caminho: %s", what, Quoted(name)));
  return std::string(name);
}

// The scripts that HeldScript objects hold, by folder and name.
class HeldScripts {
 public:
  static HeldScripts& Instance() {
    static HeldScripts scripts;
    return scripts;
  }

  static std::string Key(std::string_view folder, std::string_view name) {
    return Concat(WithoutTrailingSeparator(folder), "\n", name);
  }

  void Add(const std::string& key, std::string text) {
    const std::lock_guard lock(mutex_);
    scripts_.insert_or_assign(key, std::make_shared<const std::string>(std::move(text)));
  }

  void Remove(const std::string& key) {
    const std::lock_guard lock(mutex_);
    scripts_.erase(key);
  }

  // Null when none is held under the key.
  std::shared_ptr<const std::string> Find(const std::string& key) const {
    const std::lock_guard lock(mutex_);
    const auto found = scripts_.find(key);
    return found == scripts_.end() ? nullptr : found->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> scripts_;
};

bool IsWithin(XmlNode node, XmlNode ancestor) {
  for (XmlNode above = node.Parent(); above; above = above.Parent())
    if (above == ancestor) return true;
  return false;
}

// Whether the note's signature holds, or it has none and `unsigned_holds`.
bool IsSigned(XmlNode note, bool unsigned_holds) {
  // With a second infNFe, what was signed need not be what a reader of the note takes.
  if (note.Descendants("infNFe").size() != 1) return false;
  const SignatureVerdict verdict = VerifySignature(note.Child("infNFe"));
  return verdict == SignatureVerdict::kValid || (unsigned_holds && verdict == SignatureVerdict::kAbsent);
}

// Saying how to install it: set-up takes the tax authority's zip of the package, or its folder.
EngineError SchemaNotInstalled(std::string_view name, std::string_view package, std::string_view folder) {
  return EngineError(
      Fmt("O esquema %s do pacote %s não está instalado em %s. Instale o pacote com "
          "KESTRUM_SCHEMAS=<o zip ou a pasta do pacote> scripts/setup.",
          name, package, folder));
}

// The service and the control name the folder of one package, and a caller may name the root of the schema tree.
// The package's folder is tried first, since a name that is missing costs a listing of its folder.
std::string SchemaFile(std::string_view xsd_folder, std::string_view manual_version, std::string_view package_name,
                       std::string_view name) {
  const std::string package = PlainName("Versao", package_name);
  const std::string manual = PlainName("VersaoManual", manual_version);
  return FoundOnDisk(Concat("schema\n", xsd_folder, "\n", manual, "\n", package, "\n", name), [&] {
    const std::string folder = ResolvePath(xsd_folder);
    const std::string in_tree = JoinPath(folder, Concat(manual, "/PLS/", package, "/", name));
    for (const std::string& path : {JoinPath(folder, name), in_tree})
      if (FileExists(path)) return path;
    // The answer reaches users, who are not to learn where the server keeps its files.
    throw SchemaNotInstalled(name, package, manual.empty() ? package : Concat(manual, "/PLS/", package));
  });
}

// The root of the schema tree that holds `folder`, which may be the folder of one package,
// <root>/<manual>/PLS/<package>.
std::string SchemaTree(std::string_view folder) {
  const auto parent = [](std::string_view path) { return WithoutTrailingSeparator(ExtractFilePath(path)); };
  const std::string resolved = WithoutTrailingSeparator(ResolvePath(folder));
  const std::string above = parent(resolved);
  return SameText(ExtractFileName(above), "PLS") ? parent(parent(above)) : resolved;
}

// A note's own package, as "PacotesDasNotas" names it for the notes of a batch, in order: "<manual>/<package>", or
// nothing for one that the call's "Versao" judges.
struct NotePackage {
  std::string manual_version;
  std::string package;
};

std::vector<std::optional<NotePackage>> NotePackages(std::string_view setting) {
  std::vector<std::optional<NotePackage>> packages;
  if (TrimView(setting).empty()) return packages;
  for (const std::string_view entry : Split(setting, ",")) {
    const std::size_t slash = entry.find('/');
    if (TrimView(entry).empty()) {
      packages.emplace_back();
    } else if (slash == kNotFound) {
      throw EngineError(Fmt("PacotesDasNotas: %s não tem a forma manual/pacote", Quoted(entry)));
    } else {
      packages.push_back(NotePackage{PlainName("VersaoManual", Trim(entry.substr(0, slash))),
                                     PlainName("Versao", Trim(entry.substr(slash + 1)))});
    }
  }
  return packages;
}

// One call's settings, script and schemas.
class Validation {
 public:
  Validation(const Paths& paths, std::string_view script, std::string_view settings)
      : paths_(paths),
        settings_(settings),
        script_(LoadScript(script, paths.script)),
        tax_table_(IniFile::Load(Setting("TabelaAliquotaPorEstado"))),
        surroundings_{Setting("VersaoManual"), *tax_table_},
        checks_signature_(!SameText(Setting("ValidarAssinatura"), "false")),
        unsigned_holds_(SameText(Setting("ValidarAssinatura"), "assinadas")),
        checks_schema_(!SameText(Setting("ValidarEsquema"), "false")),
        note_packages_(NotePackages(Setting("PacotesDasNotas"))) {}

  // Of the rules that could not run: first those that do not compile, then each failure on a note.
  std::vector<RuleFault> RuleFaults() const {
    std::vector<RuleFault> faults;
    for (const Rule& rule : script_->program->rules)
      if (!rule.fault.empty())
        faults.push_back({rule.handle, rule.name, rule.fault_line - rule.first_line + 1, rule.fault, false});
    faults.insert(faults.end(), failed_rules_.begin(), failed_rules_.end());
    return faults;
  }

  std::string Answer(std::string_view input, bool with_handles) {
    return Answer(XmlDocument::Parse(input), with_handles);
  }

  // The tree is walked for the next note only once a note is judged, while that note's nodes are still fresh in
  // memory, rather than whole beforehand; then the note is freed, unless the next lies within it.
  std::string Answer(XmlDocument batch, bool with_handles) {
    // A note outside the NF-e namespace is judged too, and the schema refuses it: passed over, it would leave the
    // verdicts of the others to be taken for the whole batch's.
    std::string answer;
    std::size_t judged = 0;
    const XmlNode top = batch.Node();
    for (XmlNode note = top.Descendant("NFe"); note;) {
      UseAsDocumentOfItsOwn(note, [&](XmlNode alone) { Judge(alone, judged++).AppendPiece(answer, with_handles); });
      const XmlNode next = top.DescendantAfter(note, "NFe");
      if (!IsWithin(next, note)) batch.Remove(note);
      note = next;
    }
    return answer;
  }

 private:
  std::string Setting(std::string_view name) const { return Trim(settings_.Value(name)); }

  // The note is the root of its document, so that neither Ids nor paths reach the rest of the batch.
  Verdict Judge(XmlNode note, std::size_t index) {
    Verdict verdict;
    const XmlNode inf_nfe = note.Child("infNFe");
    if (checks_schema_) {
      const NotePackage* own =
          index < note_packages_.size() && note_packages_[index] ? &*note_packages_[index] : nullptr;
      CheckSchema(note, inf_nfe.Attribute("versao"), own, verdict);
    }
    if (checks_signature_ && !IsSigned(note, unsigned_holds_)) verdict.AddBadSignature();
    const ScriptOutcome outcome = RunScript(*script_->program, inf_nfe, surroundings_);
    verdict.AddFiredRules(outcome.rejections);
    for (const RuleFailure& failure : outcome.failed_rules) {
      const RuleFault& fault =
          failed_rules_.emplace_back(RuleFault{failure.rule->handle, failure.rule->name, failure.line, failure.cause});
      verdict.AddFailedRule(fault.handle, fault.Describe());
    }
    return verdict;
  }

  void CheckSchema(XmlNode note, const std::string& layout, const NotePackage* own, Verdict& verdict) {
    if (const Schema* schema = own ? SchemaOf(layout, *own) : SchemaOf(layout)) {
      SchemaMessages messages;
      for (const SchemaViolation& violation : schema->Validate(note)) {
        verdict.AddSchemaFailure(messages.Describe(violation));
        if (violation.more > 0) verdict.AddSchemaFailure(MoreOfTheKind(violation.more));
      }
    } else {
      verdict.AddSchemaFailure(Format("NFe/infNFe/@versao: não há esquema para o leiaute %s", Quoted(layout)));
    }
  }

  // Null for a layout that is no version number.
  const Schema* SchemaOf(const std::string& layout) {
    const auto [entry, is_new] = schemas_.try_emplace(layout);
    if (is_new)
      if (const std::string name = XsdName(layout); !name.empty()) entry->second = LoadSchema(XsdPath(name));
    return entry->second.get();
  }

  // A note's own package is sought in the schema tree, by the name that the tax authority gives its layout's XSD.
  const Schema* SchemaOf(const std::string& layout, const NotePackage& own) {
    const std::string name = XsdNameOfLayout(layout);
    if (name.empty() || !IsLayoutOfSomeManual(layout)) return nullptr;
    const std::string tree = SchemaTree(paths_.xsd);
    const std::string path = JoinPath(tree, Concat(own.manual_version, "/PLS/", own.package, "/", name));
    const auto [entry, is_new] = own_schemas_.try_emplace(path);
    if (is_new) {
      if (!FileExists(path))
        throw SchemaNotInstalled(name, own.package, Concat(own.manual_version, "/PLS/", own.package));
      entry->second = LoadSchema(path);
    }
    return entry->second.get();
  }

  // A layout that no manual of the schema tree lists does not exist: a fault of its note, which gets no XSD, rather
  // than of the installation. Without mapping files there is nothing to tell it by.
  bool IsLayoutOfSomeManual(std::string_view layout) const {
    if (const auto mapping = IniFile::Find(paths_.mapping);
        !mapping || !mapping->ReadString("Esquemas", layout).empty())
      return true;
    const std::string manuals = ExtractFilePath(WithoutTrailingSeparator(ExtractFilePath(paths_.mapping)));
    const std::string name = ExtractFileName(paths_.mapping);
    for (const std::string& manual : ListFolders(manuals)) {
      const std::string mapping = JoinPath(manuals, Concat(manual, "/", name));
      if (const auto other = IniFile::Find(mapping); other && !other->ReadString("Esquemas", layout).empty())
        return true;
    }
    return false;
  }

  std::string XsdName(std::string_view layout) const {
    if (!IsLayoutOfSomeManual(layout)) return "";
    if (const std::string name = Setting("XsdFile"); !name.empty())
      return PlainName("XsdFile", name.substr(IsPathSeparator(name.front()) ? 1 : 0));
    const auto mapping = IniFile::Find(paths_.mapping);
    if (!mapping) {
      const std::string manual = ExtractFileName(WithoutTrailingSeparator(ExtractFilePath(paths_.mapping)));
      throw EngineError(Fmt("Arquivo de mapeamento não encontrado: %s/%s", manual, ExtractFileName(paths_.mapping)));
    }
    // A layout that the mapping does not list belongs to another package. Sought by its own name, its XSD is missing,
    // and the call fails as when the service names the XSD: a rejection would be a verdict on an unchecked note.
    const std::string name = mapping->ReadString("Esquemas", layout);
    return name.empty() ? XsdNameOfLayout(layout) : name;
  }

  std::string XsdPath(std::string_view name) const {
    return SchemaFile(paths_.xsd, surroundings_.manual_version, Setting("Versao"), name);
  }

  const Paths& paths_;
  const StringList settings_;
  const std::shared_ptr<const CompiledScript> script_;
  const std::shared_ptr<const IniFile> tax_table_;
  const Surroundings surroundings_;
  const bool checks_signature_;
  // Only the signatures that the notes have are judged: the caller signed every note that it could, and one that it
  // could not has its own finding for what kept it unsigned.
  const bool unsigned_holds_;
  const bool checks_schema_;
  const std::vector<std::optional<NotePackage>> note_packages_;
  std::map<std::string, std::shared_ptr<const Schema>> schemas_;      // by layout
  std::map<std::string, std::shared_ptr<const Schema>> own_schemas_;  // by path
  std::vector<RuleFault> failed_rules_;
};

// Turns every failure into an EngineError.
template <class Action>
std::string Guarded(std::string_view script_name, const Action& action) {
  try {
    return action();
  } catch (const ScriptError& error) {
    throw EngineScriptError(script_name, error.File, error.Line, error.Message());
  } catch (const EXmlParseError& error) {
    throw EngineError(Fmt("Não foi possível ler o XML: %s", error.Message()));
  } catch (const std::exception& error) {
    // Kept as such, so that the caller tells it in its own words.
    if (IsLackOfMemory(error)) throw;
    throw EngineError(error.what());
  }
}

class Kestrum final : public IKestrum {
 public:
  std::string MappingXsdFileName() const override { return paths_.mapping; }
  void SetMappingXsdFileName(std::string_view file_name) override { paths_.mapping = file_name; }
  void SetPathScript(std::string_view folder) override { paths_.script = folder; }
  void SetPathXsd(std::string_view folder) override { paths_.xsd = folder; }

  std::string Executar(std::string_view script_in, std::string_view script_out, std::string_view input,
                       std::string_view settings) const override {
    return Run(script_in, script_out, input, settings);
  }

  std::string Executar(std::string_view script_in, std::string_view script_out, XmlDocument input,
                       std::string_view settings) const override {
    return Run(script_in, script_out, std::move(input), settings);
  }

  std::string Compilar(std::string_view script) const override {
    return Guarded(kUnnamedScript, [&] {
      LoadScript(script, paths_.script);
      return std::string(script);
    });
  }

  // The local validator would take a handle list for the next note.
  std::string ExecutarCompilado(std::string_view script, std::string_view input,
                                std::string_view settings) const override {
    return RunCompiled(script, input, settings);
  }

  std::string ExecutarCompilado(std::string_view script, XmlDocument input, std::string_view settings) const override {
    return RunCompiled(script, std::move(input), settings);
  }

  std::vector<RuleFault> EnsaiarRegras(std::string_view script, std::string_view input,
                                       std::string_view settings) const override {
    std::vector<RuleFault> faults;
    Guarded(kUnnamedScript, [&] {
      Validation validation(paths_, script, settings);
      if (!TrimView(input).empty()) validation.Answer(input, /*with_handles=*/false);
      faults = validation.RuleFaults();
      return std::string();
    });
    return faults;
  }

 private:
  // The input is a text or a parsed batch.
  template <class Input>
  std::string Run(std::string_view script_in, std::string_view script_out, Input input,
                  std::string_view settings) const {
    if (!SameText(script_in, "LoadXML"))
      throw EngineError(Fmt("Script de entrada desconhecido: %s", Quoted(script_in)));
    if (script_out.empty()) throw EngineError("O nome do script não foi informado");
    const std::string file = PlainName("O nome do script", script_out) + ".txt";
    return Guarded(file, [&] {
      const auto held = HeldScripts::Instance().Find(HeldScripts::Key(paths_.script, file));
      const std::string text = held ? std::string() : ReadTextFile(JoinPath(paths_.script, file));
      return Validation(paths_, held ? *held : text, settings).Answer(std::move(input), /*with_handles=*/true);
    });
  }

  template <class Input>
  std::string RunCompiled(std::string_view script, Input input, std::string_view settings) const {
    return Guarded(kUnnamedScript, [&] {
      return Validation(paths_, script, settings).Answer(std::move(input), /*with_handles=*/false);
    });
  }

  Paths paths_;
};

}  // namespace

EngineScriptError::EngineScriptError(std::string_view shown, std::string_view file, int line, std::string_view cause)
    : EngineError(ExceptionClass{"EngineScriptError"},
                  Fmt("Erro no script %s, linha %d: %s", file.empty() ? shown : file, line, cause)),
      File(file),
      Line(line),
      Cause(cause) {}

std::string RuleFault::Describe() const {
  const std::string stored = handle == "0" ? "" : Concat(" (handle ", handle, ")");
  return Concat("Erro na regra '", name, "'", stored, ", linha ", std::to_string(line), ": ", cause);
}

HeldScript::HeldScript(std::string_view folder, std::string_view name, std::string text)
    : key_(HeldScripts::Key(folder, name)) {
  HeldScripts::Instance().Add(key_, std::move(text));
}

HeldScript::~HeldScript() { HeldScripts::Instance().Remove(key_); }

bool HeldScript::Holds(std::string_view path) {
  return HeldScripts::Instance().Find(HeldScripts::Key(ExtractFilePath(path), ExtractFileName(path))) != nullptr;
}

std::unique_ptr<IKestrum> CoKestrum::Create() { return std::make_unique<Kestrum>(); }

void CompileSchemaAhead(std::string_view xsd_folder, std::string_view manual_version, std::string_view package,
                        std::string_view layout) {
  const std::string name = XsdNameOfLayout(layout);
  if (name.empty()) return;
  try {
    platform::CompileSchemaAhead(SchemaFile(xsd_folder, manual_version, package, name));
  } catch (const EngineError&) {
    // The call that judges the notes says so.
  }
}

std::string XsdNameOfLayout(std::string_view layout) {
  static const Regex kVersion(R"(^\d+\.\d+$)");
  return kVersion.IsMatch(layout) ? Concat("nfe_v", layout, ".xsd") : "";
}

}  // namespace kmr::engine
