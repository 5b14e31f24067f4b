// kestrum-database: makes ready the rules and billing databases that the settings name. scripts/setup runs it.
// kestrum-database --parar: stops the installation's database server, which the next process that needs it starts.

#include <CLI/CLI.hpp>

#include "host/Host.h"
#include "host/commands/CommandLine.h"
#include "host/persistence/Installation.h"
#include "host/persistence/PersistencePlugin.h"
#include "platform/runtime/Console.h"
#include "platform/sql/Database.h"
#include "platform/sql/LocalServer.h"
#include "service/billing/kmrBoletoDirect.h"

int main(int argc, char** argv) {
  const int code = kmr::platform::RunMain("kestrum-database", [&] {
    CLI::App program("Cria, ou atualiza, os bancos de regras e de cobrança que as configurações dos plug-ins indicam.",
                     "kestrum-database");
    bool parar = false;
    program.add_flag(
        "--parar", parar,
        "Para o servidor de banco de dados da instalação, que o próximo processo que precisar dele inicia.");
    kmr::host::UseOurWords(program);
    // A value here is the exit code with which the parsing has already ended the run, so neither
    // the server nor a database is touched.
    if (const auto ended = kmr::host::ParseArguments(program, argc, argv)) return *ended;
    // This branch returns before a host exists, so --parar installs nothing even when the
    // databases are out of date. A server that was not running is only reported: both cases return
    // 0.
    if (parar) {
      const bool was_running = kmr::platform::StopLocalServer();
      kmr::platform::WriteStandardOutput(was_running
                                             ? "O servidor de banco de dados da instalação foi parado.\n"
                                             : "O servidor de banco de dados da instalação não estava em execução.\n");
      return 0;
    }
    const kmr::host::TkmrHost host;
    // The rules database goes first, and an exception from it leaves the billing database as it
    // was, because the next call is then never reached. The host made above stays alive through
    // both calls.
    kmr::host::InstallRulesDatabase(kmr::host::TkmrPersistencePlugin::Config().Address());
    kmr::host::InstallBillingDatabase(kmr::service::TBoletoDirect::EnderecoDoBanco());
    return 0;
  });
  kmr::platform::ExitProgram(code);
}
