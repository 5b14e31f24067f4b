#pragma once

// The REC layout (docs/formats.md): one record a line, its id and its values separated by "|".

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nfe/src/model/engine/kmrNFeDataSets.h"

namespace kmr::nfe {

// One value of a record. Its texts last while the handler runs.
struct TRecElements {
  std::string_view Group;  // the record's id, in upper case
  int Index;               // the id itself is position 1
  std::string_view Value;  // trimmed, and not escaped
};

using onGroupSelected = std::function<void(std::string_view group, std::span<const TRecElements> elements)>;

// Splits a REC text into records.
class TkmrRecParser {
 public:
  const std::string& REC() const { return rec_; }
  // The text, or the name of a file that holds it.
  void SetREC(std::string_view arquivo_ou_texto);
  // The same, but never taken for a file's name.
  void SetTexto(std::string texto) { rec_ = std::move(texto); }

  // Hands each record to the handler, in order.
  void Execute() const;

  onGroupSelected OnGroupSelected;

 private:
  std::string rec_;
};

// Fills datasets from a REC text; the dictionary says which field takes each value. A note is saved when the next one
// starts or the text ends.
class TkmrNFeRecToDs {
 public:
  const std::string& TXT() const { return parser_.REC(); }
  // As the parser's SetREC and SetTexto.
  void SetTXT(std::string_view arquivo_ou_texto) { parser_.SetREC(arquivo_ou_texto); }
  void SetTexto(std::string texto) { parser_.SetTexto(std::move(texto)); }

  // Into datasets that have their package and dictionary already. What opening or saving a note, an item or a part
  // throws passes on; a value that cannot be stored only goes to ErrorList.
  void Converter(TkmrNFeDataSets& datasets);
  // The infNFe of each note, followed by CR LF.
  std::string ConverterXML();

  TVersaoEsquema VersaoEsquema = TVersaoEsquema::pl_010c;
  std::string XMLDicionario;
  bool UsarDatasetExportacao = false;  // has no effect: XMLDicionario decides
  std::string DiretorioLogErro;
  // The ids of the records to skip, in any case.
  std::vector<std::string> IgnoreList = {"NOTA FISCAL", "NOTAFISCAL"};
  // Of the last run: "EXCEPTION, <class>, <message>" for each value that its field refused, and one such line for all
  // the values that no field takes, which tells how many there were and where the first was. That line is also the
  // only one that they add to the error log.
  std::vector<std::string> ErrorList;

 private:
  // The values of the run that no field takes.
  struct SemCampo {
    std::size_t quantos = 0;
    std::string grupo;  // of the first
    int posicao = 0;
  };

  void LerRegistro(TkmrNFeDataSets& datasets, std::string_view id, std::span<const TRecElements> valores,
                   SemCampo& sem_campo);
  void Relatar(const SemCampo& sem_campo, std::string_view diretorio_log_erro);

  TkmrRecParser parser_;
};

}  // namespace kmr::nfe
