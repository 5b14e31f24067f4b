#include "service/workers/validation/ScriptPersonalizado.h"

#include <algorithm>

#include "infra/kmrRede.h"
#include "infra/kmrUtils.h"
#include "platform/runtime/CommaText.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/System.h"
#include "service/repository/kmrKestrumNFeRepositorio.h"
#include "service/utils/PreparoDaAuditoria.h"

namespace kmr::service {

using namespace platform;

namespace {

bool ParaDownload(const TqbProduct& record) {
  return record.Has("DownloadScript") && record["DownloadScript"].AsBoolean();
}

// "DataEmissao" is the first note's that can be read, and a rule that is not in force then may be so for another note.
// Without one, each note's rules are chosen by the script alone, as for notes of several days. A tag may hold a prefix,
// blanks and attributes.
//
// The pattern is tried only where its tag's name stands, and from the "<" that would open it: searched for along the
// whole of a batch, it would try every tag of every note. Its matches are those that one search after the other finds.
bool TemNotaDeOutroDia(const TqbProduct& record) {
  static const Regex kDia(R"(<(?:[\w.-]+:)?dhEmi(?:\s[^>]*)?>(.{10}))");
  constexpr std::string_view kNome = "dhEmi";
  const std::string_view xml = record["XML"].AsStringView();
  const std::string primeiro = record["DataEmissao"].AsString();
  if (primeiro.empty()) return true;
  const auto do_prefixo = [](char c) { return IsLetterOrDigit(c) || c == '_' || c == '.' || c == '-'; };
  std::size_t desde = 0;  // past the last match, where the search goes on
  for (std::size_t nome = xml.find(kNome); nome != kNotFound;
       nome = xml.find(kNome, std::max(nome + kNome.size(), desde))) {
    // A prefix holds no "<" nor ":", so a tag of that name opens at the one "<" that this finds, if any.
    std::size_t abre = nome;
    if (abre > 0 && xml[abre - 1] == ':') {
      for (--abre; abre > 0 && do_prefixo(xml[abre - 1]);) --abre;
      if (abre + 1 == nome) continue;
    }
    if (abre == 0 || xml[abre - 1] != '<' || abre - 1 < desde) continue;
    // No match opens between the last and this "<", so the next one is the search's next.
    const std::optional<RegexMatch> dia = kDia.Find(xml, abre - 1);
    if (!dia) return false;
    if ((*dia)[1] != primeiro) return true;
    desde = dia->end;
  }
  return false;
}

// A template with too few placeholders would drop the last value, the rules, and every note would pass them.
template <class... Valores>
std::string PreencherModelo(std::string_view arquivo, const Valores&... valores) {
  const std::string modelo = LoadTextFile(arquivo);
  if (CountOccurrences(modelo, "%s") < sizeof...(valores)) {
    throw Exception(Fmt("O modelo %s não tem lugar para as regras.", arquivo));
  }
  return Format(WithoutBom(modelo), valores...);
}

// The value of a field, fit to stand between the quotes of a script literal.
std::string Literal(const TqbProduct& regra, std::string_view campo) {
  return ReplaceEach(regra[campo].AsString(), {{"'", "''"}, {kCrLf, " "}, {"\r", " "}, {"\n", " "}});
}

// The engine takes an entry of digits alone for the rule's handle. It trims the blank that tells them apart.
std::string DistintoDeUmHandle(const std::string& texto) { return IsDigits(texto) ? texto + " " : texto; }

std::string CondicaoDosManuais(std::string_view manuais) {
  std::vector<std::string> testes;
  for (const std::string& manual : ParseCommaText(manuais, Blanks::kSeparate)) {
    testes.push_back(Format("(_versaoManual = %s)", QuotedStr(manual)));
  }
  return Concat("(", Join(testes, " or "), ")");
}

// The guard and the rule's own text stand on lines of their own. The directive marks the rule's text, so that whatever
// fails in it, also when it does not compile, fails that rule alone, and the engine names the rule and its own line.
constexpr std::string_view kNaVigencia = "if (BetweenDateTime(_data, %s, %s)) and %s then\r\nbegin\r\n%s\r\nend;";
constexpr std::string_view kRegra = "{$REGRA %s %d '%s'}OutputDebugString('Validando regra: %s, handle: %s');%s";

int Linhas(std::string_view texto) { return static_cast<int>(std::ranges::count(texto, '\n')) + 1; }

// Every line break as CR LF, as the script is run: a text whose lines end in CR alone is not one line for the engine.
std::string ComQuebrasCrLf(std::string_view texto) {
  std::string_view resto = texto;
  std::string linhas;
  for (std::size_t quebra; (quebra = resto.find_first_of("\r\n")) != kNotFound;) {
    linhas.append(resto.substr(0, quebra)).append(kCrLf);
    resto.remove_prefix(quebra + (resto.substr(quebra, 2) == kCrLf ? 2 : 1));
  }
  return linhas.append(resto);
}

std::string BlocoDaRegra(const TqbProduct& regra) {
  const std::string identificador = Literal(regra, "identificador");
  const std::string handle = Literal(regra, "handleregra");
  const std::string mensagem = DistintoDeUmHandle(Literal(regra, "mensagemregra"));
  const std::string explicacao = DistintoDeUmHandle(Literal(regra, "regradevalidacao"));
  const std::string script =
      ComQuebrasCrLf(ReplaceEach(regra["pascalscript"].AsString(), {{"#;kmr%MensagemRegra;#", mensagem},
                                                                    {"#;kmr%RegraDeValidacao;#", explicacao},
                                                                    {"#;kmr%Identificador;#", identificador},
                                                                    {"#;kmr%Handle;#", handle}}));
  // The engine reads the directive's handle as a number, which every stored rule's is.
  const std::string numero = IsDigits(handle) ? handle : "0";
  const std::string texto = Format(kRegra, numero, Linhas(script), identificador, identificador, handle, script);
  return Format(kNaVigencia, QuotedStr(regra["iniciovigencia"].AsString()), QuotedStr(regra["fimvigencia"].AsString()),
                CondicaoDosManuais(regra["versoes_manuais"].AsString()), texto);
}

// The blocks inside the loop that a file of the scripts folder holds.
std::string NoLaco(const TqbProduct& record, std::string_view arquivo, std::string_view blocos) {
  return blocos.empty() ? "" : PreencherModelo(JoinPath(record["PathScript"].AsString(), arquivo), blocos);
}

void ApagarCompilado(std::string_view script) { DeleteFile(ChangeFileExt(script, ".bin")); }

}  // namespace

std::string TkmrPesquisarRegrasProdutoWorker::FiltroDasRegras(const TqbProduct& record) const {
  std::string filtro = "handlestatus = 1";
  if (ParaDownload(record)) {
    LogDetail("Configurando a query para realizar a busca dos scripts para download.");
  } else if (!TemNotaDeOutroDia(record)) {
    filtro += Format(" AND (%sBETWEEN iniciovigencia AND fimvigencia)", QuotedStr(record["DataEmissao"].AsString()));
  }
  filtro += " AND (handleproduto=1) AND (handleestagio=1)";
  LogDetail("SQL para pesquisar as regras de validação no banco: " + filtro);
  return filtro;
}

std::unique_ptr<TqbProductList> TkmrPesquisarRegrasProdutoWorker::CarregarRegras(const TqbProduct& record,
                                                                                 const std::string& filtro) const {
  const TConsulta consulta{
      .campos =
          "handleregra, pascalscript,mensagemregra,regradevalidacao,identificador,iniciovigencia,fimvigencia,"
          "versoes_manuais",
      .where = filtro,
      .order = "handleregra",
  };
  auto regras = ReplaceFailure<EkmrKestrumNFePesquisarRegrasBDException>(
      "Erro ao pesquisar regras do usuário no banco de dados.",
      [&] { return GetRepositorio().LoadTkmrVWConsultaRegras(consulta); });
  if (regras->Count() > 0) return regras;

  if (!record["Identificador"].AsString().empty()) {
    throw EkmrKestrumNFePesquisarRegrasBDException(
        "Não foi encontrada nenhuma regra para a data de vigência deste xml.");
  }
  throw EkmrKestrumNFePesquisarRegrasBDException(
      Fmt("Usuário não tem regras vinculadas ao produto %s neste estágio.", record["CodProduto"].AsString()));
}

std::string BlocosDasRegras(const TqbProduct& record, const std::vector<const TqbProduct*>& regras) {
  std::string da_nota, dos_itens, das_referencias;
  for (const TqbProduct* regra : regras) {
    const std::string script = (*regra)["pascalscript"].AsString();
    std::string& blocos = ContainsText(script, "fu_det_")     ? dos_itens
                          : ContainsText(script, "fu_NFRef_") ? das_referencias
                                                              : da_nota;
    blocos.append(kCrLf).append(BlocoDaRegra(*regra));
  }
  return Concat(da_nota, kCrLf, NoLaco(record, "whiledet.txt", dos_itens), kCrLf,
                NoLaco(record, "whileNFRef.txt", das_referencias));
}

std::string DeclaracoesDasFuncoes(const TkmrKestrumNFeRepositorio& repositorio) {
  const auto funcoes = ReplaceFailure<EkmrKestrumNFeListarFuncoesUsuarioBDException>(
      "Erro ao pesquisar funções de usuário.",
      [&] { return repositorio.LoadTkmrFuncoesUsuario({.campos = "declaracao"}); });
  TkmrKestrumNFeUtils::Log(Format("Montando funções do usuário. Contém: %d funçoes", funcoes->Count()), kLogDetails);
  std::string declaracoes;
  for (const TqbProduct* funcao : *funcoes) declaracoes.append((*funcao)["declaracao"].AsString()).append(kCrLf);
  return declaracoes;
}

std::string ScriptComoExecutado(std::string_view script) { return TkmrStringList(script).Text(); }

std::string ScriptDasRegras(const TqbProduct& record, std::string_view funcoes, std::string_view blocos,
                            bool para_download) {
  const std::string modelo = record[para_download ? "TemplatePascalScriptDownload" : "TemplatePascalScript"].AsString();
  return PreencherModelo(modelo, funcoes, blocos);
}

void TkmrPesquisarRegrasProdutoWorker::ExecuteWorker(TqbProduct& record) {
  const std::string filtro = FiltroDasRegras(record);
  const auto [blocos, quantas] = Lembrado(record, Concat("regras\n", filtro), [&] {
    const auto regras = CarregarRegras(record, filtro);
    LogStep("Gerando pascalscript contendo todas as regras que serão utilizadas para a validação...");
    return std::pair(BlocosDasRegras(record, {regras->begin(), regras->end()}), regras->Count());
  });
  record["PascalScriptPersonalizado"].SetAsString(blocos);
  LogDetail(Format("Pascalscript criado com sucesso. Existem %d regra(s).", quantas));
}

void TkmrListarFuncoesUsuarioWorker::ExecuteWorker(TqbProduct& record) {
  record["FuncoesUsuario"].SetAsString("");
  record["FuncoesUsuario"].SetAsString(
      Lembrado(record, "funcoes", [&] { return DeclaracoesDasFuncoes(GetRepositorio()); }));
}

void TkmrMontarScriptPersonalizadoWorker::ExecuteWorker(TqbProduct& record) {
  const bool download = ParaDownload(record);
  const std::string_view funcoes = record["FuncoesUsuario"].AsStringView();
  const std::string_view blocos = record["PascalScriptPersonalizado"].AsStringView();
  const std::string pasta = record["PathScript"].AsString();
  const std::string nome = Format("{%s}.txt", NewGuid());
  record["ScriptFileName"].SetAsString(Format("%s\\%s", pasta, nome));
  if (download) {
    record["Resultado"].SetAsString(ScriptDasRegras(record, funcoes, blocos, download));
  } else {
    // The engine alone reads the file, so it gets the text without the disk: a file made and deleted in one shared
    // folder by every request cost a tenth of the request, and a lock of that folder that the threads waited on. The
    // share of the scripts folder is still mapped, as writing there would, once for an audit.
    Lembrado(record, "unidade-de-rede", [] {
      EnsureNetworkDrive();
      return true;
    });
    const std::string chave =
        Concat("script\n", record["TemplatePascalScript"].AsString(), "\n", funcoes, "\n", blocos);
    script_ = std::make_unique<engine::HeldScript>(
        pasta, nome, Lembrado(record, chave, [&] {
          return ScriptComoExecutado(ScriptDasRegras(record, funcoes, blocos, download));
        }));
  }
}

void TkmrDeletarScriptPersonalizadoWorker::ExecuteWorker(TqbProduct& record) {
  const std::string arquivo = record["ScriptFileName"].AsString();
  if (!engine::HeldScript::Holds(arquivo)) {
    DeleteFile(arquivo);
    ApagarCompilado(arquivo);
  }
  LogDetail("Deletado arquivo: " + arquivo);
}

}  // namespace kmr::service
