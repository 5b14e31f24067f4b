#pragma once

#include "nfe/src/model/engine/kmrXMLDataSetNFe.h"

namespace kmr::nfe {

// Computes the note's access key as the package lays it out, stores it in "Id_A03", completes "cNF_B03" and "cDV_B23",
// and posts the groups A and B. Throws EkmrNFeCheckParams, naming the part, when the fields make no key.
void GravarChaveDeAcesso(TkmrXMLDataSetNFe& nota, TVersaoEsquema pacote);

}  // namespace kmr::nfe
