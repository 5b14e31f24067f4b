/*
 * Checks the text helpers of the runtime: characters, case, search, placeholders, lists of lines,
 * encodings, regular expressions and JSON. Text is UTF-8 throughout, so many inputs hold accented
 * letters, for which counting bytes gives another result than counting characters. Each test also
 * covers input at or past the limits, where the helpers either clamp, return a plain negative
 * answer or throw their own exception type.
 */
#include <gmock/gmock.h>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

using testing::ElementsAre;

TEST(Text, CountsAndCutsByCharacterAndClamps) {
  EXPECT_EQ(Length("ação"), 4U);
  EXPECT_EQ(Copy("ação", 2, 2), "çã");
  // A start before the text is moved to the first character and the count stays 2; it is not
  // shortened by the distance.
  EXPECT_EQ(Copy("ação", -3, 2), "aç");
  EXPECT_EQ(Copy("ação", 9, 2), "");
  EXPECT_EQ(Copy("ação", 2, -1), "");
  EXPECT_EQ(RightStr("ação", 2), "ão");
  EXPECT_EQ(RightStr("ação", 9), "ação");
  EXPECT_EQ(Pos("o", "ação"), 4U);
  EXPECT_EQ(PadLeft("ã", 3, '0'), "00ã");
  EXPECT_EQ(Trim("\x01 é\r\n"), "é");
}

TEST(Text, FoldsAccentsOnlyWhenAsked) {
  EXPECT_EQ(UpperCase("válido"), "VáLIDO");
  // The division sign lies among the accented letters in Latin-1, so folding by a fixed offset
  // would turn it into another sign.
  EXPECT_EQ(AnsiUpperCase("válido ÷ œ"), "VÁLIDO ÷ Œ");
  EXPECT_FALSE(SameText("válido", "VÁLIDO"));
  EXPECT_TRUE(AnsiSameText("válido", "VÁLIDO"));
  EXPECT_EQ(ReplaceAllText("aXxb", "x", "xx"), "axxxxb");
}

TEST(Text, FindsAPartInAnyCaseFromWhereItIsTold) {
  // The search starts at from, and found counts from the start of the text, not from there. A
  // start at the end of the text finds nothing.
  const struct {
    std::string_view text, part;
    std::size_t from, found;
  } cases[] = {
      {"a<Man<mAnAGER>", "<MANAGER>", 0, 5},
      {"x<m<M", "<m", 2, 3},
      {"ab<", "<c", 0, kNotFound},
      {"<", "<", 0, 0},
      {"x<", "<", 2, kNotFound},
      {"aBc", "bC", 0, 1},
      {"xABabaBX", "abx", 0, 5},
      {"aaAAab", "AAB", 0, 3},
  };
  for (const auto& row : cases) EXPECT_EQ(FindText(row.text, row.part, row.from), row.found) << row.text;
  // Longer than a shift can say.
  const std::string part = std::string(300, 'a') + "b";
  // The first match ends at the B at index 350 and has 300 letters before it, so it starts at 50.
  EXPECT_EQ(FindText(std::string(350, 'A') + "B" + part, part), 350 - 300);
}

TEST(Text, NeverScansAnInsertedValueAgain) {
  EXPECT_EQ(Format("%s|%s", "10%sobre", "%d"), "10%sobre|%d");
  EXPECT_EQ(ReplaceEach("%a %link", {{"%a", "%link"}, {"%link", "L"}}), "%link L");
  // One pass only: the &lt; that comes out of &amp;lt; is not decoded again, and unknown names and
  // character zero stay as written.
  EXPECT_EQ(UnescapeMarkup("&amp;lt; &#39;&#xE7; &nope; & &#0;"), "&lt; 'ç &nope; & &#0;");
}

TEST(Format, FillsEveryFormOfPlaceholder) {
  // The precision counts digits without the sign, so -5 becomes -005, and the width counts
  // characters, so é gets two blanks.
  EXPECT_EQ(Format("%2.2d %.3d %4d %-3s| 100%%", 7, -5, 42, "é"), "07 -005   42 é  | 100%");
  // The index 0 also moves the position, so the %s after it takes argument 1. An argument left
  // over is no error.
  EXPECT_EQ(Format("%s %s %0:s %s", "a", "b", "surplus"), "a b a b");
  for (const char* pattern : {"%s %s", "%d", "%q", "50%"}) EXPECT_THROW(Format(pattern, "a"), EConvertError) << pattern;
}

