#include "bench/Floor.h"
#include "bench/Ratio.h"
#include "bench/ServiceBench.h"
#include "control/kmrKestrumClientX.h"
#include "tests/support/ValidationServer.h"

namespace kmr::bench {
namespace {

struct LocalValidations {
  const test::ControlHost installed;
  control::TkmrKestrumClientX client;
  const std::string batch;
};

// One warm ValidarXml of a batch of signed notes per iteration, with the stored rules. A control in local mode runs a
// host of its own, and a process runs one host at a time, so it is made afresh at each round.
std::function<void(benchmark::State&)> ValidatingLocally(int notes) {
  return WithFixture(
      Fixture::kEachRound,
      [notes] {
        std::unique_ptr<LocalValidations> validations(new LocalValidations{.batch = TypicalFile(notes)});
        control::TkmrKestrumClientX& client = validations->client;
        client.LoadConfig("");
        client.SetModoOperacao(control::TModoOperacao::moLocal);
        if (!client.ValidarXml(validations->batch, "|").ends_with("|XML Válido|"))
          throw std::runtime_error("the note is not valid");
        return validations;
      },
      [](LocalValidations& validations) {
        benchmark::DoNotOptimize(validations.client.ValidarXml(validations.batch, "|"));
      });
}

const Ratio kLocal{{.name = "control-local-note/compile-xsd-and-validate",
                    .subject = {ValidatingLocally(1)},
                    .baseline = {CompileXsdAndValidate},
                    .target = 0.2}};
// A further note costs less in local mode, which checks no signature.
const Ratio kFurther{{.name = "local-further-note/request-further-note",
                      .subject = {.run = ValidatingLocally(501), .units = 500, .less = ValidatingLocally(1)},
                      .baseline = {.run = Requesting(501, Fixture::kEachRound),
                                   .units = 500,
                                   .less = Requesting(1, Fixture::kEachRound)},
                      .target = 1}};
// What local mode does beyond parsing a note and checking it against the schema.
const Ratio kFurtherOverSchema{{.name = "local-further-note/schema-floor",
                                .subject = {.run = ValidatingLocally(501), .units = 500, .less = ValidatingLocally(1)},
                                .baseline = {.run = FloorOfBatch(501, Checks::kSchemaOnly), .units = 501},
                                .target = 1.3}};

}  // namespace
}  // namespace kmr::bench
