#pragma once

#include <string_view>

namespace kmr {

class TqbProduct;

// Gives the product a part for each simple element of a complex type, and a nested product or list for each complex
// one. The schema binds the prefix "xs" and names each complex type after the element that uses it; its text is
// parsed once per process. Throws EkmrException on an unknown or cyclic type, leaving the elements made until then.
void LoadProductFromXsd(std::string_view xsd, TqbProduct& product, std::string_view complex_type_name);

// The registered name of the part that holds a schema type. Throws EkmrException when there is none.
std::string_view XsdTypeToPartName(std::string_view type);

}  // namespace kmr
