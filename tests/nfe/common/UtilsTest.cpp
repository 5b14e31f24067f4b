#include <gmock/gmock.h>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeSettings.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using enum TVersaoEsquema;
using enum TVersaoManual;
using test::Thrown;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// Made by other software.
constexpr char kChave[] = "35180834128745000152550010000476861118934859";

class Utils : public testing::Test {
 protected:
  test::HostFolder host;
};

TEST_F(Utils, SchemaPackagesRoundTripAndBelongToTheirManual) {
  std::map<TVersaoManual, TVersoesEsquema> por_manual;
  for (int i = 0; i < kTotalVersoesEsquema; ++i) {
    const auto versao = static_cast<TVersaoEsquema>(i);
    EXPECT_EQ(StrToVersaoEsquema(UpperCase(VersaoEsquemaToStr(versao))), versao);
    por_manual[VersaoEsquemaToVersaoManual(versao)].insert(versao);
  }
  EXPECT_EQ(VersoesEsquemaToStr(por_manual[vm40]), "pl_006e, pl_006f, pl_006g, pl_006i, pl_006j");
  EXPECT_THAT(VersoesEsquemaToStr(por_manual[vm50a]), AllOf(StartsWith("pl_008a,"), EndsWith("pl_008i2")));
  EXPECT_EQ(VersoesEsquemaToStr({pl_010c, pl_009, pl_006v}), "pl_006v, pl_009, pl_010c");
  EXPECT_THAT(
      Thrown<EkmrNFeVersaoManualException>([] { StrToVersaoEsquema("PL_7"); }),
      StartsWith("Versão de Esquema informado: PL_7 não é suportada. \rUtilize as seguintes versões: pl_005a, "));
}

TEST_F(Utils, SettingsAndCodesAreReadFromTheirTexts) {
  EXPECT_EQ(StrToVersaoManual("5.0a"), vm50a);
  EXPECT_THROW(StrToVersaoManual("5.0A"), EkmrNFeVersaoManualException);
  EXPECT_EQ(StrToModoOperacao("svcrs"), TModoOperacao::moSVCRS);
  EXPECT_THROW(StrToModoOperacao(""), EkmrNFeModoOperacaoException);
  EXPECT_EQ(StrToUseTLS("useexplicittls"), TUseTLS::utUseExplicitTLS);
  EXPECT_THROW(StrToUseTLS("TLS"), EkmrNFeModoOperacaoException);
  EXPECT_EQ(StrToCertificadoKind("ActiveDirectory"), TCertificadoKind::ckActiveDiretory);
  EXPECT_EQ(StrToCertificadoKind("?"), TCertificadoKind::ckFile);
  EXPECT_EQ(UFToCodigo("sp") + UFToCodigo("AN") + UFToCodigo("EX"), "3591");
  EXPECT_EQ(TipoEmissaoToStr(4) + TipoEmissaoToStr(9), "9");
}

TEST_F(Utils, AKeyIsBuiltSplitAndVerified) {
  EXPECT_EQ(MontarChaveNFe("2018-08-16T19:02:28-03:00", "35", "34128745000152", "55", "1", "47686", "1", "11893485"),
            kChave);
  EXPECT_THAT(MontarChaveNFe("2026-07-01", "35", "52998224725", "55", "", "1", "1", "2"),
              StartsWith("3526070005299822472555000000000001100000002"));
  EXPECT_THAT(MontarChaveNFe("2026-07-01", "35", "12abc34501de35", "55", "1", "1", "1", "2"),
              HasSubstr("12ABC34501DE35"));
  EXPECT_EQ(MontarChaveNFe("2026-07-01", "35", "191", "5", "1", "1", "1", "2").size(), 32);
  // The Federal Revenue's own example of an alphanumeric CNPJ.
  EXPECT_EQ(CalcularDVModulo11("12ABC34501DE") + CalcularDVModulo11("12abc34501de3"), "35");
  EXPECT_EQ(Thrown<EConvertError>([] { CalcularDVModulo11("1é2"); }), "Caractere inválido para cálculo de DV: \"é\".");

  EXPECT_EQ(DecodeChaveNFe(kChave, vm60).cNF, "11893485");
  EXPECT_EQ(DecodeChaveNFe(kChave, vm30).cNF, "111893485");
  for (const TVersaoManual versao : {vm30, vm60}) {
    EXPECT_TRUE(ValidarDVChaveNFe(kChave, versao));
    EXPECT_FALSE(ValidarDVChaveNFe(LeftStr(kChave, 43) + "1", versao));
    EXPECT_THROW(ValidarDVChaveNFe(LeftStr(kChave, 43), versao), EkmrCheckParams);
  }
}

