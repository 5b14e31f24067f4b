// The infEvento of each kind of event.

#include "nfe/src/common/templates/Modelo.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::templates {

using platform::Concat;

namespace {

// What stands between tpAmb and chNFe.
constexpr std::string_view kAutor = "%s";                // the whole CNPJ or CPF element, as the caller makes it
constexpr std::string_view kAutorDoLeiaute = "{autor}";  // the same in 4.00; in 3.10 a CNPJ element around the number
// Here the caller gives the bare number, since the element is already written; with kAutor the
// same hole takes the whole element.
constexpr std::string_view kCnpj = "<CNPJ>%s</CNPJ>";
constexpr std::string_view kCpf = "<CPF>%s</CPF>";

// One row of the event table. The fields are views, so the text behind them must live until
// InfEvento has joined them into a string of its own.
struct Evento {
  std::string_view nome;
  std::string_view autor;
  std::string_view tipo;  // tpEvento: fixed, or "%s" where the caller gives it
  // Fixed, or "%s" in the two manifestacaodestinatario rows, which adds a hole between nSeqEvento
  // and the details.
  std::string_view descricao;
  std::string_view detalhe;  // the children of detEvento after descEvento
};

// The longer details of the table below.
constexpr char kComprovante[] =
    "<cOrgaoAutor>%s</cOrgaoAutor><tpAutor>%s</tpAutor><verAplic>%s</verAplic><dhEntrega>%s</dhEntrega>"
    "<nDoc>%s</nDoc><xNome>%s</xNome>%s%s<hashComprovante>%s</hashComprovante>"
    "<dhHashComprovante>%s</dhHashComprovante>";
// The bare %s after dhTentativaEntrega and the three after tpMotivo stand between elements, so
// each must be filled with complete elements or with the empty text. They count as holes even when
// empty: this detail takes ten values.
constexpr char kInsucesso[] =
    "<cOrgaoAutor>%s</cOrgaoAutor><verAplic>%s</verAplic><dhTentativaEntrega>%s</dhTentativaEntrega>%s"
    "<tpMotivo>%s</tpMotivo>%s%s%s<hashTentativaEntrega>%s</hashTentativaEntrega>"
    "<dhHashTentativaEntrega>%s</dhHashTentativaEntrega>";
// The correction letter quotes its conditions of use as published, without accents.
constexpr char kCartaDeCorrecao[] =
    "<xCorrecao>%s</xCorrecao><xCondUso>A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do "
    "Convenio S/N, de 15 de dezembro de 1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de "
    "documento fiscal, desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor do "
    "imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da "
    "prestacao; II - a correcao de dados cadastrais que implique mudanca do remetente ou do destinatario; III - a "
    "data de emissao ou de saida.</xCondUso>";

// The number and order of the %s holes in a row are a contract with the code that formats it, so a
// changed row needs its caller changed too. A "%s" as tpEvento adds a hole that a fixed code does
// not have: evento_cancelar.xml takes ten values, eight up to nSeqEvento and then nProt and xJust,
// while eventocce.xml with its fixed 110110 takes seven and then the correction. As the whole text
// is a format string, a literal percent sign must not slip into a description or detail.
constexpr Evento kEventos[] = {
    // name, author, tpEvento, descEvento, the rest of detEvento
    {"evento_cancelar.xml", kAutorDoLeiaute, "%s", "Cancelamento", "<nProt>%s</nProt><xJust>%s</xJust>"},
    {"evento_cancelarpedidoprorrogacao.xml", kAutorDoLeiaute, "%s", "Cancelamento de Pedido de Prorrogacao",
     "<idPedidoCancelado>%s</idPedidoCancelado><nProt>%s</nProt>"},
    {"evento_pedidoprorrogacao.xml", kAutorDoLeiaute, "%s", "Pedido de Prorrogacao", "<nProt>%s</nProt>%s"},
    {"evento_fisco.xml", kAutor, "%s", "Fisco - Prorrogacao ICMS remessa para industrializacao",
     "<idPedido>%s</idPedido>%s"},
    {"evento_manifestacaodestinatariocnpj.xml", kCnpj, "%s", "%s", "<xJust>%s</xJust>"},
    {"evento_manifestacaodestinatariocpf.xml", kCpf, "%s", "%s", "<xJust>%s</xJust>"},
    {"evento_enviocomprovanteentrega.xml", kAutor, "%s", "Comprovante de Entrega da NF-e", kComprovante},
    {"evento_cancelacomprovanteentrega.xml", kAutor, "%s", "Cancelamento Comprovante de Entrega da NF-e",
     "<cOrgaoAutor>%s</cOrgaoAutor><tpAutor>%s</tpAutor><verAplic>%s</verAplic><nProtEvento>%s</nProtEvento>"},
    {"evento_insucessoentrega.xml", kAutor, "%s", "Insucesso na Entrega da NF-e", kInsucesso},
    {"evento_cancelainsucessoentrega.xml", kAutor, "%s", "Cancelamento Insucesso na Entrega da NF-e",
     "<cOrgaoAutor>%s</cOrgaoAutor><verAplic>%s</verAplic><nProtEvento>%s</nProtEvento>"},
    {"evento_conciliacaofinanceira.xml", kAutor, "%s", "ECONF", "<verAplic>%s</verAplic><detPag>%s</detPag>"},
    {"evento_cancelaconciliacaofinanceira.xml", kAutor, "%s", "Cancelamento Conciliação Financeira",
     "<verAplic>%s</verAplic><nProtEvento>%s</nProtEvento>"},
    {"evento_cancelamentodeevento.xml", kAutor, "110001", "Cancelamento de Evento",
     "<cOrgaoAutor>%s</cOrgaoAutor><verAplic>%s</verAplic><tpEventoAut>%s</tpEventoAut><nProtEvento>%s</nProtEvento>"},
    {"eventocce.xml", kAutor, "110110", "Carta de Correcao", kCartaDeCorrecao},
};

// Of the tax reform, but for the cancellation of an event above: each has cOrgaoAutor, tpAutor and verAplic after
// descEvento.
struct EventoDaReforma {
  std::string_view nome;
  // Fixed, or "%s" in the row of evento_manifestacaotransfibs.xml, whose caller gives the code.
  std::string_view tipo;
  std::string_view descricao;
  std::string_view autor;    // tpAutor: fixed, or "%s" where the caller gives it
  std::string_view detalhe;  // what follows verAplic
};

// A row with a fixed tpEvento, a fixed tpAutor and no hole in its detail takes nine values, as
// evento_efetivopagamento.xml does: Id, cOrgao, tpAmb, author, chNFe, dhEvento, nSeqEvento,
// cOrgaoAutor and verAplic. Each "%s" in a row adds one at its own place, so
// evento_manifestacaotransfibs.xml takes twelve. A detail that is only "%s" is filled with markup
// the caller has already built.
constexpr EventoDaReforma kEventosDaReforma[] = {
    // name, tpEvento, descEvento, tpAutor, the rest of detEvento
    {"evento_efetivopagamento.xml", "112110",
     "Informação de efetivo pagamento integral para liberar crédito presumido do adquirente", "1",
     "<indQuitacao>1</indQuitacao>"},
    {"evento_importacaoalczfm.xml", "112120", "Importação em ALC/ZFM não convertida em isenção", "%s", "%s"},
    {"evento_informeperecimentoperca.xml", "112130",
     "Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor", "1", "%s"},
    {"evento_fornecimentonaorealizado.xml", "112140", "Fornecimento não realizado com pagamento antecipado", "1", "%s"},
    {"evento_atualizacaodataentrega.xml", "112150", "Atualização da Data de Previsão de Entrega", "1",
     "<dPrevEntrega>%s</dPrevEntrega>"},
    {"evento_apropriacaocreditopresumido.xml", "211110", "Solicitação de Apropriação de crédito presumido", "1", "%s"},
    {"evento_consumopessoal.xml", "211120", "Destinação de item para consumo pessoal", "%s", "%s"},
    {"evento_perecimentotransporte.xml", "211124",
     "Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente", "2", "%s"},
    {"evento_aceitedebito.xml", "211128", "Aceite de débito na apuração por emissão de nota de crédito", "2",
     "<indAceitacao>%s</indAceitacao>"},
    {"evento_imobilizacaoitem.xml", "211130", "Imobilização de Item", "2", "%s"},
    {"evento_apropriacaocreditocombustivel.xml", "211140", "Solicitação de Apropriação de Crédito de Combustível", "2",
     "%s"},
    {"evento_apropriacaocredito.xml", "211150",
     "Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente", "2", "%s"},
    {"evento_manifestacaotransfibs.xml", "%s",
     "Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de Sucessão", "%s",
     "<indAceitacao>%s</indAceitacao>"},
    {"evento_manifestacaotransfcbs.xml", "212120",
     "Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão", "8",
     "<indAceitacao>%s</indAceitacao>"},
};

// Every infEvento but that of EPEC.
std::string InfEvento(const Evento& evento) {
  // The fields are joined in as plain text, so a "%s" inside one becomes a hole of the result, and
  // {autor} passes through until LoadTemplate fills it. The holes therefore run in document order:
  // Id, cOrgao, tpAmb, author, chNFe, dhEvento, tpEvento if not fixed, nSeqEvento, then those of
  // the description and the detail. The name of the event is not used here.
  return Concat(R"(<infEvento Id="%s"><cOrgao>%s</cOrgao><tpAmb>%s</tpAmb>)", evento.autor,
                "<chNFe>%s</chNFe><dhEvento>%s</dhEvento><tpEvento>", evento.tipo,
                R"(</tpEvento><nSeqEvento>%s</nSeqEvento><verEvento>1.00</verEvento><detEvento versao="1.00">)",
                "<descEvento>", evento.descricao, "</descEvento>", evento.detalhe, "</detEvento></infEvento>");
}

// Signed as it comes, in an evento element that declares no namespace.
std::string AtorInteressado() {
  // The name is left out because InfEvento does not read it; Eventos gives it to the template. The
  // last %s of the detail follows tpAutorizacao directly and takes whole elements or nothing.
  const Evento evento{.autor = kAutor,
                      .tipo = "%s",
                      .descricao = "Ator interessado na NF-e",
                      .detalhe =
                          "<cOrgaoAutor>%s</cOrgaoAutor><tpAutor>%s</tpAutor><verAplic>%s</verAplic><autXML>%s</autXML>"
                          "<tpAutorizacao>%s</tpAutorizacao>%s"};
  // The wrapper adds no hole, so the values are the fourteen of the infEvento inside it.
  return Concat(R"(<evento versao="1.00">)", InfEvento(evento), "</evento>");
}

// The whole evento of one note, with a fixed authority and sequence and room for its signature.
constexpr char kEpec[] =
    R"(<evento xmlns="{nfe}" versao="1.00"><infEvento Id="%s"><cOrgao>91</cOrgao><tpAmb>%s</tpAmb>%s)"
    R"(<chNFe>%s</chNFe><dhEvento>%s</dhEvento><tpEvento>110140</tpEvento><nSeqEvento>1</nSeqEvento>)"
    R"(<verEvento>1.00</verEvento><detEvento versao="1.00"><descEvento>EPEC</descEvento>)"
    R"(<cOrgaoAutor>%s</cOrgaoAutor><tpAutor>1</tpAutor><verAplic>1</verAplic><dhEmi>%s</dhEmi><tpNF>%s</tpNF>)"
    R"(<IE>%s</IE><dest><UF>%s</UF>%s%s<vNF>%s</vNF><vICMS>%s</vICMS><vST>%s</vST></dest></detEvento>)"
    R"(</infEvento><Signature></Signature></evento>)";

}  // namespace

