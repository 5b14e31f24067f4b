#pragma once

// The workers on a user's products: named sets of rules and groups, which each user numbers from 1.

#include "platform/runtime/Files.h"
#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// "IdProdutoUsuario" becomes the user's highest product number, or "0". "Login" is the user's handle by now.
class TkmrLoadMaxIdProdutoUsuarioWorker : public TkmrGuardedWorker<EkmrLoadMaxIdProdutoUsuarioWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

class TkmrBaseCrudProdutoBDWorker : public TkmrKestrumBaseWorker {
 protected:
  // Requires "Login".
  void CheckParams(TqbProduct& record) override;

  // For these two, "Login" is the user's handle. No product of the user, not even the one that is being renamed, has
  // "DescricaoProduto" in any case; and "CodProduto" is a product of the user. The first gives what keeps another
  // request from saving a product until the caller has saved its own.
  [[nodiscard]] platform::FileLock CheckDuplicidadeDescricao(const TqbProduct& record) const;
  void CheckExisteProduto(const TqbProduct& record) const;

  // Stores the request's description under that handle, or as a new product, and gives its handle.
  std::string SalvarProduto(const TqbProduct& record, std::string_view handle) const;
};

// Stores the product with its link to the user, and answers its number, which is not its handle. Requests of one user
// at once get numbers of their own.
class TkmrSalvarProdutoUsuarioWorker
    : public TkmrGuardedWorker<EkmrSalvarProdutoUsuarioWorkerException, TkmrBaseCrudProdutoBDWorker> {
 protected:
  void CheckParams(TqbProduct& record) override;
  void ExecuteWorker(TqbProduct& record) override;
};

// An earlier worker has checked that "CodProduto" is the user's.
class TkmrDeletarProdutoUsuarioWorker
    : public TkmrGuardedWorker<EkmrDeletarProdutoUsuarioWorkerException, TkmrBaseCrudProdutoBDWorker> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// Answers {"produtos":[...]}, narrowed by "Filtro"; a product's "id" is its handle.
class TkmrListarProdutosUsuarioJSONWorker
    : public TkmrGuardedWorker<EkmrListarProdutosUsuarioJSONWorkerException, TkmrBaseCrudProdutoBDWorker> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

class TkmrAtualizarProdutoUsuarioWorker
    : public TkmrGuardedWorker<EkmrAtualizarProdutoUsuarioWorkerException, TkmrBaseCrudProdutoBDWorker> {
 protected:
  void CheckParams(TqbProduct& record) override;
  void ExecuteWorker(TqbProduct& record) override;
};

}  // namespace kmr::service
