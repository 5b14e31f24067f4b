#pragma once

// The auto-fill rules: they complete the note before it is written, and reject nothing. "NULL" leaves an element out.

#include "nfe/src/rules/Formas.h"

namespace kmr::nfe::regras {

using Acao = void (*)(const TkmrNFeRule& regra);

template <Condicao condicao, Acao... acoes>
class PreencheSe final : public TkmrNFeRule {
 public:
  using TkmrNFeRule::TkmrNFeRule;

  void execute() override {
    TkmrNFeRule::execute();
    if (condicao(*this)) (acoes(*this), ...);
  }
};

template <Literal campo, Literal valor>
void Grava(const TkmrNFeRule& regra) {
  regra.Gravar(campo, valor);
}

template <Literal origem, Literal destino>
void Copia(const TkmrNFeRule& regra) {
  regra.Gravar(destino, regra.Ler(origem));
}

using TkmrNFeQuarn1 = PreencheSe<DestinatarioNoExterior, Grava<"CNPJ_E02", "">, Grava<"CPF_E03", "NULL">>;
using TkmrNFeQuarn2 =
    PreencheSe<Todas<Preenchido<"CPF_E03">, Nao<IgualSemCaixa<"CPF_E03", "NULL">>>, Grava<"CNPJ_E02", "NULL">>;
using TkmrNFeQuarn3 = PreencheSe<Igual<"cNF_B03", "", "0">, Copia<"nNF_B08", "cNF_B03">>;
using TkmrNFeQuarn4 = PreencheSe<Vazio<"verProc_B27">, Grava<"verProc_B27", "1.0">>;

}  // namespace kmr::nfe::regras
