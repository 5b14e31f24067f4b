#include <span>

#include "backends/engine/Kestrum.h"
#include "infra/kmrUtils.h"
#include "tests/service/rules/RulesFixture.h"

namespace kmr::service {
namespace {

using namespace platform;
using test::kAwkward;
constexpr char kUsuarioVazio[] = "Identificador do usuário não pode ser vazio.";
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class Rules : public test::RulesFixture {
 protected:
  Json Listed(const std::string& handle) const {
    return Ask("kmrlistarregras", {{"Login", "demo"}, {"Filtro", "handleregra = " + handle}})["Regras"][0];
  }
};

TEST_F(Rules, AnAddedRuleRejectsTheNextNoteUntilItIsDeleted) {
  const std::string cheap = test::SignNote(ReplaceEach(
      test::UnsignedNote(), {{">100.00<", ">99.00<"}, {">50.00<", ">49.50<"}, {">18.00</vICMS", ">17.82</vICMS"}}));
  ASSERT_THAT(cheap, HasSubstr("<vNF>99.00<"));
  const std::string handle = AddRule();

  EXPECT_THAT(Report(cheap), HasSubstr("XML Válido"));
  const Json verdict = Verdict(10);
  EXPECT_EQ(verdict["notas"][0]["erros"].Dump(), Format(R"(["Rejeição[%s]: Caixa d'água cara"])", handle));
  EXPECT_EQ(verdict["tags"].Dump(), R"(["icms","st"])");

  EXPECT_EQ(Done("deletarregra", {{"handleregra", handle}, {"Login", "demo"}}), "Regra deletada com sucesso.");
  EXPECT_THAT(Report(cheap), HasSubstr("XML Válido"));
  EXPECT_TRUE(Passes(10));
  EXPECT_EQ(Refused("deletarregra", {{"handleregra", handle}, {"Login", "demo"}}), "Esta regra não existe");
  EXPECT_EQ(Refused("deletarregra", {{"handleregra", "1 OR 1=1"}, {"Login", "demo"}}), "Erro ao pesquisar regra");
}

TEST_F(Rules, RefusesARuleWithABadFieldAndStoresNothing) {
  const char* const kBadName = "Nome inválido para identificação da regra, o nome deve ter apenas letras ou números.";
  const char* const kBadExpression =
      "A expressão deve ser um objeto cuja lista \"expressao\" tem ao menos uma cláusula.";
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"identificador", " ", "A regra deve ter nome como identificador"},
      {"identificador", "a_b", kBadName},
      {"identificador", "Código", kBadName},
      {"mensagemregra", "", "A regra deve ter uma mensagem de exibição"},
      {"regradevalidacao", "", "A regra deve ter uma explicação"},
      {"iniciovigencia", "", "A regra deve ter uma data de início de aplicabilidade"},
      {"iniciovigencia", "31/02/2020", "Erro ao verificar duplicidade de regras."},
      {"handletipo", "3", "A regra deve ser uma rejeição ou uma advertência"},
      {"handlestatus", "", "A regra deve ter status ativo(1) ou inativo(2)"},
      {"Login", "", "A regra não contem um usuário vínculado"},
      {"expressao", "", "A regra não possui expressão nem script"},
      {"expressao", R"({"expressao":[]})", kBadExpression},
      {"expressao", R"({"expressao":["x"]})", kBadExpression},
      {"CodProduto", "2", "Esse produto não existe."},
      {"handleregra", "99", "Esta regra não existe"},
  };
  for (const auto& [name, value, message] : cases) {
    EXPECT_EQ(Refused("kmradicionarregrabd", Rule({{name, value}})), message) << name << "=" << value;
  }
  EXPECT_EQ(database.Query("SELECT COUNT(*) FROM TkmrRegra").Scalar(), "3");
}

TEST_F(Rules, ARuleThatDoesNotCompileIsRefusedWithTheCompilersLineAndNothingChanges) {
  const std::string handle = AddRule();
  const std::string stored = Listed(handle).Dump();
  const std::string kNoScript = "A regra não compila: Erro na regra 'Outra'";
  const std::string kLonga = "// " + std::string(3'500'000, 'x') + "\r\n_Rejeicoes.Add('x');";
  const std::tuple<host::TFields, std::string> cases[] = {
      {{{"expressao", R"({"expressao":[{"funcao":{"x":1},"operadorrelacional":"=","valor":"1",)"
                      R"("operadorlogico":"undefined"}]})"}},
       R"(O membro "funcao" de uma cláusula da expressão deve ser um texto.)"},
      {{{"expressao", R"({"expressao":[{"funcao":"fu_NFe_total","operadorrelacional":">","valor":100}]})"}},
       R"(O membro "valor" de uma cláusula da expressão deve ser um texto.)"},
      {{{"expressao", R"({"expressao":[{"funcao":"fu_NFe_total","operadorrelacional":"","valor":"1"}]})"}},
       R"(O operador relacional "" de uma cláusula)"},
      {{{"expressao", ""}, {"pascalScript", "if ( then"}}, kNoScript},
      {{{"expressao", ""}, {"pascalScript", "if fu_NFe_nada = 1 then _Rejeicoes.Add('x');"}}, kNoScript},
      {{{"expressao", ""}, {"pascalScript", "end; end."}}, kNoScript},
      {{{"expressao", ""}, {"pascalScript", kLonga}}, kNoScript},
  };
  for (const auto& [fields, message] : cases) {
    for (const std::string& replaced : {std::string(), handle}) {
      host::TFields changes = fields;
      changes.emplace_back("identificador", "Outra");
      changes.emplace_back("handleregra", replaced);
      EXPECT_THAT(Refused("kmradicionarregrabd", Rule(changes)), StartsWith(message))
          << fields.back().second << " in " << replaced;
    }
  }
  EXPECT_EQ(
      Refused("kmradicionarregrabd", Rule({{"expressao", ""}, {"pascalScript", kLonga}, {"identificador", "Outra"}})),
      kNoScript + ", linha 1: limite de tamanho da regra excedido (1 MB por regra)");
  EXPECT_EQ(database.Query("SELECT COUNT(*) FROM TkmrRegra").Scalar(), "4");
  EXPECT_EQ(Listed(handle).Dump(), stored);
  EXPECT_FALSE(Passes(2));
  EXPECT_TRUE(Passes(1));
}

// A rule whose script compiles and yet fails on a note would fail every validation of every user.
TEST_F(Rules, ARuleThatFailsWhenItRunsIsRefusedWithItsOwnLineAndNothingChanges) {
  const std::string handle = AddRule();
  const std::string stored = Listed(handle).Dump();
  std::string clauses =
      R"({"funcao":"fu_NFe_total","operadorrelacional":"=","valor":"0","operadorlogico":"undefined"})";
  for (int clause = 1; clause < 999; ++clause) {
    clauses +=
        Format(R"(,{"funcao":"fu_NFe_total","operadorrelacional":"=","valor":"%d","operadorlogico":"or"})", clause);
  }
  const auto script = [](std::string_view text) {
    return host::TFields{{"expressao", ""}, {"pascalScript", std::string(text)}};
  };
  const std::tuple<host::TFields, int> cases[] = {
      {{{"expressao", R"({"expressao":[{"funcao":"fu_NFe_total","operadorrelacional":">","valor":"abc"}]})"}}, 1},
      {script("if fu_NFe_total / 0 > 1 then _Rejeicoes.Add('x');"), 1},
      {script("// inteiro\r\nif StrToInt('abc') = 1 then _Rejeicoes.Add('x');"), 2},
      {script("// linhas que acabam em CR\rif StrToInt('abc') = 1 then _Rejeicoes.Add('x');"), 2},
      {script(
           "if fu_det_CFOP = '5102' then _Rejeicoes.Add('x');\r\nif fu_NFRef_modelo = '55' then _Rejeicoes.Add('y');"),
       2},
      {script("if StrToFloat('1,2,3') > 1 then _Rejeicoes.Add('x');"), 1},
      {script("if fu_det_valor > 0 then\r\n  if StrToDate('99/99/9999') < _data then _Rejeicoes.Add('x');"), 2},
      {script("if fu_NFRef_chave <> '' then\r\n  while True do ;"), 2},
      {script("if Length(StringOfChar('x', 2000000)) > 0 then _Rejeicoes.Add('x');"), 1},
      {script("if _Rejeicoes[1000] = '' then _Rejeicoes.Add('x');"), 1},
      {{{"expressao", Format(R"({"expressao":[%s]})", clauses)}}, 1},
  };
  for (const auto& [fields, line] : cases) {
    for (const std::string& replaced : {std::string(), handle}) {
      host::TFields changes = fields;
      changes.emplace_back("identificador", "Outra");
      changes.emplace_back("handleregra", replaced);
      const std::string name = replaced.empty() ? "'Outra'" : Format("'Outra' (handle %s)", handle);
      const std::string expected = Format("A regra falha ao ser executada: Erro na regra %s, linha %d: ", name, line);
      const std::string message = Refused("kmradicionarregrabd", Rule(changes));
      EXPECT_THAT(message, StartsWith(expected)) << fields.back().second.substr(0, 80) << " in " << replaced;
      EXPECT_GT(message.size(), expected.size());
    }
  }
  EXPECT_EQ(database.Query("SELECT COUNT(*) FROM TkmrRegra").Scalar(), "4");
  EXPECT_EQ(Listed(handle).Dump(), stored);
  EXPECT_FALSE(Passes(2));
  EXPECT_TRUE(Passes(1));
}

TEST_F(Rules, AClauseComparesOnlyWithAComparisonAndJoinsOnlyWithAndOrOr) {
  const auto clause = [](std::string_view relational, std::string_view logical) {
    return Format(R"({"funcao":"fu_NFe_total","operadorrelacional":"%s","valor":"1","operadorlogico":"%s"})",
                  relational, logical);
  };
  const auto expression = [](const std::vector<std::string>& clauses) {
    return Format(R"({"expressao":[%s]})", Join(clauses, ","));
  };
  for (const char* relational : {"div", "mod", "+", "-", "*", "/", "and", "or", "xor", "", "= 1) or (1"}) {
    EXPECT_EQ(Refused("kmradicionarregrabd", Rule({{"expressao", expression({clause(relational, "undefined")})}})),
              Format("O operador relacional \"%s\" de uma cláusula da expressão não é =, <>, <, <=, >, >=, ExisteEm "
                     "nem NaoExisteEm.",
                     relational));
  }
  for (const char* logical : {"xor", "Undefined", "", "and not"}) {
    EXPECT_EQ(Refused("kmradicionarregrabd",
                      Rule({{"expressao", expression({clause("=", "undefined"), clause("=", logical)})}})),
              Format("O operador lógico \"%s\" de uma cláusula da expressão não é and nem or.", logical));
  }
  EXPECT_THAT(Refused("kmradicionarregrabd", Rule({{"expressao", expression({clause("=", "and")})}})),
              StartsWith("A primeira cláusula da expressão não se liga a outra"));
  EXPECT_EQ(database.Query("SELECT COUNT(*) FROM TkmrRegra").Scalar(), "3");

  std::vector<std::string> every = {clause("<>", "undefined")};
  for (const char* relational : {"=", "<", "<=", ">", ">=", "existeem", "NaoExisteEm"}) {
    every.push_back(clause(relational, every.size() % 2 == 0 ? "AND" : "or"));
  }
  AddRule({{"expressao", expression(every)}});
}

// The database may be written by other means than these requests. A rule that fails there, when it runs or when it
// is compiled, fails alone: another user still saves rules and gets the verdicts of every other rule.
TEST_F(Rules, AStoredRuleThatFailsIsNamedByTheValidationThatItFails) {
  Sql("INSERT INTO TkmrRegra (handle, identificador, handletipo, handlestatus, handleusuario, handleestagio, "
      "iniciovigencia, fimvigencia, mensagemregra, pascalscript) VALUES (9, 'Quebrada', 1, 1, 2, 1, '2000-01-01', "
      "'3000-01-01', 'x', '// sempre\r\nif StrToInt(''abc'') = 1 then _Rejeicoes.Add(''x'');');"
      "INSERT INTO TkmrRegra (handle, identificador, handletipo, handlestatus, handleusuario, handleestagio, "
      "iniciovigencia, fimvigencia, mensagemregra, pascalscript) VALUES (10, 'Torta', 1, 1, 2, 1, '2000-01-01', "
      "'3000-01-01', 'x', 'end; end. { ');"
      "INSERT INTO TkmrRegra_TkmrProduto (handle_tkmrproduto, handle_tkmrregra) VALUES (1, 9);"
      "INSERT INTO TkmrRegra_TkmrProduto (handle_tkmrproduto, handle_tkmrregra) VALUES (1, 10);");
  const std::string report = Report(test::SignedNote());
  EXPECT_THAT(report, HasSubstr("Erro na regra 'Quebrada' (handle 9), linha 2: "));
  EXPECT_THAT(report, Not(HasSubstr(".txt")));

  const std::string handle = AddRule();
  const Json verdict = Verdict(2);
  EXPECT_EQ(verdict["notas"][0]["erros"].Dump(), Format(R"(["Rejeição[%s]: Caixa d'água cara"])", handle));
  EXPECT_THAT(verdict.Dump(), AllOf(HasSubstr(R"(Alerta[9]: Erro na regra 'Quebrada' (handle 9), linha 2: 'abc')"),
                                    HasSubstr(R"(Alerta[10]: Erro na regra 'Torta' (handle 10), linha 1: )")));
  EXPECT_TRUE(Passes(1));
}

// What a rule assigns to the note's own variables, or adds without a handle, is its own: the rule after it still
// starts from the note's issue date and manual version, and judges and explains in lines of its own handle.
TEST_F(Rules, AStoredRuleLeavesTheNotesStateAndTheNextRulesGroupAlone) {
  const struct {
    std::string script;
    std::string alerts;
  } anteriores[] = {
      {"_versaoManual := 'nada';", "[]"},
      {"_data := EncodeDate(1990, 1, 1);", "[]"},
      {"_Rejeicoes.Add('Alerta[77]: Nota conferida');", R"(["Alerta[77]: Nota conferida"])"},
  };
  for (const auto& [script, alerts] : anteriores) {
    const std::string anterior = AddRule({{"expressao", ""}, {"pascalScript", script}, {"identificador", "Anterior"}});
    const std::string total = AddRule();
    const Json nota = Verdict(2)["notas"][0];
    EXPECT_EQ(nota["erros"].Dump(), Format(R"(["Rejeição[%s]: Caixa d'água cara"])", total)) << script;
    EXPECT_EQ(nota["validacao"].Dump(), Format(R"(["Regra de Validação[%s]: O limite é 100"])", total)) << script;
    EXPECT_EQ(nota["alertas"].Dump(), alerts) << script;
    for (const std::string& handle : {anterior, total})
      Done("deletarregra", {{"handleregra", handle}, {"Login", "demo"}});
  }
}

// A rule is tried on the sample of each layout that it can meet, issued within its period.
TEST_F(Rules, ARuleIsTriedOnlyOnNotesOfItsOwnPeriodAndLayouts) {
  const auto script = [](std::string_view text, std::string_view inicio, std::string_view fim) {
    return Rule({{"expressao", ""},
                 {"pascalScript", std::string(text)},
                 {"identificador", Concat("De ", inicio.substr(6), " a ", fim.substr(6))},
                 {"iniciovigencia", std::string(inicio)},
                 {"fimvigencia", std::string(fim)}});
  };
  // Layout 4.00 has no indPag, and began after this rule's end.
  const std::string pagamento = "if StrToInt(Campo('ide/indPag')) = 9 then _Rejeicoes.Add('x');";
  Done("kmradicionarregrabd", script(pagamento, "01/01/2016", "30/09/2017"));
  EXPECT_THAT(Refused("kmradicionarregrabd", script(pagamento, "01/01/2016", "01/01/2019")),
              StartsWith("A regra falha ao ser executada: Erro na regra 'De 2016 a 2019', linha 1: "));
  // Only layout 2.00 has no dhEmi; its notes are judged under manual vm50 from 2012-09-01.
  const std::string emissao = "if StrToDate(Campo('ide/dhEmi')) < _data then _Rejeicoes.Add('x');";
  EXPECT_THAT(Refused("kmradicionarregrabd", script(emissao, "01/01/2012", "31/12/2012")),
              StartsWith("A regra falha ao ser executada: Erro na regra 'De 2012 a 2012', linha 1: "));
  Done("kmradicionarregrabd", script(emissao, "01/01/2011", "31/08/2012"));
  Done("kmradicionarregrabd", script(emissao, "01/01/2016", "31/12/2016"));
}

TEST_F(Rules, ARuleAndItsProductLinkAreStoredTogetherOrNotAtAll) {
  Sql("ALTER TABLE TkmrRegra_TkmrProduto ADD CONSTRAINT cheia CHECK (handle_tkmrregra < 4);");
  EXPECT_EQ(Refused("kmradicionarregrabd", Rule()), "O banco de dados de regras recusou a operação.");
  EXPECT_EQ(database.Query("SELECT COUNT(*) FROM TkmrRegra").Scalar(), "3");
  AddRule({{"CodProduto", ""}});
  EXPECT_EQ(database.Query("SELECT COUNT(*) FROM TkmrRegra").Scalar(), "4");
}

// The database names no column, and so the value too long is named by its field.
TEST_F(Rules, AValueTooLongForTheDatabaseIsNamedWithItsLimit) {
  const std::pair<std::string, std::string> cases[] = {
      {"identificador", "O campo identificador aceita até 200 caracteres, e o valor informado tem 201."},
      {"tags", "O campo tags aceita até 1000 caracteres, e o valor informado tem 1001."}};
  for (const auto& [field, message] : cases) {
    std::string value;
    for (int i = field == "tags" ? 1001 : 201; i > 0; --i) value += "ã";
    EXPECT_EQ(Refused("kmradicionarregrabd", Rule({{field, value}})), message);
  }
  EXPECT_EQ(Refused("kmrinserirprodutousuario", {{"Login", "ana"}, {"DescricaoProduto", std::string(501, 'p')}}),
            "O campo descricao aceita até 500 caracteres, e o valor informado tem 501.");
  EXPECT_EQ(database.Query("SELECT COUNT(*) FROM TkmrRegra").Scalar(), "3");

  // A searched value longer than the database compares.
  const std::string login(100'000, 'a');
  const std::pair<std::string, host::TFields> searches[] = {
      {"kmrlistarregras", {{"Login", login}}},
      {"deletarregra", {{"Login", login}, {"handleregra", "1"}}},
  };
  for (const auto& [key, fields] : searches) {
    EXPECT_EQ(Refused(key, fields), "O campo Login aceita até 8191 caracteres, e o valor informado tem 100000.") << key;
  }
}

TEST_F(Rules, ANameMayRepeatOnlyForAnotherPeriodOrInAnEdit) {
  const std::string handle = AddRule();
  EXPECT_EQ(
      Refused("kmradicionarregrabd", Rule({{"Login", "ana"}, {"CodProduto", ""}, {"iniciovigencia", "2020-02-01"}})),
      "Já existe uma regra com o mesmo nome e a mesma data de vigência");
  EXPECT_NE(AddRule({{"iniciovigencia", "01/01/2999"}}), handle);
  EXPECT_EQ(AddRule({{"handleregra", handle}, {"handlestatus", "2"}}), handle);
  EXPECT_TRUE(Passes(2));
}

TEST_F(Rules, TranslatesClausesBackwardsIntoAScriptThatRuns) {
  EXPECT_EQ(Listed(AddRule({{"CodProduto", ""}}))["pascalscript"].Text(),
            "if  (fu_NFe_total > '100')  then begin _Rejeicoes.Add('#;kmr%MensagemRegra;#'); "
            "_Rejeicoes.Add('#;kmr%RegraDeValidacao;#'); _Rejeicoes.Add('#;kmr%Handle;#'); end;");
  const std::string handle = AddRule({{"identificador", "Três"}, {"expressao", R"({"expressao":[
      {"funcao":"fu_det_CFOP","operadorrelacional":"ExisteEm","valor":"5101,5102","operadorlogico":"undefined"},
      {"funcao":"fu_det_valor","operadorrelacional":"<","valor":"FU_nfe_total","operadorlogico":"and"},
      {"funcao":"fu_det_descricao","operadorrelacional":"=","valor":"5%s d'a\nb","operadorlogico":"or"}]})"}});
  EXPECT_THAT(Listed(handle)["pascalscript"].Text(),
              StartsWith("if  (fu_det_descricao = '5%s d''a'#10'b') or (fu_det_valor < FU_nfe_total) and "
                         "(ExisteEm(fu_det_CFOP,'5101,5102'))  then"));
  EXPECT_TRUE(Passes(1));
  EXPECT_FALSE(Passes(2));
}

TEST_F(Rules, ListsEachRuleOnceAsItWasStored) {
  const std::string handle = AddRule({{"mensagemregra", kAwkward}, {"tags", "x;y;x;;X;;"}});
  Sql("INSERT INTO TkmrProduto VALUES (3, 'Filial');"
      "INSERT INTO TkmrUsuario_TkmrProduto (handle_tkmrusuario, handle_tkmrproduto, idprodutousuario) VALUES (1, 3, "
      "2);");
  Done("kmrsalvarprodutoregra", {{"Login", "demo"}, {"handleProduto", "3"}, {"handleRegra", handle}});
  const Json rules = Ask("kmrlistarregras", {{"Login", "demo"}, {"Filtro", "tags LIKE '%;X' AND NOT handletipo = 2"}});
  ASSERT_EQ(rules["Regras"].Items().size(), 1);
  const Json& rule = rules["Regras"][0];
  EXPECT_EQ(Join(rule.Names(), " "),
            "handleregra mensagemregra regradevalidacao embasamentolegal pascalscript expressao handleregraowner "
            "identificador handlestatus handletipo iniciovigencia fimvigencia tags handleusuario handleestagio");
  EXPECT_EQ(rule["mensagemregra"].Text(), "d'água \"é\" a\\bfim");
  EXPECT_EQ(rule["expressao"][0]["valor"].Text(), "100");
  EXPECT_EQ(rule["iniciovigencia"].Text() + " " + rule["fimvigencia"].Text(), "01/02/2020 01/01/3000");
  EXPECT_EQ(rule["tags"].Text(), "x;y;;X");

  Done("kmrupdateregra", {{"Login", "demo"}, {"handleregra", handle}, {"tags", "a;a"}});
  EXPECT_EQ(Listed(handle).Dump(), ReplaceAll(rule.Dump(), "x;y;;X", "a;a"));
  const Json narrow = Ask("kmrlistarregras", {{"Login", "demo"}, {"Campos", "handleregra, tags"}})["Regras"][3];
  EXPECT_EQ(narrow["tags"].Text() + narrow["identificador"].Text(), "a;a");
}

TEST_F(Rules, AnotherUserCanNeitherSeeNorChangeARule) {
  const std::string handle = AddRule();
  const std::string stored = Listed(handle).Dump();
  EXPECT_EQ(Answer("kmrlistarregras", {{"Login", "ana"}, {"Filtro", "1=1 OR 1=1"}}), R"({"Regras":[]})");
  for (const char* filter : {"1=1) OR (1=1", "1=1; --", "lower(tags) = 'a'", "usuario = 'demo'"}) {
    EXPECT_THAT(Refused("kmrlistarregras", {{"Login", "ana"}, {"Filtro", filter}}),
                StartsWith("Erro ao listar regras: "));
  }
  Refused("kmrlistarregras", {{"Login", "ana"}, {"Campos", "* FROM TkmrRegra --"}});

  const std::pair<std::string, host::TFields> attempts[] = {
      {"kmradicionarregrabd", Rule({{"handleregra", handle}, {"CodProduto", "2"}})},
      {"deletarregra", {{"handleregra", handle}}},
      {"kmrupdateregra", {{"handleregra", handle}, {"tags", "dela"}}},
      {"kmrsalvarprodutoregra", {{"handleRegra", handle}, {"handleProduto", "2"}}},
      {"kmrdeletarelacionamentoprodutogruporegra", {{"handlesregras", handle}, {"handlesprodutos", "1"}}},
  };
  for (auto [key, fields] : attempts) {
    fields.emplace_back("Login", "ana");
    EXPECT_EQ(Refused(key, fields), "Esta regra não existe") << key;
  }
  // A request that names no known user is nobody's.
  for (const auto& [login, message] :
       {std::pair<std::string, std::string>{"", kUsuarioVazio}, {"ninguém", "Esse usuário não existe."}}) {
    for (auto [key, fields] : std::span(attempts).subspan(1)) {
      if (!login.empty()) fields.emplace_back("Login", login);
      EXPECT_EQ(Refused(key, fields), message) << key << " " << login;
    }
  }
  // Nor can anyone lend a rule to the product that every validation runs.
  const std::string hers = AddRule({{"Login", "ana"}, {"CodProduto", "2"}, {"identificador", "Dela"}});
  EXPECT_EQ(Refused("kmrsalvarprodutoregra", {{"Login", "ana"}, {"handleRegra", hers}, {"handleProduto", "1"}}),
            "Este produto não existe");
  EXPECT_EQ(Refused("kmrsalvaregragrupo", {{"handleRegra", handle}, {"handleGrupo", "1"}}), kUsuarioVazio);
  EXPECT_EQ(Listed(handle).Dump(), stored);
  EXPECT_FALSE(Passes(2));
}

TEST_F(Rules, EveryOfferedFunctionRunsAndTheExampleRulesFire) {
  const Json functions = Ask("kmrcriarjsonfuncoesusuario", {})["funcoes"];
  ASSERT_GT(functions.Items().size(), 40);
  std::map<std::string, std::string> conditions;  // by the loop that the function needs
  for (const Json& function : functions.Items()) {
    const std::string& call = function["chamada"].Text();
    conditions[call.substr(0, 7)] += Format("(%s = %0:s) and ", call);
  }
  for (const auto& [prefix, condition] : conditions) {
    AddRule({{"identificador", RemoveChars(prefix, "_")},
             {"expressao", ""},
             {"pascalScript",
              Format("if %s True then begin _Rejeicoes.Add('%s!'); _Rejeicoes.Add('0'); end;", condition, prefix)}});
  }
  std::string note = test::UnsignedNote({.items = 2});
  note = test::Edited(note, "</ide>",
                      Format("<NFref><refNFe>%s</refNFe></NFref></ide>", test::NoteId({.items = 2}).substr(3)));
  note = test::Edited(note, "<indTot>", "<vDesc>101.00</vDesc><indTot>");
  note = test::Edited(note, "<vNF>", "<vNF>9999");
  const std::string report = Report(test::SignNote(note));
  for (const char* fired : {"fu_NFe_!", "fu_det_!", "fu_NFRe!", "Alerta[9101]", "Rejeição[483]", "Alerta[9102]"}) {
    EXPECT_THAT(report, HasSubstr(fired));
  }
}

TEST_F(Rules, TheDownloadedScriptStandsAloneAndGivesTheSameVerdicts) {
  AddRule({{"mensagemregra", "Sem exceção"}, {"regradevalidacao", "No exception"}});
  const std::string script = DecodeBase64Utf16(Ask("kmrdownloadscripts", {})["Script"].Text());
  const auto engine = engine::CoKestrum::Create();
  engine->SetPathXsd(folder.Path("Esquemas/"));
  engine->SetPathScript(folder.Path("vazia"));
  const std::string compiled = engine->Compilar(script);

  const std::string wrong_cfop = test::SignNote(test::Edited(test::UnsignedNote(), "5102", "1102", "<CFOP>"));
  const std::pair<std::string, std::string> cases[] = {{test::SignedNote(), "XML Válido"},
                                                       {test::SignedNote({.items = 2}), "Rejeição[4]: Sem exceção"},
                                                       {wrong_cfop, "Rejeição[518]"}};
  for (const auto& [note, verdict] : cases) {
    EXPECT_THAT(Report(note), HasSubstr(verdict));
    EXPECT_THAT(engine->ExecutarCompilado(compiled, "<root>" + note + "</root>",
                                          "Versao=pl_010c\r\nVersaoManual=vm60\r\nXsdFile=nfe_v4.00.xsd"),
                StartsWith(verdict));
  }
}

// Each stored rule has the memory that the note has left and gives it back when it ends, so that rules which run out
// fail alone, each with its own alert, and the rule after them, and the fixed rules, still judge the note: through the
// plug-in and through the script that local mode downloads.
TEST_F(Rules, StoredRulesThatRunOutOfMemoryFailAloneAndTheOthersStillJudge) {
  std::vector<std::string> famintas;
  for (const std::string_view tamanho : {"1000000", "1000", "1"}) {
    famintas.push_back(
        AddRule({{"expressao", ""},
                 {"identificador", Concat("Faminta de ", tamanho)},
                 {"pascalScript", Concat("if Campo('ide/nNF') <> '7' then while True do _versaoManual := "
                                         "StringOfChar('x', ",
                                         tamanho, ");")}}));
  }
  const std::string total = AddRule();
  const auto alerta = [&](std::size_t i, std::string_view causa) {
    return Format("Alerta[%s]: Erro na regra 'Faminta de %s' (handle %s), linha 1: %s", famintas[i],
                  std::array{"1000000", "1000", "1"}[i], famintas[i], causa);
  };
  const std::string alertas = Format(R"(["%s","%s","%s"])", alerta(0, "limite de memória excedido"),
                                     alerta(1, "limite de memória excedido"), alerta(2, "limite de passos excedido"));
  const Json nota = Verdict(2)["notas"][0];
  EXPECT_EQ(nota["erros"].Dump(), Format(R"(["Rejeição[%s]: Caixa d'água cara"])", total));
  EXPECT_EQ(nota["alertas"].Dump(), alertas);
  const std::string cfop_errado = test::SignNote(test::Edited(test::UnsignedNote(), "5102", "1102", "<CFOP>"));
  EXPECT_THAT(Report(cfop_errado), AllOf(HasSubstr("Rejeição[518]"), HasSubstr(alerta(2, "limite de passos"))));

  const std::string script = DecodeBase64Utf16(Ask("kmrdownloadscripts", {})["Script"].Text());
  const auto engine = engine::CoKestrum::Create();
  engine->SetPathXsd(folder.Path("Esquemas/"));
  engine->SetPathScript(folder.Path("vazia"));
  const std::string compiled = engine->Compilar(script);
  const auto local = [&](const std::string& note) {
    return engine->ExecutarCompilado(compiled, "<root>" + note + "</root>",
                                     "Versao=pl_010c\r\nVersaoManual=vm60\r\nXsdFile=nfe_v4.00.xsd");
  };
  const std::string caro = local(test::SignedNote({.items = 2}));
  EXPECT_THAT(caro, StartsWith(Format("Rejeição[%s]: Caixa d'água cara", total)));
  for (std::size_t i = 0; i < famintas.size(); ++i)
    EXPECT_THAT(caro, HasSubstr(Format("Alerta[%s]: Erro na regra 'Faminta de", famintas[i])));
  EXPECT_THAT(caro, Not(HasSubstr(Format("Alerta[%s]", total))));
  EXPECT_THAT(local(cfop_errado), StartsWith("Rejeição[518]"));
}

// Rules written to the database by other means may each pass the bound of a rule, and together that of a script: each
// fails alone, and the others still judge the note.
TEST_F(Rules, StoredRulesLongerThanTheirBoundFailAlone) {
  for (int handle = 11; handle <= 15; ++handle) {
    Sql(
        Format("INSERT INTO TkmrRegra (handle, identificador, handletipo, handlestatus, handleusuario, handleestagio, "
               "iniciovigencia, fimvigencia, mensagemregra, pascalscript) VALUES (%d, 'Longa', 1, 1, 1, 1, "
               "'2000-01-01', '3000-01-01', 'x', '// regra longa ');"
               "INSERT INTO TkmrRegra_TkmrProduto (handle_tkmrproduto, handle_tkmrregra) VALUES (1, %d);",
               handle, handle));
  }
  for (int doubling = 0; doubling < 18; ++doubling)
    Sql("UPDATE TkmrRegra SET pascalscript = pascalscript || pascalscript WHERE handle BETWEEN 11 AND 15;");
  Sql("UPDATE TkmrRegra SET pascalscript = pascalscript || ASCII_CHAR(13) || ASCII_CHAR(10) || "
      "'_Rejeicoes.Add(''Alerta[1]: lida'');' WHERE handle BETWEEN 11 AND 15;");
  const std::string total = AddRule();
  const Json nota = Verdict(2)["notas"][0];
  EXPECT_EQ(nota["erros"].Dump(), Format(R"(["Rejeição[%s]: Caixa d'água cara"])", total));
  std::vector<std::string> alertas;
  for (int handle = 11; handle <= 15; ++handle) {
    alertas.push_back(
        Format("\"Alerta[%d]: Erro na regra 'Longa' (handle %d), linha 1: limite de tamanho da regra "
               "excedido (1 MB por regra)\"",
               handle, handle));
  }
  EXPECT_EQ(nota["alertas"].Dump(), Concat("[", Join(alertas, ","), "]"));
}

TEST_F(Rules, ADownloadThatFailsAnswersTheFailureAndNoScript) {
  DeleteFile(folder.Path("Esquemas/DefineMensagem.txt"));
  EXPECT_THAT(Refused("kmrdownloadscripts", {}),
              StartsWith("Não foi possível gerar o script. Ocorreu um problema ao criar os scripts: "));
  Sql("UPDATE TkmrRegra SET handlestatus = 2;");
  EXPECT_THAT(Refused("kmrdownloadscripts", {}), StartsWith("Usuário não tem regras"));
  EXPECT_THAT(Answer("kmrdownloadscripts", {{"Client", "COMPONENTE"}}), StartsWith("EXCEPTION,Usuário não tem regras"));
}

}  // namespace
}  // namespace kmr::service
