#include "bench/Floor.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/keyinfo.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>
// The back end's headers need those above.
#include <xmlsec/crypto.h>

#include <memory>
#include <stdexcept>

#include "platform/crypto/XmlSignature.h"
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

Owned<xmlDoc> Parse(const std::string& note) {
  return {xmlReadMemory(note.data(), static_cast<int>(note.size()), nullptr, "UTF-8", XML_PARSE_NONET), xmlFreeDoc};
}

Owned<xmlDoc> ParseAndValidate(const std::string& note, xmlSchema* schema) {
  Owned<xmlDoc> document = Parse(note);
  const Owned<xmlSchemaValidCtxt> validator(xmlSchemaNewValidCtxt(schema), xmlSchemaFreeValidCtxt);
  if (xmlSchemaValidateDoc(validator.get(), document.get()) != 0)
    throw std::runtime_error("the note breaks the schema");
  return document;
}

void Verify(xmlDoc* document, xmlSecKeysMngr* keys) {
  const xmlChar* ids[] = {BAD_CAST "Id", nullptr};
  xmlNode* const root = xmlDocGetRootElement(document);
  xmlSecAddIDs(document, root, ids);
  const Owned<xmlSecDSigCtx> context(xmlSecDSigCtxCreate(keys), xmlSecDSigCtxDestroy);
  context->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
  xmlSecDSigCtxVerify(context.get(), xmlLastElementChild(root));
  if (context->status != xmlSecDSigStatusSucceeded) throw std::runtime_error("the signature does not verify");
}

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
  const Owned<xmlSecKeysMngr> keys(xmlSecKeysMngrCreate(), xmlSecKeysMngrDestroy);
  xmlSecCryptoAppDefaultKeysMngrInit(keys.get());
  for ([[maybe_unused]] auto _ : state) Verify(ParseAndValidate(note, schema.get()).get(), keys.get());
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
