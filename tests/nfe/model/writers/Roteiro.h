#pragma once

// Fills notes from short scripts, whose words are:
//
//   cUF_B02=41      sets a field
//   vBC_N15         sets it to the next number from 1 to 99, which suits any amount, rate or quantity
//   CST_N12=41|50   repeats the line for each value
//   +item, +DI      opens an item, numbering it, or a record of a group
//   $produto        runs that piece of nota-completa.txt
//   [006e-008i2]    limits the line to these packages; either end may be open
//   {009g-}         fills the line wherever the dictionary has its fields, but expects them written in these
//                   packages only
//
// In that file a piece is a heading, "name:", with the rest of its line and the indented lines below it. A range before
// the heading limits the whole piece.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/model/writers/kmrNFeCustomDataSet.h"
#include "platform/xml/Xml.h"

namespace kmr::test {

std::vector<nfe::TVersaoEsquema> TodosOsPacotes();

// Signs an infNFe and has xmllint check it against the package's published schema or, when there is none, its
// neighbour's. Needs the corpus.
testing::AssertionResult AssinadaPassaNoEsquema(std::string_view inf_nfe, nfe::TVersaoEsquema pacote);

// The shipped dictionary of the package's manual.
std::string DicionarioDe(nfe::TVersaoEsquema pacote);

// "tag=value" of each attribute and each element with text, in document order.
std::vector<std::string> ValoresDe(platform::XmlNode elemento);

// A writer of the package with an open note.
class Roteiro {
 public:
  explicit Roteiro(nfe::TVersaoEsquema pacote);

  Roteiro& Preencher(std::string_view linha);

  // Saves the note and gives its infNFe.
  std::string Salvar();

  nfe::TkmrNFeCustomDataSet& Escritor() { return *escritor_; }

  // "tag=value" of all that was set, in order.
  const std::vector<std::string>& Valores() const { return valores_; }

 private:
  void Executar(std::string_view palavra);
  void Atribuir(std::string_view campo, std::string_view valor);
  bool Abrange(std::string_view faixa) const;
  bool TemOGrupo(std::string_view grupo) const;
  bool NoDicionario(std::string_view campo) const;

  std::unique_ptr<nfe::TkmrNFeCustomDataSet> escritor_;
  std::vector<std::string> valores_;
  int itens_ = 0;
  int numero_ = 0;
  bool escreve_ = true;  // whether the package writes the line being filled
};

}  // namespace kmr::test
