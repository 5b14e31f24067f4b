#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/component/kmrNFe.h"
#include "platform/xml/Xml.h"

namespace kmr::service {

// Whether a note, its NFe element, is signed: as IsSignedXML says of its text.
bool NotaAssinada(platform::XmlNode nota);

// The notes of the tree in the order in which the engine judges them, whatever their namespace: each NFe element but
// one inside another, which goes with it.
std::vector<platform::XmlNode> NotasDaArvore(const platform::XmlDocument& arvore);

// Each note is judged as it was written, whoever signed it. Gives the notes of the tree, one after the other, each as
// the text of its own NFe element that reads as it does where it stands (XmlDocument::CopyInScope), the unsigned
// ones signed inside it by `componente`, in a file of any size; nothing when every note is signed, and the input is
// to be judged as it is, or when the tree has no NFe element. What is wrong with the identification of any note goes
// to `falhas` under its place (TkmrNFe::AssinarComoEscritas and VerificarAssinada). `com_certificado` gives the
// component its certificate, once there is a note to sign: a signed input needs none.
std::optional<std::string> NotasComoEscritas(const platform::XmlDocument& arvore, nfe::TkmrNFe& componente,
                                             std::vector<nfe::TFalhaDaNota>& falhas,
                                             const std::function<void()>& com_certificado);

// The notes of a text that holds bare infNFe elements, as a conversion writes them, signed by the component's own
// operation (TkmrNFe::AssinarNota), which takes 50 at most: in lots of that size, one after the other. What is wrong
// with a note's identification goes to `falhas` under its place in the text.
std::string AssinarEmLotes(nfe::TkmrNFe& componente, std::string_view xml, std::vector<nfe::TFalhaDaNota>& falhas);

}  // namespace kmr::service
