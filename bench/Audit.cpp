// A whole audit: unpacking, validating, summarising, billing, mailing and cleaning up.

#include "bench/Floor.h"
#include "bench/Ratio.h"
#include "bench/ServiceBench.h"
#include "platform/runtime/Text.h"
#include "tests/support/Archives.h"
#include "tests/support/AuditHost.h"
#include "tests/support/Notes.h"

namespace kmr::bench {
namespace {

using platform::Concat;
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

// The typical notes of a batch, a file each, as users send them.
std::string ArchiveOfTypicalNotes(int files) {
  std::vector<test::Member> members;
  members.reserve(files);
  for (int i = 1; i <= files; ++i) {
    members.push_back(
        {Format("%d.xml", i), Concat(kDeclaration, test::SignedNote({.items = kTypicalNote.items, .number = i}))});
  }
  return test::Zip(members);
}

// Per iteration, the audit of an archive of `files`, as `archive` makes it; the host is made afresh each round.
std::function<void(benchmark::State&)> Auditing(int files, std::string (*archive_of)(int)) {
  return [files, archive_of](benchmark::State& state) {
    const test::AuditHost service;
    const std::string archive = archive_of(files);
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
}

Workload Audit(int files) { return {Auditing(files, Archive), static_cast<double>(files)}; }

const Ratio kGrowth{
    {.name = "audit-file-of-2000/file-of-200", .subject = Audit(2000), .baseline = Audit(200), .target = 1.2}};
// What a file of an archive costs beyond a further note of one batch: the request's set-up, made once per audit.
const Ratio kFurther{{.name = "audit-further-note/request-further-note",
                      .subject = {.run = Auditing(500, ArchiveOfTypicalNotes),
                                  .units = 450,
                                  .less = Auditing(50, ArchiveOfTypicalNotes)},
                      .baseline = {.run = Requesting(501, Fixture::kEachRound),
                                   .units = 500,
                                   .less = Requesting(1, Fixture::kEachRound)},
                      .target = 1.3}};

}  // namespace
}  // namespace kmr::bench
