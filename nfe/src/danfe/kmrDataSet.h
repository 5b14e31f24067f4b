#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dataset/DataSet.h"

namespace kmr::nfe {

// A print dataset. A detail record belongs to the master record under which it was appended, so that notes of one
// number, or items of one position, never share their details. The fields that keep this apart are not Visible.
class TkmrDataSet : public platform::DataSet {
 public:
  explicit TkmrDataSet(std::string_view nome);

  // Makes this a detail of `mestre`. Both have a field named `master_fields`, which each new record inherits. The
  // index is only announced to the renderer: records stay in the order in which they are appended.
  void Vincular(TkmrDataSet& mestre, std::string_view master_fields, std::string_view index_field_names);

  const std::string& MasterFields() const { return master_fields_; }
  const std::string& IndexFieldNames() const { return index_field_names_; }

  // A field of the current record. Both throw for an unknown name.
  const std::string& Valor(std::string_view campo) const { return FieldByName(campo).AsString(); }
  void Gravar(std::string_view campo, std::string_view valor) { FieldByName(campo).SetAsString(valor); }

 private:
  void IniciarRegistro();

  std::string master_fields_;
  std::string index_field_names_;
  std::size_t ultimo_handle_ = 0;
};

}  // namespace kmr::nfe
