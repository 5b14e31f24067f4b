// kestrum-control: makes ready the control's local mode. scripts/setup runs it.

#include <CLI/CLI.hpp>

#include "host/ControlInstallation.h"
#include "host/commands/CommandLine.h"
#include "platform/runtime/Console.h"
#include "platform/sql/Database.h"

int main(int argc, char** argv) {
  const int code = kmr::platform::RunMain("kestrum-control", [&] {
    CLI::App program(
        "Prepara o modo local do controle: as chaves que faltam em NfeConfig.ini, o certificado local e, do banco de "
        "regras, Scripts/vigencia.csv e Scripts/regras.txt.",
        "kestrum-control");
    kmr::host::UseOurWords(program);
    if (const auto ended = kmr::host::ParseArguments(program, argc, argv)) return *ended;
    kmr::host::InstallControlSettings();
    kmr::host::InstallControlRules(kmr::host::TkmrHost());
    return 0;
  });
  kmr::platform::ExitProgram(code);
}
