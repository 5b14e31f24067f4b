#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/model/engine/kmrNFeDataSets.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Process.h"
#include "tests/nfe/component/Componente.h"
#include "tests/support/EngineData.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Judges.h"
#include "tests/support/Notes.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using namespace test;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using enum TLayoutConvKind;
using enum TVersaoEsquema;

using Conversao = Componente;
using Assinatura = Componente;
using Chaves = Componente;

std::string Tx2() { return ReadTextFile(SourcePath("examples/nota.tx2")); }

std::string Emitida(std::string_view tp_emis, std::string_view contingencia = {}) {
  const std::string nota = Edited(UnsignedNote(), "<tpEmis>1", Concat("<tpEmis>", tp_emis));
  return Edited(nota, "</ide>", Concat(contingencia, "</ide>"));
}

TEST_F(Conversao, EachNoteOfAConvertedLotVerifiesAndPassesTheSchema) {
  const std::string lote = Tx2() + Edited(Tx2(), "nNF_B08=1042", "nNF_B08=1043");
  const std::string assinadas = nfe.AssinarNota(nfe.ConverterLoteParaXml(lote, lkTXTDataSet, pl_010c));

  EXPECT_EQ(assinadas.find_first_of("\r\n"), kNotFound);
  const std::vector<std::string> notas = ElementosXml("NFe", MontarTag("lote", assinadas));
  ASSERT_EQ(notas.size(), 2U);
  for (const std::string& nota : notas) {
    EXPECT_TRUE(XmlsecVerifies(nota));
    EXPECT_TRUE(XmllintValidates(nota, SchemaPackage("pl_010c") + "/nfe_v4.00.xsd"));
  }
}

TEST_F(Conversao, TheExampleProgramSignsEveryFormat) {
  const std::string programa = host.Install("converter");
  host.Link("libkmrKestrumClientX.so", StagePath("libkmrKestrumClientX.so"));
  host.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  for (const std::string formato : {"tx2", "rec", "json", "xml"}) {
    const std::string nota = RunProgram({programa, formato, "pl_010c", SourcePath("examples/nota." + formato)});
    EXPECT_TRUE(XmlsecVerifies(nota)) << formato;
    EXPECT_TRUE(XmllintValidates(nota, SchemaPackage("pl_010c") + "/nfe_v4.00.xsd")) << formato;
  }
}

TEST_F(Conversao, TheExampleProgramReportsEachValueCutToFitItsField) {
  const std::string programa = host.Install("converter");
  host.Link("libkmrKestrumClientX.so", StagePath("libkmrKestrumClientX.so"));
  host.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  for (const auto& [tx2, falha] : ValuesTooLong()) {
    const ProgramResult resultado = CaptureProgram({programa, "tx2", "pl_010c", host.Write("nota.tx2", tx2)});
    // The note is failed, as validation fails it, and still printed.
    EXPECT_EQ(resultado.exit_code, 1) << resultado.errors;
    EXPECT_EQ(resultado.errors, Concat("Nota 1: ", falha, "\n"));
    EXPECT_TRUE(XmlsecVerifies(resultado.output)) << falha;
  }
}

TEST_F(Conversao, AFileNameIsReadOnlyForCallersThatAllowIt) {
  const std::string arquivo = host.Write("nota.tx2", Tx2());
  EXPECT_THAT(nfe.ConverterLoteParaXml(arquivo, lkTXTDataSet, pl_010c), HasSubstr("<nNF>1042</nNF>"));

  std::string resultado;
  resultado += Thrown([&] {
    resultado = nfe.ConverterLoteParaXml(arquivo, lkTXTDataSet, pl_010c, false, TEntradaDoLote::kSomenteTexto);
  });
  EXPECT_THAT(resultado, Not(HasSubstr("<nNF>")));
}

TEST_F(Conversao, ThePackageMustBelongToTheManual) {
  nfe.SetVersaoManual(TVersaoManual::vm40);
  EXPECT_EQ(Thrown<EkmrNFeVersaoEsquemaException>([&] { nfe.ConverterLoteParaXml(Tx2(), lkTXTDataSet, pl_010c); }),
            "Versão esquema não condiz com a versão manual definida, utilize ( pl_006e, pl_006f, pl_006g, pl_006i, "
            "pl_006j ).");
  EXPECT_THAT(host.Read("LogErro/nfe_exception.log"), HasSubstr("pl_006j"));
}

