/*
 * Puts a guard around the work of a derived class, with the record as both input and answer.
 * DoExecute lets a stopped record pass, has the parameters checked, and leaves the work to Run,
 * which logs around it and lets the worker translate its failures. Whatever is still thrown ends
 * as the text of "Resultado", where the next worker's StopsTheWorkflow finds it.
 */
#include "service/workers/kmrKestrumBaseWorker.h"

#include "platform/runtime/Json.h"
#include "service/plugin/kmrPluginManager.h"
#include "service/repository/kmrKestrumNFeRepositorio.h"

namespace kmr::service {

using namespace platform;

namespace {

std::string FailureAnswer(const TqbProduct& record, std::string_view message) {
  // The message is escaped because it lands inside a JSON string. Only the last form trims it and
  // ends the answer with a line break.
  if (!record.Has("Client")) return TkmrKestrumNFeUtils::RetornoStatusJson("false", EscapeJson(message));
  if (SameText(record["Client"].AsString(), "COMPONENTE")) return TkmrKestrumNFeUtils::FormatExceptionString(message);
  return Concat(TkmrKestrumNFeUtils::RetornoStatusJson("false", EscapeJson(TrimView(message))), kCrLf);
}

}  // namespace

bool TkmrKestrumBaseWorker::StopsTheWorkflow(const TqbProduct& record) {
  const std::string resultado = record["Resultado"].AsString();
  return ContainsText(resultado, R"("result":"false")") || ContainsText(resultado, "EXCEPTION");
}

void TkmrKestrumBaseWorker::DoExecute(TqbProduct& record) {
  try {
    if (StopsTheWorkflow(record)) return;
    // Outside Run, so a refusal here keeps its own class and leaves no start line in the log.
    CheckParams(record);
    Run(record);
  } catch (const std::exception& failure) {
    record["Resultado"].SetAsString(FailureAnswer(record, platform::UserMessage(failure)));
  }
}

void TkmrKestrumBaseWorker::Run(TqbProduct& record) {
  try {
    // Each request runs a dozen workers, whose names the log mostly drops.
    const auto registra = [this] { return LogsStartAndEnd() && TkmrKestrumNFeUtils::Keeps(kLogSteps); };
    if (registra()) LogStep("Iniciando o Worker: " + ClassName());
    ExecuteWorker(record);
    if (registra()) LogStep("Finalizando o Worker: " + ClassName());
  } catch (const std::exception& failure) {
    TranslateFailure(failure);
    // Reached when TranslateFailure threw nothing; the bare throw passes on the same exception
    // with its type intact.
    throw;
  }
}

TkmrKestrumNFeRepositorio& TkmrKestrumBaseWorker::GetRepositorio() const {
  return WrapFailure<EkmrBaseRepositorioException>("", [this]() -> TkmrKestrumNFeRepositorio& {
    TObject* repositorio = Product() ? (*Product())["Repositorio"].AsObject() : nullptr;
    if (!repositorio) throw Exception("A requisição não tem um repositório.");
    return As<TkmrKestrumNFeRepositorio>(*repositorio);
  });
}

void TkmrKestrumBaseWorker::ProcessNestedRequest(TqbProduct& record, std::string_view key) {
  GetPlugin<IkmrRequestPlugin>(kPluginName).ProcessRequest(record, key);
}

}  // namespace kmr::service
