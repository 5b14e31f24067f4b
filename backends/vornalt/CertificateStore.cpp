#include "backends/vornalt/CertificateStore.h"

#include "backends/vornalt/kmrVornaltUtils.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::vornalt {

using namespace platform;

namespace {

struct StoredCertificate {
  std::string path;
  std::shared_ptr<const Certificate> certificate;
};

struct Store {
  std::string folder;
  std::vector<StoredCertificate> certificates;
  std::vector<std::string> failures;  // why each of the other files could not be read
};

Store ReadStore() {
  Store store{.folder = Concat(HostFolder(), kStoreFolder)};
  for (const std::string& name : ListFiles(store.folder)) {
    if (!IsOneOf(LowerCase(ExtractFileExt(name)), {".pem", ".pfx", ".p12"})) continue;
    const std::string path = store.folder + name;
    try {
      store.certificates.push_back({path, LoadCertificate(path)});
    } catch (const ECryptoError& error) {
      store.failures.emplace_back(error.Message());
    }
  }
  return store;
}

bool Bears(const Certificate& certificate, std::string_view name) {
  const auto compact = [](std::string_view subject) { return ReplaceAll(subject, ", ", ","); };
  return AnsiSameText(name, certificate.CommonName()) || AnsiSameText(compact(name), compact(certificate.Subject()));
}

// A renewed certificate bears the name of the one that it replaces.
const StoredCertificate* FindLatest(const Store& store, std::string_view name) {
  const StoredCertificate* latest = nullptr;
  for (const StoredCertificate& stored : store.certificates) {
    if (name.empty() || !Bears(*stored.certificate, name)) continue;
    if (!latest || stored.certificate->ValidUntil() > latest->certificate->ValidUntil()) latest = &stored;
  }
  return latest;
}

}  // namespace

std::shared_ptr<const Certificate> OpenCertificate(const CertificateChoice& choice) {
  if (choice.Kind == CertificateKind::kSmartCard) {
    throw EVornaltError(
        "Certificados em cartão ou token (A3) não são suportados; utilize um certificado em arquivo (A1).");
  }
  if (!choice.File.empty()) return LoadCertificate(TkmrVornaltUtils::ExpandPath(choice.File), choice.Password);

  const std::vector<std::string_view> names = SplitLines(TrimView(choice.Name));
  if (names.empty()) throw EVornaltError("Nenhum certificado foi informado.");
  const Store store = ReadStore();
  for (const std::string_view name : names) {
    if (const StoredCertificate* stored = FindLatest(store, TrimView(name))) return stored->certificate;
  }
  throw EVornaltError(TrimRight(Format("Certificado \"%s\" não encontrado em %s. %s", Join(names, "; "), store.folder,
                                       Join(store.failures, "; "))));
}

std::vector<std::string> ListStoredCertificates() {
  const Store store = ReadStore();
  std::vector<std::string> subjects;
  for (const StoredCertificate& stored : store.certificates) subjects.push_back(stored.certificate->Subject());
  return subjects;
}

bool RemoveStoredCertificate(std::string_view name) {
  const Store store = ReadStore();
  const StoredCertificate* stored = FindLatest(store, TrimView(name));
  if (stored && !DeleteFile(stored->path)) throw EVornaltError(Fmt("Não foi possível apagar \"%s\".", stored->path));
  return stored != nullptr;
}

}  // namespace kmr::vornalt
