// The stored rules that fire on a note cost in proportion to their number.

#include <stdexcept>

#include "bench/Floor.h"
#include "bench/ServiceBench.h"
#include "host/persistence/PersistencePlugin.h"
#include "host/persistence/RecordStore.h"
#include "platform/runtime/Text.h"
#include "platform/sql/Database.h"
#include "tests/support/Notes.h"

namespace kmr::bench {
namespace {

constexpr int kNotes = 100;

struct FiringRules {
  std::shared_ptr<const test::ServiceHost> service = SharedService();
  std::string batch;
};

// Each workload's rules are of its own month, and so are its notes: the two live in one database and never meet.
std::unique_ptr<FiringRules> StoreFiringRules(int rules, int month) {
  auto fixture = std::make_unique<FiringRules>();
  const std::string first = platform::Format("2026-%.2d-01", month), last = platform::Format("2026-%.2d-28", month);
  std::string script;
  for (int rule = 1; rule <= rules; ++rule) {
    const int handle = month * 10'000 + rule;
    script += platform::Format(
        "INSERT INTO TkmrRegra (handle, identificador, handletipo, handlestatus, handleusuario, handleestagio, "
        "iniciovigencia, fimvigencia, mensagemregra, regradevalidacao, pascalscript) VALUES (%d, 'Cópia %d', 2, 1, 1, "
        "1, '%s', '%s', 'Alerta[%d]: Cópia %d da regra', 'Confira a cópia %d.', 'if Campo(''ide/nNF'') <> '''' then "
        "begin _Rejeicoes.Add(''#;kmr%%MensagemRegra;#''); _Rejeicoes.Add(''#;kmr%%RegraDeValidacao;#''); "
        "_Rejeicoes.Add(''#;kmr%%Handle;#''); end;');"
        "INSERT INTO TkmrRegra_TkmrProduto (handle_tkmrproduto, handle_tkmrregra) VALUES (1, %d);",
        handle, rule, first, last, handle, rule, rule, handle);
  }
  platform::Database database({.database = host::kDefaultRulesDatabase});
  database.RunScript(script);
  host::CountChange(database);
  for (int number = 1; number <= kNotes; ++number)
    fixture->batch += test::SignedNote({.items = kTypicalNote.items, .number = number, .month = month});
  const std::string report = fixture->service->Report(fixture->batch);
  if (!platform::Contains(report, "XML Válido") ||
      !platform::Contains(report, platform::Format("Cópia %d da regra", rules)))
    throw std::runtime_error(report.substr(report.size() - std::min<std::size_t>(report.size(), 3000)));
  return fixture;
}

Workload FiringRulesPerNote(int rules, int month) {
  return {WithFixture(
              Fixture::kKept, [rules, month] { return StoreFiringRules(rules, month); },
              [](const FiringRules& fixture) { benchmark::DoNotOptimize(fixture.service->Report(fixture.batch)); }),
          kNotes};
}

const Ratio kFiringRules{{.name = "firing-rules-of-1000/of-100",
                          .subject = FiringRulesPerNote(1000, 2),
                          .baseline = FiringRulesPerNote(100, 1),
                          .target = 12}};

}  // namespace
}  // namespace kmr::bench
