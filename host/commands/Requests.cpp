#include <algorithm>

#include "host/LogPlugin.h"
#include "host/commands/Commands.h"
#include "host/commands/Report.h"
#include "host/commands/Terminal.h"
#include "platform/runtime/Console.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Json.h"
#include "service/plugin/kmrKestrumNFeFactory.h"
#include "service/plugin/kmrPluginManager.h"
#include "service/utils/ResultadoDoLote.h"
#include "service/utils/kmrKestrumGUIUtils.h"

namespace kmr::host {

using namespace platform;
using namespace service;

namespace {

// Some workers answer with a general message and leave the cause, such as a database that is down, to the log. The
// user of the command is the operator, so this listens to the log while it lives.
class TFailureReport {
 public:
  TFailureReport() {
    log_.OnMessage = [this](std::string_view message, int level) {
      if (level == kLogExceptions && cause_.empty()) cause_ = ReplaceFirst(Trim(message), "EXCEPTION: ", "");
    };
  }
  ~TFailureReport() { log_.OnMessage = nullptr; }
  TFailureReport(const TFailureReport&) = delete;
  TFailureReport& operator=(const TFailureReport&) = delete;

  void Print(std::string_view message) const {
    PrintFailure(Contains(message, cause_) ? std::string(message) : Concat(message, "\n  causa: ", cause_));
  }

 private:
  TkmrLogPlugin& log_ = GetPlugin<TkmrLogPlugin>("log");
  std::string cause_;
};

bool Failed(const TqbProduct& record) { return TkmrKestrumNFeUtils::IsFailureAnswer(record["Resultado"].AsString()); }

std::string FailureMessage(const TqbProduct& record) {
  return TkmrKestrumGUIUtils::FormatKestrumGUIResponse(record, false);
}

// With its JSON only when `with_json`, for a large batch's answer is large too. Throws the message of a failure.
TReport ValidateWithPlugin(const TkmrHost& host, std::string document, bool with_json) {
  const auto record = host.Validate(std::move(document));
  if (Failed(*record)) throw Exception(FailureMessage(*record));
  const std::size_t notes = (*record)["qtdeNotas"].AsInteger();
  if (notes == 0) throw Exception("Não foi encontrada nenhuma NF-e no arquivo.");

  const std::size_t valid = CountOccurrences((*record)["Resultado"].AsString(), Concat(kMarcaDeValidade, kDelimitador));
  const TPacotesDoLote packages{
      .lote = {.julgador = JulgadorDoLeiaute((*record)["versao"].AsString(), (*record)["VersaoEsquema"].AsString()),
               .em_vigor = (*record)["VersaoEsquemaEmVigor"].AsString()},
      .notas =
          record->Has(kPacotesDasNotas) ? LerPacotesDoLote((*record)[kPacotesDasNotas].AsString()) : TPacotesPorNota()};
  return {.text = TkmrKestrumGUIUtils::FormatKestrumGUIResponse(*record, false),
          .json = with_json
                      ? WithPackage(Json::ParseLenient(TkmrKestrumGUIUtils::FormatKestrumGUIResponse(*record, true)),
                                    packages)
                      : Json(),
          .all_valid = valid == notes,
          .packages = packages};
}

// The user learns which notes were not judged by the package in force on their day, and how to install it.
class TPackagesInForce {
 public:
  void Add(const TPacotesDoLote& packages) {
    Add(packages.lote);
    for (const TPacoteDaNota& note : packages.notas) Add(note.pacotes);
  }

  void Add(const TPacotesDaNota& packages) {
    if (packages.em_vigor.empty() || SameText(packages.julgador, packages.em_vigor)) return;
    if (std::ranges::find(replaced_, packages) == replaced_.end()) replaced_.push_back(packages);
  }

