#pragma once

// Keys for tests, generated once per process on first use. The certificates are valid from 2000 to 2099, so they serve
// under a fixed clock too.

#include <string>
#include <string_view>

#include "platform/crypto/Certificate.h"
#include "tests/support/Folders.h"

namespace kmr::test {

inline constexpr std::string_view kSignerName = "Comércio de Teste Ltda:11222333000181";  // its common name
inline constexpr std::string_view kSignerPassword = "senha-de-teste";

// The authority issues the other two.
const platform::Certificate& AuthorityCertificate();
const platform::Certificate& SignerCertificate();  // signs XML, and identifies a TLS client
const platform::Certificate& ServerCertificate();  // of localhost and 127.0.0.1

// Files that last as long as the process.
std::string AuthorityFile();     // PEM, without the key
std::string SignerPkcs12File();  // under kSignerPassword

// Puts the signer in the host folder's certificate store, where kSignerName finds it.
void InstallSigner(const HostFolder& host);

// Makes the service component trust the authority, and so the loopback servers.
void TrustAuthority(const HostFolder& host);

// `xml` with the element of that Id signed by the signer.
std::string Signed(std::string_view xml, std::string_view id);

}  // namespace kmr::test
