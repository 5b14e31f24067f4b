#pragma once

// The dataset engine: one in-memory table per group of a note, built from a dictionary file.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nfe/src/common/kmrNFeType.h"
#include "nfe/src/model/engine/Dicionario.h"
#include "nfe/src/model/engine/kmrXmlFieldNFe.h"
#include "platform/dataset/DataSet.h"

namespace kmr::nfe {

using platform::TDataSetState;

// The table of one group. All its fields are TXmlFieldNFe.
class TXmlDataSetNFe : public platform::DataSet {
 public:
  using DataSet::DataSet;

  TXmlFieldNFe* FindField(std::string_view nome) const { return static_cast<TXmlFieldNFe*>(DataSet::FindField(nome)); }
  TXmlFieldNFe& FieldByName(std::string_view nome) const {
    return static_cast<TXmlFieldNFe&>(DataSet::FieldByName(nome));
  }
  // The fields in dictionary order.
  const std::vector<TXmlFieldNFe*>& Campos() const { return campos_; }
  TXmlFieldNFe& AddField(std::unique_ptr<TXmlFieldNFe> campo);

  // Whether a visible field of the current record, other than its handle and link, has a value.
  bool RegistroPreenchido() const;
  // The handle of the current record; empty without one.
  std::string_view HandleDoRegistro() const;

  std::string TagXML;  // the element around the whole group; none when empty
  std::string XMLMasterSource;
  std::string XMLMasterField;
  std::string XMLKeyField;

 private:
  std::vector<TXmlFieldNFe*> campos_;
};

// Owns the groups; references to them and to their fields last until the dictionary is set again.
// For use by one thread at a time.
class TkmrXMLDataSetNFe {
 public:
  TkmrXMLDataSetNFe() = default;
  virtual ~TkmrXMLDataSetNFe() = default;
  TkmrXMLDataSetNFe(const TkmrXMLDataSetNFe&) = delete;
  TkmrXMLDataSetNFe& operator=(const TkmrXMLDataSetNFe&) = delete;

  const std::string& XMLDicionario() const { return xml_dicionario_; }
  // Replaces all groups by the empty ones of that file. Throws EkmrDataSetLoadTemplateException.
  void SetXMLDicionario(std::string_view caminho);
  const std::vector<std::unique_ptr<TXmlDataSetNFe>>& ListDataSets() const { return datasets_; }

  bool ActiveMasterSource() const { return active_master_source_; }
  // While the links are on, a detail group shows only the records of its master's current record.
  // Links that are already as asked stay untouched, and so do their cursors.
  void SetActiveMasterSource(bool ativo);

  // The group named `nome` in upper case. Throws EkmrDataSetException.
  TXmlDataSetNFe& FindDataSet(std::string_view nome) const;
  // The first field of that name, in any case and group. Throws EkmrDataSetFieldNotFoundException.
  TXmlFieldNFe& Campo(std::string_view nome) const;
  // The same within one group.
  TXmlFieldNFe& Campo(const TXmlDataSetNFe& grupo, std::string_view nome) const;

  // Empties all groups and appends a record to those without a master.
  virtual void Incluir();
  // Appends a record to a group, after posting its pending record or dropping it when it and its details are blank.
  void IncluirPart(std::string_view grupo);
  // Posts the group's pending record, if any. A post throws EkmrDataSetException for a required
  // field that is blank and for a value that is not allowed, and the record stays pending.
  void SalvarPart(std::string_view grupo);
  void LimparDataSets();
  static bool RegistroPreenchido(const TXmlDataSetNFe& grupo) { return grupo.RegistroPreenchido(); }
  // The group's last handle, after advancing it when asked. Handles never start over.
  int ProximoHandle(const TXmlDataSetNFe& grupo, bool incrementar);
  // Whether a value of the current note was cut to fit its field. LimparDataSets forgets the cuts.
  bool HaValoresCortados() const { return !valores_cortados_.empty(); }
  // The characters given for the value of `campo` in its group's current record, when that value was cut; else 0.
  std::size_t CaracteresCortados(const TXmlFieldNFe& campo) const;
  // Every field reports here: a value of `caracteres` characters, more than the field keeps, was cut in its group's
  // current record; or, with 0, that record's value fits.
  void AnotarCorte(const TXmlFieldNFe& campo, std::size_t caracteres);

  // The text of "verProc_B27", which receives a default when it is empty.
  const std::string& GetVerProc();

  // The element or attribute of a field, here without accents. All that follows goes through it.
  virtual std::string GerarXmlCampo(const TXmlFieldNFe& campo) const;
  // These throw EkmrDataSetFieldNotFoundException for a name that the group lacks.
  std::string GerarXmlCampoPorNome(const TXmlDataSetNFe& grupo, std::string_view nome) const;
  std::string GerarXmlCampos(const TXmlDataSetNFe& grupo, std::span<const std::string_view> nomes) const;
  // All fields of the current record inside TagXML; empty when no visible field has a value.
  std::string GerarXmlDataSet(const TXmlDataSetNFe& grupo) const;
  // Replaces "@c(CNPJ_C02)" by that field of group C and "@d(*)" by the whole of group D. Outside
  // a macro "(" is dropped, and ")" is an error.
  std::string ExpandirMacros(std::string_view modelo) const;

  std::string DiretorioLogErro;
  TVersaoManual VersaoManual = TVersaoManual::vm60;
  bool UsarDatasetExportacao = false;

 protected:
  // Builds the groups of XMLDicionario().
  virtual void CriarDataSets();
  virtual std::unique_ptr<TXmlFieldNFe> CriarCampo(std::string nome) const;
  // Copies an entry's attributes into a field made by CriarCampo.
  virtual void LerAtributosCampo(const EntradaDeCampo& entrada, TXmlFieldNFe& campo) const;

 private:
  std::unique_ptr<TXmlDataSetNFe> CriarDataSet(const EntradaDeGrupo& entrada);
  void AntesDeGravar(const TXmlDataSetNFe& grupo);
  static void AntesDeIncluir(TXmlDataSetNFe& grupo);
  void DepoisDeIncluir(TXmlDataSetNFe& grupo);

  std::string xml_dicionario_;
  std::vector<std::unique_ptr<TXmlDataSetNFe>> datasets_;
  bool active_master_source_ = false;
  TXmlFieldNFe* ver_proc_ = nullptr;  // found once, since every post reads it
  std::unordered_map<std::string, int> handles_;
  // The characters given, by field and the handle of its record, so that a note with many cuts costs no more per field.
  struct ValorCortado {
    const TXmlFieldNFe* campo = nullptr;
    std::string handle;
    bool operator==(const ValorCortado&) const = default;
  };
  struct HashDoValorCortado {
    std::size_t operator()(const ValorCortado& valor) const;
  };
  std::unordered_map<ValorCortado, std::size_t, HashDoValorCortado> valores_cortados_;
  std::unordered_map<std::string_view, TXmlDataSetNFe*> grupos_por_nome_;
  std::unordered_map<std::string_view, TXmlFieldNFe*, platform::TextHash, platform::TextEqual> campos_por_nome_;
};

}  // namespace kmr::nfe
