/*
 * Gives the rules their access to the note: reading and writing fields, converting numbers and
 * dates, and rejecting by exception. Reads and writes act on the current record of the field's
 * group, so a rule's result depends on where earlier walks left that group.
 */
#include "nfe/src/rules/kmrNFeRules.h"

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/utils/Datas.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

double ValorXmlToFloat(std::string_view valor) {
  if (valor.empty()) return 0;
  // A point anywhere wins: "12.50" and "12,50" both convert, but "1.234,56" throws.
  return StrToFloat(valor, Contains(valor, ".") ? '.' : ',');
}

TkmrNFeRule::TkmrNFeRule(std::string_view name, std::string_view field_name, std::string_view cod_mensagem,
                         std::string_view mensagem, TVersaoManual versao_manual)
    : TkmrRule(name, field_name), VersaoManual(versao_manual), cod_mensagem_(cod_mensagem), mensagem_(mensagem) {}

void TkmrNFeRule::VerificaDataSet() const {
  if (DataSet == nullptr)
    throw EkmrNFeRuleException("DataSet não configurado para validação da NFe.", DiretorioLogErro);
}

void TkmrNFeRule::Rejeitar() const {
  throw EkmrNFeRuleException(
      Fmt("[%s]: %s - %s.\r\nVerifique o Campo: %s", Name(), cod_mensagem_, mensagem_, FieldName()),
      DataSet->DiretorioLogErro);
}

const std::string& TkmrNFeRule::Ler(std::string_view campo) const {
  // For "dEmi_B09|dhEmi_B09", vm50a reads dhEmi_B09 and any other manual version reads dEmi_B09.
  if (const std::size_t barra = campo.find('|'); barra != kNotFound) {
    campo = VersaoManual == TVersaoManual::vm50a ? campo.substr(barra + 1) : campo.substr(0, barra);
  }
  return DataSet->Campo(campo).AsString();
}

void TkmrNFeRule::Gravar(std::string_view campo, std::string_view valor) const {
  TXmlFieldNFe& destino = DataSet->Campo(campo);
  platform::DataSet& grupo = destino.Owner();
  const std::string copia(valor);  // it may lie in the record that is about to be edited
  // Taken before Edit, which itself makes the record pending; an edit the caller had already
  // opened is thus not posted here.
  const bool pendente = IsPending(grupo.State());
  grupo.Edit();
  destino.SetAsString(copia);
  if (!pendente) grupo.Post();
}

bool TkmrNFeRule::VerificaDataAnterior(std::string_view data, std::string_view data_limite) {
  const TDateTime dia = DataXmlToDateTime(data);
  // The comparison is strict, so the limit day itself does not count as earlier.
  return dia < DataXmlToDateTime(data_limite);
}

void TkmrNFeTemplateItem::execute() {
  TkmrNFeRule::execute();
  // The test is negated so that the search stops at the first failing item; a note without items
  // passes.
  if (Procurar("H", [this] { return !ExpressaoDeValidacao(); })) Rejeitar();
}

}  // namespace kmr::nfe
