/*
 * Gives each new record its own handle and, in a detail, the master's linking value, through the
 * AfterInsert hook.
 */
#include "nfe/src/danfe/kmrDataSet.h"

namespace kmr::nfe {
namespace {

constexpr char kHandle[] = "handle";
constexpr char kMasterHandle[] = "masterHandle";

}  // namespace

TkmrDataSet::TkmrDataSet(std::string_view nome) : DataSet(std::string(nome)) {
  for (const char* campo : {kHandle, kMasterHandle}) AddField(campo, 0).Visible = false;
  // The hook captures this, so it is tied to this object's address.
  AfterInsert = [this] { IniciarRegistro(); };
}

void TkmrDataSet::Vincular(TkmrDataSet& mestre, std::string_view master_fields, std::string_view index_field_names) {
  LinkTo(mestre, kHandle, kMasterHandle);
  master_fields_ = master_fields;
  index_field_names_ = index_field_names;
}

void TkmrDataSet::IniciarRegistro() {
  // Emptying the dataset does not restart the count.
  Gravar(kHandle, std::to_string(++ultimo_handle_));
  if (Master() != nullptr) Gravar(master_fields_, Master()->FieldByName(master_fields_).AsString());
}

}  // namespace kmr::nfe