TEST(StringList, SplitsAtEveryBreakAndChecksIndexes) {
  // CR LF, CR and LF each end a line, so two CRs leave an empty one between them, while the break
  // at the end adds none.
  StringList list("a=1\r\nB=2=3\r\rd\n");
  EXPECT_THAT(std::vector(list.begin(), list.end()), ElementsAre("a=1", "B=2=3", "", "d"));
  EXPECT_EQ(list.Value("b"), "2=3");
  // Setting an empty value removes the line, which leaves three and puts index 3 out of range
  // below.
  list.SetValue("A", "");
  EXPECT_EQ(list.Text(), "B=2=3\r\n\r\nd\r\n");
  EXPECT_THROW(list[3], EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
}

TEST(Encoding, EveryAnsiByteRoundTrips) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(bytes)), bytes);
  EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
  EXPECT_EQ(DecodeUrl(EncodeUrl(bytes)), bytes);
  // Omega has no byte in this code page and becomes a question mark.
  EXPECT_EQ(Utf8ToAnsi("ç€–Ω"), "\xE7\x80\x96?");
}

TEST(Encoding, RecognisesTheEncodingOfAFile) {
  // The forms are plain UTF-8, UTF-8 with its mark, ANSI, and UTF-16 with its mark.
  for (const std::string& bytes : {std::string("aç"), std::string("\xEF\xBB\xBF") + "aç", std::string("a\xE7"),
                                   "\xFF\xFE" + Utf8ToUtf16Le("aç")}) {
    EXPECT_EQ(DecodeText(bytes), "aç");
  }
  // In order: an overlong form, a surrogate, a code point above U+10FFFF and a sequence cut short.
  for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) EXPECT_FALSE(IsValidUtf8(bad));
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("a😀")), "a😀");
}

TEST(Encoding, Base64IsStrict) {
  EXPECT_EQ(EncodeBase64("fooba"), "Zm9vYmE=");
  EXPECT_EQ(DecodeBase64("Zm9v\r\nYg"), "foob");
  // A single character left over carries 6 bits, too few for a byte, whereas the two in the case
  // above give one byte without padding.
  for (const char* bad : {"Zm9v!", "Zg==Zg==", "Zm9vY"}) EXPECT_THROW(DecodeBase64(bad), EConvertError) << bad;
}

TEST(Regex, MatchesCharactersAndTakesCrForAnyOther) {
  EXPECT_EQ(Regex("a(.{2})").Extract("açãb"), "çã");
  EXPECT_EQ(Regex("v=(.*)").Extract("v=1\r\nw=2"), "1\r");
  // The empty match before ç, the x and the empty match at the end are each replaced, and $0 is
  // inserted as plain text.
  EXPECT_EQ(Regex("x*").Replace("çx", "$0"), "$0ç$0$0");
  EXPECT_TRUE(Regex(Regex::Escape("a.ç(")).IsMatch("\xFF a.ç("));
  // An engine that recurses for each repetition would run out of stack on a text of this length.
  EXPECT_TRUE(Regex(R"(<a>(.|\n)*</a>)").IsMatch("<a>" + std::string(300'000, 'x') + "</a>"));
  EXPECT_THROW(Regex("("), ERegexError);
}

TEST(Json, KeepsOrderAndDigitsAndIsLenientOnlyWhenAsked) {
  const std::string text = "{\"z\":[1.50,-2,true,null],\"a\":\"d\\'água\r\n\\\"\"}";
  EXPECT_THROW(Json::Parse(text), EJsonError);
  const Json json = Json::ParseLenient(text);
  EXPECT_EQ(json["z"][0].Text(), "1.50");
  EXPECT_TRUE(json["absent"][3].IsNull());
  // The number keeps its final zero because its digits are kept as text, and the raw line break
  // that only the lenient reader takes is written out escaped.
  EXPECT_EQ(json.Dump(), R"({"z":[1.50,-2,true,null],"a":"d'água\r\n\""})");
  EXPECT_THROW(Json::Parse(std::string(100'000, '[')), EJsonError);
  EXPECT_THROW(Json::Parse("{} x"), EJsonError);
}

}  // namespace
}  // namespace kmr::platform