TEST_F(Conversao, AnOldManualConvertsAndSignsWithTheInstalledFileTemplates) {
  REQUIRE_CORPUS();
  nfe.SetVersaoManual(TVersaoManual::vm50);
  const std::string nota =
      nfe.AssinarNota(nfe.ConverterLoteParaXml(CorpusPath("rec/sample-2.00.txt"), lkTXTRec, pl_006u));
  EXPECT_THAT(nota, HasSubstr(R"(versao="2.00")"));
  EXPECT_TRUE(XmlsecVerifies(nota));

  host.Write("Outros/vm50/SP/pedido_enviarnota.xml", "<enviNFe>%s%s%s</enviNFe>");
  nfe.SetDiretorioTemplates("Outros");
  EXPECT_THAT(Thrown([&] { nfe.ConverterLoteParaXml("", lkTXTRec, pl_006u); }), HasSubstr(R"(atributo "versao")"));
  EXPECT_EQ(Thrown<EkmrTemplateNotFoundException>([&] { nfe.AssinarNota(UnsignedNote()); }),
            "Arquivo de template não encontrado: " + host.Path("Outros/vm50/SP/assinar_nota.xml"));
}

TEST_F(Conversao, XmlIsReadWithThePackageAndDictionaryOfItsOwnLayout) {
  const auto datasets = nfe.ConverteXmlParaDataSet(host.Write("nota.xml", UnsignedNote({.layout = "3.10"})));
  EXPECT_EQ(datasets->VersaoEsquema(), pl_008i2);
  EXPECT_THAT(datasets->XMLDicionario(), HasSubstr("/vm50a/"));
  EXPECT_THAT(datasets->TextoDoLote(), HasSubstr("<cProd>P1</cProd>"));

  EXPECT_THAT(Thrown<EkmrNFeDataSetException>([&] { nfe.ConverteXmlParaDataSet("ausente.xml"); }),
              StartsWith("Ocorreu um erro durante a conversão do XML com a seguinte mensagem: "));
}

TEST_F(Assinatura, AnIndentedLotVerifiesWhateverItsLineBreaks) {
  for (const std::string_view quebra : {"\r\n", "\n"}) {
    std::string nota = Edited(UnsignedNote(), "</infNFe>", "</infNFe><infNFeSupl><qrCode>x</qrCode></infNFeSupl>");
    nota = Edited(nota, "<infNFe ", Concat("<infNFe", quebra));
    nota = Edited(nota, "<natOp>", "<natOp>Ação 1º & ");
    const std::string lote = ReplaceAll(Concat("<enviNFe>", nota, "</enviNFe>"), "><", Concat(">", quebra, "  <"));

    const std::string assinada = nfe.AssinarNota(lote);
    EXPECT_THAT(assinada, StartsWith("<NFe xmlns="));
    EXPECT_THAT(assinada, HasSubstr("<natOp>Acao 1o &amp; "));
    EXPECT_EQ(assinada.find_first_of("\r\n"), kNotFound);
    EXPECT_TRUE(XmlsecVerifies(assinada));
  }
}

TEST_F(Assinatura, TheCsrtHashIsThatOfOpensslAndReplacesAnOldOne) {
  nfe.IdCSRT = "01";
  nfe.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  const std::string entrada = host.Write("csrt.txt", nfe.CSRT + Chave());
  const std::string hash = EncodeBase64(RunProgram({"openssl", "dgst", "-sha1", "-binary", entrada}));

  const auto com_responsavel = [](std::string_view antigos) {
    return Edited(UnsignedNote(), "</infNFe>", Concat("<infRespTec><fone>1</fone>", antigos, "</infRespTec></infNFe>"));
  };
  for (const auto* antigos : {"", "<idCSRT>07</idCSRT><hashCSRT>velho</hashCSRT>", "<hashCSRT/>"}) {
    const std::string assinada = nfe.AssinarNota(com_responsavel(antigos));
    EXPECT_EQ(GetTagContent("infRespTec", assinada),
              "<fone>1</fone><idCSRT>01</idCSRT><hashCSRT>" + hash + "</hashCSRT>");
    EXPECT_TRUE(XmlsecVerifies(assinada));
  }

  nfe.CSRT.pop_back();
  EXPECT_NO_THROW(nfe.AssinarNota(UnsignedNote()));
  EXPECT_EQ(Thrown([&] { nfe.AssinarNota(com_responsavel("")); }), "aCSRT inválida para gerar a HashCSRT.");
}

