#include "backends/boleto/ContaCorrente.h"

#include "backends/boleto/Form.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::boleto {

using namespace platform;

void OpenInBrowser(std::string_view html) {
  // The browser reads the file after we return, so it is left to the system's clean-up.
  const std::string path = Concat(SystemTempFolder(), "boleto-", NewGuid(), ".html");
  WriteNewFile(path, Utf8ToAnsi(html), {.owner_only = true});
  RunProgram({"xdg-open", path});
}

std::string TContaCorrente::GeraHTMLBoleto(std::size_t index) const {
  if (index >= DocumentosCobranca.size()) throw BoletoError(Fmt("Não existe o boleto de índice %d.", index));
  return Page(Form(*this, DocumentosCobranca[index]));
}

void TContaCorrente::ImprimeBoletos(bool preview) const {
  std::string body;
  for (const TDocumentoCobranca& document : DocumentosCobranca) body += Form(*this, document);
  if (!preview) body += "<script>addEventListener('load', () => print())</script>\n";
  Viewer(Page(body));
}

}  // namespace kmr::boleto