  // One line for each package that judged in place of another.
  void Print() const {
    for (const auto& [julgador, em_vigor] : replaced_) {
      PrintFailure(
          Format("%s julgou notas no lugar de %s, o pacote em vigor no dia delas, que não está instalado; "
                 "instale-o com KESTRUM_SCHEMAS=<zip do %s, como a SEFAZ o publica> scripts/setup",
                 julgador, em_vigor, UpperCase(LeftStr(em_vigor, 2)) + em_vigor.substr(2)));
    }
  }

 private:
  std::vector<TPacotesDaNota> replaced_;
};

// What became of the files of one run, told on the standard error, so that the answers stay as they are.
struct TFileCount {
  std::size_t valid = 0;     // every note valid
  std::size_t rejected = 0;  // a note rejected
  std::size_t failed = 0;    // no verdict

  std::size_t Total() const { return valid + rejected + failed; }

  void Print() const {
    const auto counted = [](std::size_t number, std::string_view one, std::string_view many) {
      return Format("%d %s", number, number == 1 ? one : many);
    };
    PrintFailure(Format("%s: %s, %s, %s.", counted(Total(), "arquivo", "arquivos"), counted(valid, "válido", "válidos"),
                        counted(rejected, "rejeitado", "rejeitados"), counted(failed, "com falha", "com falha")));
  }
};

TFields::value_type ParseField(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (equals == kNotFound) throw Exception(Fmt("\"%s\" não tem a forma NOME=VALOR.", argument));
  const std::string_view name = argument.substr(0, equals);
  const std::string_view value = argument.substr(equals + 1);
  if (value.starts_with('@')) return {std::string(name), ReadInput(value.substr(1))};
  CheckInputSize(Concat("O valor de ", name), value.size());
  return {std::string(name), DecodeText(value)};
}

}  // namespace

ExitCode Validar(const TkmrHost& host, const TValidarOptions& options) {
  ExitCode gravest = ExitCode::kSuccess;
  TReportPage page;
  TPackagesInForce packages;
  TFileCount count;
  const bool several = options.files.size() > 1;
  for (const std::string& file : options.files) {
    if (several && !options.json) PrintAnswer(Format("==> %s <==", file));
    if (several) ReportProgress(count.Total(), options.files.size(), "arquivos");
    const TFailureReport failures;
    try {
      std::string document = ReadInput(file);
      const TReport report = options.local
                                 ? ValidateWithControl(document)
                                 : ValidateWithPlugin(host, std::move(document), options.json || !options.html.empty());
      PrintAnswer(options.json ? report.json.Dump() : report.text);
      packages.Add(report.packages);
      if (!options.html.empty()) page.Add(report);
      if (!report.all_valid) gravest = std::max(gravest, ExitCode::kRejected);
      ++(report.all_valid ? count.valid : count.rejected);
    } catch (const Exception& error) {
      // With one line of JSON for each file, a reader can pair them by position.
      if (options.json)
        PrintAnswer(TkmrKestrumNFeUtils::RetornoStatusJson("false", EscapeJson(DecodeText(error.Message()))));
      failures.Print(Concat(file, ": ", error.Message()));
      page.AddFailure(file, error.Message());
      gravest = ExitCode::kFailure;
      ++count.failed;
    }
  }
  EndProgress();
  if (!options.html.empty()) page.Write(options.html);
  packages.Print();
  if (several) count.Print();
  return gravest;
}

ExitCode Requisicao(const TkmrHost& host, std::string_view key, const std::vector<std::string>& arguments) {
  if (std::ranges::none_of(RequestTable(), [&](const TRequest& request) { return SameText(request.key, key); })) {
    throw Exception(Fmt("A requisição \"%s\" não existe; \"kestrum --help\" lista as chaves.", key));
  }
  TFields fields;
  for (const std::string& argument : arguments) fields.push_back(ParseField(argument));

  const TFailureReport report;
  const auto record = host.Request(key, fields);
  PrintAnswer((*record)["Resultado"].AsString());
  if (!Failed(*record)) return ExitCode::kSuccess;
  report.Print(FailureMessage(*record));
  return ExitCode::kFailure;
}

}  // namespace kmr::host
