#include "backends/boleto/ContaCorrente.h"

#include "backends/boleto/Form.h"
#include "platform/runtime/Desktop.h"
#include "platform/runtime/Encoding.h"

namespace kmr::boleto {

using namespace platform;

void OpenInBrowser(std::string_view html) { ShowOnDesktop(Utf8ToAnsi(html), ".html"); }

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
