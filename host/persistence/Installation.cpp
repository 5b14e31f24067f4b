#include "host/persistence/Installation.h"

#include <chrono>

#include "host/persistence/RecordStore.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "service/utils/PacoteDaNota.h"

namespace kmr::host {

using namespace platform;

namespace {

// The periods that earlier set-ups gave the packages, which set-up corrects; a period that someone else gave a row is
// kept. The first set-ups wrote one row for the newest package of each manual, from 2000-01-01 to 3000-01-01, and later
// ones these.
constexpr service::TPeriodoDoPacote kPeriodosAnteriores[] = {
    {"pl_005a", "vm30", "2008-10-01", "2009-03-31"},   {"pl_005b", "vm30", "2009-04-01", "2009-08-31"},
    {"pl_005c", "vm30", "2009-09-01", "2009-12-31"},   {"pl_005d", "vm30", "2010-01-01", "2010-03-31"},
    {"pl_005f", "vm30", "2010-04-01", "2011-03-31"},   {"pl_006e", "vm40", "2010-04-01", "2010-09-30"},
    {"pl_006f", "vm40", "2010-10-01", "2010-12-31"},   {"pl_006g", "vm40", "2011-01-01", "2011-03-31"},
    {"pl_006i", "vm40", "2011-04-01", "2011-08-31"},   {"pl_006j", "vm40", "2011-09-01", "2011-12-31"},
    {"pl_006m", "vm50", "2012-01-01", "2012-03-31"},   {"pl_006n", "vm50", "2012-04-01", "2012-06-30"},
    {"pl_006p", "vm50", "2012-07-01", "2012-09-30"},   {"pl_006q", "vm50", "2012-10-01", "2012-12-31"},
    {"pl_006r", "vm50", "2013-01-01", "2013-04-30"},   {"pl_006s", "vm50", "2013-05-01", "2013-09-30"},
    {"pl_006t", "vm50", "2013-10-01", "2014-03-31"},   {"pl_006u", "vm50", "2014-04-01", "2014-09-30"},
    {"pl_006v", "vm50", "2014-10-01", "2015-03-31"},   {"pl_008a", "vm50a", "2014-04-01", "2014-06-30"},
    {"pl_008b", "vm50a", "2014-07-01", "2014-09-30"},  {"pl_008c", "vm50a", "2014-10-01", "2014-12-31"},
    {"pl_008d", "vm50a", "2015-01-01", "2015-03-31"},  {"pl_008e", "vm50a", "2015-04-01", "2015-06-30"},
    {"pl_008f", "vm50a", "2015-07-01", "2015-09-30"},  {"pl_008g", "vm50a", "2015-10-01", "2015-12-31"},
    {"pl_008h", "vm50a", "2016-01-01", "2016-06-30"},  {"pl_008i", "vm50a", "2016-07-01", "2016-12-31"},
    {"pl_008i1", "vm50a", "2017-01-01", "2017-06-30"}, {"pl_008i2", "vm50a", "2017-07-01", "2018-08-01"},
    {"pl_009", "vm60", "2017-10-02", "2020-03-31"},    {"pl_009g", "vm60", "2020-04-01", "2021-03-31"},
    {"pl_009i", "vm60", "2021-04-01", "2022-03-31"},   {"pl_009j", "vm60", "2022-04-01", "2022-09-30"},
    {"pl_009k", "vm60", "2022-10-01", "2023-03-31"},   {"pl_009m", "vm60", "2023-04-01", "2023-09-30"},
    {"pl_009n", "vm60", "2023-10-01", "2024-03-31"},   {"pl_009o", "vm60", "2024-04-01", "2024-09-30"},
    {"pl_009p", "vm60", "2024-10-01", "2025-03-31"},   {"pl_009q", "vm60", "2025-04-01", "2025-09-30"},
    {"pl_010a", "vm60", "2025-10-01", "2025-12-31"},   {"pl_010b", "vm60", "2026-01-01", "2026-06-30"},
    {"pl_010c", "vm60", "2026-07-01", "9999-12-31"},
};

std::string ReadDataFile(std::string_view name) { return ReadTextFile(Concat(HostFolder(), "Banco/", name)); }

// A server does not tell a missing database from other failures, but it never creates one over another.
bool Exists(Database& database) {
  if (database.Address().IsLocal()) return FileExists(database.Address().LocalFile());
  try {
    database.Query("SELECT 1 FROM RDB$DATABASE");
    return true;
  } catch (const ESqlError&) {
    return false;
  }
}

bool HasRows(Database& database, std::string_view source) {
  return !database.Query(Concat("SELECT FIRST 1 1 FROM ", source)).rows.empty();
}

void EnsureStructure(Database& database, std::string_view a_table, std::string_view script) {
  if (!Exists(database)) Database::Create(database.Address());
  if (!HasRows(database, "RDB$RELATIONS WHERE RDB$RELATION_NAME = " + QuotedStr(a_table))) {
    database.RunScript(ReadDataFile(script));
  }
  // The installation's server keeps the file open for an hour after the last process detaches, so that a command
  // finds its pages read and its locks taken; opening it anew costs each one a fifth of its time.
  if (database.Address().IsLocal() && database.Query("SELECT RDB$LINGER FROM RDB$DATABASE").Scalar() != "3600") {
    database.RunScript("ALTER DATABASE SET LINGER TO 3600;");
  }
}

void AddFunctions(SqlTransaction& transaction) {
  static const Regex kFunction(R"((?ms)^// ([^\n]+)\n(function (\w+).*?)(?=^// |\z))");
  const std::string text = ReadDataFile("funcoes.txt");
  for (const RegexMatch& function : kFunction.FindAll(text)) {
    transaction.Execute("INSERT INTO TkmrFuncoesUsuario (traducao, declaracao, chamada) VALUES (?, ?, ?)",
                        {Trim(function[1]), Trim(function[2]), Trim(function[3])});
  }
}

void AddVersions(SqlTransaction& transaction) {
  for (const service::TPeriodoDoPacote& periodo : service::PeriodosDosPacotes()) {
    const std::string pacote(periodo.pacote), inicio(periodo.inicio), fim(periodo.fim);
    const auto corrigir = [&](std::string_view inicio_anterior, std::string_view fim_anterior) {
      transaction.Execute(
          "UPDATE TkmrVersao SET datavigor = ?, datavigenciafinal = ? "
          "WHERE versao = ? AND datavigor = ? AND datavigenciafinal = ?",
          {inicio, fim, pacote, std::string(inicio_anterior), std::string(fim_anterior)});
    };
    corrigir("2000-01-01", "3000-01-01");
    for (const service::TPeriodoDoPacote& anterior : kPeriodosAnteriores)
      if (anterior.pacote == pacote) corrigir(anterior.inicio, anterior.fim);
    transaction.Execute(
        "INSERT INTO TkmrVersao (versao, versaomanual, datavigor, datavigenciafinal) "
        "SELECT ?, ?, ?, ? FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM TkmrVersao WHERE versao = ?)",
        {pacote, std::string(periodo.manual), inicio, fim, pacote});
  }
}

// Its first value is the time of its making, so that no count of a database made again in the same place was ever
// that of the one before.
void AddChangeCount(Database& database) {
  if (!HasRows(database, Concat("RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ", QuotedStr(kChangeCount)))) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    database.RunScript(Format("CREATE SEQUENCE %s START WITH %s;", kChangeCount,
                              std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count())));
  }
  // The steps above wrote without a store.
  CountChange(database);
}

}  // namespace

// Each step is one transaction and is taken when its result is missing, so an interrupted run can be completed.
void InstallRulesDatabase(const DatabaseAddress& address) {
  Database database(address);
  EnsureStructure(database, "TKMRREGRA", "estrutura.sql");
  if (!HasRows(database, "TkmrStatus")) {
    database.Transact([](SqlTransaction& transaction) {
      transaction.RunScript(ReadDataFile("exemplos.sql"));
      AddFunctions(transaction);
    });
  }
  database.Transact(AddVersions);
  AddChangeCount(database);
}

void InstallBillingDatabase(const DatabaseAddress& address) {
  Database database(address);
  EnsureStructure(database, "COBRANCA", "cobranca.sql");
}

}  // namespace kmr::host
