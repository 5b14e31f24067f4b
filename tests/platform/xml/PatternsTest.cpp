/*
 * Checks that schemas judge strings as their patterns say, and that the text handed to the XML
 * library in place of a schema still tells the same document. The pattern tests share one path:
 * PatternSchema writes a schema with one element for each pattern, and Misjudged validates a
 * document that holds all samples at once and returns those whose verdict differs. The expected
 * verdicts are written by hand in the first test and come from a Python program in the second. The
 * last test compares two ways of preparing a schema, by scanning and by parsing, over the
 * published packages and some crafted texts.
 */
#include <gmock/gmock.h>

#include <map>
#include <set>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Schema.h"
#include "platform/xml/SchemaText.h"
#include "platform/xml/Xml.h"
#include "tests/support/EngineData.h"
#include "tests/support/Folders.h"

namespace kmr::platform {
namespace {

constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

// A schema whose element pN takes the strings of patterns[N]; the types lie in an included file, as the tax
// authority's do.
std::string PatternSchema(const test::HostFolder& folder, const std::vector<std::string>& patterns) {
  std::string types;
  std::string choices;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    // The pattern goes into an attribute, so it has to be escaped: a quote, an ampersand or a
    // less-than sign in it would otherwise break the schema.
    types += Format(
        "<s:simpleType name='T%d'><s:restriction base='s:string'><s:pattern value=\"%s\"/></s:restriction>"
        "</s:simpleType>",
        i, EscapeMarkup(patterns[i]));
    // The position in the vector is the only tie between a pattern, its type and its element;
    // Sample::pattern relies on the same number.
    choices += Format("<s:element name='p%d' type='T%d'/>", i, i);
  }
  const std::string head = Concat("<s:schema xmlns:s='", kXsdNamespace, "'>");
  folder.Write("tipos/padroes.xsd", Concat(head, types, "</s:schema>"));
  // The choice may repeat without bound, so a single document can hold any number of samples, in
  // any order and with several for one pattern. The include names its file relative to this one,
  // which is why the other file goes into the tipos folder beside it.
  return folder.Write("lote.xsd", Concat(head, "<s:include schemaLocation='tipos/padroes.xsd'/><s:element name='t'>",
                                         "<s:complexType><s:choice minOccurs='0' maxOccurs='unbounded'>", choices,
                                         "</s:choice></s:complexType></s:element></s:schema>"));
}

struct Sample {
  // Index into the vector given to PatternSchema.
  std::size_t pattern;
  std::string value;
  // The verdict that is expected, not the one that the schema gave.
  bool accepted;
};

// The values that the schema at `xsd` judges otherwise than `samples` say.
std::vector<Sample> Misjudged(const std::string& xsd, const std::vector<Sample>& samples) {
  // One element for each sample, in the order of the samples and with no blanks between them,
  // because the loop at the end pairs the children with the samples by position.
  std::string instance = "<t>";
  for (const Sample& sample : samples)
    instance += Format("<p%d>%s</p%d>", sample.pattern, EscapeMarkup(sample.value), sample.pattern);
  const XmlDocument document = XmlDocument::Parse(instance + "</t>");
  // Elements are told apart by the address of their node, which holds as long as document lives.
  // Being a set, it takes an element with several violations once.
  std::set<const void*> refused;
  // Every violation is asked for, since a validation that stopped at the first would make the
  // later samples look accepted.
  for (const SchemaViolation& violation : LoadSchema(xsd)->Validate(document, kEveryViolation))
    refused.insert(violation.element.Native());
  std::vector<Sample> misjudged;
  auto sample = samples.begin();
  for (const XmlNode element : document.Root().Children()) {
    // Equality means disagreement here: refused although it should be accepted, or not refused
    // although it should be.
    if (refused.contains(element.Native()) == sample->accepted) misjudged.push_back(*sample);
    ++sample;
  }
  return misjudged;
}

TEST(Patterns, AlternativesOfCountedRepetitionsTakeOnlyTheirOwnLengths) {
  struct Case {
    std::string pattern;
    std::vector<std::string> accepted;
    std::vector<std::string> refused;
  };
  // The refused values lie next to a bound or beyond both alternatives, so a matcher that mixes up
  // the counters of the two is found out. For two or eight digits they have 1, 3 and 9; for seven
  // or eight they have 6 and 14, the latter being twice seven.
  const Case cases[] = {
      {"[0-9]{2}|[0-9]{8}", {"11", "11022000"}, {"110220009", "1", "110"}},
      {"[0-9]{7}|[0-9]{8}", {"1234567", "12345678"}, {"12345678901234", "123456"}},
      {"[0-9]{3}|[0-9]{5}", {"123", "12345"}, {"1234567", "1234"}},
      {"[A-Z]{2,3}[0-9]{4}|[A-Z]{3,4}[0-9]{3}|[A-Z0-9]{7}",
       {"AB1234", "ABC1234", "ABCD123", "A1B2C3D"},
       {"AAAA11111", "AAAA1111", "A12345"}},
      {"a{2}|a{3}", {"aa", "aaa"}, {"a", "aaaa", "aaaaa"}},
      {"[0-9]{0}|[0-9]{8}|[0-9]{12,14}", {"", "12345678", "1234567890123"}, {"1234567890123456789", "123456789"}},
      {"(ab){2,3}|x{2,}", {"abab", "ababab", "xx", "xxxxxx"}, {"ab", "abababab", "x", "abxx"}},
      {"\\p{Lu}{2}|[a-z-[aeiou]]{1,2}", {"ÁB", "b", "bc"}, {"Á", "ae", "bcd"}},
      {"[!-ÿ]{1}[ -ÿ]*[!-ÿ]{1}|[!-ÿ]{1}", {"a", "a b", "ção"}, {"", " a", "a "}},
  };
  std::vector<std::string> patterns;
  std::vector<Sample> samples;
  for (const Case& row : cases) {
    // The size is the index that the pattern of this row will get, so the pattern itself may be
    // added only after its samples.
    for (const std::string& value : row.accepted) samples.push_back({patterns.size(), value, true});
    for (const std::string& value : row.refused) samples.push_back({patterns.size(), value, false});
    patterns.push_back(row.pattern);
  }
  const test::HostFolder folder;
  // A misjudged sample carries the expected verdict, so one that should be accepted is one that
  // the schema refuses.
  for (const Sample& wrong : Misjudged(PatternSchema(folder, patterns), samples))
    ADD_FAILURE() << patterns[wrong.pattern] << (wrong.accepted ? " refuses " : " accepts ") << QuotedStr(wrong.value);
}

// Each distinct pattern of the package in force against values around its counted bounds, judged as well by an
// implementation of XSD regular expressions that owes nothing to libxml2.
TEST(Patterns, OfThePackageInForceJudgeAsAnIndependentEngineDoes) {
  std::set<std::string> distinct;
  for (const std::string& file : test::WalkFiles(test::SchemaPackage("pl_010c"), "*.xsd")) {
    const auto xsd = XmlDocument::TryParse(ReadFile(file));  // one published file is not well formed
    if (!xsd) continue;
    // The namespace has to be compared because Descendants is given only the local name, and an
    // element of another vocabulary may be called pattern as well.
    for (const XmlNode pattern : xsd->Root().Descendants("pattern"))
      if (pattern.NamespaceUri() == kXsdNamespace) distinct.insert(pattern.Attribute("value"));
  }
  // Without this, a package that was not found or not read would leave nothing to compare and the
  // test would pass.
  ASSERT_GT(distinct.size(), 100U);
  const std::vector<std::string> patterns(distinct.begin(), distinct.end());

  Json request = Json::Array();
  for (const std::string& pattern : patterns) request.Add(Json::String(pattern));
  // The program gets an array of patterns and answers with an array in the same order, which holds
  // pairs of a value and a verdict for each pattern. It chooses the values itself; here they are
  // only taken over as samples.
  const Json verdicts = Json::Parse(RunProgram(
      {"/usr/bin/python3", "-B", test::SourcePath("tests/support/pattern_judge.py")}, {.input = request.Dump()}));
  std::vector<Sample> samples;
  for (std::size_t i = 0; i < patterns.size(); ++i)
    for (const Json& verdict : verdicts[i].Items())
      samples.push_back({i, verdict[0].Text(), verdict[1].Text() == "true"});
  // On average more than ten values for each pattern, so that an almost empty answer does not
  // count as agreement.
  ASSERT_GT(samples.size(), 10 * patterns.size());

  const test::HostFolder folder;
  // Grouped by pattern so that one faulty pattern gives one failure, with up to three examples and
  // the number of values, and not a line for each value.
  std::map<std::size_t, std::vector<Sample>> misjudged;
  for (Sample& wrong : Misjudged(PatternSchema(folder, patterns), samples)) misjudged[wrong.pattern].push_back(wrong);
  for (const auto& [pattern, wrong] : misjudged) {
    std::string examples;
    for (std::size_t i = 0; i < std::min<std::size_t>(wrong.size(), 3); ++i)
      examples += Concat(" ", wrong[i].accepted ? "refuses " : "accepts ", QuotedStr(wrong[i].value));
    ADD_FAILURE() << patterns[pattern] << ":" << examples << " (" << wrong.size() << " values)";
  }
}

// The scanner keeps every byte but those it replaces, so it may not tell the library another document: xmllint's
// canonical form of what it writes is that of what the parser writes, but for the documentation that the scanner
// empties and the blanks between tags that it moves into them, for every published file and for what the published
// ones do not show.
TEST(SchemaText, TellsTheLibraryTheDocumentThatTheParserWould) {
  const std::string head = Concat("<?xml version='1.0' encoding='UTF-8'?><s:schema xmlns:s='", kXsdNamespace, "'>");
  // Each text has something that a scanner could take for what it is not: a pattern of another
  // namespace or inside documentation, a comment or CDATA, references and quotes in values, a
  // repeated pattern, a byte order mark, another encoding, an entity of its own, and two texts
  // that are not well formed. The order counts, since the end of the test picks the last one by
  // its index.
  const std::string crafted[] = {
      Concat("<schema xmlns='", kXsdNamespace, "'><simpleType name='T'><restriction base='string'>",
             "<pattern value='[0-9]{2}|[0-9]{8}'/></restriction></simpleType></schema>"),
      Concat(head, "<s:annotation><s:appinfo><s:pattern xmlns:s='urn:outro' value='a{2}'/></s:appinfo>",
             "<s:documentation><s:pattern value='b{2}'></s:pattern></s:documentation></s:annotation></s:schema>"),
      Concat(head, "<!-- <s:pattern value='a{2}'/> --><![CDATA[ <s:pattern value='a{2}'/> ]]>",
             "<s:pattern\r\n  value = \"a{2}&amp;b&#123;3}&#9;c&#10;\td\r\ne>&quot;\"/></s:schema>"),
      Concat("\xEF\xBB\xBF", head, "<s:pattern value='x{1,2}\"y'/><s:pattern value='x{1,2}\"y'/></s:schema>"),
      Concat("<?xml version='1.0' encoding='ISO-8859-1'?><s:schema xmlns:s='", kXsdNamespace,
             "'><s:pattern value='[!-\xFF]{8}|[!-\xFF]{10}'/></s:schema>"),
      Concat("<!DOCTYPE s:schema [<!ENTITY d '[0-9]'>]><s:schema xmlns:s='", kXsdNamespace,
             "'><s:pattern value='&d;{2}|&d;{8}'/></s:schema>"),
      Concat(head, "<s:pattern value='a{2}&nada;'/></s:schema>"),
      Concat(head, "<s:pattern value='a{2}'/></s:schem>"),
      Concat(head, "<s:annotation><s:documentation>texto\r\nlivre\rsem\nmarcas</s:documentation></s:annotation>",
             "<s:element name='e'><s:annotation><s:documentation>primeira</s:documentation></s:annotation>",
             "<s:annotation><s:documentation>segunda</s:documentation></s:annotation></s:element>",
             "<s:element name='f'><s:complexType/><s:annotation><s:documentation>fora de lugar</s:documentation>",
             "</s:annotation></s:element>", "<s:annotation><s:documentation>a &amp; b</s:documentation></s:annotation>",
             "<s:annotation><s:documentation>a <!-- b --></s:documentation></s:annotation>",
             "<s:annotation><s:appinfo>aplicação</s:appinfo></s:annotation>",
             "<s:annotation id='x'><s:documentation>com atributo</s:documentation></s:annotation>",
             "<s:annotation><s:documentation xml:lang='pt'>com língua</s:documentation></s:annotation>",
             "<s:annotation><s:documentation>\xC3</s:documentation></s:annotation>",
             "<s:annotation><documentation>outro namespace</documentation></s:annotation></s:schema>"),
  };
  std::vector<std::string> files;
  const std::string packages = ExtractFilePath(test::SchemaPackage("pl_010c"));
  for (const std::string& package : ListFolders(packages))
    for (const std::string& file : test::WalkFiles(packages + package, "*.xsd")) files.push_back(file);
  ASSERT_GT(files.size(), 50U);
  // Files before this index are published ones and those from it on are crafted, which the line
  // count below depends on.
  const std::size_t published = files.size();
  const test::HostFolder folder;
  for (std::size_t i = 0; i < std::size(crafted); ++i) files.push_back(folder.Write(Format("c%d.xsd", i), crafted[i]));

  // Matches an annotation that holds nothing but documentation made of plain text, with no
  // attributes and no markup inside. The back reference requires the same prefix on all its tags,
  // so documentation from another namespace does not match and has to be equal in both forms.
  static const Regex kAnnotation(
      R"(<(\w+:|)annotation>(?:\s|<\1documentation>[^<]*</\1documentation>)*</\1annotation>)");
  // Brings a text to a form in which only real differences remain. A text that xmllint refuses
  // gives a fixed phrase instead, so two texts that are both malformed compare equal. Annotations
  // are replaced before the blanks, because the line breaks they leave then lie between tags and
  // go as well.
  const auto canonical = [&](const std::string& text) {
    const std::string form =
        RunProgram({"sh", "-c", "xmllint --c14n - 2>/dev/null || echo mal formado"}, {.input = text});
    static const Regex kBlanksBetweenTags(R"(>\s+<)");
    return kBlanksBetweenTags.Replace(
        kAnnotation.Replace(
            form, [](const RegexMatch& match) { return std::string(std::ranges::count(match[0], '\n'), '\n'); }),
        [](const RegexMatch&) { return std::string("><"); });
  };
  std::size_t rewritten = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    const std::string text = ReadFile(file);
    Schema::PatternsAsWritten scanned;
    Schema::PatternsAsWritten parsed;
    const std::optional<std::string> by_scanning = SchemaTextForLibrary(text, scanned);
    const std::string by_parsing = SchemaTextForLibraryByParsing(text, parsed).value_or(text);
    // Where the scanner gives no text there is nothing to compare. The count below makes sure that
    // this does not happen to most files.
    if (!by_scanning) continue;
    ++rewritten;
    EXPECT_EQ(canonical(*by_scanning), canonical(by_parsing)) << file;
    // The number of lines has to stay, or a line that the library reports would no longer be that
    // of the file. Crafted texts are left out, as one of them has a lone CR, which becomes a line
    // feed and raises the count.
    if (i < published) {
      EXPECT_EQ(std::ranges::count(*by_scanning, '\n'), std::ranges::count(text, '\n')) << file;
    }
    // The patterns are compared only where the parser recorded some.
    if (!parsed.empty()) {
      EXPECT_EQ(scanned, parsed) << file;
    }
  }
  // Most files of any package hold patterns or documentation, whichever packages are at hand.
  EXPECT_GT(rewritten, published / 2);

  Schema::PatternsAsWritten patterns;
  // Index 8 is the crafted text with the many annotations. Of these only the first, plain and
  // directly under the schema, may lose its text; the others are repeated, misplaced, or hold
  // references, comments, attributes, foreign elements or a broken byte, and have to stay.
  const std::string dropped = SchemaTextForLibrary(crafted[8], patterns).value_or("");
  for (const std::string_view kept : {"primeira", "segunda", "fora de lugar", "a &amp; b", "<!-- b -->", "aplicação",
                                      "com atributo", "com língua", "\xC3", "outro namespace"})
    EXPECT_THAT(dropped, testing::HasSubstr(kept));
  // The dropped documentation had three line breaks, a CR LF, a CR and an LF. They come back as
  // three line feeds inside the start tag before it, ahead of its closing bracket, where blanks
  // mean nothing and the lines below keep their numbers.
  EXPECT_THAT(dropped, testing::StartsWith(Concat(head.substr(0, head.size() - 1), "\n\n\n><s:element name='e'>")));
}

}  // namespace
}  // namespace kmr::platform
