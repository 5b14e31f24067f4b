/*
 * Produces a self-contained script for download. A nested request on the same record writes the
 * generated script to "Resultado"; its include directives are then replaced by the static files
 * under "PathScript", and the outcome goes back as Base64 in a JSON object. When the nested
 * request fails, its answer stays untouched.
 */
#include "service/workers/rules/Download.h"

#include "infra/kmrUtils.h"
#include "platform/runtime/Encoding.h"

namespace kmr::service {

using namespace platform;

namespace {

// A file's own includes are written out only when they come after it here.
constexpr std::string_view kIncludes[] = {
    "Tipos.txt",
    "Funcoes.txt",
    "UpdateDETDatasets.txt",
    R"(CST_CFOP\Regras.txt)",
    R"(CEP\ExecutaRegras.txt)",
    R"(..\Esquemas\ExpConsts.txt)",
    R"(..\Esquemas\Funcoes.txt)",
    R"(..\Esquemas\DefineMensagem.txt)",
};

}  // namespace

void TkmrGerarScripts::ExecuteWorker(TqbProduct& record) {
  LogDetail("Iniciando a criação do script para download.");
  WrapFailure<EkmrKestrumNFeGerarScriptException>("Não foi possível gerar o script. ", [&] { Gerar(record); });
  LogDetail("Finalizando a criação do script para download.");
}

void TkmrGerarScripts::Gerar(TqbProduct& record) {
  // Set before the nested request, which works on this same record.
  record.EnsureElement("PT_Boolean", "DownloadScript").SetAsBoolean(true);
  ProcessNestedRequest(record, "kmrCriarScripts");
  const std::string resposta = record["Resultado"].AsString();
  // Not StopsTheWorkflow: a script may well hold the word "exception".
  if (TkmrKestrumNFeUtils::IsFailureAnswer(resposta)) return;

  const std::string script = WrapFailure<EkmrKestrumNFeReplacerScriptsException>(
      "Ocorreu um problema ao criar os scripts: ",
      [&] { return ExpandirIncludes(resposta, record["PathScript"].AsString()); });
  // Base64 has no quotes, backslashes or line breaks of the script, so the text needs no JSON
  // escaping.
  record["Resultado"].SetAsString(Format(R"({"Script" : "%s"})", EncodeBase64Utf16(script)));
  LogDetail("Tranformando o script no formato JSON");
}

std::string TkmrGerarScripts::ExpandirIncludes(std::string script, std::string_view pasta) {
  LogDetail("Realizando replace dos scripts estáticos para completar o arquivo de regras. ");
  for (const std::string_view arquivo : kIncludes) {
    // Each listed file is loaded, even when the script does not include it.
    const std::string conteudo = LoadTextFile(Concat(pasta, "\\", arquivo));
    // A byte order mark would otherwise end up in the middle of the script.
    script = ReplaceAllText(script, Concat("{$I ", arquivo, "}"), WithoutBom(conteudo));
  }
  LogDetail("Todos os replaces foram realizados.");
  return script;
}

}  // namespace kmr::service
