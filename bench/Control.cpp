#include "bench/Floor.h"
#include "bench/Ratio.h"
#include "bench/ServiceBench.h"
#include "control/kmrKestrumClientX.h"
#include "tests/support/ValidationServer.h"

namespace kmr::bench {
namespace {

// One warm ValidarXml of a batch of signed notes per iteration, with the stored rules.
std::function<void(benchmark::State&)> ValidatingLocally(int notes) {
  return [notes](benchmark::State& state) {
    const test::ControlHost installed;
    control::TkmrKestrumClientX client;
    client.LoadConfig("");
    client.SetModoOperacao(control::TModoOperacao::moLocal);
    const std::string batch = TypicalNotes(notes);
    if (!client.ValidarXml(batch, "|").ends_with("|XML Válido|")) throw std::runtime_error("the note is not valid");
    for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(client.ValidarXml(batch, "|"));
  };
}

const Ratio kLocal{{.name = "control-local-note/compile-xsd-and-validate",
                    .subject = {ValidatingLocally(1)},
                    .baseline = {CompileXsdAndValidate},
                    .target = 0.2}};
// A further note costs less in local mode, which checks no signature.
const Ratio kFurther{{.name = "local-further-note/request-further-note",
                      .subject = {.run = ValidatingLocally(501), .units = 500, .less = ValidatingLocally(1)},
                      .baseline = {.run = Requesting(501), .units = 500, .less = Requesting(1)},
                      .target = 1}};

}  // namespace
}  // namespace kmr::bench
