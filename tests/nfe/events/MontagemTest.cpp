#include "nfe/src/events/Classificadores.h"
#include "nfe/src/events/kinds/Grupos.h"
#include "nfe/src/events/kmrNFeEventosUtils.h"
#include "platform/dataset/DataSet.h"
#include "tests/nfe/events/Bancada.h"
#include "tests/support/EngineData.h"
#include "tests/support/Judges.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using test::Edited;
using test::Thrown;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;

TEST_F(Eventos, ALetterWithAccentsAndBreaksIsPostedAndCopiedWithItsSignature) {
  const std::string texto = "Razão 1º: A & B &amp; C – 10%s\r\nde novo\ne fim";
  EXPECT_THAT(
      eventos.MontarXmlCCe(kChave, texto, "", "35", 1, ""),
      AllOf(HasSubstr("A &amp; B &amp; C &#8208; 10%s de novo e fim"), HasSubstr(">2026-01-17T08:09:10-03:00<")));
  EnviarCarta(texto);
  EXPECT_EQ(Postado().Value("xCorrecao"), "Razão 1o: A & B & C - 10%s de novo e fim");
  EXPECT_TRUE(test::XmlsecVerifies(Postado().message));
  const std::string copia = host.Read("Copias/" + kChave + "-cce.xml");
  EXPECT_TRUE(test::XmlsecVerifies(copia));
  EXPECT_TRUE(test::XmllintValidates(copia, host.Path("Esquemas/epec/procCCeNFe_v1.00.xsd")));
}

TEST_F(Eventos, AnAlphanumericKeyAndCnpjGoWhereverTheyMay) {
  REQUIRE_CORPUS();  // the package in force: the older ones take no letters in a key
  constexpr char kAlfanumerico[] = "12ABC34501DE35";
  const std::string chave = test::NoteId({.issuer = kAlfanumerico}).substr(3);
  const auto valido = [](std::string_view xml, std::string_view xsd) {
    return test::XmllintValidates(xml, test::SchemaPackage("pl_010c") + "/" + std::string(xsd));
  };
  // The lot schemas of the single kinds want a key of digits; the tax authority reads the general one, and the
  // schema of the type for the details.
  const auto lote_valido = [&](std::string_view lote, std::string_view detalhe) {
    const std::string det_evento = XmlDocument::Parse(lote).Root().Descendant("detEvento").Xml();
    return valido(lote, "envEvento_v1.00.xsd") && valido(det_evento, detalhe);
  };
  eventos.CNPJ = kAlfanumerico;

  eventos.EnviarCCe(chave, kTexto, kData, "35", "7", 1, kFuso);
  EXPECT_TRUE(lote_valido(Postado().message, "e110110_v1.00.xsd"));
  const std::string carta = host.Read("Copias/" + chave + "-cce.xml");
  EXPECT_TRUE(valido(carta, "procEventoNFe_v1.00.xsd"));
  EXPECT_TRUE(test::XmlsecVerifies(carta));
  const std::string curta = Edited(ElementoXml("evento", Postado().message), kTexto, "Catorze letras");
  EXPECT_THAT(Thrown<EkmrSchemaValidationException>([&] { eventos.EnviarCCe("8", curta); }), HasSubstr("xCorrecao"));
  eventos.CancelarNFeEvento("7", chave, kProtocolo, kTexto, kData, 1, kFuso);
  EXPECT_TRUE(lote_valido(Postado().message, "e110111_v1.00.xsd"));
  const std::string cancelamento = host.Read("Copias/" + chave + "-caneve.xml");
  EXPECT_TRUE(valido(cancelamento, "procEventoNFe_v1.00.xsd"));
  EXPECT_TRUE(test::XmlsecVerifies(cancelamento));
  const std::string epec = Edited(test::UnsignedNote({.issuer = kAlfanumerico}), "<tpEmis>1", "<tpEmis>4");
  eventos.EnviarEPEC(eventos.AssinarEPEC(eventos.MontarXmlEPEC("7", epec, kData, kFuso)));
  EXPECT_TRUE(lote_valido(Postado().message, "e110140_v1.00.xsd"));

  eventos.ManifestacaoDestinatario(1, chave, kAlfanumerico, "", kData, kFuso, 1);
  EXPECT_EQ(Postado().Value("CNPJ"), kAlfanumerico);
  eventos.EnviarAtorInteressado(chave, "91", kData, "7", "35", kAlfanumerico, "2", "0", "v9", 1, kFuso);
  EXPECT_EQ(Postado().Value("autXML"), kAlfanumerico);

  std::string minuscula = chave;
  minuscula[8] = 'c';
  const std::pair<std::function<void()>, std::string> recusas[] = {
      {[&] { eventos.MontarXmlCCe(minuscula, kTexto, kData, "35", 1, kFuso); },
       "Chave da NF-e deve conter apenas números, e letras maiúsculas só no CNPJ."},
      {[&] { eventos.MontarXmlCCe("A" + chave.substr(1), kTexto, kData, "35", 1, kFuso); },
       "Chave da NF-e deve conter apenas números, e letras maiúsculas só no CNPJ."},
      {[&] {
         eventos.CNPJ = "12ABC34501DE36";
         eventos.MontarXmlCCe(chave, kTexto, kData, "35", 1, kFuso);
       },
       "CNPJ deve conter apenas números, ou ser um CNPJ alfanumérico válido."},
  };
  for (const auto& [acao, mensagem] : recusas) EXPECT_EQ(Thrown<EkmrEventoCheckParams>(acao), mensagem);

  eventos.CNPJ = kAlfanumerico;
  eventos.ConfigurarWsNacional();
  autoridade.Serve("downloadNFe", MontarTag("retDownloadNFe", "<cStat>139</cStat>"));
  eventos.DownloadNFe(chave);
  EXPECT_EQ(Postado().Value("chNFe"), chave);
}

