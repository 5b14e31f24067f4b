// Signing a note by the certificate's name, from text to text, against xmlsec doing so with its key already in hand.

#include <libxml/parser.h>
#include <xmlsec/xmlsec.h>
// The rest of xmlsec needs the header above first.
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include "backends/vornalt/kmrVornalt.h"
#include "bench/Ratio.h"
#include "platform/crypto/XmlSignature.h"
#include "platform/runtime/Text.h"
#include "tests/support/Keys.h"

namespace kmr::bench {
namespace {

using namespace platform;

std::string UnsignedNote() {
  return XmlDocument::Parse(ReadTextFile(test::CorpusPath("notes/4.00-unsigned.xml"))).Node().Descendant("NFe").Xml();
}

std::string IdOf(std::string_view note) { return std::string(Between(note, "Id=\"", "\"")); }

void SignByName(benchmark::State& state) {
  const test::HostFolder host;
  test::InstallSigner(host);
  vornalt::TkmrVornalt component;
  component.SignerSettings.Certificate.Name = test::kSignerName;
  const std::string note = UnsignedNote();
  const std::string id = IdOf(note);
  component.CheckCertificate();
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(component.SignXmlById(note, id));
}

xmlNode* AddSignatureTemplate(xmlDoc* document, const std::string& uri) {
  xmlNode* signature =
      xmlSecTmplSignatureCreate(document, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
  xmlAddChild(xmlDocGetRootElement(document), signature);
  xmlNode* reference = xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha1Id, nullptr,
                                                       reinterpret_cast<const xmlChar*>(uri.c_str()), nullptr);
  xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId);
  xmlSecTmplReferenceAddTransform(reference, xmlSecTransformInclC14NId);
  return signature;
}

// It leaves the certificate out, since copying a key that holds one would only slow the baseline down.
bool SignWithXmlsec(const std::string& note, const std::string& uri, xmlSecKey* key) {
  xmlDoc* document = xmlReadMemory(note.data(), static_cast<int>(note.size()), nullptr, nullptr, 0);
  const xmlChar* id_attributes[] = {reinterpret_cast<const xmlChar*>("Id"), nullptr};
  xmlSecAddIDs(document, xmlDocGetRootElement(document), id_attributes);
  xmlSecDSigCtx* context = xmlSecDSigCtxCreate(nullptr);
  context->signKey = xmlSecKeyDuplicate(key);
  const bool done = xmlSecDSigCtxSign(context, AddSignatureTemplate(document, uri)) == 0;

  xmlChar* text = nullptr;
  int size = 0;
  xmlDocDumpMemory(document, &text, &size);
  xmlFree(text);
  xmlSecDSigCtxDestroy(context);
  xmlFreeDoc(document);
  return done;
}

void BareXmlsec(benchmark::State& state) {
  InitializeXmlSecurity();
  const std::string pem = test::SignerCertificate().KeyPem();
  xmlSecKey* key = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(pem.data()), pem.size(),
                                                xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
  const std::string note = UnsignedNote();
  const std::string uri = "#" + IdOf(note);
  for ([[maybe_unused]] auto _ : state) {
    if (SignWithXmlsec(note, uri, key)) continue;
    state.SkipWithError("xmlsec did not sign the note");
    break;
  }
  xmlSecKeyDestroy(key);
}

const Ratio kSigning{
    {.name = "sign-note/bare-xmlsec", .subject = {SignByName}, .baseline = {BareXmlsec}, .target = 1.5}};

}  // namespace
}  // namespace kmr::bench
