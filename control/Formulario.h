#pragma once

// The character sets of what the control posts and reads.

#include <string>
#include <string_view>

#include "platform/net/Http.h"

namespace kmr::control {

// A form value: the ANSI bytes, with "+" for a blank and %XX for all but letters, digits and "!$'()*-._@".
std::string CodificarCampo(std::string_view valor);
std::string DecodificarCampo(std::string_view campo);

// The body in the character set that the reply declares; without one, as UTF-8 when it is that, else as ANSI.
std::string TextoDaResposta(const platform::HttpResponse& resposta);

}  // namespace kmr::control