TEST_F(Eventos, NoValueOfTheCallerBecomesMarkup) {
  const std::string valor = "A & B <![CDATA[&]]></x><intruso a=\"1\"/>";
  const std::function<void()> envios[] = {
      [&] { eventos.CancelarNFeEvento("", kChave, kProtocolo, valor, "", 1, ""); },
      [&] { eventos.ManifestacaoDestinatario(4, kChave, kCnpj, valor, "", "", 1); },
      [&] {
        eventos.EnviarImobilizacaoItem("1", kChave, "35", "", valor, "", 1, {{valor, valor, "1", "1", valor}});
      },
      [&] { eventos.CancelarPedidoProrrogacao(valor, kChave, valor, "", "111502", 1, ""); },
      [&] {
        eventos.EnviarConciliacaoFinanceira(kChave, "92", "v", "", "1", "", 1, "", "01", valor, "1.00", "2026-01-13",
                                            "", "", "", "", "", "", "");
      },
  };
  // The XSD of the immobilisation's detail would refuse these items before they are sent.
  UsarPacoteSemDetalhes("211130");
  autoridade.TolerateViolations();
  autoridade.Serve("envEvento", "<retEnvEvento/>");
  for (const auto& enviar : envios) {
    enviar();
    EXPECT_THAT(XmlDocument::Parse(Postado().message).Root().Text(), HasSubstr(valor));
    EXPECT_EQ(ElementoXml("intruso", Postado().message), "");
  }
  eventos.CancelarNFeEvento("", kChave, kProtocolo, "J&#225; escapado: A &amp; B", "", 1, "");
  EXPECT_EQ(Postado().Value("xJust"), "Já escapado: A & B");
}

TEST_F(Eventos, DecimalsAreCutAndGroupedThousandsAreRefused) {
  using namespace nfe::eventos;
  const std::vector<std::string> casos[] = {{"1234,5", "1234.50", "1234.50", "1234.50"},
                                            {"3.149", "3.14", "3.14", "3.14"},
                                            {"", "0.00", ".00", ".00"},
                                            {",5", "0.50", ".50", ".50"},
                                            {"7,", "7.00", "7.00", "7."}};
  for (const auto& c : casos) {
    EXPECT_THAT(
        c, ElementsAre(c[0], FormatarDecimal(c[0], 2), FormatarDecimalSimples(c[0], 2), FormatarValorCredito(c[0])));
  }
  EXPECT_THAT(Thrown<EkmrEventosException>([&] {
                eventos.EnviarApropriacaoCredito("1", kChave, "35", "", "v", "", 1, {{"1", "1.234,56", "1"}});
              }),
              EndsWith("Apropriação de Crédito: \"O valor 1.234,56 possui mais de um separador decimal.\""));
  EXPECT_THAT(autoridade.Requests(), IsEmpty());
}

