#include "control/Formulario.h"

#include <algorithm>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::control {

using namespace platform;

std::string CodificarCampo(std::string_view valor) {
  constexpr std::string_view kLivres = "!$'()*-._@";
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string campo;
  for (const char c : Utf8ToAnsi(valor)) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsLetterOrDigit(c) || kLivres.find(c) != kNotFound) {
      campo += c;
    } else if (c == ' ') {
      campo += '+';
    } else {
      campo += {'%', kHex[byte / 16], kHex[byte % 16]};
    }
  }
  return campo;
}

std::string DecodificarCampo(std::string_view campo) {
  // A field that CodificarCampo wrote is ASCII, which the code page leaves as it is: only the bytes that it decodes to
  // are converted.
  const bool ascii = std::ranges::all_of(campo, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return AnsiToUtf8(ascii ? DecodeUrl(campo) : DecodeUrl(Utf8ToAnsi(campo)));
}

std::string TextoDaResposta(const HttpResponse& resposta) {
  static const Regex kAnsi(R"((?i)charset\s*=\s*"?(?:iso-8859-1|latin1|windows-1252))");
  return kAnsi.IsMatch(resposta.content_type) ? AnsiToUtf8(resposta.body) : DecodeText(resposta.body);
}

}  // namespace kmr::control
