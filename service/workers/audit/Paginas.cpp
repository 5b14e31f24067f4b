#include "service/workers/audit/Paginas.h"

#include "nfe/src/common/utils/Pastas.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "service/kmrKestrumNFeException.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/utils/ResultadoDoLote.h"
#include "service/workers/audit/Auditoria.h"
#include "service/workers/audit/Linhas.h"

namespace kmr::service {

using namespace platform;

namespace {

using EFalhaDaPagina = EkmrKestrumNFeAuditoriaGerarMensagensHTMLException;
constexpr std::string_view kFalhaDaPagina = "Não foi possível gerar o conteudo do HTML: ";

// Templates may style these pieces, so they stay as they are, slips included. The first "%s" of one with an icon is the
// address of the icons.
constexpr std::string_view kNotas =
    R"(<div id="qtd_notas"><img src="%s/notas.png" name="notas" style="float: left; margin-rigth:10px;"/>)"
    R"(<p>Quantidade de Notas Avaliadas: %d.</p></div>)";
constexpr std::string_view kSemNotas =
    R"(<div id="qtd_notas"><img src="%s/notas.png" name="notas" style="float: left;margin-rigth:10px;"/>)"
    R"(<p style="color:red;">Não existem notas válidas à serem auditadas no arquivo solicitado.</p></div>)";
constexpr std::string_view kFalhaDeEsquema =
    R"(<div id="falha_esquema"><img src="%s/ico-error.png" name="notas" )"
    R"(style="float: left; width: 22px; height: 22px;margin-rigth:10px;"/><p>Existem falhas de esquema.</p></div>)";
constexpr std::string_view kAssinaturaInvalida =
    R"(<div id="assinatura_invalida"><img src="%s/ico-error.png" style="float: left; width: 22px; height: 22px;"/>)"
    R"(<p>Existem assinaturas inválidas.</p></div>)";
constexpr std::string_view kTodasValidas =
    R"(<div id="notas_validas"><img src="%s/ico-ok.png" name="notas_validas" )"
    R"(style="float: left; width: 22px; height: 22px;margin-rigth:10px;"/><p>Todas as notas estão válidas.</p></div>)";
constexpr std::string_view kQuantidadeDeAlertas =
    R"(<div id="qtd_alertas"><img src="%s/ico-alert.png" name="notas" )"
    R"(style="float: left; width: 22px; height: 22px";margin-rigth:10px;/><p>Quantidade de Alertas: %d)";
constexpr std::string_view kItemDeAlerta = R"(<li class="alertas" style="margin-left: 25px;list-style-type:none;)"
                                           "\t"
                                           R"(color: chocolate; font-weight: bold">%s</li>)";
constexpr std::string_view kQuantidadeDeRejeicoes =
    R"(<div id="qtd_rejeicoes"><img src="%s/ico-error.png" name="notas" )"
    R"(style="float: left; width: 22px; height: 22px;margin-rigth:10px;"/><p>Quantidade de Rejeições: %d)";
constexpr std::string_view kItemDeRejeicao = R"(<li class="rejeicoes" style="margin-left: 25px;list-style-type:none;)"
                                             "\t"
                                             R"(color: #FE2C2D; font-weight: bold">%s</li>)";
constexpr std::string_view kLink = R"(<a href="%s/AuditoriaCompleta/index.html?id=%s&qtdxml=%d" )"
                                   R"(style="color: red; background: yellow">Adquira sua auditoria completa</a>)";
constexpr std::string_view kAbreNota = R"(<div class="nota" style="border-bottom: 1px dotted black"><h4>%s</h4>)";
constexpr std::string_view kNotaValida =
    R"(<div class="valido"><img src="%s/ico-ok.png" align="middle" /><span class="message">%s</span></div>)";
constexpr std::string_view kErros =
    R"(<div><p><img src="%s/ico-error.png" name="notas" )"
    R"(style="float: left; width: 22px; height: 22px;margin-rigth:10px;"/>)"
    R"(<span class="message">O XML contém os seguintes erros:</span></p>)"
    R"(<ul class="erros" style="color: red; font-weight: bold; font-size: 12px;">%s</ul></div>)";
