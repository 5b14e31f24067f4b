/*
 * Turns the validator's English messages into Portuguese lines that say where the trouble is and
 * what it is. Describe cuts the subject off the front of the message, builds the path from the
 * element itself and hands the rest to Translate, which tries the patterns of kWordings in turn.
 * The path steps stay in steps_ under the address of each node, so one object serves one document,
 * whose nodes must stay in place between calls.
 */
#include "backends/engine/SchemaMessages.h"

#include <vector>

#include "platform/runtime/Format.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::engine {

using namespace platform;

namespace {

constexpr std::size_t kLongestDetail = 300;

// How the validator starts a sentence, and our wording; each group fills a %s.
constexpr std::pair<std::string_view, std::string_view> kWordings[] = {
    {R"(\[facet 'pattern'\] The value '(.*)' is not accepted by the pattern '(.*)')",
     "o valor '%s' não segue o padrão '%s'"},
    {R"(\[facet 'enumeration'\] The value '(.*)' is not an element of the set \{(.*)\})",
     "o valor '%s' não está entre os permitidos: %s"},
    {R"(\[facet 'maxLength'\].* length of '(\d+)';.* length of '(\d+)')", "o valor tem %s caracteres e o máximo é %s"},
    {R"(\[facet 'minLength'\].* length of '(\d+)';.* length of '(\d+)')", "o valor tem %s caracteres e o mínimo é %s"},
    {R"(\[facet 'length'\].* length of '(\d+)';.* length of '(\d+)')", "o valor tem tamanho %s e deve ter %s"},
    {R"(\[facet '(\w+)'\])", "o valor viola a restrição %s"},
    {R"('(.*)' is not a valid value of the [\w ]+ type '(.*)')", "o valor '%s' não é do tipo %s"},
    {R"('(.*)' is not a valid value)", "o valor '%s' não é do tipo exigido"},
    {R"(This element is not expected\. Expected is (?:one of )?\( (.*) \))", "elemento inesperado; era esperado: %s"},
    {R"(This element is not expected)", "elemento inesperado"},
    {R"(Missing child element\(s\)\. Expected is (?:one of )?\( (.*) \))", "falta um elemento; era esperado: %s"},
    {R"(Missing child element)", "falta um elemento"},
    {R"(The attribute '(.*)' is required but missing)", "falta o atributo %s"},
    {R"(The attribute '.*' is not allowed)", "atributo não permitido"},
    {R"(The (?:actual |initial )?value '(.*)' does not match the fixed value constraint '(.*)')",
     "o valor '%s' deve ser '%s'"},
    {R"(Duplicate key-sequence \[(.*)\])", "o valor %s se repete e deve ser único"},
    {R"(Character content)", "o grupo não pode conter texto"},
    {R"(Element content is not allowed)", "o campo não pode conter elementos"},
    {R"(No matching global declaration)", "o esquema não declara este elemento"},
    {R"(Not all fields of key|Warning: No precomputed value)", "o valor não pode ser conferido quanto à repetição"},
};

// Pattern i belongs to wording i, which Translate relies on. The anchor lets a pattern match only
// at the start of a sentence, so words inside a quoted value further on cannot pick the wording.
std::vector<Regex> CompileWordings() {
  std::vector<Regex> patterns;
  for (const auto& wording : kWordings) patterns.emplace_back(Concat("^(?:", wording.first, ")"));
  return patterns;
}

// A name comes as "{namespace}NCM" and leaves as "NCM". The namespaces go before the length is
// measured, so they use up none of the limit.
std::string Detail(std::string_view text) {
  const std::string plain = ReplaceAll(text, Concat("{", kNFeNamespace, "}"), "");
  const std::string detail = ReplaceAll(plain, Concat("{", kSignatureNamespace, "}"), "");
  return Length(detail) > kLongestDetail ? LeftStr(detail, kLongestDetail) + "..." : detail;
}

std::string Translate(std::string_view sentence) {
  static const std::vector<Regex> kPatterns = CompileWordings();
  // The first match wins, so a specific pattern must stand above the general one, as 'maxLength'
  // does above the facet pattern that takes any name. Only groups 1 and 2 are passed on, so a
  // wording can have two gaps at most.
  for (std::size_t i = 0; i < kPatterns.size(); ++i)
    if (const auto match = kPatterns[i].Find(sentence))
      return Format(kWordings[i].second, Detail((*match)[1]), Detail((*match)[2]));
  return Format("o conteúdo não segue o esquema (%s)", Detail(sentence));
}

}  // namespace

std::string SchemaMessages::Describe(const SchemaViolation& violation) {
  static const Regex kSubject(R"(^Element '[^']*'(?:, attribute '([^']*)')?: )");
  std::string path = violation.element ? PathOf(violation.element) : "NFe";
  std::string_view sentence = violation.message;
  // With "Element '{...}infNFe', attribute 'Id': [facet ..." the path gains "/@Id" and the
  // sentence then begins at "[facet", where the anchored patterns need it.
  if (const auto subject = kSubject.Find(sentence)) {
    if (!(*subject)[1].empty()) path += Concat("/@", (*subject)[1]);
    sentence.remove_prefix(subject->end);
  }
  return Concat(path, ": ", Translate(sentence));
}

std::string SchemaMessages::PathOf(XmlNode element) {
  const XmlNode parent = element.Parent();
  if (!parent.IsElement()) return std::string(element.LocalName());
  if (!steps_.contains(element.Native())) {
    std::unordered_map<std::string_view, int> totals;
    std::unordered_map<std::string_view, int> passed;
    // Counting comes first, because the first of several namesakes needs its number too: ide, det,
    // det become "ide", "det[1]", "det[2]". A det is numbered even when it is alone.
    for (const XmlNode sibling : parent.Children()) ++totals[sibling.LocalName()];
    for (const XmlNode sibling : parent.Children()) {
      const std::string_view name = sibling.LocalName();
      const bool numbered = totals[name] > 1 || name == "det";
      steps_[sibling.Native()] = numbered ? Format("%s[%d]", name, ++passed[name]) : std::string(name);
    }
  }
  // This reference stays good while the recursion below adds steps, since an unordered_map does
  // not move its elements when it grows.
  const std::string& step = steps_[element.Native()];
  return Concat(PathOf(parent), "/", step);
}

}  // namespace kmr::engine
