#pragma once

// The documents that were validated: each batch in an object store, and a record of it in the rules database.

#include <string>
#include <string_view>

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Stores the batch when "SalvarXML" is exactly "true". A failed upload fails the request and leaves no record.
class TkmrSalvarXMLWorker : public TkmrGuardedWorker<EkmrSalvarXMLWorkerException> {
 public:
  // Stores an object through kmrS3Lib.so of the host program's folder (see backends/upload), and gives its address.
  // The object never replaces another: when `nome` is taken, it is stored as `nome` with "-2", "-3"... before the
  // extension, the first that is free.
  static std::string UploadXml(std::string_view conteudo, std::string_view nome);

  // Of the first note: the letters and digits of its Id, without "NFe"; and its issuer's CNPJ.
  static std::string GetIdNota(std::string_view xml);
  static std::string GetCNPJ(std::string_view xml);

 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// Answers the addresses of the stored batches, one a line, narrowed by "Filtro" and to "Login" when that is given.
class TkmrListarXMLWorker : public TkmrGuardedWorker<EkmrListarXMLWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

}  // namespace kmr::service
