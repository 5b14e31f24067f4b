#pragma once

#include <cstddef>
#include <string>

#include "platform/xml/Xml.h"

namespace kmr::service {

// The most namespace declarations that may be in scope at an element of a note. A layout needs three, the NF-e's,
// the signature's and that of a schema location, and the rest is room for wrappers. The canonical form on which a
// signature is made and checked costs, at each element, the declarations in scope there, so a note with many on its
// outer elements would hold a processor for minutes.
inline constexpr std::size_t kMaximoDeDeclaracoes = 16;

// The refusal of the first note (NFe element) of the tree that has more in scope at one of its elements; empty when
// none has. Never throws.
std::string DeclaracoesDemais(const platform::XmlDocument& arvore);

}  // namespace kmr::service
