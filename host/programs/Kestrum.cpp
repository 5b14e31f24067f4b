// The `kestrum` command.

#include <malloc.h>
#include <CLI/CLI.hpp>

#include <optional>

#include "host/commands/CommandLine.h"
#include "host/commands/Commands.h"
#include "host/commands/Terminal.h"
#include "host/email/EmailPlugin.h"
#include "platform/runtime/Console.h"
#include "platform/runtime/Text.h"
#include "platform/sql/Database.h"
#include "service/plugin/kmrKestrumNFeFactory.h"
#include "service/plugin/kmrPlugin.h"
#include "service/repository/kmrPersistence.h"

namespace kmr::host {
namespace {

constexpr char kExamples[] = R"(Exemplos:
  kestrum validar examples/nota.xml
  kestrum validar --json nota1.xml nota2.xml
  kestrum validar --local --html relatorio.html examples/nota.tx2
  kestrum requisicao kmrlistarregras Login=demo
  kestrum requisicao kmrkestrumlote XML=@examples/nota.xml
  kestrum configurar

Códigos de saída: 0 sucesso, com todas as notas válidas; 1 alguma nota rejeitada; 2 falha.

Chaves de requisição:)";

std::string Footer() {
  std::string footer = kExamples;
  for (const service::TRequest& request : service::RequestTable()) footer += "\n  " + platform::LowerCase(request.key);
  return footer;
}

ExitCode Run(int argc, char** argv) {
  CLI::App app("Valida notas fiscais eletrônicas (NF-e).", "kestrum");
  UseOurWords(app);
  app.require_subcommand(1);

  TValidarOptions validation;
  auto* validar = app.add_subcommand("validar", "Valida notas pelo esquema, pela assinatura e pelas regras");
  validar->add_flag("--json", validation.json, "Responde em JSON, uma linha por arquivo");
  validar->add_flag("--local", validation.local,
                    "Valida pelo controle, com as regras de regras.txt e sem conferir a assinatura");
  validar->add_option("--html", validation.html, "Grava também o relatório como uma página")->type_name("PÁGINA");
  validar->add_option("ARQUIVO", validation.files, "Uma nota ou um lote; \"-\" é a entrada padrão")->required();

  std::string key;
  std::vector<std::string> fields;
  auto* requisicao = app.add_subcommand("requisicao", "Executa uma requisição do plug-in e mostra o seu Resultado");
  requisicao->add_option("CHAVE", key, "Uma das chaves de requisição")->required();
  requisicao->add_option("CAMPO", fields, "NOME=VALOR, ou NOME=@ARQUIVO para o conteúdo de um arquivo");

  bool database = false;
  bool mail = false;
  auto* configurar = app.add_subcommand("configurar", "Pergunta e grava as configurações do plug-in");
  auto* banco = configurar->add_flag("--banco", database, "Configura a conexão com o banco de regras");
  configurar->add_flag("--email", mail, "Configura a conta que envia as auditorias")->excludes(banco);

  app.footer(Footer());  // after the subcommands, which would each inherit it
  if (const std::optional<int> code = ParseArguments(app, argc, argv)) return static_cast<ExitCode>(*code);

  const TkmrHost host;
  if (*validar) return Validar(host, validation);
  if (*requisicao) return Requisicao(host, key, fields);
  if (mail) return Configurar(kEmailPluginName);
  return Configurar(database ? service::kPersistencePluginName : service::kPluginName);
}

}  // namespace
}  // namespace kmr::host

int main(int argc, char** argv) {
  // A validation compiles its schema on a thread of its own, whose heap the C library grows by a system call for each
  // page that it needs beyond the last, unless the heap asks for room to spare: some 900 calls for one schema.
  constexpr int kHeapRoom = 16 << 20;
  mallopt(M_TOP_PAD, kHeapRoom);
  // A command's connections end with its process: waiting for the server to close each would add its round trip.
  kmr::platform::LeaveConnectionsToTheServer();
  const int code =
      kmr::platform::RunMain(kmr::host::kProgram, [&] { return static_cast<int>(kmr::host::Run(argc, argv)); });
  kmr::platform::ExitProgram(code);
}
