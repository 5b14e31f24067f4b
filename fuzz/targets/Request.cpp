// A whole validation request: the report is strict JSON, and no signed note is valid once its content has changed.

#include <algorithm>
#include <set>

#include "fuzz/Target.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"
#include "tests/support/Notes.h"
#include "tests/support/ServiceHost.h"

namespace kmr::fuzz {
namespace {

using namespace platform;

// What a signature covers, without what may change under it: comments, quoting, and the order of attributes.
std::string Content(XmlNode element) {
  std::string content = Concat("<", element.LocalName());
  auto attributes = element.Attributes();
  std::ranges::sort(attributes);
  for (const auto& [name, value] : attributes) content += Concat(" ", name, "=", value);
  for (const XmlNode child : element.Children()) content += Content(child);
  return Concat(content, ">", element.Child() ? "" : element.Text());
}

class RequestTarget : public Target {
 public:
  RequestTarget() {
    service_.InstallSigningCertificate();
    for (const std::string& note : signed_notes_)
      signed_contents_.insert(Content(XmlDocument::Parse(note).Node().Descendant("infNFe")));
  }

  Inputs Seeds() const override {
    Inputs seeds = ReadSeeds({"examples/nota.tx2", "examples/nota.rec"});
    seeds.insert(seeds.end(), signed_notes_.begin(), signed_notes_.end());
    seeds.push_back(test::UnsignedNote());
    seeds.push_back(Concat("<enviNFe>", test::SignedNote(), test::SignedNote({.number = 2}), "</enviNFe>"));
    return seeds;
  }

  bool Run(std::string_view input) override {
    const std::string document = DecodeText(input);
    const std::string report = service_.Report(document, /*json=*/true);
    if (report.empty()) return false;  // the document holds no note
    Require(IsStrictJson(report), "the report is strict JSON", report);
    RequireOwnWords(report, input);
    if (const auto parsed = XmlDocument::TryParse(document)) RequireNoForgery(*parsed, Json::Parse(report));
    return Contains(report, R"("valido")");
  }

 private:
  static Inputs SignedNotes() {
    Inputs notes = ReadSeeds({"examples/nota.xml", "examples/nota-rejeitada.xml"});
    notes.insert(notes.end(),
                 {test::SignedNote(), test::SignedNote({.number = 2}), test::SignedNote({.layout = "3.10"})});
    return notes;
  }

  // The service itself signs a note that has no signature, so such a one may be valid.
  void RequireNoForgery(const XmlDocument& document, const Json& report) const {
    const std::vector<XmlNode> notes = document.Node().Descendants("NFe");
    const auto honest = std::ranges::count_if(notes, [&](XmlNode note) {
      return !note.Child("Signature") || signed_contents_.contains(Content(note.Child("infNFe")));
    });
    const auto valid =
        std::ranges::count_if(report["notas"].Items(), [](const Json& note) { return note.Find("valido") != nullptr; });
    Require(notes.empty() || valid <= honest, "a changed note is not valid", report.Dump());
  }

  test::ServiceHost service_;
  const Inputs signed_notes_ = SignedNotes();
  std::set<std::string> signed_contents_;
};

}  // namespace

std::unique_ptr<Target> MakeTarget() { return std::make_unique<RequestTarget>(); }

}  // namespace kmr::fuzz
