#include <gmock/gmock.h>

#include <map>

#include "nfe/src/common/kmrNFeData.h"
#include "nfe/src/common/kmrNFeTemplates.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "platform/runtime/Regex.h"
#include "platform/xml/Schema.h"
#include "tests/support/EngineData.h"
#include "tests/support/Keys.h"
#include "tests/support/Notes.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using enum TVersaoManual;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

const std::string kChave = "35260111222333000181550010000000011000000019";
const std::string kMomento = "2026-01-15T10:00:00-03:00";
const std::string kProtocolo = "135260000000001";
const std::string kAutor = "<CNPJ>11222333000181</CNPJ>";
const std::string kHash = "DGTa0m6/dOui5S46nfHyqifBZ1U=";

// A good value for the hole of each element; "1" serves those that are not listed.
const std::map<std::string, std::string, std::less<>> kValores = {
    {"cUF", "35"},
    {"cUFAutor", "35"},
    {"cOrgao", "35"},
    {"cOrgaoAutor", "35"},
    {"UF", "SP"},
    {"CNPJ", "11222333000181"},
    {"CPF", "52998224725"},
    {"IE", "111222333"},
    {"chNFe", kChave},
    {"ano", "26"},
    {"mod", "55"},
    {"GTIN", "4006381333931"},
    {"nRec", kProtocolo},
    {"nProt", kProtocolo},
    {"nProtEvento", kProtocolo},
    {"dhEvento", kMomento},
    {"dhEmi", kMomento},
    {"dhEntrega", kMomento},
    {"dhTentativaEntrega", kMomento},
    {"dhHashComprovante", kMomento},
    {"dhHashTentativaEntrega", kMomento},
    {"hashComprovante", kHash},
    {"hashTentativaEntrega", kHash},
    {"dPrevEntrega", "2026-02-01"},
    {"nDoc", "12345"},
    {"xNome", "Maria"},
    {"tpEventoAut", "112110"},
    {"autXML", kAutor},
    {"idPedidoCancelado", "ID111500" + kChave + "01"},
    {"descEvento", "Operacao nao Realizada"},
    {"xJust", "Justificativa de teste"},
    {"xCorrecao", "Correção de teste 1"},
    {"detPag", "<tPag>01</tPag><vPag>1.00</vPag><dPag>2026-01-15</dPag>"}};

struct Caso {
  std::string xsd;                  // without its version; for an event, its code
  std::vector<std::string> soltos;  // for the holes that are not an element's content
};

class Templates : public testing::TestWithParam<std::tuple<TVersaoManual, std::string>> {
 protected:
  std::string Preencher(std::string_view nome, const Caso& caso = {}) const {
    static const Regex kLacuna(R"re(<(\w+)>%[sd]</\1>|Id="%s"|(?<=</tpAmb>|</ano>|DEST</xServ>|NFE</xServ>)(%s)|%s)re");
    const std::string modelo = TkmrNFeTemplates::LoadTemplate(versao, uf, nome);
    const std::string id = Contains(modelo, "<infInut") ? "ID35261122233300018155001000000001000000001"
                                                        : Concat("ID", caso.xsd, kChave, "01");
    std::size_t solto = 0;
    return kLacuna.Replace(modelo, [&](const RegexMatch& lacuna) -> std::string {
      if (lacuna[0].starts_with("Id")) return "Id=\"" + id + "\"";
      if (!lacuna[2].empty()) return kAutor;
      if (lacuna[1].empty()) return solto < caso.soltos.size() ? caso.soltos[solto++] : "";
      if (lacuna[1] == "tpEvento") return MontarTag("tpEvento", caso.xsd);
      if (lacuna[1] == "tpAutor" && caso.xsd == "212110") return "<tpAutor>8</tpAutor>";
      return MontarTag(lacuna[1], kValores.contains(lacuna[1]) ? kValores.find(lacuna[1])->second : "1");
    });
  }

