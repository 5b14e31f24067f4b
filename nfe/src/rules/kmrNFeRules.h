#pragma once

// The base classes of the NF-e business rules.

#include <string>
#include <string_view>

#include "nfe/src/common/kmrNFeType.h"
#include "nfe/src/model/engine/kmrXMLDataSetNFe.h"
#include "nfe/src/rules/kmrRules.h"

namespace kmr::nfe {

// The number in a field, with a decimal point or comma; the empty text is 0. Throws platform::EConvertError for any
// other text, "NULL" included: a rule that takes it for 0 says so.
double ValorXmlToFloat(std::string_view valor);

// A rule over the whole note. An override of `execute` calls this class's first. What reading the note throws (a
// missing field, a date or number that does not convert) leaves the rule unchanged.
class TkmrNFeRule : public TkmrRule {
 public:
  TkmrNFeRule(std::string_view name, std::string_view field_name, std::string_view cod_mensagem,
              std::string_view mensagem, TVersaoManual versao_manual = TVersaoManual::vm50);

  void execute() override { VerificaDataSet(); }

  // Throws EkmrNFeRuleException when DataSet is not set. All that follows needs it.
  void VerificaDataSet() const;

  // Throws EkmrNFeRuleException with the id, code, message and field, and logs it in the note's error-log folder.
  [[noreturn]] void Rejeitar() const;

  // The text of a field in its group's current record. One that manual 5.0a renamed is given by both its names, as
  // "dEmi_B09|dhEmi_B09".
  const std::string& Ler(std::string_view campo) const;
  double LerValor(std::string_view campo) const { return ValorXmlToFloat(Ler(campo)); }

  // Sets a field of the current record, which stays pending or posted as it was.
  void Gravar(std::string_view campo, std::string_view valor) const;

  // Whether the group's current record has any value.
  bool GrupoInformado(std::string_view grupo) const { return DataSet->FindDataSet(grupo).RegistroPreenchido(); }

  // Walks the group from its first record and stays on the first at which `teste()` holds, or else on the last.
  template <class Teste>
  bool Procurar(std::string_view grupo, const Teste& teste) const {
    TXmlDataSetNFe& registros = DataSet->FindDataSet(grupo);
    for (registros.First(); !registros.Eof(); registros.Next()) {
      if (teste()) return true;
    }
    return false;
  }

  // Calls `acao()` at each record of the group, and stays on the last.
  template <class Acao>
  void Percorrer(std::string_view grupo, const Acao& acao) const {
    Procurar(grupo, [&] {
      acao();
      return false;
    });
  }

  // Whether the day of `data` comes before that of `data_limite`; times and zones do not count.
  static bool VerificaDataAnterior(std::string_view data, std::string_view data_limite);

  TVersaoManual VersaoManual;    // of the set that registered the rule
  std::string DiretorioLogErro;  // for a missing note, and for the keys and times that do not convert

 private:
  std::string cod_mensagem_;
  std::string mensagem_;
};

// A rule that checks each item. It leaves "H" on the item that it rejects, or else on the last.
class TkmrNFeTemplateItem : public TkmrNFeRule {
 public:
  using TkmrNFeRule::TkmrNFeRule;

  void execute() override;

 protected:
  // Whether the current item passes. Each of its groups stands on its first record.
  virtual bool ExpressaoDeValidacao() = 0;
};

}  // namespace kmr::nfe
