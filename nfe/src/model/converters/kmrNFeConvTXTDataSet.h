#pragma once

#include <string>
#include <string_view>

#include "nfe/src/model/engine/kmrNFeDataSets.h"

namespace kmr::nfe {

// Runs a TX2 text (docs/formats.md), a script of commands and field assignments, against datasets of its own.
class TkmrNFeConvTXTDataSet {
 public:
  const std::string& TXT() const { return txt_; }
  // The text, or the name of a file that holds it. An empty text throws EkmrNFeDataSetException.
  void SetTXT(std::string_view arquivo_ou_texto);
  // The same, but never taken for a file's name.
  void SetTexto(std::string texto);

  // The infNFe of each saved note, followed by CR LF. A bad field line throws EkmrNFeConvTX2 with its number, counted
  // from 0; a note that is neither saved nor cancelled throws EkmrNFeDataSetException.
  std::string Converter() { return ConverterParaDataSets().TextoDoLote(); }
  // The same run, giving the datasets, which stay this reader's.
  TkmrNFeDataSets& ConverterParaDataSets();

  std::string XMLDicionario;
  TVersaoEsquema VersaoEsquema = TVersaoEsquema::pl_010c;
  std::string DiretorioLogErro;
  bool UsarDatasetExportacao = false;  // has no effect: XMLDicionario decides

 private:
  bool ExecutarComando(std::string_view comando, std::string_view argumento);
  void ExigirNotaSalva() const;

  std::string txt_;
  std::string texto_;
  TkmrNFeDataSets datasets_;
};

}  // namespace kmr::nfe