  std::string Assinar(std::string_view moldura, const std::string& xml) const {
    return test::Signed(Preencher(moldura, {.soltos = {xml}}), GetIdNota(xml));
  }

  static bool Valido(XmlNode raiz, std::string_view xsd) {
    const std::string arquivo = Format("%s/%s_v%s.xsd", test::SchemaPackage("pl_010c"), xsd, raiz.Attribute("versao"));
    return FileExists(arquivo) && LoadSchema(arquivo)->Validate(XmlDocument::CopyOf(raiz)).empty();
  }

  const test::HostFolder host;
  const TVersaoManual versao = std::get<0>(GetParam());
  const std::string uf = std::get<1>(GetParam());
  const std::string_view layout = versao == vm50a ? "3.10" : "4.00";
};

TEST_P(Templates, AllAreWellFormedAndCompact) {
  static const Regex kSobra(R"(>\s+<|[{}])");
  const std::vector<std::string_view> nomes = TkmrNFeTemplates::Nomes();
  EXPECT_EQ(std::set(nomes.begin(), nomes.end()).size(), 71);
  for (const std::string_view nome : nomes) {
    const std::string xml = Preencher(UpperCase(nome), {.soltos = {nome == "pedido_inutilizarnf.xml" ? "<a/>" : ""}});
    const auto documento = XmlDocument::TryParse(xml);
    ASSERT_TRUE(documento) << nome << ": " << xml;
    EXPECT_FALSE(kSobra.IsMatch(xml)) << xml;
    if (nome.ends_with(".soap")) {
      EXPECT_EQ(documento->Root().Child("Body").NamespaceUri(), kSoap12Namespace) << nome;
      EXPECT_THAT(documento->Root().Child("Body").Child().NamespaceUri(), HasSubstr("/nfe/wsdl/")) << nome;
    }
  }
  EXPECT_EQ(TkmrNFeTemplates::LoadTemplate(versao, uf, "pedido_cancelarnf.xml"), "");
}

TEST_P(Templates, RequestsLotsAndCopiesPassTheirXsd) {
  const std::string nota = Assinar("assinar_nota.xml", ElementoXml("infNFe", test::UnsignedNote({.layout = layout})));
  const std::string inutilizacao = Assinar("assinar_inutilizacao.xml", Preencher("infinut_inutilizarnf.xml"));
  const std::string evento = Assinar("assinarevento.xml", Preencher("evento_cancelar.xml", {"110111"}));
  const std::string origem = "<tpAmb>2</tpAmb><verAplic>1</verAplic>";
  const std::string status = "<cStat>100</cStat><xMotivo>Aceito</xMotivo>";
  const std::string recebido = MontarTag("dhRecbto", kMomento);
  const std::string protocolo = MontarTag("infProt", origem + MontarTag("chNFe", kChave) + recebido + status);
  const std::string ret_inut = Format(R"(<retInutNFe versao="%s"><infInut>%s%s<cUF>35</cUF>%s</infInut></retInutNFe>)",
                                      layout, origem, status, recebido);
  const std::string ret_evento = Format(R"(<retEvento versao="1.00"><infEvento>%s<cOrgao>35</cOrgao>%s)"
                                        "<dhRegEvento>%s</dhRegEvento></infEvento></retEvento>",
                                        origem, status, kMomento);
  const std::map<std::string, Caso> casos = {
      {"pedido_status.xml", {"consStatServ"}},
      {"pedido_consultanf.xml", {"consSitNFe"}},
      {"pedido_consultarecibo.xml", {"consReciNFe"}},
      {"pedido_consultacadastro.xml", {"consCad", {kAutor}}},
      {"pedido_inutilizarnf.xml", {"inutNFe", {inutilizacao}}},
      {"pedido_enviarnota.xml", {"enviNFe", {nota}}},
      {"consulta_gtin.xml", {"consGTIN"}},
      {"consulta_distribuicaodfe.xml", {"distDFeInt", {kAutor, MontarTag("consChNFe", MontarTag("chNFe", kChave))}}},
      {"consulta_nfdestinadas.xml", {"consNFeDest"}},
      {"evento_downloadnfe.xml", {"downloadNFe", {MontarTag("chNFe", kChave)}}},
      {"evento_envio.xml", {"envEvento", {evento}}},
      {"enviocce.xml", {"envEvento", {evento}}},
      {"envioepec.xml", {"envEvento", {evento}}},
      {"envio_manifestacaodestinatario.xml", {"envEvento", {evento}}},
      {"evento_enviocancelar.xml", {"envEventoCancNFe", {evento}}},
      {"envioxml_dest.xml", {"procNFe", {nota, protocolo}}},
      {"resposta_eventodownloadnfe.xml",
       {"procNFe", {nota, Format(R"(<protNFe versao="%s">%s</protNFe>)", layout, protocolo)}}},
      {"inutxml_dest.xml", {"procInutNFe", {inutilizacao, ret_inut}}},
      {"eventoxml_dest.xml", {"procEventoNFe", {evento, ret_evento}}},
  };
  for (const auto& [nome, caso] : casos) {
    const std::string xml = Preencher(nome, caso);
    // The national lot of layout 4.00 has no indSinc, which the XSD demands.
    const bool sem_ind_sinc = nome == "pedido_enviarnota.xml" && uf == "AN" && versao == vm60;
    EXPECT_EQ(Valido(XmlDocument::Parse(xml).Root(), caso.xsd), !sem_ind_sinc) << xml;
  }
}

