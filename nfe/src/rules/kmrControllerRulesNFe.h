#pragma once

#include <string>

#include "nfe/src/common/kmrNFeType.h"

namespace kmr::nfe {

class TkmrNFeCustomDataSet;

// Applies the rules of one kind to one note. It keeps nothing between runs.
class TkmrControllerRulesNFe {
 public:
  // Runs the rules in order. The first exception, an EkmrNFeRuleException for a rejection, ends the run.
  void AplicarRegras(TTipoRegraKind tipo) const;

  TkmrNFeCustomDataSet* NFeDataSet = nullptr;  // not owned
  // A rule is skipped when its id occurs anywhere in this text, so "GB25.1" skips "GB25" too. Case matters.
  std::string ExcecoesDeRegras;
  TVersaoEsquema VersaoEsquema = TVersaoEsquema::pl_005a;
};

}  // namespace kmr::nfe
