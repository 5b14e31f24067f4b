#include "service/workers/rules/Expressao.h"

#include <algorithm>
#include <iterator>

#include "platform/runtime/Json.h"
#include "platform/runtime/Text.h"

namespace kmr::service {

using namespace platform;

namespace {

constexpr std::string_view kPrefixosDeFuncao[] = {"fu_det_", "fu_NFRef_", "fu_NFe_"};

std::vector<Json> LerClausulas(std::string_view texto) {
  const Json lista = Json::ParseLenient(texto)["expressao"];
  if (!lista.IsArray() || lista.Items().empty() || !std::ranges::all_of(lista.Items(), &Json::IsObject)) {
    throw EJsonError("A expressão deve ser um objeto cuja lista \"expressao\" tem ao menos uma cláusula.");
  }
  return lista.Items();
}

// A member that is absent counts as an empty text; one of another kind would vanish from the script unseen.
const std::string& Membro(const Json& clausula, std::string_view nome) {
  const Json* membro = clausula.Find(nome);
  if (membro != nullptr && !membro->IsString()) {
    throw EJsonError(Format("O membro \"%s\" de uma cláusula da expressão deve ser um texto.", Excerpt(nome)));
  }
  return clausula[nome].Text();
}

// Any other operator would make a script that compiles and yet fails on every note, or makes no comparison at all.
void ExigirOperadores(std::string_view operador, std::string_view ligacao, bool primeira) {
  constexpr std::string_view kComparacoes[] = {"=", "<>", "<", "<=", ">", ">="};
  if (std::ranges::find(kComparacoes, operador) == std::end(kComparacoes) && !SameText(operador, "ExisteEm") &&
      !SameText(operador, "NaoExisteEm")) {
    throw EJsonError(
        Fmt("O operador relacional \"%s\" de uma cláusula da expressão não é =, <>, <, <=, >, >=, "
            "ExisteEm nem NaoExisteEm.",
            Excerpt(operador)));
  }
  if (primeira && !ligacao.empty() && ligacao != "undefined") {
    throw EJsonError(
        Fmt("A primeira cláusula da expressão não se liga a outra: seu operador lógico deve ser "
            "undefined, e não \"%s\".",
            ligacao));
  }
  if (!primeira && !SameText(ligacao, "and") && !SameText(ligacao, "or")) {
    throw EJsonError(Fmt("O operador lógico \"%s\" de uma cláusula da expressão não é and nem or.", Excerpt(ligacao)));
  }
}

std::string TraduzirClausula(const Json& clausula, bool primeira) {
  const std::string& funcao = Membro(clausula, "funcao");
  const std::string& operador = Membro(clausula, "operadorrelacional");
  const std::string& ligacao = Membro(clausula, "operadorlogico");
  ExigirOperadores(operador, ligacao, primeira);
  const std::string valor = TkmrTraduzirExpressaoEmPascalScriptWorker::TraduzirValor(Membro(clausula, "valor"));
  const std::string comparacao = ContainsText(operador, "existeem") ? Format(" (%s(%s,%s)) ", operador, funcao, valor)
                                                                    : Format(" (%s %s %s) ", funcao, operador, valor);
  return ligacao == "undefined" ? comparacao : comparacao + ligacao;
}

}  // namespace

std::string TkmrTraduzirExpressaoEmPascalScriptWorker::TraduzirValor(std::string_view valor) {
  for (const std::string_view prefixo : kPrefixosDeFuncao) {
    if (ContainsText(valor, prefixo)) return std::string(valor);
  }
  // A literal cannot span lines, and one that did would break the script that all users share.
  return ReplaceEach(QuotedStr(valor), {{"\r", "'#13'"}, {"\n", "'#10'"}});
}

std::string TkmrTraduzirExpressaoEmPascalScriptWorker::MontarRegra(std::string_view condicao, bool com_explicacao) {
  return Concat("if ", condicao, " then begin _Rejeicoes.Add('#;kmr%MensagemRegra;#');",
                com_explicacao ? " _Rejeicoes.Add('#;kmr%RegraDeValidacao;#');" : "",
                " _Rejeicoes.Add('#;kmr%Handle;#'); end;");
}

void TkmrTraduzirExpressaoEmPascalScriptWorker::ExecuteWorker(TqbProduct& record) {
  if (record["expressao"].IsEmpty()) return;
  const std::vector<Json> clausulas = LerClausulas(record["expressao"].AsString());
  std::string condicao;
  // Backwards, so that each clause's operator stands between it and its predecessor.
  for (auto clausula = clausulas.rbegin(); clausula != clausulas.rend(); ++clausula) {
    condicao += TraduzirClausula(*clausula, clausula == std::prev(clausulas.rend()));
  }
  record["pascalscript"].SetAsString(MontarRegra(condicao, !record["regradevalidacao"].AsString().empty()));
  LogStep("A expressão foi traduzido para PascalScript.");
}

}  // namespace kmr::service
