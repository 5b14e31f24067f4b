/*
 * Tests signing and verifying of XML elements, with xmlsec1 and xmllint as independent judges.
 * Most cases build a small note, sign it by its Id with Signed, alter the text and ask VerdictOn
 * for the outcome. The altered notes show that a correct signature value is not enough: the
 * signature must also cover the very element being judged, and in the expected way. Other cases
 * cover the exact bytes of the output, refusals to sign, notes from a corpus, schema validation
 * and concurrent use.
 */
#include "platform/crypto/XmlSignature.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Schema.h"
#include "tests/support/Judges.h"
#include "tests/support/Keys.h"
#include "tests/support/Thrown.h"

namespace kmr::test {
namespace {

using namespace platform;
using testing::HasSubstr;
using enum SignatureVerdict;

constexpr std::string_view kOpen = R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe">)";
constexpr std::string_view kBody =
    R"(<infNFe versao="4.00" Id="NFe1"><xNome>Ação &amp; Cia</xNome><vNF>10.00</vNF></infNFe>)";

std::string Note() { return Concat(kOpen, kBody, "</NFe>"); }

// Judges the infNFe that Descendant finds, not whatever the signature points to. The forgeries
// depend on this, as they keep the genuine element elsewhere in the document.
SignatureVerdict VerdictOn(std::string_view xml) {
  const XmlDocument document = XmlDocument::Parse(xml);
  return VerifySignature(document.Node().Descendant("infNFe"));
}

// Between leaves out its delimiters, so they are put back to give the element's exact bytes.
std::string SignatureOf(std::string_view xml) {
  return Concat("<Signature ", Between(xml, "<Signature ", "</Signature>"), "</Signature>");
}

TEST(XmlSignature, XmlsecVerifiesWhatWeSignAndRefusesOneChangedByte) {
  const std::string note = Signed(Note(), "NFe1");
  EXPECT_TRUE(XmlsecVerifies(note));
  EXPECT_EQ(VerdictOn(note), kValid);

  const std::string changed = ReplaceFirst(note, "10.00", "90.00");
  EXPECT_FALSE(XmlsecVerifies(changed));
  EXPECT_EQ(VerdictOn(changed), kInvalid);
}

TEST(XmlSignature, SplicesACompactSignatureAndChangesNoOtherByte) {
  // Each oddity would mislead a plain text search for the element's end: a comment naming infNFe,
  // a ">" inside an attribute, an end tag inside CDATA, a nested infNFe and an end tag with a
  // space. The byte order mark, the CRLFs and the single quotes would not survive parsing and
  // writing the document again.
  const std::string before =
      "\xEF\xBB\xBF<?xml version='1.0'?>\r\n<lote xmlns:extra='urn:x'><!-- <infNFe> --><NFe><infNFe Id='A'/></NFe>\r\n"
      "<NFe><infNFe nota='a>b' Id='B' >\r\n<v></v>&#231;<![CDATA[</infNFe>]]><infNFe/></infNFe >";
  const std::string after = " <infNFeSupl/></NFe></lote>";
  const std::string lot = Signed(before + after, "B");
  const std::string signature = SignatureOf(lot);

  // The signature is cut out of the result itself, so this proves its place, right after B's end
  // tag, and that the bytes around it are untouched.
  EXPECT_EQ(lot, before + signature + after);
  EXPECT_TRUE(signature.starts_with(R"(<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo>)"));
  EXPECT_EQ(signature.find_first_of("\r\n\t"), kNotFound);
  // A second signature goes into a text that already holds one, ahead of it, since A comes before
  // B.
  EXPECT_TRUE(XmlsecVerifies(Signed(lot, "A")));
}

TEST(XmlSignature, RefusesToSignAnythingButOneNamedElement) {
  const auto failure = [](std::string_view xml, std::string_view id, std::string_view name = {}) {
    return Thrown<ECryptoError>([&] { SignXml(xml, id, SignerCertificate(), name); });
  };
  EXPECT_THAT(failure(Note(), "NFe2"), HasSubstr("Não há elemento"));
  EXPECT_THAT(failure(Concat(kOpen, kBody, kBody, "</NFe>"), "NFe1"), HasSubstr("mais de um"));
  EXPECT_THAT(failure(Note(), "NFe1", "infEvento"), HasSubstr("infEvento"));
  // The signature is placed after the signed element, and a root element can have no sibling
  // element.
  EXPECT_THAT(failure(kBody, "NFe1"), HasSubstr("raiz"));
  // Put between quotes in an XPath id() call, this Id would close the string and select two
  // elements, so it is refused although the document does contain it.
  EXPECT_THAT(failure("<a><b Id=\"x')|id('y\"/></a>", "x')|id('y"), HasSubstr("não serve"));
  EXPECT_THROW(Signed("<a>", "x"), EXmlParseError);
}

TEST(XmlSignature, ForgeriesAreInvalid) {
  const std::string note = Signed(Note(), "NFe1");
  const std::string signature = SignatureOf(note);
  const std::string forged = ReplaceFirst(kBody, "10.00", "0.01");
  const std::string certificate(Between(note, "<X509Certificate>", "</X509Certificate>"));
  const std::pair<const char*, std::string> cases[] = {
      {"the real one moved aside", Concat(kOpen, forged, signature, "<x>", kBody, "</x></NFe>")},
      {"the real one under another Id",
       Concat(kOpen, ReplaceFirst(forged, "NFe1", "NFe2"), signature, kBody, "</NFe>")},
      {"the Id claimed by xml:id", Concat(kOpen, "<x xml:id='NFe1'/>", kBody, signature, "</NFe>")},
      {"two signatures", Concat(kOpen, kBody, signature, signature, "</NFe>")},
      {"another value", ReplaceFirst(note, Between(note, "<SignatureValue>", "<").substr(0, 8), "AAAAAAAA")},
      {"no certificate", ReplaceFirst(note, certificate, "")},
      {"a certificate that is no Base64", ReplaceFirst(note, certificate, "???")},
      {"an empty signature", Concat(kOpen, kBody, "<Signature/></NFe>")},
  };
  for (const auto& [name, xml] : cases) EXPECT_EQ(VerdictOn(xml), kInvalid) << name;
  // A note without a signature gets a verdict of its own, so callers can tell it from a bad one.
  EXPECT_EQ(VerdictOn(Note()), kAbsent);
}

TEST(XmlSignature, SoundSignaturesThatCoverSomethingElseAreInvalid) {
  const HostFolder host;
  const std::string key = host.Write("key.pem", SignerCertificate().Pem());
  const std::string note = Signed(Note(), "NFe1");
  // Edits the signed note and has xmlsec1 compute digest and signature afresh with the real key,
  // so the cryptography holds whatever the edit did. The PEM is named twice because the option
  // takes the key file and then the certificate file.
  const auto resigned = [&](std::string_view from, std::string_view to) {
    return RunProgram({"xmlsec1", "--sign", "--privkey-pem", Concat(key, ",", key), "--id-attr:Id", "infNFe", "-"},
                      {.input = ReplaceFirst(note, from, to)});
  };
  const std::string reference = Concat("<Reference ", Between(note, "<Reference ", "</Reference>"), "</Reference>");
  const std::string filter =
      R"(<Transform Algorithm="http://www.w3.org/TR/1999/REC-xpath-19991116"><XPath>false()</XPath></Transform>)";

  // This control shows that signing again is harmless by itself, so the verdicts below come from
  // the edits.
  EXPECT_EQ(VerdictOn(resigned("10.00", "20.00")), kValid);
  // In turn, the XPath filter drops every node from the digest, the empty URI refers to the whole
  // document instead of the element, and the reference appears twice.
  for (const std::string& xml : {resigned("<Transforms>", "<Transforms>" + filter), resigned("#NFe1", ""),
                                 resigned(reference, reference + reference)}) {
    EXPECT_TRUE(XmlsecVerifies(xml));
    EXPECT_EQ(VerdictOn(xml), kInvalid) << xml;
  }
}

TEST(XmlSignature, JudgesNotesSignedByOtherSoftware) {
  REQUIRE_CORPUS();
  const std::pair<const char*, SignatureVerdict> notes[] = {
      {"2.00-signed", kValid},         {"3.10-authorised", kValid},
      {"4.00-reform-signed", kValid},  {"4.00-reform-regular-signed", kValid},
      {"3.10-five-items", kInvalid},   {"4.00-six-items", kInvalid},
      {"4.00-41-items", kInvalid},     {"4.00-cancelled", kInvalid},
      {"4.00-schema-error", kInvalid}, {"4.00-reform-indented", kInvalid},
      {"2.00-unsigned", kAbsent},      {"4.00-unsigned", kAbsent},
  };
  for (const auto& [name, verdict] : notes) {
    EXPECT_EQ(VerdictOn(ReadTextFile(CorpusPath(Concat("notes/", name, ".xml")))), verdict) << name;
  }
}

TEST(XmlSignature, ANoteThatWeSignPassesTheOfficialSchemaAndStillVerifiesAfterTheCheck) {
  REQUIRE_CORPUS();
  const std::string xsd = CorpusPath("schemas/pl_010c/nfe_v4.00.xsd");
  const XmlDocument published = XmlDocument::Parse(ReadTextFile(CorpusPath("notes/4.00-unsigned.xml")));
  const std::string unsigned_note = published.Node().Descendant("NFe").Xml();
  const std::string note = Signed(unsigned_note, Between(unsigned_note, "Id=\"", "\""));
  EXPECT_TRUE(XmllintValidates(note, xsd));

  const XmlDocument document = XmlDocument::Parse(note);
  EXPECT_TRUE(LoadSchema(xsd)->Validate(document).empty());
  // Verifies the same tree that Validate has just walked. If validation changed it, for instance
  // by filling in default attributes, the digest would no longer match.
  EXPECT_EQ(VerifySignature(document.Root().Child("infNFe")), kValid);
}

TEST(XmlSignature, ConcurrentSigningAndVerifyingShareOneKey) {
  std::atomic<int> valid = 0;
  {
    constexpr int kThreads = 4;
    std::vector<std::jthread> threads;
    threads.reserve(kThreads);
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([&] {
        for (int round = 0; round < 10; ++round) valid += VerdictOn(Signed(Note(), "NFe1")) == kValid;
      });
    }
  }
  // The inner block has ended, so the jthreads have joined and the count is final: 4 threads * 10
  // rounds = 40.
  EXPECT_EQ(valid, 40);
}

}  // namespace
}  // namespace kmr::test
