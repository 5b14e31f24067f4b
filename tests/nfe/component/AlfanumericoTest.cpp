// An issuer whose CNPJ holds letters, as the Federal Revenue issues them since July 2026.

#include "platform/runtime/Process.h"
#include "tests/nfe/component/Autorizador.h"
#include "tests/support/EngineData.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Judges.h"
#include "tests/support/Pdf.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using namespace test;
using testing::ElementsAre;

// The Federal Revenue's own example.
constexpr char kAlfanumerico[] = "12ABC34501DE35";

class Alfanumerico : public ComAutorizador {
 protected:
  Alfanumerico() { nfe.CNPJ = kAlfanumerico; }

  static testing::AssertionResult Valido(std::string_view xml, std::string_view xsd) {
    return XmllintValidates(xml, Concat(SchemaPackage("pl_010c"), "/", xsd));
  }
};

TEST_F(Alfanumerico, ANoteIsConvertedSignedAuthorisedCopiedAndPrintedWithItsKey) {
  REQUIRE_CORPUS();  // the package in force: the older ones take no letters in a key
  nfe.SetUF("PR");
  const std::string tx2 = Edited(ReadTextFile(SourcePath("examples/nota.tx2")), "CNPJ_C02=11222333000181",
                                 Concat("CNPJ_C02=", kAlfanumerico));
  const std::string nota =
      nfe.AssinarNota(nfe.ConverterLoteParaXml(tx2, TLayoutConvKind::lkTXTDataSet, TVersaoEsquema::pl_010c));
  const std::string chave = ExtrairChaveNFe(nota);
  EXPECT_EQ(chave.substr(6, 14), kAlfanumerico);
  EXPECT_TRUE(XmlsecVerifies(nota));
  EXPECT_TRUE(Valido(nota, "nfe_v4.00.xsd"));

  nfe.ConsultarRecibo(ExtrairNRec(nfe.EnviarNF("1", nota)));
  const std::string copia = host.Read("XmlDestinatario/" + chave + "-nfe.xml");
  EXPECT_TRUE(XmlsecVerifies(copia));
  EXPECT_TRUE(Valido(copia, "procNFe_v4.00.xsd"));
  nfe.ExportarDanfe("", copia, "", 1, host.Path("danfe.pdf"));
  EXPECT_THAT(PdfBarcodes(host.Path("danfe.pdf")), ElementsAre(chave));
}

// On security paper the DANFE carries a second code, which holds the recipient's CNPJ.
TEST_F(Alfanumerico, TheContingencyCodeHoldsTheRecipientsLetters) {
  const std::string contingencia = Edited(UnsignedNote(), "<tpEmis>1", "<tpEmis>2");
  const std::string nota = SignNote(
      Edited(Edited(contingencia, "</ide>",
                    "<dhCont>2026-01-15T10:00:00-03:00</dhCont><xJust>Sem acesso ao servidor da Sefaz</xJust></ide>"),
             "<CNPJ>11444777000161", Concat("<CNPJ>", kAlfanumerico)));
  nfe.ExportarDanfe("", Processada(nota), "", 1, host.Path("danfe.pdf"));
  EXPECT_THAT(PdfBarcodes(host.Path("danfe.pdf")),
              testing::UnorderedElementsAre(ExtrairChaveNFe(nota),
                                            testing::MatchesRegex(Concat("352", kAlfanumerico, "[0-9]{19}"))));
}

TEST_F(Alfanumerico, TheExampleProgramSignsANoteOfThatCnpjInEveryFormat) {
  REQUIRE_CORPUS();  // the package in force: the older ones take no letters in a key
  const std::string programa = host.Install("converter");
  host.Link("libkmrKestrumClientX.so", StagePath("libkmrKestrumClientX.so"));
  host.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  for (const std::string formato : {"tx2", "rec", "json", "xml"}) {
    const std::string exemplo = ReadTextFile(SourcePath("examples/nota." + formato));
    const std::string entrada =
        formato == "xml" ? UnsignedNote({.issuer = kAlfanumerico}) : Edited(exemplo, "11222333000181", kAlfanumerico);
    const std::string nota = RunProgram({programa, formato, "pl_010c", host.Write("nota." + formato, entrada)});
    EXPECT_EQ(ExtrairChaveNFe(nota).substr(6, 14), kAlfanumerico) << formato;
    EXPECT_TRUE(XmlsecVerifies(nota)) << formato;
    EXPECT_TRUE(Valido(nota, "nfe_v4.00.xsd")) << formato;
  }
}

TEST_F(Alfanumerico, AVoidingTakesTheCnpjWithItsCheckDigits) {
  REQUIRE_CORPUS();  // the package in force: the older ones take no letters in a key
  const FixedClock relogio({2026, 7, 1});
  const std::string id = Concat("3526", kAlfanumerico, "55001000000001000000010");
  EXPECT_EQ(nfe.CalculaChaveInutilizacao("26", kAlfanumerico, "55", "1", "1", "10"), id);
  nfe.InutilizarNF("ignorado", "26", kAlfanumerico, "55", "1", "1", "10", kJustificativa);
  EXPECT_TRUE(Valido(Postado().message, "inutNFe_v4.00.xsd"));
  EXPECT_TRUE(XmlsecVerifies(host.Read("XmlDestinatario/" + id + "-inut.xml")));
  EXPECT_EQ(
      Thrown<EkmrNFeCheckParams>([&] { nfe.CalculaChaveInutilizacao("26", "12ABC34501DE36", "55", "1", "1", "1"); }),
      R"(O CNPJ/CPF do Emitente "12ABC34501DE36" deve ser numérico ou alfanumerico valido.)");
}

}  // namespace
}  // namespace kmr::nfe
