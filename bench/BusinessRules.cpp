// The business rules walk the items many times, but never once per item.

#include "bench/Ratio.h"
#include "tests/support/FixedClock.h"
#include "tests/support/SaleNote.h"

namespace kmr::bench {
namespace {

Workload SavingWithRules(int items) {
  const auto run = [items](benchmark::State& state) {
    const test::FixedClock clock(test::kSaleTime);
    nfe::TkmrNFeDataSets datasets;
    test::UsePackage(datasets, nfe::TVersaoEsquema::pl_008i2);
    datasets.ValidaRegrasNegocio = true;
    test::FillSale(datasets, {}, items);
    for ([[maybe_unused]] auto _ : state) {
      // Empties the batch so that notes saved by earlier iterations don't pile up and slow later
      // ones.
      datasets.LoteNFe().clear();
      datasets.Salvar();
    }
  };
  return {run, static_cast<double>(items)};
}

// Compares the cost per item at two sizes. A rule that walked the whole list once per item would
// make it grow up to tenfold, 990 / 99, far beyond 1.3.
const Ratio kRules{{.name = "rules-item-of-990/item-of-99",
                    .subject = SavingWithRules(990),
                    .baseline = SavingWithRules(99),
                    .target = 1.3}};

}  // namespace
}  // namespace kmr::bench
