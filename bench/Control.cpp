#include "bench/Floor.h"
#include "bench/Ratio.h"
#include "control/kmrKestrumClientX.h"
#include "tests/support/ValidationServer.h"

namespace kmr::bench {
namespace {

// One warm ValidarXml of a signed note per iteration, with the stored rules.
void ValidateLocally(benchmark::State& state) {
  const test::ControlHost installed;
  control::TkmrKestrumClientX client;
  client.LoadConfig("");
  client.SetModoOperacao(control::TModoOperacao::moLocal);
  const std::string note = TypicalNotes(1);
  if (!client.ValidarXml(note, "|").ends_with("|XML Válido|")) throw std::runtime_error("the note is not valid");
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(client.ValidarXml(note, "|"));
}

const Ratio kLocal{{.name = "control-local-note/compile-xsd-and-validate",
                    .subject = {ValidateLocally},
                    .baseline = {CompileXsdAndValidate},
                    .target = 0.2}};

}  // namespace
}  // namespace kmr::bench
