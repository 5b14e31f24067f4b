#include "service/workers/rules/Expressao.h"

#include <algorithm>

#include "platform/runtime/Json.h"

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
    throw EJsonError(Format("O membro \"%s\" de uma cláusula da expressão deve ser um texto.", nome));
  }
  return clausula[nome].Text();
}

std::string TraduzirClausula(const Json& clausula) {
  const std::string& funcao = Membro(clausula, "funcao");
  const std::string& operador = Membro(clausula, "operadorrelacional");
  const std::string& ligacao = Membro(clausula, "operadorlogico");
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
    condicao += TraduzirClausula(*clausula);
  }
  record["pascalscript"].SetAsString(MontarRegra(condicao, !record["regradevalidacao"].AsString().empty()));
  LogStep("A expressão foi traduzido para PascalScript.");
}

}  // namespace kmr::service
