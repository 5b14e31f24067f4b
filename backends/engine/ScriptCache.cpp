/*
 * Compiles scripts and keeps the result for as long as the script text and its includes stay the
 * same. LoadScript looks a script up by folder and text, then has FirstChange compare the includes
 * it was compiled with against the files as they are now. A difference leads to another key, under
 * which CompileScript reads the includes afresh through ReadInclude.
 */
#include "backends/engine/ScriptCache.h"

#include "platform/runtime/Cache.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::engine {

using namespace platform;

namespace {

// Null when the file cannot be read.
std::shared_ptr<const std::string> CurrentText(std::string_view path) {
  try {
    return CachedFromFile<std::string>(
        path, [](SourceFile& file) { return std::make_shared<std::string>(DecodeText(file.content)); }, "script");
  } catch (const EInOutError&) {
    return nullptr;
  }
}

CompiledScript::Include ReadInclude(std::string_view name, const std::string& folder) {
  const std::string path = JoinPath(folder, name);
  // Tested before anything is read. An empty folder allows no include at all, and the test for an
  // empty name must come before front(), which needs a character.
  const bool allowed = !folder.empty() && !name.empty() && !IsPathSeparator(name.front()) &&
                       (IsInsideFolder(path, folder) || IsInsideFolder(path, JoinPath(folder, "../Esquemas")));
  if (!allowed) throw Fault("a inclusão " + Quoted(name) + " sai da pasta de scripts");
  CompiledScript::Include include{std::string(name), ResolvePath(path), CurrentText(path)};
  if (!include.text) throw Fault("não foi possível ler a inclusão " + Quoted(name));
  return include;
}

std::shared_ptr<const CompiledScript> CompileScript(std::string_view text, const std::string& folder) {
  auto script = std::make_shared<CompiledScript>();
  script->program = Compile({.text = WithoutBom(text)}, [&](std::string_view name) {
    // The deque keeps earlier entries in place as later includes are added, so the references
    // taken here stay valid throughout the compilation.
    const CompiledScript::Include& include = script->includes.emplace_back(ReadInclude(name, folder));
    return Source{include.name, *include.text};
  });
  return script;
}

// What tells the script's present state from the compiled one; empty when they are the same.
std::string FirstChange(const CompiledScript& script) {
  for (const CompiledScript::Include& include : script.includes) {
    const auto current = CurrentText(include.path);
    if (!current) return Concat("\n-", include.path);
    if (current != include.text && *current != *include.text) return Concat("\n+", include.path, "\n", *current);
  }
  return {};
}

}  // namespace

std::shared_ptr<const CompiledScript> LoadScript(std::string_view text, std::string_view folder) {
  const std::string home =
      folder.empty() ? std::string() : FoundOnDisk(Concat("folder\n", folder), [&] { return ExpandFileName(folder); });
  // Which files a script includes is known only once it is compiled, so each change found extends the key.
  std::string key = Concat(home, "\n", std::to_string(text.size()), "\n", text);
  // Say include A held v1 when the script was compiled under key K. Once A holds v2, K yields the
  // old program, the key grows by A's path and v2, and the next round compiles or finds the
  // program for that state. If A returns to v1, K alone matches again.
  for (;;) {
    auto script = CachedByKey<CompiledScript>(key, [&] { return CompileScript(text, home); });
    const std::string change = FirstChange(*script);
    if (change.empty()) return script;
    key += change;
  }
}

}  // namespace kmr::engine
