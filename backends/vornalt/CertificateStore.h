#pragma once

// The certificate store is a folder of .pem, .pfx and .p12 files, each with its key and no password.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/vornalt/Settings.h"
#include "platform/crypto/Certificate.h"

namespace kmr::vornalt {

// Both lie under the host program's folder. The second is optional: it holds, as PEM, the authorities to trust besides
// the system's, such as the ICP-Brasil roots.
inline constexpr std::string_view kStoreFolder = "Certificados/";
inline constexpr std::string_view kAuthoritiesFile = "Certificados/autoridades.crt";

// A name is a subject or a common name, in any case; of several certificates that bear it, the one that expires last
// is chosen. Throws EVornaltError or ECryptoError when the choice leads to none.
std::shared_ptr<const platform::Certificate> OpenCertificate(const CertificateChoice& choice);

// The subjects, in the order of the files' names. A file that cannot be read is left out.
std::vector<std::string> ListStoredCertificates();

// Deletes the file that OpenCertificate would choose for the name, and answers whether there was one.
bool RemoveStoredCertificate(std::string_view name);

}  // namespace kmr::vornalt
