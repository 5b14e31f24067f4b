// A whole audit: unpacking, validating, summarising, billing, mailing and cleaning up.

#include "bench/Ratio.h"
#include "platform/runtime/Text.h"
#include "tests/support/Archives.h"
#include "tests/support/AuditHost.h"
#include "tests/support/Notes.h"

namespace kmr::bench {
namespace {

using platform::Format;

// Every other note fires a stored rule, so that handles, tags and samples count too.
std::string Archive(int files) {
  const std::string notes[] = {test::SignedNote(), test::SignNote(test::Edited(test::UnsignedNote(), "<indTot>",
                                                                               "<vDesc>900.00</vDesc><indTot>"))};
  std::vector<test::Member> members;
  members.reserve(files);
  for (int i = 0; i < files; ++i) members.push_back({Format("%d.xml", i), notes[i % 2]});
  return test::Zip(members);
}

Workload Audit(int files) {
  const auto run = [files](benchmark::State& state) {
    const test::AuditHost service;
    const std::string archive = Archive(files);
    const auto audit = [&](std::string_view bytes) {
      const std::string path = service.Upload("lote.zip", bytes);
      service.Unpack(path);
      return service.Audit(path);
    };
    audit(Archive(2));  // compiles the schema and the script
    for ([[maybe_unused]] auto _ : state) {
      const std::string summary = audit(archive);
      if (!platform::Contains(summary, Format(R"("notas": "%d")", files))) return state.SkipWithError(summary.c_str());
    }
  };
  return {run, static_cast<double>(files)};
}

const Ratio kGrowth{
    {.name = "audit-file-of-2000/file-of-200", .subject = Audit(2000), .baseline = Audit(200), .target = 1.2}};

}  // namespace
}  // namespace kmr::bench
