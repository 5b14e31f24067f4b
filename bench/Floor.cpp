#include "bench/Floor.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/keyinfo.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>
// The back end's headers need those above.
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/evp.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "bench/Ratio.h"
#include "platform/crypto/XmlSignature.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"
#include "tests/support/EngineData.h"

namespace kmr::bench {
namespace {

template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

Owned<xmlSchema> CompileXsd() {
  const std::string path = test::SchemaPackage("pl_010c") + "/nfe_v4.00.xsd";
  const Owned<xmlSchemaParserCtxt> parser(xmlSchemaNewParserCtxt(path.c_str()), xmlSchemaFreeParserCtxt);
  return {xmlSchemaParse(parser.get()), xmlSchemaFree};
}

// A batch may be larger than the parser takes by default.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_HUGE;

Owned<xmlDoc> Parse(const std::string& text) {
  return {xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", kParseOptions), xmlFreeDoc};
}

Owned<xmlDoc> ParseAndValidate(const std::string& note, xmlSchema* schema) {
  Owned<xmlDoc> document = Parse(note);
  const Owned<xmlSchemaValidCtxt> validator(xmlSchemaNewValidCtxt(schema), xmlSchemaFreeValidCtxt);
  if (xmlSchemaValidateDoc(validator.get(), document.get()) != 0)
    throw std::runtime_error("the note breaks the schema");
  return document;
}

// The signer's public key, read once from the certificate of `note`, as a validator keeps the keys of its issuers.
Owned<EVP_PKEY> SignersKey(std::string_view note) {
  constexpr std::string_view kStart = "<X509Certificate>";
  const std::size_t start = note.find(kStart) + kStart.size();
  std::string base64(note.substr(start, note.find("</X509Certificate>") - start));
  std::erase_if(base64, [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; });
  std::string der(base64.size(), '\0');
  const int length =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                      reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
  const Owned<X509> certificate(d2i_X509(nullptr, &cursor, length), X509_free);
  if (!certificate) throw std::runtime_error("the note holds no certificate");
  return {X509_get_pubkey(certificate.get()), EVP_PKEY_free};
}

void Verify(xmlDoc* document, xmlNode* note, EVP_PKEY* key) {
  const xmlChar* ids[] = {BAD_CAST "Id", nullptr};
  xmlSecAddIDs(document, note, ids);
  const Owned<xmlSecDSigCtx> context(xmlSecDSigCtxCreate(nullptr), xmlSecDSigCtxDestroy);
  context->signKey = xmlSecKeyCreate();
  EVP_PKEY_up_ref(key);
  xmlSecKeySetValue(context->signKey, xmlSecOpenSSLEvpKeyAdopt(key));
  xmlSecDSigCtxVerify(context.get(), xmlLastElementChild(note));
  if (context->status != xmlSecDSigStatusSucceeded) throw std::runtime_error("the signature does not verify");
}

// Parses a batch once, then copies each note into a document of its own, so that the signature's references are sought,
// and its canonical form made, in the note alone, as the engine does; checks it against the XSD, verifies its
// signature and frees it.
class BatchFloor {
 public:
  // `note` is one of the batch, whose signer signed them all.
  explicit BatchFloor(std::string_view note, Checks checks = Checks::kSchemaAndSignature)
      : key_(SignersKey(note)),
        validator_(xmlSchemaNewValidCtxt(schema_.get()), xmlSchemaFreeValidCtxt),
        checks_(checks) {}

  // Throws when the batch could not be parsed, holds no note, or a note fails.
  void JudgeEachNote(const Owned<xmlDoc>& batch) const {
    if (!batch) {
      const xmlError* error = xmlGetLastError();
      throw std::runtime_error(std::string("the batch cannot be parsed: ") + (error ? error->message : "?"));
    }
    int notes = 0;
    for (xmlNode* note = xmlFirstElementChild(xmlDocGetRootElement(batch.get())); note;
         note = xmlNextElementSibling(note), ++notes) {
      const Owned<xmlDoc> alone(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc);
      xmlDocSetRootElement(alone.get(), xmlDocCopyNode(note, alone.get(), 1));
      if (xmlSchemaValidateDoc(validator_.get(), alone.get()) != 0)
        throw std::runtime_error("a note breaks the schema");
      if (checks_ == Checks::kSchemaAndSignature) Verify(alone.get(), xmlDocGetRootElement(alone.get()), key_.get());
    }
    if (notes == 0) throw std::runtime_error("the batch holds no note");
  }

 private:
  const Owned<xmlSchema> schema_ = CompileXsd();
  const Owned<EVP_PKEY> key_;
  const Owned<xmlSchemaValidCtxt> validator_;
  const Checks checks_;
};

}  // namespace

std::string TypicalNotes(int count) {
  std::string notes;
  for (int number = 1; number <= count; ++number)
    notes += test::SignedNote({.items = kTypicalNote.items, .number = number});
  return notes;
}

void Floor(benchmark::State& state) {
  platform::InitializeXmlSecurity();
  const std::string note = TypicalNotes(1);
  const Owned<xmlSchema> schema = CompileXsd();
  const Owned<EVP_PKEY> key = SignersKey(note);
  for ([[maybe_unused]] auto _ : state) {
    const Owned<xmlDoc> document = ParseAndValidate(note, schema.get());
    Verify(document.get(), xmlDocGetRootElement(document.get()), key.get());
  }
}

std::string TypicalFile(int count) { return platform::Concat(kDeclaration, TypicalNotes(count)); }

std::string WrappedBatch(std::string_view notes) { return platform::Concat(kDeclaration, "<root>", notes, "</root>"); }

int CheckBatchAtOnce(const std::string& file) {
  platform::InitializeXmlSecurity();
  // The parser reads the file itself, so that the batch is held once, as its tree. A note is a small part of it.
  constexpr std::size_t kNoteAtMost = 64 << 10;
  std::ifstream stream(file, std::ios::binary);
  std::string first_note(kNoteAtMost, '\0');
  stream.read(first_note.data(), kNoteAtMost);
  first_note.resize(stream.gcount());
  const BatchFloor floor(first_note);
  floor.JudgeEachNote(Owned<xmlDoc>(xmlReadFile(file.c_str(), nullptr, kParseOptions), xmlFreeDoc));
  return 0;
}

namespace {

struct KeptBatch {
  KeptBatch(std::string batch, Checks checks) : text(std::move(batch)), floor(text, checks) {}

  const std::string text;
  const BatchFloor floor;
};

}  // namespace

std::function<void(benchmark::State&)> FloorOfBatch(int notes, Checks checks) {
  return WithFixture(
      Fixture::kKept,
      [notes, checks] {
        platform::InitializeXmlSecurity();
        return std::make_unique<const KeptBatch>(WrappedBatch(TypicalNotes(notes)), checks);
      },
      [](const KeptBatch& batch) { batch.floor.JudgeEachNote(Parse(batch.text)); });
}

void CompileXsdAndValidate(benchmark::State& state) {
  const std::string note = TypicalNotes(1);
  for ([[maybe_unused]] auto _ : state) ParseAndValidate(note, CompileXsd().get());
}

void ParseAndCheckUnsigned(benchmark::State& state, const std::string& note) {
  const Owned<xmlSchema> schema = CompileXsd();
  const Owned<xmlSchemaValidCtxt> validator(xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
  xmlSchemaSetValidStructuredErrors(
      validator.get(), [](void*, auto) {}, nullptr);
  for ([[maybe_unused]] auto _ : state)
    benchmark::DoNotOptimize(xmlSchemaValidateDoc(validator.get(), Parse(note).get()));
}

}  // namespace kmr::bench