TEST_P(Templates, EventsPassTheXsdOfTheLotAndOfTheirKind) {
  REQUIRE_CORPUS();
  const auto item = [](std::string_view grupo, std::string_view estoque, std::string_view resto = {}) {
    return Format(R"(<%s nItem="1"><vIBS>1</vIBS><vCBS>1</vCBS><gControleEstoque>%s</gControleEstoque>%s</%0:s>)",
                  grupo, estoque, resto);
  };
  const auto medida = [](std::string_view nome) { return Format("<q%s>1</q%0:s><u%0:s>UN</u%0:s>", nome); };
  const std::map<std::string, Caso> casos = {
      {"eventocce.xml", {"110110"}},
      {"evento_cancelar.xml", {"110111"}},
      {"evento_enviocomprovanteentrega.xml", {"110130"}},
      {"evento_cancelacomprovanteentrega.xml", {"110131"}},
      {"evento_epec.xml", {"110140", {kAutor}}},
      {"evento_envioatorinteressado.xml", {"110150"}},
      {"evento_insucessoentrega.xml", {"110192"}},
      {"evento_cancelainsucessoentrega.xml", {"110193"}},
      {"evento_conciliacaofinanceira.xml", {"110750"}},
      {"evento_cancelaconciliacaofinanceira.xml", {"110751"}},
      {"evento_pedidoprorrogacao.xml", {"111500", {R"(<itemPedido numItem="1"><qtdeItem>1</qtdeItem></itemPedido>)"}}},
      {"evento_cancelarpedidoprorrogacao.xml", {"111502"}},
      {"evento_manifestacaodestinatariocnpj.xml", {"210240"}},
      {"evento_manifestacaodestinatariocpf.xml", {"210240"}},
      {"evento_cancelamentodeevento.xml", {"110001"}},
      {"evento_efetivopagamento.xml", {"112110"}},
      {"evento_importacaoalczfm.xml", {"112120", {item("gConsumo", "<qtde>1</qtde><unidade>UN</unidade>")}}},
      {"evento_informeperecimentoperca.xml",
       {"112130", {item("gPerecimento", medida("Perecimento") + "<vIBS>1</vIBS><vCBS>1</vCBS>")}}},
      {"evento_fornecimentonaorealizado.xml", {"112140", {item("gItemNaoFornecido", medida("NaoFornecida"))}}},
      {"evento_atualizacaodataentrega.xml", {"112150"}},
      {"evento_apropriacaocreditopresumido.xml", {"211110", {R"(<gCredPres nItem="1"><vBC>1</vBC></gCredPres>)"}}},
      {"evento_consumopessoal.xml",
       {"211120",
        {item("gConsumo", medida("Consumo"),
              MontarTag("DFeReferenciado", MontarTag("chaveAcesso", kChave) + "<nItem>1</nItem>"))}}},
      {"evento_perecimentotransporte.xml", {"211124", {item("gPerecimento", medida("Perecimento"))}}},
      {"evento_aceitedebito.xml", {"211128"}},
      {"evento_imobilizacaoitem.xml", {"211130", {item("gImobilizacao", medida("Imobilizado"))}}},
      {"evento_apropriacaocreditocombustivel.xml", {"211140", {item("gConsumoComb", medida("Comb"))}}},
      {"evento_apropriacaocredito.xml",
       {"211150", {R"(<gCredito nItem="1"><vCredIBS>1</vCredIBS><vCredCBS>1</vCredCBS></gCredito>)"}}},
      {"evento_manifestacaotransfibs.xml", {"212110"}},
      {"evento_manifestacaotransfcbs.xml", {"212120"}},
  };
  for (const auto& [nome, caso] : casos) {
    const std::string xml = Preencher(nome, caso);
    const std::string evento = Assinar("assinarevento.xml", ElementoXml("infEvento", xml));
    const XmlDocument lote = XmlDocument::Parse(Preencher("evento_envio.xml", {.soltos = {evento}}));
    EXPECT_TRUE(Valido(lote.Root(), "envEvento")) << xml;
    EXPECT_TRUE(Valido(lote.Root().Descendant("detEvento"), "e" + caso.xsd)) << xml;
  }
}

