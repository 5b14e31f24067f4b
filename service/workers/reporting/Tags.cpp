#include "service/workers/reporting/Tags.h"

#include <set>

#include "platform/net/Http.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Regex.h"
#include "service/utils/ResultadoDoLote.h"
#include "service/workers/rules/Pesquisa.h"

namespace kmr::service {

using namespace platform;

namespace {

// The verdict waits for the helper.
constexpr std::chrono::seconds kTempoLimiteDoHelper(10);

// A rule may fire on every item of every note, so the list loses its repeats.
std::string HandlesDistintos(std::string_view handles) {
  std::string lista = ReplaceEach(handles, {{kCrLf, ","}, {kDelimitadorLote, ","}, {"|", ","}});
  if (lista.ends_with(',')) lista.pop_back();
  const std::vector<std::string_view> todos = Split(lista, ",");
  return Join(std::set(todos.begin(), todos.end()), ",");
}

std::string EmUmaLinha(std::string_view texto) { return Join(SplitLines(texto), " "); }

// The reply goes into answers that are JSON, so it must hold JSON values alone, one or several separated by commas: a
// reply that closed the list that holds it could forge the rest of a report. They are written again, strictly.
std::string ValoresDoHelper(std::string_view resposta) {
  if (TrimView(resposta).empty()) return "";
  const Json lista = Json::ParseLenient(Concat("[", resposta, "]"));
  std::vector<std::string> valores;
  for (const Json& valor : lista.Items()) valores.push_back(valor.Dump());
  return Join(valores, ",");
}

std::string ConsultarHelper(const std::string& url) {
  return WrapFailure<EkmrKestrumNFeComunicarAoHelperException>("Ocorreu um erro durante a requisão ao Helper: ", [&] {
    return ValoresDoHelper(DecodeText(SendHttp({.url = url, .time_out = kTempoLimiteDoHelper}).body));
  });
}

// The caller's query keeps its own "&", "=" and escapes.
std::string CodificarConsulta(std::string_view consulta) {
  static const Regex kForaDeUmaConsulta("[^!-~]|#");
  return kForaDeUmaConsulta.Replace(consulta, [](const RegexMatch& caractere) { return EncodeUrl(caractere[0]); });
}

}  // namespace

std::vector<std::string_view> SepararTags(std::string_view tags) {
  std::vector<std::string_view> pedacos = Split(tags, ";");
  std::erase(pedacos, "");
  return pedacos;
}

std::string TagsEmJson(std::string_view tags) {
  std::vector<std::string> textos;
  for (const std::string_view tag : SepararTags(tags)) textos.push_back(Json::String(tag).Dump());
  return Join(textos, ",");
}

void TkmrPesquisarTagsWorker::ExecuteWorker(TqbProduct& record) {
  record.EnsureElement("PT_String", "TagMensagem").SetAsString("");
  const std::string handles = record["Handles"].AsString();
  if (handles.empty()) return;
  const TPesquisa pesquisa = {.filtro = TFiltro().Handles("handleregra", HandlesDistintos(handles)),
                              .campos = "handleregra, mensagemregra, tags",
                              .ordem = "handleregra"};
  const auto regras = ReplaceFailure<EkmrKestrumNFePesquisarRegrasBDException>(
      "Erro ao pesquisar Tags no Banco de Dados.",
      [&] { return Pesquisar(GetRepositorio(), kTkmrVWConsultaRegras, pesquisa); });

  std::string todas;
  std::string linhas;
  std::set<std::string> vistas;  // the view repeats a rule for each of its products
  for (const TqbProduct* regra : *regras) {
    if (!vistas.insert((*regra)["handleregra"].AsString()).second) continue;
    const std::string tags = (*regra)["tags"].AsString();
    todas += tags + ";";
    linhas += Concat(EmUmaLinha(Concat(tags, kMarcadorTagMensagem, (*regra)["mensagemregra"].AsString())), kCrLf);
  }
  record["Tags"].SetAsString(Join(SepararTags(todas), ";"));
  record["TagMensagem"].SetAsString(linhas);
}

void TkmrConsumirHelperWorker::ExecuteWorker(TqbProduct& record) {
  const std::string tags = record["Tags"].AsString();
  if (tags.empty()) return;
  std::string artigos;
  if (record["UtilizarHelper"].AsBoolean()) {
    const std::string url =
        Concat(record["UrlHelper"].AsString(), "posts/qs/tags/?tags=", EncodeUrl(tags), "&type=post");
    artigos = ConsultarHelper(url);
    LogDetail("Realizado consulta no servidor Helper. URL: " + url);
  }
  record["Tags"].SetAsString(TagsEmJson(tags));
  record["DadosHelper"].SetAsString(artigos);
}

void TkmrGetTagsHelperWorker::ExecuteWorker(TqbProduct& record) {
  if (!record["UtilizarHelper"].AsBoolean()) return;
  const std::string url =
      Concat(record["UrlHelper"].AsString(), "tags/list/?", CodificarConsulta(record["DadosHelper"].AsString()));
  record["Resultado"].SetAsString(ConsultarHelper(url));
  LogDetail("Requisição ao servidor do Helper. URL: " + url);
}

}  // namespace kmr::service
