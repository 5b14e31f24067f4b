#pragma once

#include <string>
#include <string_view>

namespace kmr::service {

// The signed notes, each with the infNFeSupl (an NFC-e's QR code) that followed its infNFe in `originais`: signing
// covers infNFe alone and leaves the rest out, but the supplement is still the note's, to be judged with it. The
// infNFe of both texts pair by their order; when their numbers differ, `assinadas` is given as it is. Never throws.
std::string ComSuplementos(std::string_view originais, std::string assinadas);

}  // namespace kmr::service