INSTANTIATE_TEST_SUITE_P(ByManualAndState, Templates,
                         testing::Combine(testing::Values(vm50a, vm60), testing::Values("SP", "AN")));

TEST(Envelopes, TheStateCodeHasAHoleInLayout310AndInTheNationalQueries) {
  const auto lacunas = [](std::string_view nome) {
    const auto contar = [nome](TVersaoManual versao, std::string_view uf) {
      return CountOccurrences(TkmrNFeTemplates::LoadTemplate(versao, uf, nome), "%s");
    };
    return std::vector{contar(vm50a, "SP"), contar(vm50, "SP"), contar(vm60, "AN"), contar(vm60, "an")};
  };
  EXPECT_THAT(lacunas("envio.soap"), ElementsAre(2, 1, 1, 1));
  EXPECT_THAT(lacunas("consulta_dest.soap"), ElementsAre(2, 1, 2, 1));
  EXPECT_THAT(lacunas("consulta_dfe.soap"), ElementsAre(1, 1, 1, 1));
  EXPECT_EQ(TkmrNFeTemplates::LoadTemplate(vm60, "SP", "pedido_status.soap"),
            R"(<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope" )"
            R"(xmlns:nfes="http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4"><soap:Header/>)"
            "<soap:Body><nfes:nfeDadosMsg>%s</nfes:nfeDadosMsg></soap:Body></soap:Envelope>");
}

TEST(Envelopes, TheServersListChoosesTheFormOfTheRegisterQuery) {
  TNFeData dados{.ServersIni = std::make_shared<IniFile>("[SP]\nCadConsulta4Soap=2\n"), .UF = "SP"};
  const auto envelope = [&] {
    return TkmrNFeTemplates::LoadTemplate(vm60, "SP", "pedido_consultacadastro.soap", &dados);
  };
  EXPECT_THAT(envelope(), Not(HasSubstr("<consultaCadastro ")));
  dados.UF = "MT";
  EXPECT_THAT(envelope(), HasSubstr("<consultaCadastro "));
}

}  // namespace
}  // namespace kmr::nfe
