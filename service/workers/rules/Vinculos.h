#pragma once

// The workers on the links between rules, groups and products. Those that write act for the known user whom "Login"
// names, and refuse a record of anyone else.

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Answers the first rule that the condition "where" finds, with the groups and the products of all that it finds;
// nothing when it finds none.
class TkmrConsutaAssociacaoProdutoGrupoRegra
    : public TkmrGuardedWorker<EkmrConsutaAssociacaoProdutoGrupoRegraWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// Each saver pairs two comma-separated lists of handles by position, and stores all the pairs or none.

class TkmrSalvarRegraGrupo : public TkmrGuardedWorker<EkmrSalvarRegraGrupoWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

class TkmrSalvarGrupoProduto : public TkmrGuardedWorker<EkmralvarGrupoProdutoWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

class TkmrSalvarProdutoRegra : public TkmrGuardedWorker<EkmrSalvarProdutoRegraWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// Replaces the tags of the rule "handleRegra" by "tags", as they come.
class TkmrUpdateRegra : public TkmrGuardedWorker<EkmrUpdateRegraWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// Unlinks the one rule "handlesregras" from "handlesgrupos", or from "handlesprodutos" when no group is given.
class TkmrDeletaRelacionamentoProdutoGrupoRegra
    : public TkmrGuardedWorker<EkmrDeletaRelacionamentoProdutoGrupoRegraWorkerException> {
 protected:
  void CheckParams(TqbProduct& record) override;
  void ExecuteWorker(TqbProduct& record) override;
};

}  // namespace kmr::service
