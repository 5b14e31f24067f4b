#pragma once

// A product as XML text: one element for each product, list, item and part, named after it, each tag on a line of
// its own. Ignored and empty parts and lists without items are left out.

#include <string>
#include <string_view>

namespace kmr {

class TqbElement;
class TqbProduct;

// Empty for an element that is not a product. Throws EqbElementConversionException on an object that is not ignored.
std::string ProductToXml(const TqbElement& product);

// Fills existing parts and adds the items of lists; it creates no other structure, and does not read nested single
// products. Throws on a text that is not XML or names an unknown element, leaving the values read until then.
void XmlToProduct(std::string_view xml, TqbProduct& product);

// The five XML entities, both ways. A value that is exactly one CDATA section passes unchanged.
std::string EscapeXmlValue(std::string_view value);
std::string UnescapeXmlValue(std::string_view value);

}  // namespace kmr
