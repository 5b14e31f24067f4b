#include "control/Pagina.h"

#include "backends/presenter/kmrPresenterDialogX.h"
#include "control/kmrKestrumClientException.h"
#include "control/kmrKestrumClientX.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::control {

using namespace platform;
using presenter::kBaseUrlMark;

namespace {

constexpr std::string_view kAjuda = "http:\\\\" KESTRUM_HELP_HOST "\\search\\";
constexpr std::string_view kFimDaLista = "</ul></div>";

// A list of a note's messages.
struct TSecao {
  std::string_view membro;
  std::string_view imagem;
  std::string_view titulo;
  std::string_view classe;
  std::string_view inicio_do_link;  // empty when the messages are not linked
};

constexpr TSecao kErros = {"erros", "erro", "O XML contém os seguintes erros:", "erros",
                           R"(<a target="_blank" class="linksErros")"};
constexpr TSecao kRegras = {"validacao", "regras", "Regras de validação:", "regrasvalidacao"};
constexpr TSecao kAlertas = {"alertas", "alerta", " Alertas:", "alertas", R"(<a target="_blank"  class="linksAlerta")"};

std::string Escapar(std::string_view texto) { return ReplaceAll(EscapeMarkup(texto), kBaseUrlMark, "&#35;BaseUrl"); }

std::string Legenda(std::string_view imagem, std::string_view texto) {
  return Format(R"(<img src="%simages/presenterDialog_%s.png" align="middle" /><span class="message">%s</span>)",
                kBaseUrlMark, imagem, Escapar(texto));
}

std::string Item(const TSecao& secao, std::string_view mensagem) {
  std::string item = Concat("<li>", Escapar(mensagem), "</li>");
  const std::string codigo = secao.inicio_do_link.empty() ? "" : GetMessageCode(mensagem);
  if (codigo.empty()) return item;
  return Format(R"(%s href="%s%s\">%s</a>)", secao.inicio_do_link, kAjuda, EncodeUrl(codigo), item);
}

std::string Secao(const TSecao& secao, const Json& nota) {
  const auto& mensagens = nota[secao.membro].Items();
  if (mensagens.empty()) return "";
  std::string html = Format(R"(<div><p>%s</p><ul class="%s">)", Legenda(secao.imagem, secao.titulo), secao.classe);
  for (const Json& mensagem : mensagens) html += Item(secao, mensagem.Text());
  return html.append(kFimDaLista);
}

std::string Nota(const Json& nota, bool exibir_regras) {
  std::string html = Format(R"(<div class="nota"><h5>%s</h5>)", Escapar(nota["ID"].Text()));
  if (const std::string& valido = nota["valido"].Text(); !valido.empty())
    html += Format(R"(<div class="valido">%s</div>)", Legenda("xml_valido", valido));
  return Concat(html, Secao(kErros, nota), exibir_regras ? Secao(kRegras, nota) : "", Secao(kAlertas, nota),
                kFimDaLista);
}

std::string MotivoDaFalha(const Json& relatorio) {
  if (const Json* erros = relatorio.Find("erros")) return erros->IsString() ? erros->Text() : erros->Dump();
  return relatorio["result"].Text() == "false" ? relatorio["mensagem"].Text()
                                               : "Não foi possível realizar a validação.";
}

Json LerRelatorio(std::string_view resposta) {
  try {
    Json relatorio = Json::ParseLenient(resposta);
    if (!relatorio.IsObject()) throw EJsonError("O relatório não é um objeto.");
    return relatorio;
  } catch (const EJsonError&) {
    throw EkmrKestrumClientTransformarEmHTMLException(
        "Não foi possível transformar o JSON em HTML, formato JSON inválido. Utilize a configuração TipoResposta = "
        "trJson.");
  }
}

// A folder named Templates keeps the pages in a subfolder.
std::string PastaDasPaginas(std::string_view diretorio_templates) {
  static const Regex kJaNaSubpasta(R"((?i)templates[\\/]kestrum)");
  if (kJaNaSubpasta.IsMatch(diretorio_templates)) return std::string(diretorio_templates);
  return ReplaceAllText(diretorio_templates, "Templates", "Templates/Kestrum");
}

std::string LerTemplate(std::string_view pasta, std::string_view nome) {
  const std::string arquivo = Concat(pasta, nome);
  try {
    return ReadTextFile(FileExists(arquivo) ? arquivo : Concat(HostFolder(), "DiretorioRegras/", nome));
  } catch (const EInOutError&) {
    throw Exception(Fmt("Arquivo de template %s não foi encontrado.", Concat(HostFolder(), nome)));
  }
}

}  // namespace

std::string BuildJavaScriptResult(std::string_view resposta, bool exibir_regras) {
  static constexpr Replacement kEscapes[] = {
      {"\\", "\\\\"}, {"'", "\\'"},          {"<", "\\x3C"},        {"\r", "\\r"},
      {"\n", "\\n"},  {"\u2028", "\\u2028"}, {"\u2029", "\\u2029"}, {kBaseUrlMark, "\\x23BaseUrl"},
  };
  const std::string_view objeto = TrimView(resposta);
  const std::string aberto = LeftStr(objeto, static_cast<std::ptrdiff_t>(Length(objeto)) - 1);
  return Format(R"(%s,"ExibeRegras": "%d"})", ReplaceEach(aberto, kEscapes), exibir_regras ? -1 : 0);
}

std::string BuildHtmlResult(std::string_view resposta, bool exibir_regras) {
  const Json relatorio = LerRelatorio(resposta);
  if (!relatorio.Find("notas"))
    return Format(R"(<div class="erros">%s</div>)", Legenda("erro", MotivoDaFalha(relatorio)));
  std::string html = R"(<div id="textoResultado">Resultado</div><hr/>)";
  for (const Json& nota : relatorio["notas"].Items()) html += Nota(nota, exibir_regras);
  return html;
}

std::string GetMessageCode(std::string_view mensagem) {
  static const Regex kCodigo(R"((?:Rejeição|Alerta)\[(.*?)\]:)");
  const auto codigo = kCodigo.Find(mensagem);
  return codigo ? Concat(Contains(mensagem, "Rejeição") ? "RejeicaoNFe" : "Alerta", (*codigo)[1]) : "";
}

void TkmrKestrumClientX::ShowHtml(std::string_view json) const {
  const bool javascript = LinguagemResposta == TLinguagem::tlJavaScript;
  const std::string dados = (javascript ? BuildJavaScriptResult : BuildHtmlResult)(json, ExibirRegrasValidacao);
  const std::string pasta = TemplateHtml.empty() ? PastaDasPaginas(diretorio_templates_) : diretorio_templates_;
  const presenter::TkmrPresenterDialogX apresentador{
      .heigthHtml = HeigthHtml, .WidthHtml = WidthHtml, .BaseUrl = pasta.empty() ? HtmlBaseUrl : pasta};
  try {
    const std::string_view nome = javascript ? "index.html" : "indexHTML.html";
    apresentador.Show(dados, TemplateHtml.empty() ? LerTemplate(pasta, nome) : TemplateHtml);
  } catch (const std::exception& erro) {
    throw EkmrKestrumClientException(erro.what());
  }
}

}  // namespace kmr::control
