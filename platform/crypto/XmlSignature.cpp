/*
 * Signs by letting xmlsec compute the digest and signature value in a parsed copy, then splicing a
 * signature text, built from the same template, into the caller's bytes. Verifying first checks
 * that the Signature beside the element has one reference, to that element; then xmlsec, limited
 * to a few algorithms, checks digest and value with the key of the embedded certificate, which is
 * cached. Both paths register the element's Id with libxml, so that the reference resolves to it,
 * and both start xmlsec first, once per process.
 */
#include "platform/crypto/XmlSignature.h"

#include <libxml/parser.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <xmlsec/xmlsec.h>
// The rest of xmlsec needs the header above first.
#include <xmlsec/errors.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/xmldsig.h>

#include <algorithm>
#include <mutex>

#include "platform/crypto/Certificate.h"
#include "platform/crypto/OpenSsl.h"
#include "platform/runtime/Cache.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Libxml.h"
#include "platform/xml/TagScanner.h"

namespace kmr::platform {

using namespace openssl;

namespace {

using SignatureContext = Owned<xmlSecDSigCtx, xmlSecDSigCtxDestroy>;

// The holes are the Id, the digest, the signature value and the certificate.
constexpr std::string_view kSignature =
    R"(<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo>)"
    R"(<CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>)"
    R"(<SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/>)"
    R"(<Reference URI="#%s"><Transforms>)"
    R"(<Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>)"
    R"(<Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/></Transforms>)"
    R"(<DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/>)"
    R"(<DigestValue>%s</DigestValue></Reference></SignedInfo><SignatureValue>%s</SignatureValue>)"
    R"(<KeyInfo><X509Data><X509Certificate>%s</X509Certificate></X509Data></KeyInfo></Signature>)";

const xmlChar* XmlText(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Makes "#id" lead to this element, and answers false when it might lead anywhere else.
bool RegisterId(XmlNode element, const std::string& id) {
  xmlNode* node = element.Native();
  xmlAttr* attribute = xmlHasNsProp(node, XmlText("Id"), nullptr);
  if (!attribute || !CanBeReferenceId(id)) return false;
  // An Id registered earlier for this same attribute is accepted, so a repeated call succeeds; one
  // registered for another element is refused, because "#id" would lead there.
  if (const xmlAttr* known = xmlGetID(node->doc, XmlText(id.c_str()))) return known == attribute;
  return xmlAddID(nullptr, node->doc, XmlText(id.c_str()), attribute) != nullptr;
}

// With its key given beforehand, xmlsec looks for no other and checks no chain.
SignatureContext NewContext(EVP_PKEY* key) {
  SignatureContext context(xmlSecDSigCtxCreate(nullptr));
  if (!context || !(context->signKey = xmlSecKeyCreate())) Fail("Não foi possível preparar a assinatura");
  // Adopting takes over one reference, while the caller keeps its own. The extra one is given back
  // below when the adoption fails.
  EVP_PKEY_up_ref(key);
  xmlSecKeyDataPtr data = xmlSecOpenSSLEvpKeyAdopt(key);
  if (!data) {
    EVP_PKEY_free(key);
    Fail("A chave do certificado não serve para assinaturas XML");
  }
  xmlSecKeySetValue(context->signKey, data);
  // Only references into the same document resolve, so a signature cannot make xmlsec load a file
  // or a URL.
  context->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
  context->flags |= XMLSEC_DSIG_FLAGS_IGNORE_MANIFESTS;
  return context;
}

// --- Signing

bool HasId(const xmlNode* element, std::string_view id) {
  for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
    // An Id with a namespace prefix is passed over. An attribute with an empty value has no child
    // node, so it matches nothing, not even an empty `id`.
    if (attribute->ns || !xmlStrEqual(attribute->name, XmlText("Id"))) continue;
    return attribute->children && id == reinterpret_cast<const char*>(attribute->children->content);
  }
  return false;
}

// The walk goes on after a match and into the matching element too, so that the caller can tell a
// unique Id from a repeated one.
void CollectById(xmlNode* element, std::string_view id, std::vector<XmlNode>& found) {
  if (HasId(element, id)) found.emplace_back(element);
  for (xmlNode* child = xmlFirstElementChild(element); child; child = xmlNextElementSibling(child)) {
    CollectById(child, id, found);
  }
}

XmlNode ElementToSign(const XmlDocument& document, const std::string& id, std::string_view name) {
  std::vector<XmlNode> found;
  CollectById(document.Root().Native(), id, found);
  if (found.empty()) throw ECryptoError(Fmt("Não há elemento com o Id \"%s\" para assinar.", id));
  if (found.size() > 1) throw ECryptoError(Fmt("Há mais de um elemento com o Id \"%s\".", id));
  const XmlNode element = found.front();
  if (!name.empty() && element.LocalName() != name) {
    throw ECryptoError(Fmt("O Id \"%s\" é de um elemento %s, e não de %s.", id, element.LocalName(), name));
  }
  // The signature becomes the element's next sibling, and a well-formed document can have no
  // second element beside its root.
  if (element == document.Root()) throw ECryptoError("O elemento a assinar não pode ser a raiz do documento.");
  if (!RegisterId(element, id)) throw ECryptoError(Fmt("O Id \"%s\" não serve para uma assinatura.", id));
  return element;
}

// The tree keeps no byte offsets, but the n-th element of a name is also the n-th start tag of that name.
std::size_t OffsetAfter(XmlNode element, const XmlDocument& document, std::string_view xml) {
  TagScanner scanner(xml);
  // Tree and scanner advance together, one start tag for each namesake. For the second of three,
  // two tags are taken, and closing the second gives the offset where the signature goes.
  for (const XmlNode namesake : document.Node().Descendants(element.LocalName())) {
    const XmlTag start = scanner.NextElement(element.LocalName()).value();
    if (namesake == element) return scanner.Close(start).value().end;
  }
  return xml.size();
}

XmlNode AddEmptySignature(XmlNode element, std::string_view id) {
  const XmlDocument form = XmlDocument::Parse(Format(kSignature, id, "", "", ""));
  // KeyInfo is not signed, and xmlsec would rewrite it.
  xmlNode* key_info = form.Root().Child("KeyInfo").Native();
  // xmlFreeNode does not detach a node; without the unlinking, `form` would free KeyInfo a second
  // time.
  xmlUnlinkNode(key_info);
  xmlFreeNode(key_info);
  xmlNode* node = element.Native();
  // A copy is inserted because `form` frees its own nodes on return; the copy belongs to the
  // signed document.
  return XmlNode(xmlAddNextSibling(node, xmlDocCopyNode(form.Root().Native(), node->doc, /*extended=*/1)));
}

// xmlsec may wrap long Base64 over several lines, and the finished signature holds no white space.
std::string Base64Of(XmlNode element) { return RemoveChars(element.Text(), " \t\r\n"); }

// --- Verifying

struct PublicKey {
  Owned<EVP_PKEY, EVP_PKEY_free> key;  // null when the text is no certificate
};

// Reading a certificate costs more than verifying with it, and most notes come from few issuers.
std::shared_ptr<const PublicKey> EmbeddedKey(XmlNode signature) {
  const std::string base64 = signature.Child("KeyInfo").Child("X509Data").Child("X509Certificate").Text();
  // A text that decodes but is no certificate yields an entry with a null key, which Verifies
  // refuses. One that is not Base64 throws EConvertError to the caller.
  return CachedByKey<PublicKey>(base64, [&] {
    const std::string der = DecodeBase64(base64);
    // d2i_X509 advances the pointer it is given, hence a separate cursor.
    const unsigned char* cursor = Bytes(der);
    const Owned<X509, X509_free> certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
    auto embedded = std::make_shared<PublicKey>();
    // X509_get_pubkey returns a reference of its own, so the key outlives the certificate, which
    // is freed here.
    if (certificate) embedded->key.reset(X509_get_pubkey(certificate.get()));
    return embedded;
  });
}

bool RefersOnlyTo(XmlNode signature, XmlNode element) {
  const XmlNode reference = signature.Child("SignedInfo").Child("Reference");
  const std::string id = element.Attribute("Id");
  // xmlsec reads attributes by their local names, so a second "URI" could show us one target and it another.
  const auto attributes = reference.Attributes();
  // Matching by ending counts prefixed names as well: "URI" together with "a:URI" makes two, and
  // the signature is refused.
  const auto uris = std::ranges::count_if(attributes, [](const auto& named) { return named.first.ends_with("URI"); });
  // For an element with Id "A1" the URI must be exactly "#A1", so an empty URI, which means the
  // whole document, fails. RegisterId comes last because it changes the document.
  return uris == 1 && reference.Attribute("URI") == "#" + id && !reference.NextElement("Reference") &&
         RegisterId(element, id);
}

// Any other transform could leave a part of the element unsigned, or run the sender's code.
void AllowOnlyPlainAlgorithms(xmlSecDSigCtx* context) {
  // xmlsec allows every transform while a list is empty; the first entry turns it into a list of
  // the only ones allowed. Canonical forms go into both lists, since the reference and SignedInfo
  // are each canonicalized.
  for (const xmlSecTransformId canonical_form : {xmlSecTransformInclC14NId, xmlSecTransformExclC14NId}) {
    xmlSecDSigCtxEnableReferenceTransform(context, canonical_form);
    xmlSecDSigCtxEnableSignatureTransform(context, canonical_form);
  }
  // To xmlsec a digest method is one more transform of the reference, so the hashes stand beside
  // the enveloped-signature step.
  for (const xmlSecTransformId step :
       {xmlSecTransformEnvelopedId, xmlSecOpenSSLTransformSha1Id, xmlSecOpenSSLTransformSha256Id}) {
    xmlSecDSigCtxEnableReferenceTransform(context, step);
  }
  for (const xmlSecTransformId method : {xmlSecOpenSSLTransformRsaSha1Id, xmlSecOpenSSLTransformRsaSha256Id}) {
    xmlSecDSigCtxEnableSignatureTransform(context, method);
  }
}

bool Verifies(XmlNode signature) {
  try {
    const auto embedded = EmbeddedKey(signature);
    // The context below allows only RSA methods, so another kind of key is refused before one is
    // made.
    if (!embedded->key || !EVP_PKEY_is_a(embedded->key.get(), "RSA")) return false;
    const SignatureContext context = NewContext(embedded->key.get());
    AllowOnlyPlainAlgorithms(context.get());
    const libxml::Silence silence;
    // A return of 0 says only that the check ran to its end; whether the signature matches is in
    // `status`. Both must be tested.
    return xmlSecDSigCtxVerify(context.get(), signature.Native()) == 0 && context->status == xmlSecDSigStatusSucceeded;
  } catch (const EConvertError&) {
    return false;  // the certificate is not even Base64
  }
}

}  // namespace

bool CanBeReferenceId(std::string_view id) {
  const std::string text(id);
  // The validator stops at the first null character, so "a\0b" would pass as "a" without the
  // search. Its second argument, 0, refuses spaces around the name.
  return id.find('\0') == std::string_view::npos && xmlValidateNCName(XmlText(text.c_str()), 0) == 0;
}

void InitializeXmlSecurity() {
  static std::once_flag once;
  // When the start fails, the exception leaves the flag unset, and the next call tries again.
  std::call_once(once, [] {
    InitializeXml();
    // xmlsec installs a loader of its own, under which a schema could not include another.
    const std::lock_guard lock(libxml::LoaderMutex());
    const xmlExternalEntityLoader loader = xmlGetExternalEntityLoader();
    const bool started = xmlSecInit() == 0;
    // Restored before the result is examined, so that a failed start also leaves the process with
    // its former loader.
    xmlSetExternalEntityLoader(loader);
    if (!started || xmlSecOpenSSLInit() != 0) Fail("Não foi possível iniciar a biblioteca de assinaturas XML");
    xmlSecErrorsDefaultCallbackEnableOutput(0);
  });
}

std::string SignXml(std::string_view xml, std::string_view id, const Certificate& signer,
                    std::string_view element_name) {
  InitializeXmlSecurity();
  // The template names rsa-sha1 as its method, so no other kind of key can fill it.
  if (!EVP_PKEY_is_a(signer.NativeKey(), "RSA")) throw ECryptoError("Só um certificado RSA pode assinar o XML.");
  const XmlDocument document = XmlDocument::Parse(xml);
  const XmlNode element = ElementToSign(document, std::string(id), element_name);
  const std::size_t offset = OffsetAfter(element, document, xml);

  // From here on only the tree changes; `xml` keeps its bytes for the splice at the end.
  const XmlNode signature = AddEmptySignature(element, id);
  const libxml::Silence silence;
  if (xmlSecDSigCtxSign(NewContext(signer.NativeKey()).get(), signature.Native()) != 0) {
    Fail("Não foi possível assinar o XML");
  }
  // Both the tree's signature and this text come from one template with the same Id, so the
  // SignedInfo written here is the one that was signed.
  const std::string text = Format(kSignature, id, Base64Of(signature.Descendant("DigestValue")),
                                  Base64Of(signature.Child("SignatureValue")), EncodeBase64(signer.Der()));
  return Concat(xml.substr(0, offset), text, xml.substr(offset));
}

void ReadSignatureKey(XmlNode element) {
  if (const XmlNode signature = element.Parent().Child("Signature")) {
    try {
      // The result is dropped; the call serves to fill the cache that Verifies reads.
      EmbeddedKey(signature);
    } catch (const EConvertError&) {
      // The check finds it again.
    }
  }
}

SignatureVerdict VerifySignature(XmlNode element) {
  InitializeXmlSecurity();
  const XmlNode signature = element.Parent().Child("Signature");
  if (!signature) return SignatureVerdict::kAbsent;
  // The tests run from cheap to costly, and a second Signature among the following siblings
  // already makes the verdict invalid.
  const bool valid = !signature.NextElement("Signature") && RefersOnlyTo(signature, element) && Verifies(signature);
  // Errors left in this thread's queue would otherwise be quoted as the reason of a later,
  // unrelated failure.
  if (!valid) ERR_clear_error();
  return valid ? SignatureVerdict::kValid : SignatureVerdict::kInvalid;
}

}  // namespace kmr::platform