TEST_F(Eventos, EachKindRefusesInItsOwnOrderAndWords) {
  TkmrNFeEventos& e = eventos;
  const std::string k = kChave;
  const std::pair<std::function<void()>, std::string> casos[] = {
      {[&] { e.MontarXmlCCe("x", "", "?", "", 0, "?"); },
       "Chave da NF-e deve conter apenas números, e letras maiúsculas só no CNPJ."},
      {[&] { e.MontarXmlCCe(k, "", "?", "92", 0, "?"); }, "Código do Órgão incorreto."},
      {[&] { e.MontarXmlCCe(k, "ááááááááááááá4", "?", "35", 0, "?"); },
       "O Texto de Correção deve ter no mínimo 15 Caracteres"},
      {[&] { e.MontarXmlCCe(k, kTexto, "?", "35", 21, "?"); }, "Sequência mínima de 1 e máxima de 20."},
      {[&] { e.MontarXmlCCe(k, kTexto, "?", "35", 20, "?"); }, "Data/Hora do evento inválida"},
      {[&] { e.EnviarAceiteDebito("1", k, "35", "", "v", "-0300", 0, "1"); }, "Fuso Horario do evento inválido."},
      {[&] { e.EnviarEfetivoPagamento("1", k, "34", "", "v", "", 1); }, "Cdigo do rgo Autor incorreto."},
      {[&] { e.EnviarImobilizacaoItem("1", k, "35", "", "v", "", 1, {}); }, "Nenhum item informado para imobilização."},
      {[&] { e.EnviarImportacaoAlcZfm("1", k, "35", "2", "", "v", "", 1, {}); },
       R"(O Tipo de Autor (aTpAutor) deve ser "1".)"},
      {[&] { e.CancelarConciliacaoFinanceira(k, "91", "v", "", "1", "", 1, ""); }, "Código do Órgão incorreto."},
      {[&] { e.CancelarInsucessoEntrega("1", k, "", "92", "35", "v", "", "", 100); },
       "Sequência mínima de 1 e máxima de 99."},
      {[&] { e.EnviarPedidoProrrogacao("1", k, "", "", "35", "", 1, ""); },
       "Nenhum item encontrado,favor adicione utilizando o método: AdicionarItens."},
      {[&] { e.EnviarEventoFisco("1", k, "", "", {}, {}, {}, {}, {}, "", "", "", "", "", "35", "111500", 1, ""); },
       "tpEvento deve ser 411500, 411501, 411502 ou 411503."},
      {[&] { e.EnviarEventoFisco("1", k, "", "", StringList("1"), {}, {}, {}, {}, "", "", "", "", "", "", "", 1, ""); },
       "Cada item do pedido deve ter um statPedido e um justStatus."},
      {[&] { e.MontarXmlEPEC("1", "<a/>", "", ""); },
       "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM"},
      {[&] { EnviarCarta(kTexto, "é"); }, "Numero do Lote não pode conter acentos: é"},
      {[&] { e.EnviarAceiteDebito("é", "<a/>"); }, "Numero do Lote não pode conter acento: é"},
  };
  for (const auto& [acao, mensagem] : casos) EXPECT_EQ(Thrown<EkmrEventoCheckParams>(acao), mensagem);
  EXPECT_EQ(CountOccurrences(host.Read("Erros/nfeeventos_exception.log"), "\n"), std::size(casos));

  EXPECT_THROW(e.MontarXmlCCe(k, kTexto, "", "SP", 1, ""), EConvertError);
  EXPECT_THROW(e.CancelarNFeEvento("", "x", "", "", "", 1, " -03:00"), EkmrNFeEventosFusoHorarioInvalidException);
  EXPECT_THROW(e.CancelarNFeEvento("", k, "", "", "", 1, ""), EkmrNFeEventosNumeroProtException);
  EXPECT_THROW(e.ManifestacaoDestinatario(5, "", "", "", "", "", 1), EkmrNFeEventosTipoEventoException);
  EXPECT_THROW(e.ManifestacaoDestinatario(1, k + "0", kCpf, "", "", "", 1), EkmrNFeEventosChaveInvalidException);
  EXPECT_THROW(e.ManifestacaoDestinatario(4, k, kCpf, " curta ", "", "", 1),
               EkmrNFeEventosJustificativaInvalidException);
  EXPECT_THAT(Thrown<EkmrNFeEventosException>([&] { e.ManifestacaoDestinatario(1, k, "52998224726", "", "", "", 1); }),
              EndsWith("Manifestação do Destinatário: \"CPF é inválido.\""));
  e.ItensQuantidade = {.itens = {"1", "2"}, .quantidade = {"1"}};
  EXPECT_THROW(e.EnviarPedidoProrrogacao("1", k, kProtocolo, "", "35", "111500", 1, ""), EkmrEventosException);
  EXPECT_THAT(autoridade.Requests(), IsEmpty());
}

