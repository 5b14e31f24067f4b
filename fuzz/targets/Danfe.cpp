// The loader of the DANFE's print data: a document is refused, or no field is cut inside a character.

#include "fuzz/Target.h"
#include "nfe/src/danfe/kmrNFeDanfeDados.h"
#include "platform/runtime/Encoding.h"
#include "tests/support/Folders.h"

namespace kmr::fuzz {
namespace {

void RequireWholeCharacters(platform::DataSet& data_set) {
  for (data_set.First(); !data_set.Eof(); data_set.Next()) {
    for (const auto& field : data_set.Fields())
      Require(platform::IsValidUtf8(field->AsString()), "every field is UTF-8", field->FieldName());
    for (platform::DataSet* detail : data_set.Details()) RequireWholeCharacters(*detail);
  }
}

class DanfeTarget : public Target {
 public:
  DanfeTarget() {
    full_.ValidarRegrasNegocio = false;
    full_.LineDelimiter = "|";
    full_.InfCplMaxCol = 12;
    for (bool* option :
         {&full_.InfCplQuebrarLinhaAut, &full_.ImprimirVolume, &full_.ImprimirDuplicata, &full_.ImprimirObsCont,
          &full_.MensagemPartilhaAutomatica, &full_.MensagemFCP, &full_.MensagemIcmsDesonerado,
          &full_.MensagemIcmsMonofasico, &full_.ImprimirUnidadeTributada, &plain_.ImprimirTarjaCancelada})
      *option = true;
  }

  Inputs Seeds() const override { return ReadSeeds({"fuzz/seeds/danfe", "examples/nota.xml"}); }

  bool Run(std::string_view input) override {
    Load(platform::Contains(input, "4.00") ? static_cast<nfe::TkmrNFeDanfeDados&>(plain_) : old_, input);
    return Load(full_, input);
  }

 private:
  static bool Load(nfe::TkmrNFeDanfeDados& data, std::string_view input) {
    data.Xml = input;
    if (!Accepts(input, [&] { data.PopulaDataSet(); })) return false;
    RequireWholeCharacters(*data.DataSource());
    return true;
  }

  test::HostFolder host_;  // takes the error logs
  nfe::TkmrNFeDanfeDados60 full_;
  nfe::TkmrNFeDanfeDados60 plain_;
  nfe::TkmrNFeDanfeDados30 old_;
};

}  // namespace

std::unique_ptr<Target> MakeTarget() { return std::make_unique<DanfeTarget>(); }

}  // namespace kmr::fuzz
