// Correction, cancellation, EPEC, deadline extension with its answer, and the recipient's manifestation.

#include <span>

#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/events/kinds/Tipo.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::eventos {

using namespace platform;

namespace {

constexpr std::string_view kErroDeEnvio = R"(Um problema foi encontrado durante a geração do XML de envio: "%s")";
constexpr unsigned kTextoMinimo = 15;

std::string Correcao(const Dados& dados) {
  return ReplaceEach(EscaparEntidadesXml(dados.texto), {{"\u2013", "&#8208;"}, {kCrLf, " "}, {"\r", " "}, {"\n", " "}});
}

std::string MontarItensPedido(const Dados& dados) {
  const auto& [itens, quantidades] = *dados.prorrogacao;
  if (quantidades.size() < itens.size())
    throw EListError(Fmt("O item %s não tem quantidade.", itens[quantidades.size()]));
  std::string xml;
  for (std::size_t i = 0; i < itens.size(); ++i) {
    xml += Format(R"(<itemPedido numItem="%s"><qtdeItem>%s</qtdeItem></itemPedido>)", Escapar(itens[i]),
                  Escapar(quantidades[i]));
  }
  return xml;
}

std::string PedidoCancelado(const Dados& dados) {
  return Format("ID%s%s%2.2d", dados.tp_evento == "111502" ? "111500" : "111501", dados.chave, dados.sequencia);
}

bool RespondeAoPedido(const Dados& dados) { return IsOneOf(dados.tp_evento, {"411500", "411501"}); }

// One item's, or the whole cancellation's: the decision, its reason and any further text.
std::string Decisao(std::string_view tag, std::span<const std::string> campos) {
  return Concat(MontarTag(tag, Escapar(campos[0])), MontarTag("justStatus", Escapar(campos[1])),
                campos[2].empty() ? "" : MontarTag("justStaOutra", Escapar(campos[2])));
}

std::string RespostaDoFisco(const Dados& dados) {
  if (!RespondeAoPedido(dados)) return MontarTag("respCancPedido", Decisao("statCancPedido", dados.cancelamento));
  std::string xml = MontarTag("statPrazo", Escapar(dados.stat_prazo));
  for (const Item& item : dados.itens) {
    xml += Format(R"(<itemPedido numItem="%s">%s</itemPedido>)", Escapar(item[0]),
                  Decisao("statPedido", std::span(item).subspan(1)));
  }
  return MontarTag("respPedido", xml);
}

std::string DescricaoDaManifestacao(const Dados& dados) { return DescEventoManifestacao(StrToInt(dados.tp_evento)); }

std::string SemJustificativa(std::string_view xml, const Dados& dados) {
  return ReplaceAll(xml, MontarTag("xJust", Escapar(dados.texto)), "");
}

Regras DeCancelamento() {
  return Juntar({DadosBasicos(),
                 {{Vazio(&Dados::protocolo), "Código do Protocolo não pode ser vazio.",
                   Lancar<EkmrNFeEventosNumeroProtException>}}});
}

Tipo CartaDeCorrecao() {
  const Regras texto = {
      {Vazio(&Dados::texto), "Favor preencher o Texto de Correção"},
      {TamanhoFora(&Dados::texto, kTextoMinimo), "O Texto de Correção deve ter no mínimo 15 Caracteres"}};
  return {"110110",
          {.modelo = "eventoCCe.xml",
           .regras = Juntar({Chave(), Orgao(), Cnpj(), texto, {SequenciaAte20(), DataValida(), FusoValido()}}),
           .lacunas = {Sequencia, Correcao},
           .erro = kErroDeEnvio},
          {"ENVIOCCE", "env-lot", "rec", Rota::kCartaDeCorrecao, true},
          {.sufixo = "-cce.xml",
           .aceitos = {"135"},
           .nao_autorizado = "Não foi possível gerar o XML Destinatário: A CCe não está autorizada."}};
}

// Its sender is EnviarCancelamentoEvento, which names its own command and logs.
Tipo Cancelamento() {
  return {.codigo = "110111",
          .montagem = {.modelo = "evento_cancelar.xml",
                       .orgao_da_uf = true,
                       .apara_fuso = false,
                       .regras = DeCancelamento(),
                       .lacunas = {&Dados::tp_evento, Sequencia, &Dados::protocolo, &Dados::texto}},
          .copia = {.sufixo = "-caneve.xml", .aceitos = {"135", "155"}}};
}

// Its fields come from the notes, so Epec.cpp fills the template.
Tipo Epec() {
  const Regra lote{NaoNumerico(&Dados::id_lote), "idLote deve conter apenas números."};
  return {.codigo = "110140",
          .montagem = {.modelo = "evento_epec.xml",
                       .regras = Juntar({{lote}, Cnpj(), {DataValida(), FusoValido()}}),
                       .erro = R"(Um problema foi encontrado durante a geração do XML de evento EPEC: "%s")"},
          .envio = {.log_envio = "epec-env", .log_retorno = "epec-ret"},
          .copia = {.sufixo = "-epec.xml",
                    .aceitos = {"136"},
                    .modelo = "manxmlevento_dest.xml",
                    .nao_autorizado = "Não foi possível gerar o XML Destinatário: O EPEC não está autorizado."}};
}

// Serves the second request, 111501, too.
Tipo PedidoDeProrrogacao() {
  const Regras tipo = {{EmBranco(&Dados::tp_evento), "Favor preencher tpEvento."},
                       {NaoNumerico(&Dados::tp_evento), "tpEvento deve conter apenas números."}};
  return {
      "111500",
      {.modelo = "evento_pedidoprorrogacao.xml",
       .tipo_informado = true,
       .regras = Juntar({Chave(), Orgao(), ItensDaProrrogacao(), {SequenciaAte20(), DataValida(), FusoValido()}, tipo}),
       .lacunas = {&Dados::tp_evento, Sequencia, &Dados::protocolo, MontarItensPedido},
       .erro = kErroDeEnvio},
      {"ENVIAPEDIDOPRORROGACAO", "eppenv-lot", "epprec", Rota::kPropria, true},
      {.aceitos = {}}};
}

// Serves 111503 too.
Tipo CancelamentoDeProrrogacao() {
  return {.codigo = "111502",
          .montagem = {.modelo = "evento_cancelarpedidoprorrogacao.xml",
                       .tipo_informado = true,
                       .orgao_da_uf = true,
                       .apara_fuso = false,
                       .regras = DeCancelamento(),
                       .lacunas = {&Dados::tp_evento, Sequencia, PedidoCancelado, &Dados::protocolo}},
          .envio = {.log_envio = "canepp-env", .log_retorno = "canepp-ret"}};
}

// The tax authority's own answer to a request or to its cancellation; serves 411501 to 411503 too. It travels as a
// request does, but the schema of that lot admits only the taxpayer's codes.
Tipo RespostaAProrrogacao() {
  const Regras resposta = {{DiferenteDe(&Dados::tp_evento, {"411500", "411501", "411502", "411503"}),
                            "tpEvento deve ser 411500, 411501, 411502 ou 411503."},
                           {[](const Dados& dados) { return RespondeAoPedido(dados) && dados.itens.empty(); },
                            "Nenhum item informado para o evento."}};
  return {"411500",
          {.modelo = "evento_fisco.xml",
           .tipo_informado = true,
           .regras = Juntar({Chave(), Orgao(), Cnpj(), {SequenciaAte20(), DataValida(), FusoValido()}, resposta}),
           .lacunas = {&Dados::tp_evento, Sequencia, &Dados::id_pedido, RespostaDoFisco},
           .erro = kErroDeEnvio},
          {"ENVIOEVENTOFISCO", "eppenv-lot", "epprec", Rota::kPropria, true},
          {.aceitos = {}}};
}

// The template depends on the recipient's document.
Tipo Manifestacao(std::string_view codigo, std::string_view sufixo) {
  return {codigo,
          {.orgao_da_uf = true,
           .regras = DadosBasicos(),
           .lacunas = {&Dados::tp_evento, Sequencia, DescricaoDaManifestacao, &Dados::texto},
           .acabamento = SemJustificativa},
          {"ENVIOMANDEST", "mandest-env", "mandest-ret"},
          {.sufixo = sufixo,
           .modelo = "manxmlevento_dest.xml",
           .nao_autorizado = "Não foi possível gerar o XML Destinatário: A Manifestação não está autorizada."}};
}

Tipo OperacaoNaoRealizada() {
  Tipo tipo = Manifestacao("210240", "-or-mde.xml");
  tipo.montagem.regras.push_back({[](const Dados& dados) { return Length(TrimView(dados.texto)) < kTextoMinimo; },
                                  "Justificativa deve possuir no mínimo 15 caracteres.",
                                  Lancar<EkmrNFeEventosJustificativaInvalidException>});
  tipo.montagem.acabamento = nullptr;
  return tipo;
}

}  // namespace

std::vector<Tipo> TiposDaNota() {
  return {CartaDeCorrecao(),
          Cancelamento(),
          Epec(),
          PedidoDeProrrogacao(),
          CancelamentoDeProrrogacao(),
          RespostaAProrrogacao(),
          Manifestacao("210200", "-co-mde.xml"),
          Manifestacao("210210", "-ci-mde.xml"),
          Manifestacao("210220", "-do-mde.xml"),
          OperacaoNaoRealizada()};
}

}  // namespace kmr::nfe::eventos
