// The `kestrum` command.

#include <CLI/CLI.hpp>

#include <memory>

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

// The library pads the column of names by bytes; this does so by characters, so that the descriptions after an accented
// name stay in line.
class Formatter : public CLI::Formatter {
 public:
  std::string make_option(const CLI::Option* option, bool is_positional) const override {
    const std::string name = "  " + make_option_name(option, is_positional) + make_option_opts(option);
    const std::string description = make_option_desc(option);
    const std::size_t column = get_column_width();
    const std::size_t width = platform::Length(name);
    std::string line = name;
    if (!description.empty()) {
      const std::string indent(column, ' ');
      line += width >= column ? "\n" + indent : std::string(column - width, ' ');
      line += platform::ReplaceAll(description, "\n", "\n" + indent);
    }
    return line + "\n";
  }
};

std::string Footer() {
  std::string footer = kExamples;
  for (const service::TRequest& request : service::RequestTable()) footer += "\n  " + platform::LowerCase(request.key);
  return footer;
}

ExitCode Run(int argc, char** argv) {
  CLI::App app("Valida notas fiscais eletrônicas (NF-e).", "kestrum");
  app.formatter(std::make_shared<Formatter>());  // before the subcommands, which take it from their parent
  app.set_help_flag();
  app.set_help_all_flag("-h,--help", "Mostra esta ajuda");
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
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? ExitCode::kSuccess : ExitCode::kFailure;
  }

  const TkmrHost host;
  if (*validar) return Validar(host, validation);
  if (*requisicao) return Requisicao(host, key, fields);
  if (mail) return Configurar(kEmailPluginName);
  return Configurar(database ? service::kPersistencePluginName : service::kPluginName);
}

}  // namespace
}  // namespace kmr::host

int main(int argc, char** argv) {
  const int code =
      kmr::platform::RunMain(kmr::host::kProgram, [&] { return static_cast<int>(kmr::host::Run(argc, argv)); });
  kmr::platform::ShutDownDatabaseEngine();
  return code;
}