constexpr std::string_view kRegras =
    R"(<div><p><img src="%s/ico-important.png" name="notas" )"
    R"(style="float: left; width: 22px; height: 22px;margin-rigth:10px;"/>)"
    R"(<span class="message">Regras de validação:</span></p>)"
    R"(<ul class="regrasvalidacao" style="color: purple; font-weight: bold;font-size: 12px;">%s</ul></div>)";
constexpr std::string_view kAlertas =
    R"(<div><p><img src="%s/ico-alert.png" name="notas" )"
    R"(style="float: left; width: 22px; height: 22px";margin-rigth:10px;/><span class="message"> Alertas:</span></p>)"
    R"(<ul class="alertas" style="color: chocolate; font-weight: bold;font-size: 12px;">%s</ul></div>)";

int Contagem(const Json& auditoria, std::string_view chave) { return StrToInt(auditoria[0][chave].Text()); }

// Without the setting, the installed icons, which show only on this machine.
std::string EnderecoDasImagens() {
  std::string configurado = GetKestrumNFeConfig().ReadString("UrlImagensAuditoria");
  if (!configurado.empty()) return configurado;
  return Concat("file://", ReplaceAllText(EncodeUrl(HostFolder()), "%2F", "/"), "images/kestrumemail");
}

}  // namespace

struct TPaginasDaAuditoria::TCategoria {
  std::string_view contagem;  // its key among the counts
  std::size_t posicao;        // of its sample in the summary
  std::string_view nome;
  std::string_view abertura;
  std::string_view dentre;
  std::string_view item;
  std::string_view falha;
};

TPaginasDaAuditoria::TPaginasDaAuditoria(std::string_view arquivo_html) : imagens_(EscapeMarkup(EnderecoDasImagens())) {
  const std::string arquivo = nfe::ResolverCaminhoExecutavel(arquivo_html);
  if (!FileExists(arquivo)) throw Exception("Não foi possível abrir o arquivo HTML. ");
  modelo_ = ReadTextFile(arquivo);
}

std::string TPaginasDaAuditoria::GerarMensagemEmail(std::string_view resumo, std::string_view colecao,
                                                    std::string_view endereco, std::string_view handle) const {
  return WrapFailure<EFalhaDaPagina>(kFalhaDaPagina, [&] {
    const Json auditoria = Json::ParseLenient(resumo)["auditoria"];
    const int exibicoes = GetKestrumNFeConfig().ReadInteger("QuantidadeExibicoes");
    const bool mostra_tudo = Contagem(auditoria, "rejeicao") < exibicoes && Contagem(auditoria, "alertas") < exibicoes;
    const std::string link = Format(kLink, EscapeMarkup(endereco), EscapeMarkup(handle), Contagem(auditoria, "notas"));
    const std::string corpo = GerarCorpoDoEmail(auditoria, LinhasDaAuditoria().assinatura.IsMatch(colecao));
    return Preencher(corpo, mostra_tudo || handle.empty() ? "" : link);
  });
}

std::string TPaginasDaAuditoria::GerarCorpoDoEmail(const Json& auditoria, bool assinatura_invalida) const {
  const int notas = Contagem(auditoria, "notas");
  if (notas <= 0) return Format(kSemNotas, imagens_);
  std::string corpo = Format(kNotas, imagens_, notas);
  const bool falha_de_esquema = Contagem(auditoria, "falhaesquema") > 0;
  if (falha_de_esquema) corpo += Format(kFalhaDeEsquema, imagens_);
  if (assinatura_invalida) corpo += Format(kAssinaturaInvalida, imagens_);
  const bool rejeitadas = falha_de_esquema || assinatura_invalida || Contagem(auditoria, "rejeicao") > 0;
  corpo += rejeitadas ? GerarDivRejeicoes(auditoria) : Format(kTodasValidas, imagens_);
  return corpo + GerarDivAlertas(auditoria);
}

std::string TPaginasDaAuditoria::GerarDivAlertas(const Json& auditoria) const {
  return GerarDiv(auditoria, {"alertas", 1, "Alertas", kQuantidadeDeAlertas, ", dentre eles:</p>", kItemDeAlerta,
                              "Erro ao montar Div de Alertas: "});
}