TEST_F(Utils, AnAlphanumericCnpjHasCheckDigitsAndItsLettersStayInTheirPlaceInAKey) {
  for (const auto* cnpj : {"12ABC34501DE35", "11222333000181"}) EXPECT_TRUE(ValidarCNPJAlfanumerico(cnpj)) << cnpj;
  for (const auto* cnpj : {"12ABC34501DE36", "12ABC34501DEXX", "12abc34501de35", "12ABC34501DE3", "00000000000000"}) {
    EXPECT_FALSE(ValidarCNPJAlfanumerico(cnpj)) << cnpj;
  }
  // A key takes a CNPJ by its form, as it takes any number: its check digits are for the note's rules to judge.
  EXPECT_THAT(MontarChaveNFe("2026-07-01", "35", "12ABC34501DE36", "55", "1", "1", "1", "2"),
              HasSubstr("12ABC34501DE36"));
  for (const auto* cnpj : {"12ABC34501DEXX", "12ABC34501DE3", "12ABC34501DE361", "12ABÇ34501DE35"}) {
    EXPECT_THAT(Thrown<EkmrNFeCheckParams>([&] { MontarChaveNFe("2026-07-01", "35", cnpj, "55", "1", "1", "1", "2"); }),
                HasSubstr(Concat("\"", cnpj, "\" deve ser numérico ou alfanumerico valido.")));
  }

  const std::string chave = MontarChaveNFe("2026-07-01", "35", "12ABC34501DE35", "55", "1", "1", "1", "2");
  EXPECT_TRUE(TemFormatoDeChave(chave));
  EXPECT_TRUE(ValidarDVChaveNFe(chave, vm60));
  EXPECT_TRUE(TemAlfabetoDeChave(LeftStr(chave, 10)));
  // Positions 1, 6, 19 and 44 take digits only, and no place takes a small letter.
  for (const auto& [posicao, letra] : {std::pair{0, 'A'}, {5, 'A'}, {18, 'A'}, {43, 'A'}, {8, 'a'}}) {
    std::string errada = chave;
    errada[posicao] = letra;
    EXPECT_FALSE(TemFormatoDeChave(errada)) << errada;
  }
  EXPECT_FALSE(TemFormatoDeChave(LeftStr(chave, 43)));

  EXPECT_THAT(MontarCodBarraDadosNFe("35", "2", "12ABC34501DE35", "1050", "1", "2", "15"),
              testing::MatchesRegex("35212ABC34501DE35000000000010501215[0-9]"));
  EXPECT_THROW(MontarCodBarraDadosNFe("35", "2", "12ABC34501DE36", "1050", "1", "2", "15"), EkmrNFeCheckTXT);
}

TEST_F(Utils, ABadPartOfAKeyIsNamedAndLoggedTwice) {
  const std::tuple<int, std::string, std::string> casos[] = {
      {7, "123456789", "O Código da nota(cNF) \"123456789\", excede"},
      {4, "1000", "A série não pode ser maior que 999"},
      {6, "", "O valor do tipo de emissão(tpEmis) \"\" é inesperado."},
      {0, "2026-07-01T10:00:00", "2026-07-01T10:00:00 Data de Emissão no Formato inválido."},
      {5, "", "Os Campos: Código da UF Emitente = 35 \r"},
      {2, "12ABC34501DEXX", "O CNPJ/CPF do Emitente \"12ABC34501DEXX\" deve ser numérico"},
      {3, "5x", "O Código do Modelo do Documento Fiscal \"5x\" deve ser um número Inteiro."},
  };
  for (const auto& [posicao, valor, motivo] : casos) {
    std::string p[] = {"2026-07-01", "35", "11222333000181", "55", "1", "1", "1", "2"};
    p[posicao] = valor;
    EXPECT_THAT(Thrown<EkmrNFeCheckParams>(
                    [&] { MontarChaveNFe(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], host.Path("erros")); }),
                StartsWith("Falha ao montar chave da NFe - Motivo: " + motivo));
  }
  EXPECT_EQ(CountOccurrences(host.Read("erros/nfe_exception.log"), "\n"), 2 * std::size(casos));
}

TEST_F(Utils, OtherCheckDigits) {
  for (const auto* gtin : {"", "96385074", "036000291452", "4006381333931", "10614141000415", "106141411234567897"}) {
    EXPECT_TRUE(ValidarGTIN(gtin)) << gtin;
  }
  for (const auto* gtin : {"4006381333932", "00000000", "123"}) EXPECT_FALSE(ValidarGTIN(gtin)) << gtin;
  EXPECT_THROW(ValidarGTIN("SEM GTIN"), EConvertError);
  for (const auto* codigo : {"3550308", "4106902", "2201919"}) EXPECT_TRUE(ValidarCodigoMunicipio(codigo)) << codigo;
  for (const auto* codigo : {"3550309", "355030"}) EXPECT_FALSE(ValidarCodigoMunicipio(codigo)) << codigo;
  EXPECT_THAT(MontarCodBarraDadosNFe("35", "2", "11222333000181", "1050", "1", "2", "15"),
              testing::MatchesRegex("35211222333000181000000000010501215[0-9]"));
  EXPECT_THROW(MontarCodBarraDadosNFe("35", "2", "x", "1", "1", "2", "15"), EkmrNFeCheckTXT);
}

