#pragma once

#include <gmock/gmock.h>

#include "nfe/src/component/kmrNFe.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"
#include "tests/support/Keys.h"
#include "tests/support/Notes.h"
#include "tests/support/Thrown.h"

namespace kmr::nfe {

// A component of São Paulo that can convert and sign, in a host folder of its own.
class Componente : public testing::Test {
 protected:
  Componente() {
    host.Link("Templates", test::StagePath("Templates"));
    test::InstallSigner(host);
    nfe.NomeCertificado().SetText(test::kSignerName);
    nfe.SetUF("SP");
    nfe.CNPJ = "11222333000181";
  }

  static std::string Chave(int numero = 1) { return test::NoteId({.number = numero}).substr(3); }

  test::HostFolder host;
  TkmrNFe nfe;
};

}  // namespace kmr::nfe