TEST_F(Eventos, OptionalElementsFollowTheirFields) {
  eventos.EnviarAtorInteressado(kChave, "91", "16/01/2026 10:20", "1", "35", kCnpj, "3", "1", "v", 1, " +05:00 ");
  EXPECT_THAT(Postado().message, HasSubstr("</autXML></detEvento>"));
  EXPECT_EQ(Postado().Value("dhEvento"), "2026-01-16T10:20:00+05:00");

  // 57 bytes make exactly one line of Base64.
  const std::string imagem = host.Write("foto.png", std::string(57, '\0'));
  eventos.EnviarComprovanteEntrega(kChave, "91", "", "1", "35", kData, "v", "1", "", "RG", "Ana", "", "", imagem, 1);
  EXPECT_THAT(Postado().message, HasSubstr("</xNome><hashComprovante>"));
  EXPECT_EQ(Postado().Value("hashComprovante"), utils.HashSha1Base64(kChave + std::string(76, 'A') + "\r\n"));
}

TEST_F(Eventos, EpecDeclaresEachNoteWithAFormattedDate) {
  const std::string estrangeiro = Edited(Edited(test::UnsignedNote({.number = 2}), "<UF>SP<", "<UF>ex<", "<enderDest>"),
                                         "<CNPJ>11444777000161</CNPJ>", "<idEstrangeiro>AB1234</idEstrangeiro>");
  const std::string antiga = ReplaceAll(estrangeiro, "dhEmi>", "x>");
  const std::string notas =
      MontarTag("lote", test::UnsignedNote() + Edited(antiga, "<x>", "<dEmi>2013-05-06</dEmi><x>"));

  const std::vector<std::string> lote = ElementosXml("evento", eventos.MontarXmlEPEC("", notas, "", kFuso));
  ASSERT_EQ(lote.size(), 2);
  EXPECT_EQ(GetTagContent("dhEvento", lote[0]), "2026-01-17T08:09:10-04:00");
  EXPECT_EQ(GetTagContent("dhEmi", lote[1]), "2013-05-06T08:09:10-04:00");
  EXPECT_THAT(lote[1], HasSubstr("<UF>ex</UF><idEstrangeiro>AB1234</idEstrangeiro><vNF>"));
  EXPECT_THAT(Arquivos("Log"),
              ElementsAre(AllOf(HasSubstr(test::NoteId({.number = 2}).substr(3)), EndsWith("-epec-lot.xml"))));
  EXPECT_THAT(eventos.MontarXmlEPEC("1", notas, "16/01/2026 10:20", kFuso), HasSubstr(">2026-01-16T10:20:00-04:00<"));

  const std::string assinado = eventos.AssinarEPEC(eventos.MontarXmlEPEC("", notas, "", kFuso));
  EXPECT_TRUE(test::XmlsecVerifies(assinado));
  EXPECT_EQ(GetTagContent("idLote", assinado), "1");
  EXPECT_THAT(Thrown([&] { eventos.MontarXmlEPEC("1", Edited(notas, "11444777000161", "114447770001"), "", kFuso); }),
              EndsWith("é inválido. Erro: CNPJ/CPF do destinatário é inválido"));
}

