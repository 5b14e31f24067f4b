#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Xml.h"

namespace kmr::service {

struct TNota {
  std::string xml;
  bool assinada;
};

// Whether a note is signed is its own affair, so a signed input may still hold notes to sign. Gives the notes of the
// input, each note inside another left within that one, when some are signed and some not; no notes when nothing is
// signed, and the input is to be signed whole; nothing when every note is signed, or the notes cannot be told apart,
// and the input stays as it is. An input that is signed whole is told without parsing it: by `arvore`, its tree
// (without its declarations, perhaps inside a wrapper), when there is one, or else by its tags. Never throws.
std::optional<std::vector<TNota>> NotasSemAssinatura(std::string_view entrada,
                                                     const platform::XmlDocument* arvore = nullptr);

}  // namespace kmr::service
