#pragma once

// A field of a note: a text with the rules by which it is stored and written as XML.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dataset/DataSet.h"

namespace kmr::nfe {

// The value as XML text that can hold no markup. The entities that it already has stay.
std::string EscaparValor(std::string_view valor);

// Named by its XML tag, "_" and its id in the layout: "cUF_B02".
class TXmlFieldNFe : public platform::Field {
 public:
  explicit TXmlFieldNFe(std::string nome);

  // Cuts the value, unless it is "NULL", to TamanhoMapeadoDataSet characters, an entity counting as one, and tells
  // AoCortar how many characters it was given. With PermiteEscapar it is stored escaped, and without tabs and the
  // characters that XML cannot hold, though an element's value that is exactly one CDATA section keeps its markup.
  // Throws EkmrNFeDataSetException, after storing the value, when the first "&" of "xNome_E04" comes after position 55.
  void SetAsString(std::string_view valor) override;

  // The name up to its first "_".
  std::string_view Tag() const { return std::string_view(FieldName()).substr(0, tamanho_da_tag_); }

  // Appends to `xml` the element or attribute of this field with the text `valor`, or nothing when
  // the field is invisible, or `valor` is "NULL" in any case, or is empty without GeraTagVazia.
  void EscreverXml(std::string& xml, std::string_view valor) const;
  // The same with the stored value.
  void EscreverXml(std::string& xml) const { EscreverXml(xml, AsString()); }

  // Adds to the allowed values those of a comma-delimited text.
  void SetEnum(std::string_view valores);
  // The allowed values, one a line.
  std::string GetEnumText() const;

  bool TemRestricoes() const { return Required || !enum_.empty(); }
  // Throws EkmrDataSetException when the field is Required and blank.
  void ValidarPreenchimento(std::string_view diretorio_log_erro) const;
  // Throws EkmrDataSetException when the value is neither empty nor an allowed one.
  void ValidarConteudo() const;

  std::size_t TamanhoMapeadoDataSet = 0;
  bool PermiteEscapar = false;
  bool GeraTagVazia = false;
  bool Required = false;
  std::string TpNode;        // "elemento"; anything else makes an attribute
  std::string DisplayLabel;  // in error messages; empty stands for the field name
  std::string Dica;          // ends the error messages
  std::string TagXml;        // free for callers
  std::string DiretorioLogErro;
  // Called with the characters given for each value that was cut, and then with 0 for each value that fits.
  std::function<void(const TXmlFieldNFe&, std::size_t caracteres)> AoCortar;

 private:
  bool EhElemento() const { return TpNode == "elemento"; }
  // The value to store, and in `caracteres` its length before the cut.
  std::string Normalizar(std::string_view valor, std::size_t& caracteres) const;
  std::string_view Rotulo() const { return DisplayLabel.empty() ? FieldName() : DisplayLabel; }
  std::string TextoDaDica() const;

  std::size_t tamanho_da_tag_;
  bool cortou_ = false;  // in some record, so that a value that fits has to say so
  std::vector<std::string> enum_;
};

// The field class of the NF-e writers.
class TkmrNFeXMLField : public TXmlFieldNFe {
 public:
  using TXmlFieldNFe::TXmlFieldNFe;

  // Its places in the REC layout, as record id and position: "N02=2,N03=2".
  std::string Rec;
};

}  // namespace kmr::nfe
