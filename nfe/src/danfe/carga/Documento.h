#pragma once

#include <string>
#include <string_view>

namespace kmr::nfe::danfe {

// The content of the file that `xml` names, or `xml` itself when there is no such file.
std::string LerDocumento(std::string_view xml);

// Documents that follow one another, made one: without declarations and processing instructions, under one root.
std::string PrepararXml(std::string_view xml);

}  // namespace kmr::nfe::danfe
