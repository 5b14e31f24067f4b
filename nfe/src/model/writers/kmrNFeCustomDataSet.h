#pragma once

// The writer: holds one note at a time in the group datasets and writes it as the infNFe of a schema package.

#include <memory>
#include <string>
#include <vector>

#include "nfe/src/model/engine/kmrXMLDataSetNFe.h"
#include "nfe/src/model/writers/Corte.h"

namespace kmr::nfe {

class RedatorXml;

// A note is filled between Incluir and Salvar, and each of its items between IncluirItem and SalvarItem; repeating
// groups take further records from IncluirPart. Values are written as they are stored, with their accents.
// Setting a dictionary that lacks a group which the package opens throws EkmrDataSetException; a missing field is
// reported only when a save needs it.
class TkmrNFeCustomDataSet : public TkmrXMLDataSetNFe {
 public:
  ~TkmrNFeCustomDataSet() override;

  TVersaoEsquema VersaoEsquema() const { return pacote_; }

  // Of the note and of the item: dsInactive at first, dsInsert while one is open, and dsBrowse afterwards.
  TDataSetState State() const { return state_; }
  TDataSetState StateItem() const { return state_item_; }

  // Drops the previous note and opens one with a blank record in each of its groups.
  void Incluir() override;

  // Saves the open item, if any, and opens one with a blank record in each of its groups.
  void IncluirItem();

  // Throws EkmrNfeDataSetConfigException when no dictionary is set.
  void SalvarItem();

  // IncluirPart and SalvarPart of an instalment, the group "DUP".
  void IncluirCobranca();
  void SalvarCobranca();

  // Posts what is pending and appends the note to LoteNFe. The groups keep the note. Every failure is thrown as
  // EkmrNFeDataSetException and leaves the note open, to be corrected or cancelled.
  void Salvar();

  // Drops the note being filled; LoteNFe stays.
  void Cancelar();

  // The infNFe of the current content. Computes the access key anew, overwriting "Id_A03", "cNF_B03" and "cDV_B23",
  // and leaves each repeating group that it walks at its end.
  std::string ConverterAuto();

  std::string GerarXmlCampo(const TXmlFieldNFe& campo) const override;

  // The infNFe of each successful Salvar, in order. Only its user empties it.
  std::vector<std::string> LoteNFe;
  // The values of those notes that were cut to fit their fields, each by its note's place in LoteNFe. Only its user
  // empties it, together with LoteNFe.
  std::vector<TCorte> Cortes;

 protected:
  explicit TkmrNFeCustomDataSet(TVersaoEsquema pacote);

  void CriarDataSets() override;
  std::unique_ptr<TXmlFieldNFe> CriarCampo(std::string nome) const override;
  void LerAtributosCampo(const EntradaDeCampo& entrada, TXmlFieldNFe& campo) const override;

 private:
  void AddDataSetsListaNFE();
  void AddDataSetsListaItemNFe();

  TVersaoEsquema pacote_;
  TDataSetState state_ = TDataSetState::dsInactive;
  TDataSetState state_item_ = TDataSetState::dsInactive;
  std::vector<TXmlDataSetNFe*> parts_nfe_;
  std::vector<TXmlDataSetNFe*> parts_nfe_item_;
  std::unique_ptr<RedatorXml> redator_;
  std::vector<TCorte> cortes_da_nota_;  // of the last ConverterAuto
};

}  // namespace kmr::nfe
