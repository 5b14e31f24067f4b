#include "host/persistence/Installation.h"

#include <chrono>

#include "host/persistence/RecordStore.h"
#include "nfe/src/common/utils/Conversoes.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::host {

using namespace platform;

namespace {

// Oldest first. The position is the row's handle, so the newest is last whichever was installed first.
constexpr std::string_view kManualVersions[] = {"vm50", "vm50a", "vm60"};

std::string ReadDataFile(std::string_view name) { return ReadTextFile(Concat(HostFolder(), "Banco/", name)); }

// A server does not tell a missing database from other failures, but it never creates one over another.
bool Exists(Database& database) {
  if (database.Address().IsEmbedded()) return FileExists(database.Address().EmbeddedFile());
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
}

void AddFunctions(SqlTransaction& transaction) {
  static const Regex kFunction(R"((?ms)^// ([^\n]+)\n(function (\w+).*?)(?=^// |\z))");
  const std::string text = ReadDataFile("funcoes.txt");
  for (const RegexMatch& function : kFunction.FindAll(text)) {
    transaction.Execute("INSERT INTO TkmrFuncoesUsuario (traducao, declaracao, chamada) VALUES (?, ?, ?)",
                        {Trim(function[1]), Trim(function[2]), Trim(function[3])});
  }
}

// Empty when none is installed.
std::string NewestPackage(std::string_view manual) {
  for (int index = nfe::kTotalVersoesEsquema - 1; index >= 0; --index) {
    std::string package = nfe::VersaoEsquemaToStr(static_cast<nfe::TVersaoEsquema>(index));
    if (DirectoryExists(Concat(HostFolder(), "Esquemas/", manual, "/PLS/", package))) return package;
  }
  return "";
}

void AddVersions(SqlTransaction& transaction) {
  int handle = 0;
  for (const std::string_view manual : kManualVersions) {
    ++handle;
    const std::string package = NewestPackage(manual);
    if (package.empty()) continue;
    transaction.Execute(
        "INSERT INTO TkmrVersao (handle, versao, versaomanual, datavigor, datavigenciafinal) "
        "SELECT ?, ?, ?, '2000-01-01', '3000-01-01' FROM RDB$DATABASE "
        "WHERE NOT EXISTS (SELECT 1 FROM TkmrVersao WHERE versaomanual = ?)",
        {std::to_string(handle), package, std::string(manual), std::string(manual)});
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
