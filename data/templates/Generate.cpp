// generate_templates FOLDER: writes the message templates of the manuals up to 5.0, from the built-in ones of 5.0a.
//
// Templates are looked for in a folder for each state. All states share one set, so theirs are links to "Padrao"; to
// change a template for one state, put a copy of that folder in place of the link.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

#include "nfe/src/common/kmrNFeTemplates.h"
#include "nfe/src/common/utils/Conversoes.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace {

using namespace kmr::nfe;
using namespace kmr::platform;

using Templates = std::map<std::string, std::string>;

// The versions of a manual's messages.
struct Manual {
  std::string_view folder;
  std::string_view note;     // lots, receipts and the recipient's copy
  std::string_view query;    // the status of a note
  std::string_view service;  // service status, cancellation and voiding
};

constexpr Manual kManuals[] = {
    {"vm30", "1.10", "1.07", "1.07"},
    {"vm40", "2.00", "2.00", "2.00"},
    {"vm50", "2.00", "2.01", "2.00"},
};

bool ContainsAny(std::string_view name, std::initializer_list<std::string_view> pieces) {
  return std::ranges::any_of(pieces, [name](std::string_view piece) { return Contains(name, piece); });
}

std::string_view VersionOf(std::string_view name, const Manual& manual) {
  if (Contains(name, "consultanf")) return manual.query;
  return ContainsAny(name, {"status", "inut", "canc"}) ? manual.service : manual.note;
}

Templates Derive(const Manual& manual) {
  Templates templates;
  for (const std::string_view name : TkmrNFeTemplates::Nomes()) {
    if (ContainsAny(name, {"zip", "gtin"})) continue;  // services of later manuals
    templates[std::string(name)] = ReplaceEach(TkmrNFeTemplates::LoadTemplate(TVersaoManual::vm50a, "PR", name),
                                               {{"3.10", VersionOf(name, manual)},
                                                {"<indSinc>0</indSinc>", ""},
                                                {"/NfeAutorizacao", "/NfeRecepcao2"},
                                                {"/NfeRetAutorizacao", "/NfeRetRecepcao2"}});
  }
  // The old cancellation service has no built-in form, and differs from the voiding only in its name.
  templates["pedido_cancelarnf.xml"] = templates.at("pedido_inutilizarnf.xml");
  templates["pedido_cancelarnf.soap"] =
      ReplaceAll(templates.at("pedido_inutilizarnf.soap"), "/NfeInutilizacao2", "/NfeCancelamento2");
  return templates;
}

Templates Only(Templates templates, std::initializer_list<std::string_view> names) {
  std::erase_if(templates, [names](const auto& entry) { return !IsOneOf(entry.first, names); });
  return templates;
}

void Write(const std::string& folder, const Templates& templates) {
  ForceDirectories(folder);
  for (const auto& [name, text] : templates) WriteFile(JoinPath(folder, name), text);
}

void WriteForAllStates(const std::string& folder, const Templates& templates) {
  Write(JoinPath(folder, "Padrao"), templates);
  for (std::string state = "AA"; state[0] <= 'Z'; ++state[0]) {
    for (state[1] = 'A'; state[1] <= 'Z'; ++state[1]) {
      const std::string link = JoinPath(folder, state);
      if (!UFToCodigo(state).empty() && !DirectoryExists(link))
        std::filesystem::create_directory_symlink("Padrao", link);
    }
  }
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 2) throw Exception("usage: generate_templates FOLDER");
  const std::string root = argv[1];
  for (const Manual& manual : kManuals) WriteForAllStates(JoinPath(root, manual.folder), Derive(manual));

  // Those of the correction letter and of EPEC are the same for every manual, and lie outside their folders.
  const Templates any = Derive(kManuals[0]);
  WriteForAllStates(JoinPath(root, "cce"), Only(any, {"eventocce.xml", "enviocce.xml"}));
  Write(root, Only(any, {"evento_envio.xml", "evento_epec.xml"}));
  return 0;
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
