#include "host/commands/CommandLine.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <utility>

#include "platform/runtime/Console.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::host {
namespace {

using namespace platform;

// The library pads the column of names by bytes; this does so by characters, so that the descriptions after an accented
// name stay in line.
class Formatter : public CLI::Formatter {
 public:
  std::string make_option(const CLI::Option* option, bool is_positional) const override {
    const std::string name = "  " + make_option_name(option, is_positional) + make_option_opts(option);
    const std::string description = make_option_desc(option);
    const std::size_t column = get_column_width();
    const std::size_t width = Length(name);
    std::string line = name;
    if (!description.empty()) {
      const std::string indent(column, ' ');
      line += width >= column ? "\n" + indent : std::string(column - width, ' ');
      line += ReplaceAll(description, "\n", "\n" + indent);
    }
    return line + "\n";
  }
};

constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
    {"Usage", "Uso"},
    {"OPTIONS", "OPÇÕES"},
    {"SUBCOMMAND", "SUBCOMANDO"},
    {"SUBCOMMANDS", "SUBCOMANDOS"},
    {"REQUIRED", "obrigatório"},
    {"Excludes", "exclui"},
    {"Needs", "requer"},
    {"Env", "ambiente"},
    {"Positionals", "Argumentos"},
};

// What the library says of a fault of the arguments, and our words for it: $1 and $2 stand for its groups.
struct Wording {
  std::string_view english;
  std::string_view words;
};

constexpr Wording kWordings[] = {
    {R"(^The following argument was not expected: (.+)$)", "Argumento desconhecido: $1."},
    {R"(^The following arguments were not expected: (.+)$)", "Argumentos desconhecidos: $1."},
    {R"(^(.+) is required$)", "Falta $1."},
    {R"(^(.+) excludes (.+)$)", "$1 e $2 não podem ser usados juntos."},
    {R"(^(.+) requires (.+)$)", "$1 exige $2."},
    {R"(^Expected (?:exactly|at least) \d+ arguments? to (.+), got \d+$)", "Falta o valor de $1."},
    {R"(^(.+): At Most \d+ required but received \d+$)", "$1 aceita um só valor."},
    {R"(^(.+): (?:At least )?\d+ required .*$)", "Falta o valor de $1."},
    {R"(^(.+): (?:too many inputs for a flag|Should be true/false or a number)$)", "$1 não leva valor."},
    {R"(^Could not convert: (.+) = (.*)$)", "$1 não aceita o valor \"$2\"."},
};

bool AsksForASubcommand(std::string_view message) {
  static const Regex kSubcommand(R"(^(?:A subcommand is required|Requires at least \d+ subcommands?)$)");
  return kSubcommand.IsMatch(message);
}

std::string SubcommandFault(const CLI::App& program, int argc, char** argv) {
  std::vector<std::string> names;
  for (const CLI::App* subcommand : program.get_subcommands([](const CLI::App*) { return true; }))
    names.push_back(subcommand->get_name());
  // The library takes a word that names no subcommand for none at all.
  for (int i = 1; i < argc; ++i) {
    if (!std::string_view(argv[i]).starts_with('-'))
      return Format("\"%s\" não é um subcomando; use um destes: %s.", argv[i], Join(names, ", "));
  }
  return Format("Falta o subcomando; use um destes: %s.", Join(names, ", "));
}

std::string OurWords(const CLI::App& program, const CLI::ParseError& error, int argc, char** argv) {
  const std::string_view message = error.what();
  if (AsksForASubcommand(message)) return SubcommandFault(program, argc, argv);
  static const std::vector<std::pair<Regex, std::string_view>> wordings = [] {
    std::vector<std::pair<Regex, std::string_view>> compiled;
    for (const auto& [english, words] : kWordings) compiled.emplace_back(Regex(english), words);
    return compiled;
  }();
  for (const auto& [english, words] : wordings) {
    if (const std::optional<RegexMatch> match = english.Find(message)) {
      return ReplaceAll(ReplaceAll(words, "$1", (*match)[1]), "$2", (*match)[2]);
    }
  }
  return "Os argumentos não foram entendidos.";
}

}  // namespace

void UseOurWords(CLI::App& program) {
  auto formatter = std::make_shared<Formatter>();
  for (const auto& [english, words] : kLabels) formatter->label(std::string(english), std::string(words));
  program.formatter(formatter);  // before the subcommands, which take it from their parent
  program.option_defaults()->group("Opções");
  program.set_help_flag();
  program.set_help_all_flag("-h,--help", "Mostra esta ajuda");
}

std::optional<int> ParseArguments(CLI::App& program, int argc, char** argv) {
  // A value's kind, which the library names in English, says nothing that the name and the description do not. The
  // library's own group takes the options added before our defaults, and the help flag that a subcommand inherits.
  const auto in_our_words = [](CLI::App& app) {
    for (CLI::Option* option : app.get_options([](const CLI::Option*) { return true; })) {
      if (option->get_type_name() == "TEXT") option->type_name("");
      if (option->get_group() == "Options") option->group("Opções");
    }
  };
  in_our_words(program);
  for (CLI::App* subcommand : program.get_subcommands([](const CLI::App*) { return true; })) {
    if (subcommand->get_group() == "Subcommands") subcommand->group("Subcomandos");
    in_our_words(*subcommand);
  }
  try {
    program.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::CallForAllHelp&) {
    WriteStandardOutput(program.help("", CLI::AppFormatMode::All));
    return 0;
  } catch (const CLI::CallForHelp&) {
    WriteStandardOutput(program.help());
    return 0;
  } catch (const CLI::ParseError& error) {
    PrintFailure(program.get_name(),
                 Format("%s \"%s --help\" mostra o uso.", OurWords(program, error, argc, argv), program.get_name()));
    return kFailureExitCode;
  }
}

}  // namespace kmr::host
