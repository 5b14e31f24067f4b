#include "service/workers/rules/Regras.h"

#include <unordered_set>

#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "service/kmrKestrumNFe.h"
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

struct TAmostra {
  std::string nota;
  std::string versao_manual;
};

// The notes that a rule is tried on, one of each layout at least, in a sibling of the scripts folder.
std::vector<TAmostra> Amostras(std::string_view pasta_de_scripts) {
  const std::string pasta = JoinPath(pasta_de_scripts, "../Amostras");
  std::vector<TAmostra> amostras;
  for (const std::string& nome : ListFiles(pasta, "*.xml")) {
    std::string nota = ReadTextFile(JoinPath(pasta, nome));
    std::string versao_manual = TkmrKestrumNFeUtils::VmXmltoVmQuarnelo(TkmrKestrumNFeUtils::GetVersaoXml(nota));
    amostras.push_back({std::move(nota), std::move(versao_manual)});
  }
  if (amostras.empty()) {
    throw EkmrKestrumNFeCheckParamsSaveRegraBDException("Não há notas de amostra para ensaiar a regra.");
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

// Every validation runs one script of all the stored rules, so a rule that fails would fail them all. It is tried
// alone first, where nothing that comes before it can skip it.
void TkmrSalvarRegraBDWorker::ExigirQueFuncione(const TqbProduct& record) const {
  const TkmrKestrumNFeRepositorio& repositorio = GetRepositorio();
  const std::string substituida = record["handleregra"].AsString();
  const auto nova = repositorio.CreateProductTkmrVWConsultaRegras();
  for (const auto& [coluna, elemento] : kCamposNoScript) (*nova)[coluna].SetAsString(record[elemento].AsString());
  (*nova)["handleregra"].SetAsString(substituida.empty() ? "0" : substituida);
  // Once stored, the rule has the versions of the view; these compile alike.
  (*nova)["versoes_manuais"].SetAsString("vm60");

  TFiltro filtro = TFiltro().Handle("handlestatus", "1").Handle("handleproduto", "1").Handle("handleestagio", "1");
  if (!substituida.empty()) filtro.OutroHandle("handleregra", substituida);
  const auto demais = Pesquisar(repositorio, kTkmrVWConsultaRegras,
                                {.filtro = filtro, .campos = "*", .falha = "Erro ao pesquisar regras do usuário"});
  std::vector<const TqbProduct*> todas(demais->begin(), demais->end());
  todas.push_back(nova.get());

  const std::vector<TAmostra> amostras = Amostras(record["PathScript"].AsString());
  const std::string funcoes = DeclaracoesDasFuncoes(repositorio);
  TkmrKestrumNFe motor;
  motor.PathScript = record["PathScript"].AsString();
  const std::pair<std::string_view, std::vector<const TqbProduct*>> ensaios[] = {{"", {nova.get()}},
                                                                                 {" com as demais regras", todas}};
  for (const auto& [junto, regras] : ensaios) {
    TRegrasDoScript lugares;
    const std::string script =
        ScriptDasRegras(record, funcoes, BlocosDasRegras(record, regras, lugares, nova.get()), false);
    lugares.Localizar(script);
    std::string_view falha = "A regra não compila%s: %s";
    try {
      motor.verificarScript(script);
      falha = "A regra falha ao ser executada%s: %s";
      for (const auto& [nota, versao_manual] : amostras) {
        motor.ensaiarScript(script, nota, versao_manual, record["TabelaAliquotaPorEstado"].AsString());
      }
    } catch (const engine::EngineError& erro) {
      throw EkmrKestrumNFeCheckParamsSaveRegraBDException(Format(falha, junto, lugares.Descrever(erro)));
    }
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