TEST_F(Assinatura, ABadLotIsRefusedWhole) {
  const std::string boa = UnsignedNote();
  std::string cinquenta;
  for (int i = 0; i < 50; ++i) cinquenta += boa;
  EXPECT_EQ(CountOccurrences(nfe.AssinarNota(cinquenta), "<SignatureValue>"), 50U);

  const std::pair<std::string, std::string_view> casos[] = {
      {"", "XML informado está vazio ou inválido"},
      {"<a/>", "Não foi possível encontrar notas fiscais no arquivo"},
      {cinquenta + boa, "O Lote não pode possuir mais de 50 notas."},
      {boa + boa.substr(0, 500), "XML informado está vazio ou inválido"},
      {boa + Edited(boa, "NFe35", "NFe3A"), "Chave inválida"},
      {Edited(boa, "NFe35", "NFe3"), "Chave inválida"},
      {Edited(boa, " Id=", " Ib="), "Campo Id não encontrado para nota fiscal"},
      {Emitida("1", "<dhCont>x</dhCont>"), "556 - Rejeição"},
      {Emitida("5"), "557 - Rejeição"},
      {Emitida("5", "<xJust>Catorze letras</xJust>"), "A justificativa para entrada em contingência deve ter"},
      {Emitida("9"), "Tipo de Emissão 9 é inválido. Utilize (1,2,3,4,5,6 ou 7)"},
      {Edited(Emitida("8"), "<mod>55", "<mod>65"), "Tipo de Emissão 8 é inválido. Utilize (1,2,3,4,5,6,7 ou 9)"},
  };
  for (const auto& caso : casos) {
    EXPECT_THAT(Thrown<EkmrNFeException>([&] { nfe.AssinarNota(caso.first); }), StartsWith(std::string(caso.second)));
  }
}

// Given a list for them, what is wrong with one note's identification fails that note alone, and the lot is still
// signed. Its fields are read as XML reads them, whatever blanks and line breaks their tags hold.
TEST_F(Assinatura, WhatIsWrongWithANotesIdentificationFailsThatNoteAlone) {
  const std::string boa = UnsignedNote();
  const struct {
    std::string nota;
    std::string_view codigo;
    std::string_view texto;
    std::size_t assinadas = 3;
  } casos[] = {
      {Emitida("8"), "", "Tipo de Emissão 8 é inválido. Utilize (1,2,3,4,5,6 ou 7)"},
      {Edited(Emitida("5", "<xJust>curta</xJust>"), "<tpEmis>", "<tpEmis >"), "",
       "A justificativa para entrada em contingência deve ter no mínimo 15 dígitos."},
      {Emitida("5"), "557", "A Justificativa de entrada em contingência deve ser informada"},
      {Emitida("1", "<dhCont\n>2026-01-15T10:00:00-03:00</dhCont>"), "556",
       "Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal"},
      {Edited(boa, "NFe35", "NFe3A"), "",
       "Chave inválida, a chave deve conter 44 caracteres, apenas números e, no CNPJ, letras maiúsculas"},
      {Edited(boa, " Id=", " Ib="), "", "Campo Id não encontrado para nota fiscal", 2},
  };
  for (const auto& [nota, codigo, texto, assinadas] : casos) {
    std::vector<TFalhaDaNota> falhas;
    const std::string lote = nfe.AssinarNota(boa + nota + boa, falhas);
    EXPECT_EQ(CountOccurrences(lote, "<SignatureValue>"), assinadas) << texto;
    EXPECT_EQ(CountOccurrences(lote, "<infNFe "), 3U) << texto;
    // The same, in the same words, of a note signed in its own element, and of one that came signed.
    std::vector<TNotaParaAssinar> escritas = {{boa, 0}, {nota, 1}, {boa, 2}};
    nfe.AssinarComoEscritas(escritas, falhas);
    EXPECT_EQ(CountOccurrences(escritas[1].xml, "<SignatureValue>"), assinadas - 2) << texto;
    nfe.VerificarAssinada(XmlDocument::Parse(nota).Root(), 1, falhas);
    ASSERT_EQ(falhas.size(), 3U) << texto;
    for (const TFalhaDaNota& falha : falhas) {
      EXPECT_EQ(falha.nota, 1U);
      EXPECT_EQ(falha.codigo, codigo);
      EXPECT_EQ(falha.texto, texto);
    }
  }
  std::vector<TFalhaDaNota> nenhuma;
  nfe.AssinarNota(Emitida("5", "<xJust\n>Sem acesso ao servidor da Sefaz</xJust>"), nenhuma);
  EXPECT_THAT(nenhuma, testing::IsEmpty());
}

