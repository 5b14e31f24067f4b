/*
 * Takes a note from blank records to its text in LoteNFe. Incluir and IncluirItem append a record
 * to each group in their list, Salvar posts the pending ones, and ConverterAuto computes the key
 * and lets RedatorXml write. The note and the item have separate states, and a state moves on only
 * after its step has succeeded. The lists and the RedatorXml point into the groups, so
 * CriarDataSets discards and rebuilds them with each dictionary.
 */
#include "nfe/src/model/writers/kmrNFeCustomDataSet.h"

#include <exception>
#include <utility>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/model/writers/ChaveDeAcesso.h"
#include "nfe/src/model/writers/Leiaute.h"
#include "nfe/src/model/writers/RedatorXml.h"

namespace kmr::nfe {

using enum TDataSetState;
using platform::IsPending;

TkmrNFeCustomDataSet::TkmrNFeCustomDataSet(TVersaoEsquema pacote) : pacote_(pacote) { SetActiveMasterSource(true); }

// Defined here because the header only declares RedatorXml, and unique_ptr needs the full type to
// delete it.
TkmrNFeCustomDataSet::~TkmrNFeCustomDataSet() = default;

void TkmrNFeCustomDataSet::Incluir() {
  state_ = dsBrowse;  // what a failure leaves
  LimparDataSets();
  for (TXmlDataSetNFe* grupo : parts_nfe_) grupo->Append();
  state_ = dsInsert;
}

void TkmrNFeCustomDataSet::IncluirItem() {
  // Outside the try, so a missing dictionary reaches the caller as EkmrNfeDataSetConfigException,
  // whereas Salvar turns it into EkmrNFeDataSetException.
  if (IsPending(state_item_)) SalvarItem();
  try {
    for (TXmlDataSetNFe* grupo : parts_nfe_item_) grupo->Append();
  } catch (const std::exception& erro) {
    throw EkmrNFeDataSetException(erro.what());
  }
  state_item_ = dsInsert;
}

void TkmrNFeCustomDataSet::SalvarItem() {
  if (XMLDicionario().empty()) {
    throw EkmrNfeDataSetConfigException("Arquivo Estrutura do XML não configurado.", DiretorioLogErro);
  }
  for (TXmlDataSetNFe* grupo : parts_nfe_item_) {
    // Skipping what is not pending lets Salvar call this whether or not an item is open.
    if (IsPending(grupo->State())) grupo->Post();
  }
  state_item_ = dsBrowse;
}

void TkmrNFeCustomDataSet::IncluirCobranca() { IncluirPart("DUP"); }

void TkmrNFeCustomDataSet::SalvarCobranca() { SalvarPart("DUP"); }

void TkmrNFeCustomDataSet::Salvar() {
  try {
    SalvarItem();
    for (TXmlDataSetNFe* grupo : parts_nfe_) {
      if (!IsPending(grupo->State())) continue;
      grupo->Post();
      // Rows outside a ParaCada read the current record, so the group has to stand on its first.
      grupo->First();
    }
    LoteNFe.push_back(ConverterAuto());
    for (TCorte& corte : cortes_da_nota_) {
      // The note is already in the list: the third one gives its cuts the place 2.
      corte.nota = LoteNFe.size() - 1;
      Cortes.push_back(std::move(corte));
    }
  } catch (const std::exception& erro) {
    throw EkmrNFeDataSetException(erro.what());
  }
  state_ = dsBrowse;
}

void TkmrNFeCustomDataSet::Cancelar() {
  LimparDataSets();
  state_ = dsBrowse;
  state_item_ = dsBrowse;
}

std::string TkmrNFeCustomDataSet::ConverterAuto() {
  SetActiveMasterSource(true);
  if (FindDataSet("B").IsEmpty()) {
    throw EkmrNFeDataSetException("Parte B - Identificaçãcão da Nota Fiscal eletrônica não foi preenchida.",
                                  DiretorioLogErro);
  }
  // Before the writing, as "Id_A03" is an attribute of infNFe, the first element to go out.
  GravarChaveDeAcesso(*this, pacote_);
  if (!redator_) redator_ = std::make_unique<RedatorXml>(*this, pacote_);
  cortes_da_nota_.clear();
  return redator_->EscreverNota(cortes_da_nota_);
}

std::string TkmrNFeCustomDataSet::GerarXmlCampo(const TXmlFieldNFe& campo) const {
  std::string xml;
  campo.EscreverXml(xml);
  return xml;
}

void TkmrNFeCustomDataSet::CriarDataSets() {
  // These point into the groups of the previous dictionary.
  redator_.reset();
  // Emptied before the base class replaces the groups, so that a failure there leaves no pointers
  // to the old ones.
  parts_nfe_.clear();
  parts_nfe_item_.clear();

  TkmrXMLDataSetNFe::CriarDataSets();
  AddDataSetsListaNFE();
  AddDataSetsListaItemNFe();
}

std::unique_ptr<TXmlFieldNFe> TkmrNFeCustomDataSet::CriarCampo(std::string nome) const {
  // LerAtributosCampo casts to this type without a check, so an override must return it or a class
  // derived from it.
  return std::make_unique<TkmrNFeXMLField>(std::move(nome));
}

void TkmrNFeCustomDataSet::LerAtributosCampo(const EntradaDeCampo& entrada, TXmlFieldNFe& campo) const {
  TkmrXMLDataSetNFe::LerAtributosCampo(entrada, campo);
  static_cast<TkmrNFeXMLField&>(campo).Rec = entrada.Rec;
  // An invisible field is never written, and does not count as a record's data.
  if (!leiaute::TemOCampo(pacote_, entrada.Nome)) campo.Visible = false;
}

void TkmrNFeCustomDataSet::AddDataSetsListaNFE() {
  for (std::string_view nome : leiaute::GruposDaNota(pacote_)) parts_nfe_.push_back(&FindDataSet(nome));
}

void TkmrNFeCustomDataSet::AddDataSetsListaItemNFe() {
  for (std::string_view nome : leiaute::GruposDoItem(pacote_)) parts_nfe_item_.push_back(&FindDataSet(nome));
}

}  // namespace kmr::nfe
