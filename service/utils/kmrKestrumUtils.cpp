/*
 * Tells input formats apart by marker words and by the first character, without parsing, and cuts
 * out what a document manager added. A leading "<" outweighs the marker words, because the text of
 * a note may quote them. The two line-based formats share WithoutLines, each with its own test of
 * a line, while the XML one cuts the spans that XmlEnvelope finds.
 */
#include "service/utils/kmrKestrumUtils.h"

#include <algorithm>
#include <optional>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::service {

using namespace platform;

namespace {

constexpr std::string_view kTx2EnvelopeKeys[] = {
    "numlote",  "Impressora", "QtdeCopiasDanfe", "EmailDestinatario", "LoteCompactado", "CompactarLote", "ModeloRtm",
    "EmailCCo", "Assunto",    "Texto",           "AnexaPDF",          "CamposRetorno",
};

// The whole name before the first "=" must equal a key, apart from case and outer blanks. "NUMLOTE
// = 5" is dropped, while "TextoLivre=5" stays.
bool IsTx2EnvelopeLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == kNotFound) return false;
  const std::string_view name = TrimView(line.substr(0, equals));
  return std::ranges::any_of(kTx2EnvelopeKeys, [&](std::string_view key) { return SameText(key, name); });
}

// Only the record's name counts: a field, such as the name of a product, may end in the same word.
bool IsRecEnvelopeLine(std::string_view line) { return ContainsText(line.substr(0, line.find('|') + 1), "manager|"); }

// The free text of a note may well say "formato=recibo".
bool StartsWithMarkup(std::string_view text) { return TrimView(WithoutBom(text)).starts_with('<'); }

std::string WithoutLines(std::string_view text, bool (*unwanted)(std::string_view)) {
  std::string kept;
  for (const std::string_view line : SplitLines(text)) {
    if (!unwanted(line)) kept.append(line).append(kCrLf);
  }
  return kept;
}

// One final line break is set aside, the ending is matched against the rest, and the break is put
// back: "a," with CR LF becomes "a" with CR LF. `ending` has to be anchored with \z, or a match
// further up would cut off everything after it.
std::string RemoveAtEnd(std::string_view text, const Regex& ending) {
  const std::size_t line_break = text.ends_with(kCrLf) ? 2 : text.ends_with('\n') ? 1 : 0;
  const std::string_view body = text.substr(0, text.size() - line_break);
  const auto match = ending.Find(body);
  return Concat(body.substr(0, match ? match->begin : body.size()), text.substr(body.size()));
}

struct Envelope {
  std::size_t begin;
  std::size_t end;
};

// The first document manager's envelope of an XML text, up to the end of its closing tag.
std::optional<Envelope> XmlEnvelope(std::string_view entrada) {
  constexpr std::string_view kClose = "</MANAGER>";
  const std::size_t open = FindText(entrada, "<MANAGER>");
  // The closing tag is sought from the opening one onwards, so a stray one before it is ignored.
  // An envelope that is never closed counts as none, and its text stays.
  const std::size_t close = open == kNotFound ? kNotFound : FindText(entrada, kClose, open);
  if (close == kNotFound) return std::nullopt;
  return Envelope{open, close + kClose.size()};
}

}  // namespace

bool TkmrKestrumUtils::IsSignedXML(std::string_view entrada) {
  // A signature that went unnoticed would be replaced by the service's own, and never checked.
  static const Regex kSignature(R"(<(?:[^\s<>/:]++:)?Signature)");
  // The prefix part cannot match a colon, so its possessive quantifier loses no match and saves
  // backtracking over long names.
  return kSignature.IsMatch(entrada);
}

bool TkmrKestrumUtils::IsTX2(std::string_view entrada) {
  if (StartsWithMarkup(entrada)) return false;
  return ContainsText(entrada, "formato=tx2") || StartsText(TrimView(entrada), "incluir");
}

// XML is the default for a text without a marker. One that starts with "incluir" and names no
// format satisfies both this and IsTX2, so the order in which a caller asks matters.
bool TkmrKestrumUtils::IsXML(std::string_view entrada) {
  static const Regex kTextFormat("(?i)formato=(?:tx2|rec)");
  return StartsWithMarkup(entrada) || !kTextFormat.IsMatch(entrada);
}

bool TkmrKestrumUtils::IsConteudoXML(std::string_view entrada) {
  return ContainsText(entrada, "xml") && IsXML(entrada);
}

std::string TkmrKestrumUtils::NormalizeTX2Brisvale(std::string_view entrada) {
  return WithoutLines(entrada, IsTx2EnvelopeLine);
}

std::string TkmrKestrumUtils::NormalizeRECBrisvale(std::string_view entrada) {
  return WithoutLines(entrada, IsRecEnvelopeLine);
}

std::string TkmrKestrumUtils::NormalizeXMLBrisvale(std::string_view entrada) {
  std::string kept;
  while (const auto envelope = XmlEnvelope(entrada)) {
    kept.append(entrada.substr(0, envelope->begin));
    // The search goes on behind the envelope just cut, so each pass shortens the view and the loop
    // ends. With one envelope between "a" and "b", "a" is kept here and "b" is added at the end.
    entrada.remove_prefix(envelope->end);
  }
  return kept.append(entrada);
}

bool TkmrKestrumUtils::HasXMLBrisvaleEnvelope(std::string_view entrada) { return XmlEnvelope(entrada).has_value(); }

std::string TkmrKestrumUtils::ParsearJSONExpressao(std::string_view json) {
  // Turns "{"expressao":a > b}", outer quotes included, into a > b.
  return ReplaceEach(json, {{R"("{"expressao":)", ""}, {R"(}")", ""}});
}

std::string TkmrKestrumUtils::RemoveQuebradeLinha(std::string_view text) {
  // Line breaks vanish without a blank in their place, so "a" and "b" on two lines become "ab",
  // while a tab between them gives "a b".
  return ReplaceAll(RemoveChars(text, kCrLf), "\t", " ");
}

std::string TkmrKestrumUtils::RemoveUltimaVirgula(std::string_view text) {
  static const Regex kComma(",\\z");
  return RemoveAtEnd(text, kComma);
}

std::string TkmrKestrumUtils::RemoveUltimoCaracter(std::string_view text, std::string_view pattern) {
  // The group keeps alternatives together; without it, \z would bind only to the last one in
  // "a|b".
  return RemoveAtEnd(text, Regex(Concat("(?:", pattern, ")\\z")));
}

}  // namespace kmr::service
