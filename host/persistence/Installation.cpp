#include "host/persistence/Installation.h"

#include <chrono>

#include "host/persistence/RecordStore.h"
#include "nfe/src/common/kmrNFeType.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::host {

using namespace platform;

namespace {

struct TPeriodoDoPacote {
  std::string_view pacote, manual, inicio, fim;
};

// Each package of the tax authority, from the day on which the authority began to accept it (the production date of
// its technical note, or its publication where none is known) to the day before the next of its layout began. A
// package that was never alone in production, because the one that took it in began on the same day, shares that
// period, and the later of the two judges. The newest stays in force until a newer one is added. Beside each row, where
// its start comes from.
constexpr TPeriodoDoPacote kPeriodos[] = {
    // no dated public source found; the earlier table's start is kept
    {"pl_005a", "vm30", "2008-10-01", "2008-11-02"},
    // change log of the package's XSDs: "valida a partir de 03/11/08"
    {"pl_005b", "vm30", "2008-11-03", "2008-12-20"},
    // change log of the package's XSDs, published 21/12/08
    {"pl_005c", "vm30", "2008-12-21", "2009-08-10"},
    // change log of the package's XSDs, published 11/08/09
    {"pl_005d", "vm30", "2009-08-11", "2010-05-10"},
    // change log of the package's XSDs, published 11/05/2010; NT 2011/002: layout 1.10 accepted until 31/03/2011
    {"pl_005f", "vm30", "2010-05-11", "2011-03-31"},
    // Ato COTEPE 49/2009: manual 4.01 in production from 01/04/2010
    {"pl_006e", "vm40", "2010-04-01", "2010-05-30"},
    // change log of the package's XSDs (NT 2010/003), published 31/05/2010
    {"pl_006f", "vm40", "2010-05-31", "2010-06-23"},
    // change log of the package's XSDs, published 24/06/2010
    {"pl_006g", "vm40", "2010-06-24", "2011-07-02"},
    // change log of the package's XSDs (NT 2011/004), published 03/07/11
    {"pl_006i", "vm40", "2011-07-03", "2011-10-25"},
    // change log of the package's XSDs (NT 2011/005), published 20/10/11, emergency version 26/10/11
    {"pl_006j", "vm40", "2011-10-26", "2012-08-31"},
    // change log of the package's XSDs (NT 2012/003), published 01/09/2012
    {"pl_006m", "vm50", "2012-09-01", "2012-10-28"},
    // change log of the package's XSDs, published 01/09/2012 like pl_006m
    {"pl_006n", "vm50", "2012-09-01", "2012-10-28"},
    // change log of the package's XSDs, published 29/10/2012
    {"pl_006p", "vm50", "2012-10-29", "2012-11-19"},
    // change log of the package's XSDs (NT 2012/005), published 20/11/2012
    {"pl_006q", "vm50", "2012-11-20", "2013-07-22"},
    // change log of the package's XSDs (NT 2013/003), published 23/04/13, corrected 23/07/13
    {"pl_006r", "vm50", "2013-07-23", "2013-09-30"},
    // change log of the package's XSDs (NT 2013/006), published 01/10/2013
    {"pl_006s", "vm50", "2013-10-01", "2014-03-20"},
    // change log of later packages' XSDs: "PL_006t - 21/03/2014"
    {"pl_006t", "vm50", "2014-03-21", "2014-07-20"},
    // change log of the package's XSDs, published 06/05/14, corrected 21/07/14
    {"pl_006u", "vm50", "2014-07-21", "2015-03-31"},
    // no dated public source found; shares the start of pl_006u. The end of layout 2.00 is the earlier table's
    {"pl_006v", "vm50", "2014-07-21", "2015-03-31"},
    // change log of the package's XSDs (NT 2013/005), published 30/07/2013
    {"pl_008a", "vm50a", "2013-07-30", "2014-03-20"},
    // no dated public source found; shares the start of pl_008a
    {"pl_008b", "vm50a", "2013-07-30", "2014-03-20"},
    // change log of the package's XSDs: the country table of 21/03/2014
    {"pl_008c", "vm50a", "2014-03-21", "2014-08-12"},
    // no dated public source found; shares the start of pl_008c
    {"pl_008d", "vm50a", "2014-03-21", "2014-08-12"},
    // on the national portal by 13/08/2014 (publication alone)
    {"pl_008e", "vm50a", "2014-08-13", "2015-03-15"},
    // on the national portal by 16/03/2015 (publication alone)
    {"pl_008f", "vm50a", "2015-03-16", "2015-11-30"},
    // NT 2015/002 v1.10: production from 01/12/2015
    {"pl_008g", "vm50a", "2015-12-01", "2015-12-31"},
    // NT 2015/003 (EC 87/2015, in effect from 01/01/2016); published 17/09/2015, updated 21/10/2015
    {"pl_008h", "vm50a", "2016-01-01", "2016-03-31"},
    // NT 2015/002 v1.40: the new CFOP of this schema ("PL_008i_CFOP_Novo") may be used from 01/04/2016
    {"pl_008i", "vm50a", "2016-04-01", "2016-05-31"},
    // NT 2015/002 v1.40: every authoriser on this schema ("PL_008i1_CFOP_Externo") by 01/06/2016
    {"pl_008i1", "vm50a", "2016-06-01", "2018-08-01"},
    // its revision of "CFOP externo", published on 13/04/2016, took pl_008i1 in by the same day; NT 2016.002 v1.60:
    // layout 3.10 accepted until 01/08/2018
    {"pl_008i2", "vm50a", "2016-06-01", "2018-08-01"},
    // NT 2016.002 v1.20: production from 02/10/2017
    {"pl_009", "vm60", "2017-10-02", "2021-10-03"},
    // NT 2020.005 v1.21: package PL_009g in production from 04/10/2021
    {"pl_009g", "vm60", "2021-10-04", "2022-09-11"},
    // NT 2021.004 v1.35: the whole note in production from 12/09/2022; published 06/01/2022, first due 04/04/2022
    {"pl_009i", "vm60", "2022-09-12", "2023-03-29"},
    // never alone in production: NT 2022.003 entered it with pl_009k, on 30/03/2023; published 05/01/2023
    {"pl_009j", "vm60", "2023-03-30", "2024-05-05"},
    // NT 2023.001 v1.60: production from 30/03/2023; published 11/04/2023
    {"pl_009k", "vm60", "2023-03-30", "2024-05-05"},
    // never alone in production: postponed to 06/05/2024, the day of pl_009n; published 07/02/2024
    {"pl_009m", "vm60", "2024-05-06", "2024-09-15"},
    // NT 2023.004 v1.20 and NT 2019.001 v1.70: production from 06/05/2024
    {"pl_009n", "vm60", "2024-05-06", "2024-09-15"},
    // NT 2024.001 v1.20, published 29/08/2024: the layout in production from 16/09/2024, put off from the 02/09/2024
    // that v1.00 (12/04/2024) and v1.10 (17/06/2024) gave
    {"pl_009o", "vm60", "2024-09-16", "2025-08-31"},
    // never alone in production: NT 2024.003 v1.10 puts its schema in production with pl_010b, on 10/11/2025
    {"pl_009p", "vm60", "2025-11-10", "2026-04-05"},
    // NT 2025.001 v1.03: production by 01/09/2025; published 19/05/2025
    {"pl_009q", "vm60", "2025-09-01", "2025-11-09"},
    // never alone in production: NT 2025.002 put its schema in production with pl_010b; published 15/04/2025
    {"pl_010a", "vm60", "2025-11-10", "2026-04-05"},
    // NT 2025.002 v1.53: production from 10/11/2025; v1.10 published 09/06/2025, v1.30 07/10/2025
    {"pl_010b", "vm60", "2025-11-10", "2026-04-05"},
    // NT 2022.002 v1.30a: production by 06/04/2026
    {"pl_010c", "vm60", "2026-04-06", "9999-12-31"},
};
static_assert(std::size(kPeriodos) == nfe::kTotalVersoesEsquema);

// The periods that earlier set-ups gave the packages, which set-up corrects; a period that someone else gave a row is
// kept. The first set-ups wrote one row for the newest package of each manual, from 2000-01-01 to 3000-01-01, and later
// ones these.
constexpr TPeriodoDoPacote kPeriodosAnteriores[] = {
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
  for (const TPeriodoDoPacote& periodo : kPeriodos) {
    const std::string pacote(periodo.pacote), inicio(periodo.inicio), fim(periodo.fim);
    const auto corrigir = [&](std::string_view inicio_anterior, std::string_view fim_anterior) {
      transaction.Execute(
          "UPDATE TkmrVersao SET datavigor = ?, datavigenciafinal = ? "
          "WHERE versao = ? AND datavigor = ? AND datavigenciafinal = ?",
          {inicio, fim, pacote, std::string(inicio_anterior), std::string(fim_anterior)});
    };
    corrigir("2000-01-01", "3000-01-01");
    for (const TPeriodoDoPacote& anterior : kPeriodosAnteriores)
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
