#pragma once

// The class and the texts that each official id has under each manual.

#include <memory>
#include <string_view>

#include "nfe/src/common/kmrNFeType.h"
#include "nfe/src/rules/kmrNFeRules.h"

namespace kmr::nfe::regras {

// Throws EkmrNFeException when the package's manual has no such rule.
std::unique_ptr<TkmrNFeRule> CriarRegraOficial(std::string_view id, TVersaoEsquema pacote);

}  // namespace kmr::nfe::regras
