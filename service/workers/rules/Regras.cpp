#include "service/workers/rules/Regras.h"

#include <algorithm>
#include <optional>
#include <span>
#include <unordered_set>

#include "platform/runtime/CommaText.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "service/kmrKestrumNFe.h"
#include "service/utils/PacoteDaNota.h"
#include "service/workers/rules/Dono.h"
#include "service/workers/rules/Pesquisa.h"
#include "service/workers/rules/Resposta.h"
#include "service/workers/validation/ScriptPersonalizado.h"

namespace kmr::service {

using namespace platform;

namespace {

bool Preenchido(std::string_view valor) { return !valor.empty(); }
bool UmOuDois(std::string_view valor) { return valor == "1" || valor == "2"; }

bool NomeValido(std::string_view nome) {
  static const Regex kNome(R"(^[a-zA-Z0-9 ñÑãÃÁáàÂâÊêÍíÚúÕõÉéÜüÇç]*\z)");
  return kNome.IsMatch(nome);
}

struct TExigencia {
  std::string_view elemento;
  bool (*atendida)(std::string_view valor);
  std::string_view mensagem;
};

constexpr TExigencia kExigencias[] = {
    {"identificador", Preenchido, "A regra deve ter nome como identificador"},
    {"identificador", NomeValido,
     "Nome inválido para identificação da regra, o nome deve ter apenas letras ou números."},
    {"mensagemregra", Preenchido, "A regra deve ter uma mensagem de exibição"},
    {"regradevalidacao", Preenchido, "A regra deve ter uma explicação"},
    {"iniciovigencia", Preenchido, "A regra deve ter uma data de início de aplicabilidade"},
    {"handletipo", UmOuDois, "A regra deve ser uma rejeição ou uma advertência"},
    {"handlestatus", UmOuDois, "A regra deve ter status ativo(1) ou inativo(2)"},
    {"Login", Preenchido, "A regra não contem um usuário vínculado"},
};

struct TCampoDaRegra {
  std::string_view coluna;
  std::string_view elemento = coluna;
};

// What the script of a validation takes from a rule, but its handle and its manual versions.
constexpr TCampoDaRegra kCamposNoScript[] = {
    {"pascalscript", "pascalScript"},
    {"mensagemregra"},
    {"regradevalidacao"},
    {"identificador"},
    {"iniciovigencia"},
    {"fimvigencia"},
};

constexpr TCampoDaRegra kCamposDaRegra[] = {
    {"handle", "handleregra"},
    {"handleusuario", "Login"},
    {"mensagemregra"},
    {"regradevalidacao"},
    {"embasamentolegal"},
    {"pascalScript"},
    {"expressao"},
    {"handleregraowner"},
    {"identificador"},
    {"iniciovigencia"},
    {"fimvigencia"},
    {"handletipo"},
    {"handlestatus"},
    {"tags"},
    {"handleestagio"},
};

// What the view gives a rule stored without manual versions.
constexpr std::string_view kManuaisDeRegraSemVersoes = "vm50,vm50a,vm60";

struct TAmostra {
  std::string nota;  // its day of issue set to one on which the rule is in force
  std::string versao_manual;
};

struct TPeriodo {
  std::string inicio;  // yyyy-mm-dd
  std::string fim;
};

std::string DiaIso(std::string_view data) {
  const std::optional<TDateTime> dia = TryStrToDateTime(data);
  if (!dia) throw EkmrKestrumNFeCheckParamsSaveRegraBDException(Format("A data %s da regra não é uma data.", data));
  return FormatDateTime("yyyy-mm-dd", *dia);
}

// The note as if it were issued on `dia`: the script reads that day, and a rule its own period's notes.
std::string EmitidaEm(std::string nota, std::string_view dia) {
  static const Regex kEmissao(R"(<(dhEmi|dEmi)>\d{4}-\d{2}-\d{2})");
  return kEmissao.Replace(nota, [&](const RegexMatch& emissao) { return Concat("<", emissao[1], ">", dia); });
}

// The days on which some package of the manual was in force, from the first to the last; none without a package.
std::optional<TPeriodo> PeriodoDoManual(std::span<const TVigenciaDoPacote> versoes, std::string_view manual) {
  std::optional<TPeriodo> periodo;
  for (const TVigenciaDoPacote& pacote : versoes) {
    if (!SameText(pacote.manual, manual)) continue;
    if (!periodo) periodo = TPeriodo{pacote.inicio, pacote.fim};
    periodo->inicio = std::min(periodo->inicio, pacote.inicio);
    periodo->fim = std::max(periodo->fim, pacote.fim);
  }
  return periodo;
}

// The notes that a rule is tried on: of each sample beside the scripts folder, one for each manual of its layout that
// the rule keeps to, issued on the first day that the rule and the manual's packages are in force together. A rule
// never meets a note of a layout outside its period, and so is not tried on one.
std::vector<TAmostra> Amostras(std::string_view pasta_de_scripts, const TPeriodo& regra,
                               std::span<const TVigenciaDoPacote> versoes, std::string_view manuais_da_regra) {
  const std::string pasta = JoinPath(pasta_de_scripts, "../Amostras");
  const std::vector<std::string> arquivos = ListFiles(pasta, "*.xml");
  if (arquivos.empty()) {
    throw EkmrKestrumNFeCheckParamsSaveRegraBDException("Não há notas de amostra para ensaiar a regra.");
  }
  const StringList manuais = ParseCommaText(manuais_da_regra, Blanks::kSeparate);
  std::vector<TAmostra> amostras;
  for (const std::string& nome : arquivos) {
    const std::string nota = ReadTextFile(JoinPath(pasta, nome));
    for (const std::string_view manual : ManuaisDoLeiaute(TkmrKestrumNFeUtils::GetVersaoXml(nota))) {
      const std::optional<TPeriodo> do_manual = PeriodoDoManual(versoes, manual);
      if (manuais.IndexOf(manual) < 0 || !do_manual) continue;
      const std::string inicio = std::max(regra.inicio, do_manual->inicio);
      if (inicio <= std::min(regra.fim, do_manual->fim))
        amostras.push_back({EmitidaEm(nota, inicio), std::string(manual)});
    }
  }
  return amostras;
}

// The clauses of a stored expression object. Any other text is listed as a string.
Json ClausulasDaExpressao(std::string_view texto) {
  if (!TrimView(texto).starts_with("{")) return TextoEmUmaLinha(texto);
  try {
    const Json expressao = Json::ParseLenient(texto);
    return expressao["expressao"].IsArray() ? expressao["expressao"] : TextoEmUmaLinha(texto);
  } catch (const EJsonError&) {
    return TextoEmUmaLinha(texto);
  }
}

}  // namespace

void TkmrCheckParamsInsercaoRegraWorker::ExecuteWorker(TqbProduct& record) {
  for (const auto& [elemento, atendida, mensagem] : kExigencias) {
    if (!atendida(Trim(record[elemento].AsString()))) throw EkmrKestrumNFeCheckParamsSaveRegraBDException(mensagem);
  }
  if (record["PascalScript"].IsEmpty() && record["expressao"].IsEmpty()) {
    throw EkmrKestrumNFeCheckParamsSaveRegraBDException("A regra não possui expressão nem script");
  }
  if (record["fimvigencia"].IsEmpty()) record["fimvigencia"].SetAsString("01/01/3000");
}

void TkmrVerificarDuplicidadeRegraWorker::ExecuteWorker(TqbProduct& record) {
  using EDuplicidade = EkmrKestrumNFeVerificarDuplicidadeRegraBDException;
  if (!record["handleregra"].AsString().empty()) return;
  // Until the rule is saved, by a later worker.
  TkmrKestrumNFeRepositorio::ReservarExclusivo(record, kTkmrRegra);
  TFiltro filtro;
  for (const char* coluna : {"identificador", "iniciovigencia", "fimvigencia"}) {
    filtro.Texto(coluna, record[coluna].AsString());
  }
  LogDetail("Verificando se a regra já existe. SQL: " + filtro.Sql());
  const auto iguais = ReplaceFailure<EDuplicidade>("Erro ao verificar duplicidade de regras.", [&] {
    return Pesquisar(GetRepositorio(), kTkmrVWConsultaRegras, {.filtro = filtro, .campos = "*"});
  });
  if (iguais->Count() > 0) throw EDuplicidade("Já existe uma regra com o mesmo nome e a mesma data de vigência");
}

void TkmrVerificarDuplicidadeTagsWorker::ExecuteWorker(TqbProduct& record) {
  const std::string texto = record["tags"].AsString();
  std::vector<std::string_view> tags;
  std::unordered_set<std::string_view> vistas;
  for (const std::string_view tag : Split(texto, ";")) {
    if (vistas.insert(tag).second) tags.push_back(tag);
  }
  record["tags"].SetAsString(Join(tags, ";"));
}

void TkmrSalvarRegraBDWorker::ExecuteWorker(TqbProduct& record) {
  const TkmrKestrumNFeRepositorio& repositorio = GetRepositorio();
  const std::string substituida = record["handleregra"].AsString();
  if (!substituida.empty()) ExigirDono(repositorio, kPosseDaRegra, substituida, record["Login"].AsString());
  ExigirQueFuncione(record);

  const auto regra = repositorio.CreateProductTkmrRegra();
  for (const auto& [coluna, elemento] : kCamposDaRegra) (*regra)[coluna].SetAsString(record[elemento].AsString());
  // A rule saved without the link to its product would never fire.
  const auto vinculos = repositorio.CreateProductListTkmrRegraProduto();
  if (const std::string produto = record["CodProduto"].AsString(); !produto.empty()) {
    vinculos->Items(vinculos->AddProduct())["handle_tkmrproduto"].SetAsString(produto);
  }
  repositorio.SaveComVinculos(kTkmrRegra, *regra, *vinculos, "handle_tkmrregra");

  const std::string handle = (*regra)["handle"].AsString();
  ResponderSucesso(record, handle);
  LogStep(Format("A regra %s foi salva com sucesso. HANDLE: %s", record["identificador"].AsString(), handle));
}

// A rule that fails when it runs fails only itself, and the others still judge the note; the trial is the user's help.
// It runs the text that a validation would run of the rule alone, so that no rule of another refuses this one.
void TkmrSalvarRegraBDWorker::ExigirQueFuncione(const TqbProduct& record) const {
  const TkmrKestrumNFeRepositorio& repositorio = GetRepositorio();
  const std::string substituida = record["handleregra"].AsString();
  const auto nova = repositorio.CreateProductTkmrVWConsultaRegras();
  for (const auto& [coluna, elemento] : kCamposNoScript) (*nova)[coluna].SetAsString(record[elemento].AsString());
  (*nova)["handleregra"].SetAsString(substituida.empty() ? "0" : substituida);
  std::string manuais(kManuaisDeRegraSemVersoes);
  if (!substituida.empty()) {
    const auto guardada = Pesquisar(repositorio, kTkmrVWConsultaRegras,
                                    {.filtro = TFiltro().Handle("handleregra", substituida),
                                     .campos = "versoes_manuais",
                                     .falha = "Erro ao pesquisar regras do usuário"});
    if (guardada->Count() > 0) manuais = guardada->Items(0)["versoes_manuais"].AsString();
  }
  (*nova)["versoes_manuais"].SetAsString(manuais);

  const auto linhas = ReplaceFailure<EkmrKestrumNFeLoadTkmrVersaoBDException>(
      "Erro ao pesquisar as versões de esquema.",
      [&] { return repositorio.LoadTkmrVersao({.campos = "versao,versaomanual,datavigor,datavigenciafinal"}); });
  std::vector<TVigenciaDoPacote> versoes;
  for (const TqbProduct* linha : *linhas) versoes.push_back(LerVigencia(*linha));
  const TPeriodo periodo{DiaIso(record["iniciovigencia"].AsString()), DiaIso(record["fimvigencia"].AsString())};

  TkmrKestrumNFe motor;
  motor.PathScript = record["PathScript"].AsString();
  const std::string script = ScriptComoExecutado(
      ScriptDasRegras(record, DeclaracoesDasFuncoes(repositorio), BlocosDasRegras(record, {nova.get()}), false));
  const auto recusar = [](const std::vector<engine::RuleFault>& falhas) {
    if (falhas.empty()) return;
    const engine::RuleFault& falha = falhas.front();
    throw EkmrKestrumNFeCheckParamsSaveRegraBDException(
        Concat(falha.ran ? "A regra falha ao ser executada: " : "A regra não compila: ", falha.Describe()));
  };
  const std::string tabela = record["TabelaAliquotaPorEstado"].AsString();
  try {
    recusar(motor.ensaiarRegras(script, "", "", tabela));
    for (const auto& [nota, versao_manual] : Amostras(motor.PathScript, periodo, versoes, manuais)) {
      recusar(motor.ensaiarRegras(script, nota, versao_manual, tabela));
    }
  } catch (const engine::EngineError& erro) {
    throw EkmrKestrumNFeCheckParamsSaveRegraBDException(erro.what());
  }
}

void TkmrListarRegrasWorker::CheckParams(TqbProduct& record) {
  ExigirElemento<EkmrKestrumNFeCheckParamsPesquisarRegraBDException>(
      record, "Login", "Para pesquisar as regras deve-se informar o nome do usuário.");
}

void TkmrListarRegrasWorker::ExecuteWorker(TqbProduct& record) {
  static const std::vector<TMembro> kMembros = {{"handleregra"},
                                                {"mensagemregra"},
                                                {"regradevalidacao"},
                                                {"embasamentolegal"},
                                                {"pascalscript"},
                                                {"expressao", ClausulasDaExpressao},
                                                {"handleregraowner"},
                                                {"identificador"},
                                                {"handlestatus"},
                                                {"handletipo"},
                                                {"iniciovigencia"},
                                                {"fimvigencia"},
                                                {"tags"},
                                                {"handleusuario"},
                                                {"handleestagio"}};
  const auto regras = Pesquisar(
      GetRepositorio(), kTkmrVWConsultaRegras,
      {.filtro = TFiltro().Handle("handleusuario", record["Login"].AsString()).Condicao(record["Filtro"].AsString()),
       .campos = record["Campos"].IsEmpty() ? "*" : record["Campos"].AsString(),
       .ordem = "handleregra",
       .falha = "Erro ao listar regras: %s"});
  ResponderJson(record, "Regras", ListarEmJson(*regras, kMembros));
}

void TkmrDeletarRegraWorker::ExecuteWorker(TqbProduct& record) {
  const TkmrKestrumNFeRepositorio& repositorio = GetRepositorio();
  const std::string usuario = HandleDoLogin(repositorio, record);
  const std::string handle = record["handleregra"].AsString();
  const auto regra = PesquisarUnico(repositorio, kTkmrRegra,
                                    {.filtro = TFiltro().Handle("handle", handle), .falha = "Erro ao pesquisar regra"},
                                    kPosseDaRegra.inexistente, "Existe mais de uma regra com este código");
  ExigirDono(repositorio, kPosseDaRegra, handle, usuario);
  repositorio.Delete(*regra);
  ResponderSucesso(record, "Regra deletada com sucesso.");
}

}  // namespace kmr::service