// Gives the two templates with an evento element of their own first, then one for each row of both
// tables. Only the general text of a template is filled, so all states and both layouts share it;
// a 3.10 event differs from a 4.00 one only where {autor} stands, and the number of values stays
// the same.
std::vector<Modelo> Eventos() {
  // The EPEC text keeps {nfe} for LoadTemplate to fill. Its authority, event code and sequence are
  // fixed, which leaves fifteen values, from Id to vST; the two bare %s after UF take whole
  // elements or nothing.
  std::vector<Modelo> modelos = {{"evento_envioatorinteressado.xml", AtorInteressado()}, {"evento_epec.xml", kEpec}};
  for (const Evento& evento : kEventos) modelos.push_back({evento.nome, InfEvento(evento)});
  for (const EventoDaReforma& evento : kEventosDaReforma) {
    // The three elements common to these events go before the row's own detail, so the table need
    // not repeat them. The Evento built below only views this string, which must therefore stay
    // alive until InfEvento returns.
    const std::string detalhe = Concat("<cOrgaoAutor>%s</cOrgaoAutor><tpAutor>", evento.autor,
                                       "</tpAutor><verAplic>%s</verAplic>", evento.detalhe);
    // The author is kAutor for every row, so the caller makes the whole CNPJ or CPF element in
    // 3.10 as well as in 4.00.
    modelos.push_back(
        {evento.nome,
         InfEvento({.autor = kAutor, .tipo = evento.tipo, .descricao = evento.descricao, .detalhe = detalhe})});
  }
  return modelos;
}

}  // namespace kmr::nfe::templates
