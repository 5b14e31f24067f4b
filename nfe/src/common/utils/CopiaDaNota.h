#pragma once

#include <string>
#include <string_view>

#include "nfe/src/common/kmrNFeType.h"

namespace kmr::nfe {

// Builds the recipient's copy of a note: the signed note of the send log and the protocol of a query log, joined in
// an nfeProc. Logs are files or XML, as TkmrNFeXMLLogs::LoadLog tells. One thread at a time.
//
// A copy is named by its key and "-nfe.xml", or "-den.xml" when the note was denied. Where a receipt's protocol is
// neither, a message stands for the copy, in a file named "Erro-" and the key. A key names a file, or the index file
// that is deleted, only when it has the form of one, whether a log or the caller gave it: else EkmrChaveNFeException.
//
// The note goes into the copy with its infNFe's start tag as "<infNFe Id=... versao=..." unless versao came first.
class TkmrNFeXmlDestinatario {
 public:
  // The copy of ChaveNFe, by LogConsRec when that is set and else by LogConsChave; empty when the latter rejects the
  // note. With SalvarLogsEmDisco it is written to SalvarComo and the key's index file is deleted.
  // Throws EkmrNFeXmlDestinatario when a log lacks the key.
  std::string GerarXmlDestinatario();

  // Writes the copies of a receipt number, by LogConsRec, or of one key, by LogConsChave, overwriting LogEnvio,
  // ChaveNFe and SalvarComo as it goes. The send log is the one named by the line "env-lot=" of the index file
  // `num_doc` in DiretorioXmlDestinatario; without that file nothing happens. The result is always empty.
  std::string GerarXmlDestinatario(std::string_view num_doc, std::string_view path_log = {});

  std::string Template;  // with a hole for the note and one for the protocol
  std::string DiretorioXmlDestinatario;
  std::string DiretorioLog;
  std::string LogEnvio;
  std::string LogConsRec;
  std::string LogConsChave;
  std::string ChaveNFe;
  std::string SalvarComo;
  bool SalvarLogsEmDisco = true;
  TOnXmlDestinatarioEvent OnXmlDestinatario;

 private:
  void GerarCopiasDoRecibo(std::string_view recibo);
  std::string ProtocoloDoRecibo() const;
  std::string ProtocoloDaConsulta(std::string_view resposta);
  std::string NotaAssinada() const;
  std::string Exigir(std::string achado, std::string_view log) const;
  std::string NomeDaCopia(std::string_view protocolo) const;
  std::string Concluir(std::string_view nota, std::string_view protocolo);
  std::string Recusar(std::string_view nota, std::string_view protocolo);
  void SalvarXml(std::string_view copia) const;
  // The index file of a receipt or key. Throws EkmrNFeXmlDestinatario, logged in path_log, for any other text.
  std::string ArquivoIndice(std::string_view num_doc, std::string_view path_log = {}) const;
};

}  // namespace kmr::nfe
