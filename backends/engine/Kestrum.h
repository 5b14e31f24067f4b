// The validation engine: checks each note of a batch against its XSD, verifies its signature and runs a rules
// script over it. docs/rules.md describes the script language, the settings and the answer.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Exception.h"
#include "platform/xml/Xml.h"

namespace kmr::engine {

// A call that could reach no verdict: unreadable input, a missing file, or a faulty script (then the message gives
// the file, the line and the cause). A fault inside a user's rule is no such failure: the rule fails alone.
KMR_EXCEPTION(EngineError, platform::Exception);

// The failure of a faulty script, with its parts apart so that a caller that made the script can tell whose text the
// line is.
class EngineScriptError : public EngineError {
 public:
  // `shown` names the script in the message when `file` is empty.
  EngineScriptError(std::string_view shown, std::string_view file, int line, std::string_view cause);

  std::string File;  // the include's, or empty for the script itself
  int Line;
  std::string Cause;
};

// A user's rule of a script that could not run: one that a directive {$REGRA handle lines 'name'} delimits
// (docs/rules.md). Its line is counted within its own text.
struct RuleFault {
  std::string handle;  // "0" for a rule that is not stored yet
  std::string name;
  int line = 0;
  std::string cause;
  bool ran = true;  // false when it does not compile

  // As the answer's alert says it at every door: "Erro na regra 'name' (handle 9), linha 2: cause". It quotes as the
  // cause does, with the single quotes that the plug-in's JSON answer makes of every double quote.
  std::string Describe() const;
};

// An object costs next to nothing to make. Its setters are not synchronised; everything else may be called from
// any number of threads. Every failure is an EngineError.
class IKestrum {
 public:
  virtual ~IKestrum() = default;

  // The INI file that names the XSD of each layout version; used when the settings hold no "XsdFile".
  virtual std::string MappingXsdFileName() const = 0;
  virtual void SetMappingXsdFileName(std::string_view file_name) = 0;

  // The folder of the scripts and of the files that they include.
  virtual void SetPathScript(std::string_view folder) = 0;

  // The root of the schema tree, which holds <VersaoManual>/PLS/<Versao>/, or the folder of one package.
  virtual void SetPathXsd(std::string_view folder) = 0;

  // Validates every NFe element of `input` with the script `script_out`.txt of the script folder, or the one that a
  // HeldScript holds under that name. `script_in` must be "LoadXML", and `settings` holds lines of name=value. The
  // answer has one piece per note, in document order:
  //     lines joined by CR LF + "&kmrHandleDlmt;" + handles of the rules that fired + "&kmrDlmt;"
  virtual std::string Executar(std::string_view script_in, std::string_view script_out, std::string_view input,
                               std::string_view settings) const = 0;

  // As above, for a batch parsed beforehand, which a caller that has read its notes hands on rather than have it
  // parsed again. The call takes the batch, and frees each note once it is judged, while the note is still fresh in
  // memory.
  virtual std::string Executar(std::string_view script_in, std::string_view script_out, platform::XmlDocument input,
                               std::string_view settings) const = 0;

  // Checks a script's syntax and names, and returns the text to hand to ExecutarCompilado.
  virtual std::string Compilar(std::string_view script) const = 0;

  // As Executar, for a script given as text. The handle lists of the answer are empty. With "ValidarEsquema=false" in
  // `settings`, the notes are not checked against an XSD, so that a script can be tried on notes of any layout.
  virtual std::string ExecutarCompilado(std::string_view script, std::string_view input,
                                        std::string_view settings) const = 0;
  virtual std::string ExecutarCompilado(std::string_view script, platform::XmlDocument input,
                                        std::string_view settings) const = 0;

  // Runs a script as ExecutarCompilado does, over the notes of `input` (none when it is empty), and gives the faults
  // of its rules in place of the answer: first each rule that does not compile, whether a note reaches it or not, then
  // each failure on a note. Throws EngineError where ExecutarCompilado would.
  virtual std::vector<RuleFault> EnsaiarRegras(std::string_view script, std::string_view input,
                                               std::string_view settings) const = 0;
};

// A script made for one run, which Executar takes for the file `name` of the script folder `folder` for as long as
// this object lives. Nothing is written, so the folder sees no file come and go. Any thread may make, test and drop
// one; the names held at once must differ.
class HeldScript {
 public:
  HeldScript(std::string_view folder, std::string_view name, std::string text);
  ~HeldScript();
  HeldScript(const HeldScript&) = delete;
  HeldScript& operator=(const HeldScript&) = delete;

  // Whether one is held as the file at `path`, spelt as its folder and name were.
  static bool Holds(std::string_view path);

 private:
  std::string key_;
};

struct CoKestrum {
  static std::unique_ptr<IKestrum> Create();
};

// Starts compiling, on a thread of its own, the schema by which Executar judges notes of `layout` when its settings
// name this package and manual version, the XSD of the layout (XsdNameOfLayout) and a folder of schemas, so that the
// caller goes on meanwhile. A schema that is not installed is left for that call to report.
void CompileSchemaAhead(std::string_view xsd_folder, std::string_view manual_version, std::string_view package,
                        std::string_view layout);

// The XSD of a layout version as the tax authority names it, "nfe_v4.00.xsd" for "4.00"; empty for a text that is no
// version number, and so never a path.
std::string XsdNameOfLayout(std::string_view layout);

}  // namespace kmr::engine