TEST_F(Utils, TheKeyIsFoundWhereverIdStandsInTheStartTag) {
  for (const auto* inicio : {R"(<infNFe Id="NFe%s" versao="4.00">)", R"(<infNFe versao="4.00" Id="NFe%s">)",
                             "<infNFe\nversao='4.00'\n Id = 'NFe%s'>"}) {
    EXPECT_EQ(ExtrairChaveNFe(Format(inicio, kChave)), kChave) << inicio;
  }
  EXPECT_EQ(ExtrairChaveNFe(Format(R"(<infNFe versao="4.00"><x Id="NFe%s"/>)", kChave)), "");
}

TEST_F(Utils, GetTagContentSeesOnlyBareTagsAndTheNFeNamespace) {
  const std::string ns = R"( xmlns="http://www.portalfiscal.inf.br/nfe")";
  const std::pair<std::string, std::string> casos[] = {{"<ab>0</ab><a>1&amp;</a><a>2</a>", "1&amp;"},
                                                       {"<a" + ns + "><b" + ns + ">1</b></a>", "<b>1</b>"},
                                                       {"<a" + ns + " v=\"1\">1</a>", ""},
                                                       {"<a v=\"1\">1</a><a>2</a>", ""},
                                                       {"sem abertura</a>", ""},
                                                       {"<a>1", ""}};
  for (const auto& [xml, conteudo] : casos) EXPECT_EQ(GetTagContent("a", xml), conteudo) << xml;
  EXPECT_EQ(GetTagContentInTag("b", "a", "<a>1</a><b><a>2</a></b>"), "2");
}

TEST_F(Utils, EscapingKeepsEntitiesAndLetsNoMarkupThrough) {
  const std::pair<std::string, std::string> casos[] = {
      {"<a> & 'b' \"c\"", "&lt;a&gt; &amp; &apos;b&apos; &quot;c&quot;"},
      {"&amp; &lt; &amp;lt; &x;", "&amp; &lt; &amp;lt; &amp;x;"},
      {"&#39; &#39 &#390;", "&#39; &#39; &amp;#390;"},
      {"CDATA[</x><y>", "CDATA[&lt;/x&gt;&lt;y&gt;"},
      {"<![CDATA[<b>", "&lt;![CDATA[&lt;b&gt;"},
      {"<x><![CDATA[<b>']]></x><![CDATA[>]]>", "&lt;x&gt;<![CDATA[<b>&apos;]]>&lt;/x&gt;<![CDATA[>]]>"},
  };
  for (const auto& [texto, escapado] : casos) {
    EXPECT_EQ(EscaparEntidadesXml(texto), escapado);
    EXPECT_EQ(EscaparEntidadesXml(escapado), escapado);
  }
}

TEST_F(Utils, DatesAndTimesAreShownOrRefusedByPart) {
  const std::string momento = "2006-09-14T00:01:02-03:00";
  EXPECT_EQ(DataXmlToDateTime(momento), EncodeDate(2006, 9, 14));
  EXPECT_EQ(DataHoraXmlToDataStr(momento, "3.10"), "14/09/2006");
  EXPECT_EQ(DataHoraXmlToDataStr("2006-09-4", "4.00"), "04/09/2006");
  EXPECT_EQ(DataHoraXmlToHoraStr(momento), "00:01:02");
  EXPECT_EQ(DataXmlToDataStr(" ") + DataHoraXmlToHoraStr(" "), "");

  using Erro = EkmrNFEConvertDateException;
  EXPECT_THAT(Thrown<Erro>([&] { DataHoraXmlToDataStr(momento, "2.00"); }), EndsWith("datas: data inválida"));
  EXPECT_THAT(Thrown<Erro>([] { DataXmlToDateTime("2023-02-29"); }), EndsWith("datas: data inválida"));
  EXPECT_THAT(Thrown<Erro>([] { DataXmlToDateTime("2023-02-2"); }), EndsWith("datas: dia inválido"));
  EXPECT_THAT(Thrown<Erro>([] { DataXmlToDataStr("2023-xx-01"); }), EndsWith("datas: mês inválido"));
  EXPECT_THROW(DataHoraXmlToHoraStr("2006-09-14T00:01:02"), EkmrNFEConvertHoraException);
}

