// The writer of the counted repetitions of XSD patterns: it ends normally on any text, leaves nothing to write out a
// second time, keeps its limit, and what it writes is compiled and matched by the library or refused with our error.

#include "platform/xml/CountedRepetitions.h"

#include "fuzz/Target.h"
#include "platform/runtime/Cache.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Schema.h"

namespace kmr::fuzz {
namespace {

using namespace platform;

class PatternTarget : public Target {
 public:
  Inputs Seeds() const override {
    return {"[0-9]{2}|[0-9]{8}",
            "[A-Z]{2,3}[0-9]{4}|[A-Z]{3,4}[0-9]{3}|[A-Z0-9]{7}",
            "(ab){2,3}|x{2,}|((c{2}){3}){1,2}",
            "\\p{Lu}{2}|\\P{Nd}{0,3}|[a-z-[aeiou]]{1,2}|\\{{2}",
            "[!-ÿ]{1}[ -ÿ]*[!-ÿ]{1}|[!-ÿ]{1}",
            "0|0\\.[0-9]{1,4}|[1-9]{1}[0-9]{0,10}(\\.[0-9]{1,4})?",
            "a{0}|b{0,}|c{0,0}|d{4096}",
            "[0-9]{,3}|a{2}{3}|(a{2|b]{1}",
            Concat(std::string(300, '('), "a{2}", std::string(300, ')'), "[a-[b-[c]]]{2}")};
  }

  bool Run(std::string_view input) override {
    const std::string written = WriteOutCountedRepetitions(input);
    Require(WriteOutCountedRepetitions(written) == written, "nothing is left to write out", written);
    Require(written.size() <= std::max<std::size_t>(input.size(), 1) * kLongestWrittenOut, "the limit holds");

    const std::string xsd = folder_.Path("padrao.xsd");
    WriteFile(xsd, Concat("<s:schema xmlns:s='http://www.w3.org/2001/XMLSchema'><s:element name='v'><s:simpleType>"
                          "<s:restriction base='s:string'><s:pattern value=\"",
                          EscapeMarkup(input), "\"/></s:restriction></s:simpleType></s:element></s:schema>"));
    ClearCache();
    return Accepts(input, [&] {
      const auto schema = LoadSchema(xsd);
      schema->Validate(XmlDocument::Parse(Concat("<v>", EscapeMarkup(input), "</v>")));
      schema->Validate(XmlDocument::Parse(Concat("<v>", EscapeMarkup(written), "</v>")));
    });
  }

 private:
  const TemporaryFolder folder_;
};

}  // namespace

std::unique_ptr<Target> MakeTarget() { return std::make_unique<PatternTarget>(); }

}  // namespace kmr::fuzz
