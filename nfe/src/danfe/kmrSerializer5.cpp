/*
 * Writes datasets as JSON for the renderer into one growing string. A dataset becomes an object
 * whose Items hold one array per record: the visible fields first, then each detail dataset as a
 * nested object, recursively. Writing moves the cursors of the datasets, and the nesting relies on
 * a detail showing the records of its master's current one.
 */
#include "nfe/src/danfe/kmrSerializer5.h"

#include <algorithm>
#include <utility>

namespace kmr::nfe {
namespace {

class EscritorJson {
 public:
  // Callable only on a temporary, because the text is moved out at the end.
  std::string Escrever(std::span<TkmrDataSet* const> data_sets) && {
    json_ += '[';
    for (TkmrDataSet* data_set : data_sets) {
      // A detail whose master is listed is skipped here, as it comes nested in that master.
      if (!IsDetailDataSource(data_sets, *data_set)) DataSetToJsonObject(*data_set, /*aninhado=*/false);
    }
    json_ += ']';
    return std::move(json_);
  }

 private:
  void DataSetToJsonObject(TkmrDataSet& data_set, bool aninhado) {
    Separar();
    json_ += '{';
    Membro("Name", data_set.Name());
    if (aninhado) {
      Membro("Type", "dataset");
      Membro("IndexFieldNames", data_set.IndexFieldNames());
      Membro("MasterFields", data_set.MasterFields());
    }
    json_ += R"(,"Items":[)";
    // An empty dataset still gives one blank record, from which the renderer learns its fields.
    data_set.First();
    do {
      Registro(data_set);
      data_set.Next();
    } while (!data_set.Eof());
    json_ += "]}";
  }

  void Registro(const TkmrDataSet& data_set) {
    Separar();
    json_ += '[';
    // Hidden fields, such as the two handles, stay out of the report.
    for (const auto& campo : data_set.Fields()) {
      if (campo->Visible) Campo(*campo);
    }
    const auto& detalhes = data_set.Details();
    for (auto detalhe = detalhes.rbegin(); detalhe != detalhes.rend(); ++detalhe) {
      // The cast throws std::bad_cast for a detail that is not a TkmrDataSet.
      DataSetToJsonObject(dynamic_cast<TkmrDataSet&>(**detalhe), /*aninhado=*/true);
    }
    json_ += ']';
  }

  void Campo(const platform::Field& campo) {
    Separar();
    json_ += '{';
    Membro("Name", campo.FieldName());
    Membro("Value", campo.AsString());
    // Written by hand because Membro would quote the number.
    json_.append(R"(,"Size":)").append(std::to_string(campo.Size));
    Membro("Type", "string");
    json_ += '}';
  }

  void Membro(std::string_view nome, std::string_view valor) {
    Separar();
    Texto(nome);
    json_ += ':';
    Texto(valor);
  }

  void Texto(std::string_view texto) {
    json_ += '"';
    for (const char c : texto) {
      if (c == '\0') {
        json_ += R"(\u0000)";
        continue;
      }
      // A slash is escaped too: a/b comes out as a\/b.
      if (c == '"' || c == '\\' || c == '/') json_ += '\\';
      json_ += c;
    }
    json_ += '"';
  }

  // Looks at the last character only, so the text must not be empty; Escrever's opening bracket
  // ensures that. A value ending in a bracket does no harm, for its closing quote comes last.
  void Separar() {
    if (json_.back() != '[' && json_.back() != '{') json_ += ',';
  }

  std::string json_;
};

}  // namespace

std::string DataSetsToJson(std::span<TkmrDataSet* const> data_sets) {
  // An empty list gives an empty string, not an empty JSON array.
  return data_sets.empty() ? std::string() : EscritorJson().Escrever(data_sets);
}

bool IsDetailDataSource(std::span<TkmrDataSet* const> data_sets, const TkmrDataSet& data_set) {
  // A dataset without a master looks for null, which a list of real datasets does not hold.
  return std::ranges::find(data_sets, data_set.Master()) != data_sets.end();
}

}  // namespace kmr::nfe
