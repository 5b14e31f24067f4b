#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nfe/src/model/writers/kmrNFeCustomDataSet.h"

namespace kmr::nfe {

// Holds one NF-e at a time as datasets, and turns each one that is saved into an infNFe text of LoteNFe().
//
//   datasets.SetVersaoEsquema(...); datasets.SetXMLDicionario(...);
//   datasets.Incluir();
//   datasets.Campo("natOp_B04").SetAsString("Venda"); ...
//   datasets.IncluirItem(); ...; datasets.SalvarItem();
//   datasets.Salvar();
//
// Setting the package or the dictionary replaces the writer: the batch, the records, the export switch and all
// references to groups and fields are gone. For use by one thread at a time.
class TkmrNFeDataSets {
 public:
  // Starts with the newest package and no dictionary.
  TkmrNFeDataSets();

  TVersaoEsquema VersaoEsquema() const { return versao_esquema_; }
  // Leaves the component without a dictionary.
  void SetVersaoEsquema(TVersaoEsquema versao);
  const std::string& XMLDicionario() const { return escritor_->XMLDicionario(); }
  void SetXMLDicionario(std::string_view caminho);
  const std::string& DiretorioLogErro() const { return diretorio_log_erro_; }
  // Creates a missing folder.
  void SetDiretorioLogErro(std::string_view pasta);
  bool UsarDatasetExportacao() const { return escritor_->UsarDatasetExportacao; }
  void SetUsarDatasetExportacao(bool usar) { escritor_->UsarDatasetExportacao = usar; }
  // Sets the package, the dictionary and the error-log folder in the order that they need.
  void Preparar(TVersaoEsquema versao, std::string_view dicionario, std::string_view diretorio_log_erro);

  std::vector<std::string>& LoteNFe() { return escritor_->LoteNFe; }
  // The values of the notes of LoteNFe that were cut to fit their fields.
  const std::vector<TCorte>& Cortes() const { return escritor_->Cortes; }
  // The batch as one text, each note followed by CR LF.
  std::string TextoDoLote() const;
  TDataSetState State() const { return escritor_->State(); }
  TDataSetState StateItem() const { return escritor_->StateItem(); }

  const std::vector<std::unique_ptr<TXmlDataSetNFe>>& ListDataSets() const { return escritor_->ListDataSets(); }
  TXmlDataSetNFe& FindDataSet(std::string_view nome) const { return escritor_->FindDataSet(nome); }
  TkmrNFeXMLField& Campo(std::string_view nome) const { return static_cast<TkmrNFeXMLField&>(escritor_->Campo(nome)); }
  // The first field that the dictionary puts at that position of that REC record, whose id is position 1. Throws
  // EkmrDataSetFieldNotFoundException when there is none, and EkmrNFeCheckParams without an id or a dictionary.
  TkmrNFeXMLField& Campo(std::string_view grupo, int posicao);
  // The same, or null when there is none or no id; it throws only without a dictionary.
  TkmrNFeXMLField* CampoRec(std::string_view grupo, int posicao);

  void Incluir() { escritor_->Incluir(); }
  void IncluirItem() { escritor_->IncluirItem(); }
  void SalvarItem() { escritor_->SalvarItem(); }
  void IncluirCobranca() { escritor_->IncluirCobranca(); }
  void SalvarCobranca() { escritor_->SalvarCobranca(); }
  void IncluirPart(std::string_view grupo) { escritor_->IncluirPart(grupo); }
  void SalvarPart(std::string_view grupo) { escritor_->SalvarPart(grupo); }
  void Cancelar() { escritor_->Cancelar(); }
  // The auto-fill rules run before the note is written and the official ones after, so a note that these reject
  // with EkmrNFeRuleException stays in the batch.
  void Salvar();

  TXmlDataSetNFe& A() const { return FindDataSet("A"); }
  TXmlDataSetNFe& B() const { return FindDataSet("B"); }
  TXmlDataSetNFe& C() const { return FindDataSet("C"); }
  TXmlDataSetNFe& D() const { return FindDataSet("D"); }
  TXmlDataSetNFe& E() const { return FindDataSet("E"); }
  TXmlDataSetNFe& F() const { return FindDataSet("F"); }
  TXmlDataSetNFe& G() const { return FindDataSet("G"); }
  TXmlDataSetNFe& H() const { return FindDataSet("H"); }
  TXmlDataSetNFe& I() const { return FindDataSet("I"); }
  TXmlDataSetNFe& I80() const { return FindDataSet("I80"); }
  TXmlDataSetNFe& I05G() const { return FindDataSet("I05G"); }
  TXmlDataSetNFe& J() const { return FindDataSet("J"); }
  TXmlDataSetNFe& K() const { return FindDataSet("K"); }
  TXmlDataSetNFe& L() const { return FindDataSet("L"); }
  TXmlDataSetNFe& M() const { return FindDataSet("M"); }
  TXmlDataSetNFe& N() const { return FindDataSet("N"); }
  TXmlDataSetNFe& NA() const { return FindDataSet("NA"); }
  TXmlDataSetNFe& O() const { return FindDataSet("O"); }
  TXmlDataSetNFe& P() const { return FindDataSet("P"); }
  TXmlDataSetNFe& Q() const { return FindDataSet("Q"); }
  TXmlDataSetNFe& R() const { return FindDataSet("R"); }
  TXmlDataSetNFe& S() const { return FindDataSet("S"); }
  TXmlDataSetNFe& T() const { return FindDataSet("T"); }
  TXmlDataSetNFe& U() const { return FindDataSet("U"); }
  TXmlDataSetNFe& UB() const { return FindDataSet("UB"); }
  TXmlDataSetNFe& V() const { return FindDataSet("V"); }
  TXmlDataSetNFe& W() const { return FindDataSet("W"); }
  TXmlDataSetNFe& X() const { return FindDataSet("X"); }
  TXmlDataSetNFe& Y() const { return FindDataSet("Y"); }
  TXmlDataSetNFe& YA01() const { return FindDataSet("YA01"); }
  TXmlDataSetNFe& YA() const { return FindDataSet("YA"); }
  TXmlDataSetNFe& Z() const { return FindDataSet("Z"); }
  TXmlDataSetNFe& ZF() const { return FindDataSet("ZF"); }
  TXmlDataSetNFe& CompraGov() const { return FindDataSet("GCOMPRAGOV"); }

  bool ValidaRegrasNegocio = false;       // the official rules
  bool ValidaRegrasNegocioQuarn = false;  // the auto-fill rules
  std::string ExcecoesDeRegras;           // the ids of the rules to skip

 private:
  void IndexarCamposRec();

  TVersaoEsquema versao_esquema_ = TVersaoEsquema::pl_010c;
  std::unique_ptr<TkmrNFeCustomDataSet> escritor_;
  std::string diretorio_log_erro_;
  // By "record=position"; built at the first use.
  std::unordered_map<std::string_view, TkmrNFeXMLField*, platform::TextHash, platform::TextEqual> campos_rec_;
};

// What tells of a REC value that no field takes, as "Não foi encontrado campo configurado para o Grupo H na posição 3".
std::string SemCampoRec(std::string_view grupo, int posicao);

}  // namespace kmr::nfe
