#include <algorithm>
#include <thread>
#include <vector>

#include "tests/service/rules/RulesFixture.h"

namespace kmr::service {
namespace {

using namespace platform;
using test::kAwkward;
using testing::StartsWith;

constexpr char kUnlink[] = "kmrdeletarelacionamentoprodutogruporegra";

class GroupsAndProducts : public test::RulesFixture {
 protected:
  std::string AddGroup(const std::string& name, const std::string& login = "demo") const {
    return Done("kmradicionargrupo", {{"Login", login}, {"NomeGrupo", name}});
  }

  std::string Links(const std::string& rule) const {
    return Answer("kmrconsultaassociacaoprodutogruporegra", {{"where", "handleregra = " + rule}});
  }
};

TEST_F(GroupsAndProducts, AGroupNameIsUniqueForItsUserInAnyCase) {
  const std::string kTaken = "Já existe um grupo com o mesmo nome para este usuário.";
  const std::string first = AddGroup("Ação");
  const std::string second = AddGroup("Outro");
  AddGroup("Ação", "ana");
  EXPECT_EQ(Refused("kmradicionargrupo", {{"Login", "demo"}, {"NomeGrupo", "AÇÃO"}}), kTaken);
  EXPECT_EQ(Refused("kmreditargrupo", {{"Login", "demo"}, {"HandleGrupo", second}, {"NomeGrupo", "ação"}}), kTaken);
  EXPECT_EQ(Done("kmreditargrupo",
                 {{"Login", "demo"}, {"HandleGrupo", first}, {"NomeGrupo", "ação"}, {"DescricaoGrupo", kAwkward}}),
            "Grupo alterado com sucesso.");
  EXPECT_EQ(Done("kmrdeletargrupo", {{"Login", "demo"}, {"HandleGrupo", second}}), "Grupo deletado com sucesso.");
  EXPECT_EQ(
      Answer("kmrlistargrupos", {{"Login", "demo"}}),
      R"({"Grupos":[{"handlegrupo":"1","nomegrupo":"ação","descricaogrupo":"d'água \"é\" a\\bfim","usuario":"demo"}]})");
}

TEST_F(GroupsAndProducts, AProductGetsTheUsersNextNumber) {
  EXPECT_EQ(Done("kmrinserirprodutousuario", {{"Login", "ana"}, {"DescricaoProduto", "Novo"}}), "6");
  const std::string id = Ask("listarprodutosusuario", {{"Login", "ana"}})["produtos"][1]["id"].Text();
  Done("kmratualizarprodutousuario", {{"Login", "ana"}, {"CodProduto", id}, {"DescricaoProduto", kAwkward}});
  const Json listed = Ask("listarprodutosusuario", {{"Login", "ana"}, {"Filtro", "idprodutousuario > 5"}});
  EXPECT_EQ(listed["produtos"][0]["descricao"].Text(), kAwkward);

  for (const std::string& product : {id, std::string("2")}) {
    EXPECT_EQ(Done("deletarprodutousuario", {{"Login", "ana"}, {"CodProduto", product}}),
              "Produto deletado com sucesso.");
  }
  EXPECT_EQ(Answer("listarprodutosusuario", {{"Login", "ana"}}), R"({"produtos":[]})");
  EXPECT_EQ(Done("kmrinserirprodutousuario", {{"Login", "ana"}, {"DescricaoProduto", "Novo"}}), "1");
}

TEST_F(GroupsAndProducts, ConcurrentCreationsOfOneUserGetNumbersOfTheirOwn) {
  constexpr int kAtOnce = 8;
  std::vector<std::string> numbers(kAtOnce);
  {
    std::vector<std::jthread> threads;
    for (int index = 0; index < kAtOnce; ++index) {
      threads.emplace_back([this, index, &numbers] {
        numbers[index] = Done("kmrinserirprodutousuario",
                              {{"Login", "demo"}, {"DescricaoProduto", "Filial " + std::to_string(index)}});
      });
    }
  }
  std::ranges::sort(numbers, {}, [](const std::string& number) { return std::stoi(number); });
  EXPECT_EQ(Join(numbers, " "), "2 3 4 5 6 7 8 9");
  EXPECT_EQ(database.Query("SELECT COUNT(*) FROM TkmrProduto").Scalar(), "10");
  EXPECT_EQ(Ask("listarprodutosusuario", {{"Login", "demo"}})["produtos"].Items().size(), kAtOnce + 1);
}

TEST_F(GroupsAndProducts, ConcurrentIdenticalCreationsStoreOneAndRefuseTheOthers) {
  constexpr int kAtOnce = 16;
  const struct {
    std::string key;
    host::TFields fields;
    std::string refusal;
    std::string stored;
  } cases[] = {
      {"kmrinserirprodutousuario",
       {{"Login", "demo"}, {"DescricaoProduto", "Filial"}},
       "Já existe um produto com a mesma descrição para este usuário.",
       "SELECT COUNT(*) FROM TkmrProduto WHERE descricao = 'Filial'"},
      {"kmradicionargrupo",
       {{"Login", "demo"}, {"NomeGrupo", "Fiscal"}},
       "Já existe um grupo com o mesmo nome para este usuário.",
       "SELECT COUNT(*) FROM TkmrGrupo WHERE nome = 'Fiscal'"},
      {"kmradicionarregrabd", Rule(), "Já existe uma regra com o mesmo nome e a mesma data de vigência",
       "SELECT COUNT(*) FROM TkmrRegra WHERE identificador = 'Total acima de 100'"},
  };
  for (const auto& [key, fields, refusal, stored] : cases) {
    std::vector<Json> answers(kAtOnce);
    {
      std::vector<std::jthread> threads;
      for (Json& answer : answers) threads.emplace_back([&] { answer = Ask(key, fields); });
    }
    EXPECT_EQ(std::ranges::count_if(answers, [](const Json& answer) { return answer["result"].Text() == "true"; }), 1)
        << key;
    for (const Json& answer : answers) {
      if (answer["result"].Text() != "true") {
        EXPECT_EQ(answer["mensagem"].Text(), refusal) << key;
      }
    }
    EXPECT_EQ(database.Query(stored).Scalar(), "1") << key;
  }
}

TEST_F(GroupsAndProducts, AProductAndItsUserLinkAreStoredTogetherOrNotAtAll) {
  Sql("ALTER TABLE TkmrUsuario_TkmrProduto ADD CONSTRAINT cheio CHECK (idprodutousuario < 6);");
  EXPECT_EQ(Refused("kmrinserirprodutousuario", {{"Login", "ana"}, {"DescricaoProduto", "Novo"}}),
            "O banco de dados de regras recusou a operação.");
  EXPECT_EQ(database.Query("SELECT COUNT(*) FROM TkmrProduto").Scalar(), "2");
}

TEST_F(GroupsAndProducts, RefusesWhatIsMissingRepeatedOrSomeoneElses) {
  AddGroup("De demo");
  const std::string kTaken = "Já existe um produto com a mesma descrição para este usuário.";
  const std::tuple<std::string, host::TFields, std::string> cases[] = {
      {"kmradicionargrupo", {}, "Nome do grupo não pode ser vazio."},
      {"kmreditargrupo", {{"NomeGrupo", "x"}}, "Identificador do grupo não pode ser vazio."},
      {"kmreditargrupo", {{"NomeGrupo", "x"}, {"HandleGrupo", "1"}}, "Não existe grupo com o identificador informado"},
      {"kmrdeletargrupo", {{"HandleGrupo", "1"}}, "Este grupo não existe"},
      {"kmrdeletargrupo", {{"HandleGrupo", "1 OR 1=1"}}, "Erro ao pesquisar grupo"},
      {"kmrlistargrupos", {}, "Não existe grupo cadastrado para esse usuário."},
      {"kmrlistargrupos", {{"Filtro", "1=1) OR (1=1"}}, "Erro ao listar grupos: "},
      {"kmrlistargrupos", {{"Login", "x' OR 'a'='a"}}, "Esse usuário não existe."},
      {"listarprodutosusuario", {{"Login", "x' OR 'a'='a"}}, "Esse usuário não existe."},
      {"kmrinserirprodutousuario", {}, "Descrição do produto não pode ser vazio."},
      {"kmrinserirprodutousuario", {{"DescricaoProduto", "DA ANA"}}, kTaken},
      {"kmratualizarprodutousuario", {{"CodProduto", "2"}, {"DescricaoProduto", "Da Ana"}}, kTaken},
      {"kmratualizarprodutousuario", {{"DescricaoProduto", "x"}}, "Código do produto não pode ser vazio."},
      {"deletarprodutousuario", {{"CodProduto", "1"}}, "Esse produto não existe."},
      {"deletarprodutousuario", {}, "Erro ao pesquisar produto do usuário"},
      {"listarprodutosusuario", {{"Filtro", "1=1) OR (1=1"}}, "Erro ao pesquisar produtos do usuário"},
      {"kmrsalvagrupoproduto", {{"handleProduto", "2"}, {"handleGrupo", "1"}}, "Este grupo não existe"},
      {"kmrsalvaregragrupo", {{"handleGrupo", "1"}}, "A lista handleRegra não pode ser vazia."},
      {"kmrsalvaregragrupo", {{"handleRegra", "1"}}, "A lista handleGrupo não pode ser vazia."},
      {"kmrsalvagrupoproduto", {}, "A lista handleProduto não pode ser vazia."},
      {"kmrsalvarprodutoregra", {{"handleProduto", "2"}}, "A lista handleRegra não pode ser vazia."},
      {"kmrsalvagrupoproduto", {{"handleProduto", "1"}, {"handleGrupo", "1"}}, "Este produto não existe"},
      {"kmrconsultaassociacaoprodutogruporegra", {{"where", "1=1) OR (1=1"}}, "Filtro inválido"},
      {kUnlink, {}, "O identificar da regra não pode ser vazio."},
      {kUnlink, {{"Login", "demo"}, {"handlesregras", "1"}, {"handlesprodutos", "1) OR (1=1"}}, "\"1) OR (1=1\" não é"},
  };
  for (auto [key, fields, message] : cases) {
    fields.insert(fields.begin(), {"Login", "ana"});
    EXPECT_THAT(Refused(key, fields), StartsWith(message)) << key;
  }
}

TEST_F(GroupsAndProducts, ARuleFiresThroughItsGroupWhileThatIsLinked) {
  const std::string rule = AddRule({{"CodProduto", ""}});
  const std::string group = AddGroup("Fiscal");
  Done("kmrsalvaregragrupo", {{"Login", "demo"}, {"handleRegra", rule}, {"handleGrupo", group}});
  EXPECT_TRUE(Passes(2));
  Done("kmrsalvagrupoproduto", {{"Login", "demo"}, {"handleProduto", "1"}, {"handleGrupo", group}});
  EXPECT_FALSE(Passes(2));
  Done("kmrsalvarprodutoregra", {{"Login", "demo"}, {"handleProduto", "1"}, {"handleRegra", rule}});
  EXPECT_EQ(Verdict(2)["notas"][0]["erros"].Items().size(), 1);

  Done(kUnlink, {{"Login", "demo"}, {"handlesregras", rule}, {"handlesprodutos", "1"}});
  Done("kmrdeletargrupo", {{"Login", "demo"}, {"HandleGrupo", group}});
  EXPECT_TRUE(Passes(2));
}

TEST_F(GroupsAndProducts, LinksArePairedByPositionAndShownOnceEach) {
  const std::string rule = AddRule({{"CodProduto", ""}});
  AddGroup(kAwkward);
  AddGroup("B");
  Sql("INSERT INTO TkmrProduto VALUES (3, 'Filial');"
      "INSERT INTO TkmrUsuario_TkmrProduto (handle_tkmrusuario, handle_tkmrproduto, idprodutousuario) VALUES (1, 3, "
      "2);");
  Refused("kmrsalvaregragrupo", {{"Login", "demo"}, {"handleRegra", rule + "," + rule}, {"handleGrupo", "1"}});
  EXPECT_EQ(Links(rule), "");

  Done("kmrsalvaregragrupo", {{"Login", "demo"}, {"handleRegra", rule + "," + rule + ","}, {"handleGrupo", "1,2,99"}});
  Done("kmrsalvarprodutoregra", {{"Login", "demo"}, {"handleRegra", rule + "," + rule}, {"handleProduto", "1,3"}});
  const std::string groups =
      R"({"handlegrupo":"1","nomegrupo":"d'água \"é\" a\\bfim"},{"handlegrupo":"2","nomegrupo":"B"})";
  const std::string answer =
      R"({"AssociacaoProdutoGrupoRegra":[{"Regra":[{"handleregra":"4","nomeregra":"Total acima de 100"}]},{"grupos":[%s]},)"
      R"({"produtos":[{"handleproduto":"1","descricao":"Validação de NF-e"},{"handleproduto":"3","descricao":"Filial"}]}]})";
  EXPECT_EQ(Links(rule), Format(answer, groups));

  // Given both kinds, only the groups go.
  Done(kUnlink, {{"Login", "demo"}, {"handlesregras", rule}, {"handlesgrupos", "1,2"}, {"handlesprodutos", "1"}});
  EXPECT_EQ(Links(rule), Format(answer, ""));
}

}  // namespace
}  // namespace kmr::service
