#pragma once

// XML signatures as the NF-e standard has them: the Signature element follows the signed element, names it by its Id
// attribute and carries the signer's certificate. Any number of threads may sign and verify, each its own document.

#include <string>
#include <string_view>

#include "platform/crypto/CryptoError.h"
#include "platform/xml/Xml.h"

namespace kmr::platform {

class Certificate;

// `xml` with a signature (C14N 1.0, RSA-SHA1) inserted after the element whose Id is `id`. No other byte changes, and
// the signature holds no white space between or inside its elements. When `element_name` is given, the element must
// have that local name. Throws EXmlParseError for an ill-formed text, and ECryptoError unless exactly one element,
// other than the root, has that Id.
std::string SignXml(std::string_view xml, std::string_view id, const Certificate& signer,
                    std::string_view element_name = {});

// Whether `id` can name the element that a signature refers to: xmlsec pastes it into an XPointer expression, so it
// must be a plain name (an NCName), which neither an empty Id nor one that starts with a digit is.
bool CanBeReferenceId(std::string_view id);

enum class SignatureVerdict { kAbsent, kInvalid, kValid };

// Judges the Signature beside `element`. It is valid when it is the only one there, its one reference is to that very
// element, whole, and digest and value verify against the certificate that it carries. Who issued the certificate, and
// when it expires, is not examined. The document learns the element's Id and is otherwise unchanged.
SignatureVerdict VerifySignature(XmlNode element);

// Reads the key of the certificate that the Signature beside `element` carries, as VerifySignature does and keeps, so
// that a caller may do it while it waits for something else: it costs more than the check. Never throws.
void ReadSignatureKey(XmlNode element);

// Prepares xmlsec, once. Everything here calls it; so must code that uses the library directly.
void InitializeXmlSecurity();

}  // namespace kmr::platform
