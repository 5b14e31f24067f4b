#pragma once

#include <gmock/gmock.h>

#include <string>
#include <string_view>

#include "host/persistence/PersistencePlugin.h"
#include "host/persistence/RecordStore.h"
#include "platform/runtime/Json.h"
#include "tests/support/Notes.h"
#include "tests/support/ServiceHost.h"

namespace kmr::test {

// What must survive the database and every JSON answer.
inline const std::string kAwkward = "d'água \"é\" a\\b\r\nfim";

// A started service over the real database, where "demo" has a neighbour "ana" (handle 2) with product 2.
class RulesFixture : public testing::Test, public ServiceHost {
 protected:
  RulesFixture() {
    Sql("INSERT INTO TkmrUsuario VALUES (2, 'ana'); INSERT INTO TkmrProduto VALUES (2, 'Da Ana');"
        "INSERT INTO TkmrUsuario_TkmrProduto (handle_tkmrusuario, handle_tkmrproduto, idprodutousuario) "
        "VALUES (2, 2, 5);");
  }

  // Counts the change, as an edit made without the plug-in must to be seen at once.
  void Sql(std::string_view script) {
    database.RunScript(script);
    host::CountChange(database);
  }

  // The answer, which must be strict JSON.
  platform::Json Ask(std::string_view key, const host::TFields& fields) const {
    return platform::Json::Parse(Answer(key, fields));
  }

  // The message of a status answer, which must have that outcome.
  std::string Status(std::string_view result, std::string_view key, const host::TFields& fields) const {
    const platform::Json answer = Ask(key, fields);
    EXPECT_EQ(answer["result"].Text(), result) << key << ": " << answer.Dump();
    return answer["mensagem"].Text();
  }
  std::string Done(std::string_view key, const host::TFields& fields) const { return Status("true", key, fields); }
  std::string Refused(std::string_view key, const host::TFields& fields) const { return Status("false", key, fields); }

  // The fields of demo's rule "total above 100" on product 1; a later field overrides an earlier one.
  static host::TFields Rule(const host::TFields& changes = {}) {
    host::TFields fields = {
        {"Login", "demo"},
        {"CodProduto", "1"},
        {"identificador", "Total acima de 100"},
        {"mensagemregra", "Caixa d'água cara"},
        {"regradevalidacao", "O limite é 100"},
        {"iniciovigencia", "01/02/2020"},
        {"handletipo", "1"},
        {"handlestatus", "1"},
        {"handleestagio", "1"},
        {"tags", "icms;st"},
        {"expressao", R"({"expressao":[{"funcao":"fu_NFe_total","operadorrelacional":">","valor":"100",)"
                      R"("operadorlogico":"undefined"}]})"},
    };
    fields.insert(fields.end(), changes.begin(), changes.end());
    return fields;
  }

  std::string AddRule(const host::TFields& changes = {}) const { return Done("kmradicionarregrabd", Rule(changes)); }

  // A good note whose total is 100 for each item.
  platform::Json Verdict(int items) const { return platform::Json::Parse(Report(SignedNote({.items = items}), true)); }
  bool Passes(int items) const { return Verdict(items)["notas"][0]["valido"].Text() == "XML Válido"; }

  platform::Database database{{.database = host::kDefaultRulesDatabase}};
};

}  // namespace kmr::test