TEST_F(Eventos, ParametersDataSetAndTx2GiveTheSameText) {
  const std::vector<std::pair<std::string, std::string>> cabecalho = {
      {"Documento", "E211120"}, {"idLote", "7"},           {"ChaveNota", kChave},
      {"Orgao", "41"},          {"DataHoraEvento", kData}, {"VersaoAplicativo", "v=9"},
      {"FusoHorario", kFuso},   {"SequenciaEvento", "3"},  {"tipoAutor", "2"}};
  const std::string campos[] = {"nItem_P24",    "vIBS_P25",  "vCBS_P26",       "qConsumo_P28",
                                "uConsumo_P29", "refNF_P31", "nItemRefNFe_P32"};
  const std::vector<std::string> itens[] = {{"1", "2,5", "3", "4", "UN", kChave, "5"},
                                            {"6", "7", "8", "9", "KG", kChave, "10"}};

  DataSet dataset("evento");
  std::string tx2;
  for (const std::string& campo : campos) dataset.AddField(campo, 44);
  for (const auto& campo : cabecalho) dataset.AddField(LowerCase(campo.first), 44);
  dataset.Append();
  for (const auto& [nome, valor] : cabecalho) {
    dataset.FieldByName(nome).SetAsString(valor);
    tx2 += Concat(nome, "=", valor, "\r\n");
  }
  TkmrConsumoPessoalItensArray registros;
  for (const auto& i : itens) {
    registros.push_back({i[0], i[1], i[2], i[3], i[4], i[5], i[6]});
    dataset.Append();
    tx2 += "incluirparte=CONSUMO\nidLote=ignorado\n";
    for (std::size_t n = 0; n < i.size(); ++n) {
      dataset.FieldByName(campos[n]).SetAsString(i[n]);
      tx2 += UpperCase(campos[n]) + "=" + i[n] + "\n";
    }
    tx2 += "SALVARPARTE=CONSUMO\n";
  }

  eventos.EnviarConsumoPessoal("7", kChave, "41", "2", kData, "v=9", kFuso, 3, registros);
  const std::string por_parametros = Postado().envelope;
  EXPECT_EQ(ElementosXml("gConsumo", por_parametros).size(), 2);
  eventos.EnviarEventosDataSet(&dataset);
  EXPECT_EQ(Postado().envelope, por_parametros);
  eventos.EnviarEventosTX2(tx2 + "INCLUIRPARTE=CONSUMO\nnItem_P24=aberto");
  EXPECT_EQ(Postado().envelope, por_parametros);
  EXPECT_EQ(autoridade.Requests().size(), 3);

  EXPECT_EQ(Thrown([&] { eventos.EnviarEventosTX2(Edited(tx2, "E211120", "e211120")); }),
            "Nenhum item informado para consumo pessoal.");
  EXPECT_EQ(Thrown([&] { eventos.EnviarEventosTX2("Documento=X"); }),
            "Documento \"X\" não é um evento conhecido ou implementado.");
  EXPECT_EQ(Thrown([&] { eventos.EnviarEventosDataSet(nullptr); }), "O DataSet fornecido é nulo ou está vazio.");

  eventos.EnviarEventosTX2(
      Format("Documento=CancelarE211110\nidLote=1\nChaveNota=%s\nOrgao=35\nVersaoAplicativo=v\n"
             "nProtEvento_p24=%s",
             kChave, kProtocolo));
  EXPECT_EQ(Postado().Value("tpEventoAut") + " " + Postado().Value("nSeqEvento"), "211110 1");
}

TEST(Classificadores, TheFirstEntryContainedWins) {
  EXPECT_EQ(CampoCabecalhoEvento("chavenota_idlote"), "idLote");
  EXPECT_EQ(GrupoItemEvento("CONSUMOCOMB", "E211120"), "211120");
  EXPECT_EQ(GrupoItemEvento("CONSUMOCOMB", "E211140"), "211140");
  EXPECT_EQ(GrupoItemEvento("CONSUMO", "E112130"), "");
  EXPECT_EQ(CampoItemPerecimentoCredito("x.vibs_p31"), "vIBS_P31");
  EXPECT_EQ(CampoItemPerecimento("vIBS_P31"), "");
}

TEST(EventosXmlUtils, TextsAreCutAndUnwrapped) {
  using Xml = TkmrEventosXMLUtils;
  EXPECT_EQ(Xml::GetValueTagFilho("b", "a", "<a>1</a><b><a>2</a><a>3</a></b>"), "2");
  EXPECT_EQ(Xml::GetValueTag("cStat", R"(<cStat atributo="1">135</cStat><cStat>136</cStat>)"), "");
  EXPECT_EQ(Xml::Eventos_DesenveloparSOAP(R"(<s:Envelope xmlns:s="urn:s"><s:Body> <a/></s:Body></s:Envelope>)"),
            "<a/>");
  EXPECT_EQ(Xml::Eventos_DesenveloparSOAP("<a"), "<a");
  EXPECT_EQ(Xml::ExtractEscapedContent("<r><![CDATA[<a/>]]></r>"), "<a/>");
  EXPECT_EQ(Xml::ExtractEscapedContent(MontarTag("r", Xml::EscapeXml("<a>&lt;</a>"))), "<a>&lt;</a>");
  EXPECT_TRUE(Xml::SeguePadrao("1a-B", "#&-@"));
  EXPECT_FALSE(Xml::SeguePadrao("1A-B", "#&-@"));
  EXPECT_EQ(TkmrEventos::LimparXmlAssinado("<?xml version=\"1.0\"?><a>  <KeyInfo>x   y\r\n</KeyInfo></a>"),
            "<a>  <KeyInfo>x y</KeyInfo></a>");
}

}  // namespace
}  // namespace kmr::nfe