TEST_F(Utils, ALotIsSplitByWholeElementNames) {
  using Xml = TkmrNFeXmlUtils;
  const std::string lote = R"(<l xmlns="http://www.portalfiscal.inf.br/nfe"><nfeProc><infNFe Id="NFe1">a</infNFe>)"
                           R"(<infNFeSupl/><protNFe v="4">p</protNFe></nfeProc><infNFe>b</infNFe></l>)";
  EXPECT_EQ(Xml::GetNumNotas(lote), 2);
  EXPECT_EQ(Xml::GetNumNotasXPath(lote), 2);
  EXPECT_EQ(Xml::GetNota(1, lote), "<infNFe>b</infNFe>");
  EXPECT_THAT(Xml::GetNotas(lote, true), ElementsAre(EndsWith("p</protNFe>"), ""));
  EXPECT_EQ(Xml::GetNota(2, lote) + Xml::getNotaXPath(1, lote, true) + Xml::getNotaXPath(0, "<"), "");
  EXPECT_EQ(Xml::getIDNotaXPath(Xml::getNotaXPath(0, lote, true), false), "1");
  EXPECT_EQ(Xml::GetXMLAttribute(lote, "protNFe", "v") + Xml::GetXMLAttribute(lote, "outro", "v"), "4");
  EXPECT_THROW(Xml::GetXMLAttribute(lote, "a", "["), EkmrNFeException);
  EXPECT_EQ(GetIdNota(lote), "NFe1");
  EXPECT_THROW(GetIdNota("<a/>"), EkmrNFeException);

  const auto evento = [](const char* chave, const char* tipo) {
    return Format(R"(<infEvento Id="x"><chNFe>%s</chNFe><tpEvento>%s</tpEvento></infEvento>)", chave, tipo);
  };
  EXPECT_FALSE(Xml::NFeIsCancelado("1", evento("1", "110110") + evento("2", "110111")));
  EXPECT_TRUE(Xml::NFeIsCancelado("1", evento("1", "110110") + evento("1", "110111")));
}

TEST_F(Utils, FoldersResolveUnderTheHostAndAreWalkedFilesFirst) {
  for (const auto* nome : {"Log/z.xml", "Log/a/b.XML", "Log/c.txt", "tmp/isca"}) host.Write(nome, "");
  EXPECT_EQ(ResolverCaminho(""), "");
  EXPECT_EQ(ResolverCaminho("log\\a"), host.Path("Log/a/"));
  EXPECT_EQ(ResolverCaminho("Nova"), host.Path("Nova"));
  EXPECT_EQ(ResolverCaminho("/tmp"), "/tmp/");
  EXPECT_EQ(ResolverCaminho("\\\\servidor\\pasta"), "\\\\servidor\\pasta");
  EXPECT_EQ(ForaDaPastaDoManual(host.Path("Log\\Vm50a\\SP"), "x"), host.Path("Log/x"));

  host.Link("Log/atalho.xml", host.Write("fora.xml", ""));
  StringList arquivos;
  PercorrerPastas(host.Path("Log"), "*.xml", false, arquivos);
  PercorrerPastas(host.Path("Log"), "*.xml", true, arquivos);
  EXPECT_THAT(std::vector(arquivos.begin(), arquivos.end()),
              ElementsAre(host.Path("Log/z.xml"), host.Path("Log/z.xml"), host.Path("Log/a/b.XML")));
}

TEST_F(Utils, TextsAreSplitKeepingEmptyPieces) {
  EXPECT_THAT(DividirString("a;,b;", ";,"), ElementsAre("a", "", "b", ""));
  EXPECT_TRUE(ValidarVersao("4.0.12.0"));
  for (const auto* versao : {"4.0.12", "4.0.-1.0", "4.0.x.0", ""}) EXPECT_FALSE(ValidarVersao(versao)) << versao;
}

TEST_F(Utils, SettingsStartFromTheirDefaults) {
  TDanfeSettings danfe;
  danfe.SetModeloPaisagem("meu.rtm");
  danfe.SetInfCplMaxRow(0);
  const StringList parametros(danfe.GetParams());
  EXPECT_EQ(parametros.Count(), 18);
  EXPECT_EQ(parametros.Value("ModeloRetrato"), host.Path("Templates/Vm50a/Danfe/retrato.rtm"));
  EXPECT_EQ(parametros[1], "ModeloPaisagem=meu.rtm");
  EXPECT_EQ(parametros.Value("ImprimirDuplicata") + parametros.Value("ImprimirVolume"), "-10");
  EXPECT_EQ(danfe.InfCplMaxRow(), 7);

  TkmrCertStringNFe nomes;
  std::vector<int> linhas_ao_avisar;
  nomes.OnSetText = [&](std::string_view) { linhas_ao_avisar.push_back(nomes.Count()); };
  nomes.Add("a");
  nomes.SetText("b\r\nc");
  EXPECT_THAT(linhas_ao_avisar, ElementsAre(2));
}

}  // namespace
}  // namespace kmr::nfe