std::string TPaginasDaAuditoria::GerarDivRejeicoes(const Json& auditoria) const {
  return GerarDiv(auditoria, {"rejeicao", 2, "Rejeicoes", kQuantidadeDeRejeicoes, ", dentre elas:</p>", kItemDeRejeicao,
                              "Erro ao montar Div de Rejeição: "});
}

std::string TPaginasDaAuditoria::GerarDiv(const Json& auditoria, const TCategoria& categoria) const {
  int quantidade = 0;
  int indice = 0;
  try {
    const Json& amostra = auditoria[categoria.posicao][categoria.nome];
    quantidade = StrToInt(amostra["quantidade"].Text());
    std::string div = Format(categoria.abertura, imagens_, Contagem(auditoria, categoria.contagem));
    div += quantidade > 0 ? categoria.dentre : ".</p>";
    for (; indice < quantidade; ++indice) {
      div += Format(categoria.item, EscapeMarkup(amostra["mensagens"].Items().at(indice).Text()));
    }
    return div + "</div>";
  } catch (const std::exception&) {
    throw EFalhaDaPagina(Format("%s%d|cont: %d", categoria.falha, quantidade - 1, indice));
  }
}

std::string TPaginasDaAuditoria::GerarRelatorioCompleto(std::string_view colecao) const {
  if (TrimView(colecao).empty()) return Preencher(Format(kSemNotas, imagens_), "");
  const std::vector<std::string_view> arquivos = Split(colecao, kMarcadorAuditoria);
  std::string corpo;
  for (std::size_t i = 0; i + 1 < arquivos.size(); ++i) {
    if (arquivos[i].empty()) continue;
    const std::vector<std::string_view> notas = Split(arquivos[i], Concat("\n", kDelimitadorLote));
    for (std::size_t j = 0; j < notas.size(); ++j) {
      try {
        corpo += GerarHtmlNota(notas[j]);
      } catch (const std::exception& erro) {
        throw EFalhaDaPagina(Format("%s%si=%dj=%d", kFalhaDaPagina, erro.what(), i, j));
      }
    }
  }
  return Preencher(corpo, "");
}

std::string TPaginasDaAuditoria::GerarHtmlNota(std::string_view nota) const {
  const TLinhasDaAuditoria& linhas = LinhasDaAuditoria();
  const auto primeira = [&](const Regex& linha) { return EscapeMarkup(linha.Extract(nota, 0)); };

  std::string erros = GerarItensLista(linhas.rejeicao.FindAll(nota));
  if (linhas.esquema.IsMatch(nota)) erros += "<li>Existem falhas de esquema</li>";
  if (linhas.assinatura.IsMatch(nota)) erros += Concat("<li>", primeira(linhas.assinatura), "</li>");

  const std::string valida = primeira(linhas.valida);
  std::string secao = Format(kAbreNota, primeira(linhas.titulo));
  secao += valida.empty() ? Format(kErros, imagens_, erros) : Format(kNotaValida, imagens_, valida);
  if (linhas.regra.IsMatch(nota)) secao += Format(kRegras, imagens_, GerarItensLista(linhas.regra.FindAll(nota)));
  if (linhas.alerta.IsMatch(nota)) secao += Format(kAlertas, imagens_, GerarItensLista(linhas.alerta.FindAll(nota)));
  return secao + "</div>";
}

std::string TPaginasDaAuditoria::GerarItensLista(const std::vector<RegexMatch>& linhas) {
  std::string itens;
  for (const RegexMatch& linha : linhas) itens += Concat("<li>", EscapeMarkup(linha[0]), "</li>");
  return itens;
}

std::string TPaginasDaAuditoria::Preencher(std::string_view corpo, std::string_view link) const {
  static const Regex kMarcador("%s|%link");
  bool falta_corpo = true;
  bool falta_link = true;
  return kMarcador.Replace(modelo_, [&](const RegexMatch& marcador) {
    const bool do_corpo = marcador[0] == "%s";
    if (!std::exchange(do_corpo ? falta_corpo : falta_link, false)) return std::string(marcador[0]);
    return std::string(do_corpo ? corpo : link);
  });
}

}  // namespace kmr::service
