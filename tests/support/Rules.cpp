#include "tests/support/Rules.h"

#include "platform/runtime/Text.h"

namespace kmr::test {

using namespace platform;

host::TFields RuleAgainstItems(std::string_view name, int items) {
  constexpr std::string_view kTotalIs =
      R"({"expressao":[{"funcao":"fu_NFe_total","operadorrelacional":"=","valor":"%d","operadorlogico":"undefined"}]})";
  return {{"Login", "demo"},
          {"CodProduto", "1"},
          {"handleestagio", "1"},
          {"handletipo", "1"},
          {"handlestatus", "1"},
          {"identificador", std::string(name)},
          {"mensagemregra", std::string(name)},
          {"regradevalidacao", "Total proibido"},
          {"iniciovigencia", "01/01/2020"},
          {"expressao", Format(kTotalIs, items * 100)}};
}

std::string SavedHandle(std::string_view answer) {
  return std::string(Between(answer, R"({"result":"true","mensagem":")", "\""));
}

}  // namespace kmr::test
