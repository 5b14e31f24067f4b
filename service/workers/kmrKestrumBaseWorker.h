#pragma once

#include <string_view>

#include "infra/kmrBox.h"
#include "service/kmrKestrumNFeException.h"
#include "service/utils/kmrKestrumNFeUtils.h"

namespace kmr::service {

class TkmrKestrumNFeRepositorio;

// The base of the service's workers. A worker does nothing once the request has failed, and lets no exception out:
// the failure becomes the element "Resultado", as "EXCEPTION,<message>" when the record's "Client" is "COMPONENTE"
// and as a JSON status object for any other caller.
class TkmrKestrumBaseWorker : public TqbWorker {
 public:
  // Whether the workers after a failure leave the record alone: "Resultado" holds, anywhere and in any case,
  // `"result":"false"` or "EXCEPTION". Wider than TkmrKestrumNFeUtils::IsFailureAnswer, which tells a reader whether
  // an answer is a failure: a chain also stops at a result that quotes one, such as that of a note whose Id says
  // EXCEPTION, and leaves it as it stands.
  static bool StopsTheWorkflow(const TqbProduct& record);

 protected:
  void DoExecute(TqbProduct& record) final;

  // Throws to refuse the request.
  virtual void CheckParams(TqbProduct& /*record*/) {}

  // The work. The base logs its start and its end, unless told not to.
  virtual void ExecuteWorker(TqbProduct& record) = 0;
  virtual bool LogsStartAndEnd() const { return true; }

  // Called with a failure of ExecuteWorker; it may throw another in its place.
  virtual void TranslateFailure(const std::exception& /*failure*/) const {}

  // The repository of the running request. Throws EkmrBaseRepositorioException when the record has none.
  TkmrKestrumNFeRepositorio& GetRepositorio() const;

  // Runs another request of this plug-in, on this thread. Its failure is an answer in `record`.
  static void ProcessNestedRequest(TqbProduct& record, std::string_view key);

  static void LogStep(std::string_view message) { TkmrKestrumNFeUtils::Log(message, kLogSteps); }
  static void LogDetail(std::string_view message) { TkmrKestrumNFeUtils::Log(message, kLogDetails); }

 private:
  void Run(TqbProduct& record);
};

// A worker whose failures become a `Failure` with the same message, but for those of exactly the family's root class.
template <class Failure, class Base = TkmrKestrumBaseWorker>
class TkmrGuardedWorker : public Base {
 protected:
  void TranslateFailure(const std::exception& failure) const override {
    if (!platform::IsExactly<EkmrKestrumNFeException>(failure)) throw Failure(platform::UserMessage(failure));
  }
};

}  // namespace kmr::service
