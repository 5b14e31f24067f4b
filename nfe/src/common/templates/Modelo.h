#pragma once

// The data behind TkmrNFeTemplates.

#include <string>
#include <string_view>
#include <vector>

namespace kmr::nfe::templates {

// One template name, which no other row repeats. `texto` serves wherever none of the other forms is given for the case
// at hand; layout 3.10 and the cases of layout 4.00 never meet, and no name has both of those cases.
//
// A text is final but for {nfe}, the NF-e namespace; {layout}, the layout version; and {autor}, the layout's hole for
// the author: "%s" in 4.00, where the caller gives the whole CNPJ or CPF element, and "<CNPJ>%s</CNPJ>" in 3.10.
struct Modelo {
  std::string_view nome;
  std::string texto;
  std::string layout310 = {};  // under manual 5.0a
  std::string nacional = {};   // for the national environment, "AN", under layout 4.00
  std::string direto = {};     // under layout 4.00, for a state whose servers list gives CadConsulta4Soap=2
};

std::vector<Modelo> Mensagens();
std::vector<Modelo> Eventos();
std::vector<Modelo> Envelopes();

}  // namespace kmr::nfe::templates
