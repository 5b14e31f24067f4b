// The infEvento of each kind of event.

#include "nfe/src/common/templates/Modelo.h"
#include "nfe/src/common/utils/Texto.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::templates {

using platform::Concat;

namespace {

constexpr std::string_view kCondicaoDeUso =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 e "
    "pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, aliquota, "
    "diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados cadastrais que "
    "implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

struct Evento {
  std::string_view nome;
  std::string_view tipo;  // "%s" where the caller gives it
  std::string_view descricao;
  std::string_view detalhe;       // what follows descEvento, as Campos reads it
  std::string_view autor = "%s";  // likewise
};

constexpr Evento kEventos[] = {
    {"evento_cancelar.xml", "%s", "Cancelamento", "nProt xJust", "{autor}"},
    {"evento_pedidoprorrogacao.xml", "%s", "Pedido de Prorrogacao", "nProt %s", "{autor}"},
    {"evento_cancelarpedidoprorrogacao.xml", "%s", "Cancelamento de Pedido de Prorrogacao", "idPedidoCancelado nProt",
     "{autor}"},
    {"evento_fisco.xml", "%s", "Fisco - Prorrogacao ICMS remessa para industrializacao", "idPedido %s"},
    {"evento_manifestacaodestinatariocnpj.xml", "%s", "%s", "xJust", "CNPJ"},
    {"evento_manifestacaodestinatariocpf.xml", "%s", "%s", "xJust", "CPF"},
    {"evento_enviocomprovanteentrega.xml", "%s", "Comprovante de Entrega da NF-e",
     "cOrgaoAutor tpAutor verAplic dhEntrega nDoc xNome %s%s hashComprovante dhHashComprovante"},
    {"evento_cancelacomprovanteentrega.xml", "%s", "Cancelamento Comprovante de Entrega da NF-e",
     "cOrgaoAutor tpAutor verAplic nProtEvento"},
    {"evento_insucessoentrega.xml", "%s", "Insucesso na Entrega da NF-e",
     "cOrgaoAutor verAplic dhTentativaEntrega %s tpMotivo %s%s%s hashTentativaEntrega dhHashTentativaEntrega"},
    {"evento_cancelainsucessoentrega.xml", "%s", "Cancelamento Insucesso na Entrega da NF-e",
     "cOrgaoAutor verAplic nProtEvento"},
    {"evento_conciliacaofinanceira.xml", "%s", "ECONF", "verAplic detPag"},
    {"evento_cancelaconciliacaofinanceira.xml", "%s", "Cancelamento Conciliação Financeira", "verAplic nProtEvento"},

    // The tax reform
    {"evento_cancelamentodeevento.xml", "110001", "Cancelamento de Evento",
     "cOrgaoAutor verAplic tpEventoAut nProtEvento"},
    {"evento_efetivopagamento.xml", "112110",
     "Informação de efetivo pagamento integral para liberar crédito presumido do adquirente",
     "cOrgaoAutor tpAutor=1 verAplic indQuitacao=1"},
    {"evento_importacaoalczfm.xml", "112120", "Importação em ALC/ZFM não convertida em isenção",
     "cOrgaoAutor tpAutor verAplic %s"},
    {"evento_informeperecimentoperca.xml", "112130",
     "Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor",
     "cOrgaoAutor tpAutor=1 verAplic %s"},
    {"evento_fornecimentonaorealizado.xml", "112140", "Fornecimento não realizado com pagamento antecipado",
     "cOrgaoAutor tpAutor=1 verAplic %s"},
    {"evento_atualizacaodataentrega.xml", "112150", "Atualização da Data de Previsão de Entrega",
     "cOrgaoAutor tpAutor=1 verAplic dPrevEntrega"},
    {"evento_apropriacaocreditopresumido.xml", "211110", "Solicitação de Apropriação de crédito presumido",
     "cOrgaoAutor tpAutor=2 verAplic %s"},
    {"evento_consumopessoal.xml", "211120", "Destinação de item para consumo pessoal",
     "cOrgaoAutor tpAutor verAplic %s"},
    {"evento_perecimentotransporte.xml", "211124",
     "Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente",
     "cOrgaoAutor tpAutor=2 verAplic %s"},
    {"evento_aceitedebito.xml", "211128", "Aceite de débito na apuração por emissão de nota de crédito",
     "cOrgaoAutor tpAutor=2 verAplic indAceitacao"},
    {"evento_imobilizacaoitem.xml", "211130", "Imobilização de Item", "cOrgaoAutor tpAutor=2 verAplic %s"},
    {"evento_apropriacaocreditocombustivel.xml", "211140", "Solicitação de Apropriação de Crédito de Combustível",
     "cOrgaoAutor tpAutor=2 verAplic %s"},
    {"evento_apropriacaocredito.xml", "211150",
     "Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente",
     "cOrgaoAutor tpAutor=2 verAplic %s"},
    {"evento_manifestacaotransfibs.xml", "%s",
     "Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de Sucessão",
     "cOrgaoAutor tpAutor verAplic indAceitacao"},
    {"evento_manifestacaotransfcbs.xml", "212120",
     "Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão",
     "cOrgaoAutor tpAutor=8 verAplic indAceitacao"},
};

// `final` is further XML that closes detEvento.
std::string InfEvento(const Evento& evento, std::string_view final = {}, std::string_view orgao = "%s",
                      std::string_view sequencia = "%s") {
  const std::string cabecalho =
      Concat("cOrgao=", orgao, " tpAmb ", evento.autor, " chNFe dhEvento tpEvento=", evento.tipo,
             " nSeqEvento=", sequencia, " verEvento=1.00");
  return Concat(R"(<infEvento Id="%s">)", Campos(cabecalho), R"(<detEvento versao="1.00">)",
                MontarTag("descEvento", evento.descricao), Campos(evento.detalhe), final, "</detEvento></infEvento>");
}

std::string CartaDeCorrecao() {
  return InfEvento({.tipo = "110110", .descricao = "Carta de Correcao", .detalhe = "xCorrecao"},
                   MontarTag("xCondUso", kCondicaoDeUso));
}

std::string AtorInteressado() {
  const Evento evento{.tipo = "%s",
                      .descricao = "Ator interessado na NF-e",
                      .detalhe = "cOrgaoAutor tpAutor verAplic autXML tpAutorizacao %s"};
  return Concat(R"(<evento versao="1.00">)", InfEvento(evento), "</evento>");
}

std::string Epec() {
  const Evento evento{
      .tipo = "110140", .descricao = "EPEC", .detalhe = "cOrgaoAutor tpAutor=1 verAplic=1 dhEmi tpNF IE"};
  const std::string destinatario = MontarTag("dest", Campos("UF %s%s vNF vICMS vST"));
  return Raiz("evento", "1.00", InfEvento(evento, destinatario, "91", "1") + "<Signature></Signature>");
}

}  // namespace

std::vector<Modelo> Eventos() {
  std::vector<Modelo> modelos = {{"eventocce.xml", CartaDeCorrecao()},
                                 {"evento_envioatorinteressado.xml", AtorInteressado()},
                                 {"evento_epec.xml", Epec()}};
  for (const Evento& evento : kEventos) modelos.push_back({evento.nome, InfEvento(evento)});
  return modelos;
}

}  // namespace kmr::nfe::templates