// The validator signs a note inside its own NFe element, which keeps what was written there, and the signature
// verifies where the note stands, in a lot that declares more namespaces.
TEST_F(Assinatura, ANoteSignedAsWrittenKeepsItsElementAndVerifiesInItsLot) {
  const std::string suplemento = "<infNFeSupl><qrCode>q</qrCode><urlChave>u</urlChave></infNFeSupl>";
  const std::string nota = Edited(Edited(UnsignedNote(), "</infNFe>", Concat("</infNFe>\n", suplemento)), "<NFe ",
                                  R"(<NFe xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" outro="1" )");
  std::vector<TNotaParaAssinar> notas = {{nota, 0}, {Edited(nota, NoteId(), NoteId().substr(3)), 1}};
  std::vector<TFalhaDaNota> falhas;
  nfe.AssinarComoEscritas(notas, falhas);
  EXPECT_THAT(notas[0].xml, StartsWith(R"(<NFe xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" outro="1" )"));
  EXPECT_THAT(notas[0].xml, HasSubstr(Concat("</infNFe>", suplemento, "<Signature ")));
  EXPECT_TRUE(XmlsecVerifies(
      Concat(R"(<enviNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00">)", notas[0].xml, "</enviNFe>")));
  // An Id that cannot name the element signed leaves its note unsigned, with the key's failure alone.
  EXPECT_THAT(notas[1].xml, Not(HasSubstr("<Signature")));
  ASSERT_EQ(falhas.size(), 1U);
  EXPECT_EQ(falhas[0].nota, 1U);
}

TEST_F(Assinatura, AContingencyModeDemandsItsEmissionKind) {
  nfe.ModoOperacao = TModoOperacao::moSVCAN;
  EXPECT_EQ(Thrown<EkmrNFeModoOperacaoException>([&] { nfe.AssinarNota(UnsignedNote()); }),
            "No Modo Operação SVCAN (SVC-AN), o tipo emissão (tpEmis) deve ser igual a 6.");
  EXPECT_NO_THROW(nfe.AssinarNota(Emitida("6", "<xJust>Quinze letras..</xJust>")));

  nfe.SetVersaoManual(TVersaoManual::vm30);  // which asks for no justification
  EXPECT_NO_THROW(nfe.AssinarNota(Emitida("6")));
}

// Model 65 has besides the contingencies of model 55 its own offline one, tpEmis 9, justified as they are.
TEST_F(Assinatura, AnNfceInOfflineContingencyIsSignedWhenJustified) {
  const auto nfce = [](std::string_view contingencia) {
    return Edited(Emitida("9", contingencia), "<mod>55", "<mod>65");
  };
  EXPECT_TRUE(XmlsecVerifies(nfe.AssinarNota(
      nfce("<dhCont>2026-01-15T10:00:00-03:00</dhCont><xJust>Sem acesso ao servidor da Sefaz</xJust>"))));
  EXPECT_THAT(Thrown<EkmrNFeException>([&] { nfe.AssinarNota(nfce("")); }), StartsWith("557 - Rejeição"));
  EXPECT_THAT(Thrown<EkmrNFeException>([&] { nfe.AssinarNota(nfce("<xJust>Catorze letras</xJust>")); }),
              StartsWith("A justificativa para entrada em contingência deve ter"));
}

TEST_F(Chaves, IdentifiersFollowTheManual) {
  const FixedClock relogio({2026, 3, 1});
  EXPECT_EQ(nfe.CalculaChaveNFe("2026-01-15", "35", nfe.CNPJ, "55", "1", "1", Copy(Chave(), 36, 8), "1"), Chave());
  EXPECT_EQ(nfe.GerarIdCCe(Chave(), 1), "ID110110" + Chave() + "01");
  EXPECT_THROW(nfe.GerarIdCCe(Chave(), 0), EkmrNFeGerarIdCCeException);
  EXPECT_EQ(nfe.CalculaChaveInutilizacao("26", "52998224725", "55", "1", "1", "10"),
            "35260005299822472555001000000001000000010");

  const auto falha = [&](std::string_view ano, std::string_view serie) {
    return Thrown<EkmrNFeException>([&] { nfe.CalculaChaveInutilizacao(ano, nfe.CNPJ, "55", serie, "1", "10"); });
  };
  EXPECT_THAT(falha("", "1"), StartsWith("Os Campos: Ano de inutilização =  \rCNPJ/CPF do Emitente = 112"));
  EXPECT_EQ(falha("26", "abc"), R"(A Série do Documento Fiscal "abc" deve ser um número Inteiro.)");
  EXPECT_EQ(falha("27", "1"), "O Ano da Inutilização deve ser entre 06 e 26");
  EXPECT_EQ(falha("26", "1000"), "A Série do Documento Fiscal não pode ser maior que 999");
  EXPECT_THAT(falha("6", "1"), HasSubstr("exatamente 2 dígitos"));

  nfe.SetVersaoManual(TVersaoManual::vm30);
  EXPECT_EQ(nfe.CalculaChaveInutilizacao("6", nfe.CNPJ, "55", "1", "1", "10"),
            "351122233300018155001000000001000000010");
}

}  // namespace
}  // namespace kmr::nfe
