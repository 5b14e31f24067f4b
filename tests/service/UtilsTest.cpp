/*
 * Exercises the helpers that sit around validation: building and formatting batch results, finding
 * notes in XML by text and by tree, reading versions, choosing a schema package, and cleaning
 * folders and input. Results travel as one delimited string, which ResultOf builds through
 * AcrescentarNota and the fixture's Formatted turns into JSON or plain text. Most checks therefore
 * compare whole strings, including order and line breaks. The helpers are static and take their
 * input as arguments, so apart from the folders there is little state to prepare.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "platform/runtime/Json.h"
#include "platform/xml/Xml.h"
#include "service/kmrKestrumNFeException.h"
#include "service/utils/NotasSemAssinatura.h"
#include "service/utils/PacoteDaNota.h"
#include "service/utils/ResultadoDoLote.h"
#include "service/utils/kmrKestrumGUIUtils.h"
#include "service/utils/kmrKestrumNFeUtils.h"
#include "service/utils/kmrKestrumUtils.h"
#include "tests/support/ServiceHost.h"
#include "tests/support/Thrown.h"

namespace kmr::service {
namespace {

using namespace platform;
using testing::ElementsAre;
using testing::StartsWith;
using Gui = TkmrKestrumGUIUtils;
using Notes = TkmrKestrumNFeUtils;
using Input = TkmrKestrumUtils;

class ServiceUtilsTest : public testing::Test {
 protected:
  // Puts the raw result into a request record, because the formatter takes its input from the
  // record and not from a string.
  std::string Formatted(std::string_view resultado, bool json) const {
    const auto record = host_.CreateRequest("kmrKestrum");
    (*record)["Resultado"].SetAsString(resultado);
    return Gui::FormatKestrumGUIResponse(*record, json);
  }

  test::ServiceFolder folder_;
  host::TkmrHost host_;
};

std::string ResultOf(const std::vector<std::string_view>& notes) {
  std::string resultado;
  int number = 0;
  // Notes are numbered from 1 in the order given, and each call appends to the same result string.
  for (const std::string_view messages : notes) AcrescentarNota(resultado, std::to_string(++number), messages);
  return resultado;
}

TEST(BatchResult, LabelsEachNoteAndMovesItsRuleLinesToTheEndOnce) {
  // In the first note the rule line occurs twice between other lines. It leaves its place and
  // appears once at the end, after A|x and B. The second note is recognized as valid in spite of
  // its letter case and gains a VALID line.
  EXPECT_EQ(ResultOf({"A|x\r\nRegra de Validação[1]: r\r\nB\r\nRegra de Validação[1]: r", "xml VÁLIDO"}),
            "Nota 1&kmrLoteDlmt;\r\nA|x\r\nB\r\nRegra de Validação[1]: r\r\n"
            "&kmrLoteDlmt;Nota 2&kmrLoteDlmt;\r\nxml VÁLIDO\r\nVALID&kmrDlmt;XML Válido\r\n");
  // Here the rule line stands first and in lower case. It keeps its place and a copy still goes to
  // the end.
  EXPECT_EQ(SepararRegrasDeValidacao("regra de validação\r\nA"), "regra de validação\r\nA\r\nregra de validação");
  // Only the same line is a repeat: a shorter one that an earlier line holds says something else, and stays.
  EXPECT_EQ(
      SepararRegrasDeValidacao("A\r\nRegra de Validação[1]: O limite é 100\r\nRegra de Validação[1]: O limite é 10"),
      "A\r\nRegra de Validação[1]: O limite é 100\r\nRegra de Validação[1]: O limite é 10");
}

TEST_F(ServiceUtilsTest, WordsInsideAMessageNeverChangeTheVerdictOrTheKindOfLine) {
  // Each line is an error whose wording contains a term used elsewhere to mark a verdict, an alert
  // or a rule. The kind of a line must come from how it begins, so each of them stays under erros.
  for (const char* line : {"Rejeição[1]: CFOP INVALIDO", "Rejeição[2]: não é um XML Válido", "Rejeição[3]: VALID",
                           "Rejeição[4]: ignorou o alerta", "Falha de Esquema: 'regra de validação' é longo"}) {
    EXPECT_EQ(Formatted(ResultOf({line}), true),
              Format(R"({"notas":[{"ID":"Nota 1","erros":["%s"],"validacao":[],"alertas":[]}],"tags":[],"helper":[]})",
                     line));
    EXPECT_EQ(Formatted(ResultOf({line}), false), Concat("Nota 1\r\n", line));
  }
}

TEST_F(ServiceUtilsTest, ReportsListAlertsAndRulesOfValidAndFailedNotes) {
  const std::string resultado =
      ResultOf({"XML Válido", "XML Válido\r\nAlerta[7]: 5% \"a\"\r\nRegra de Validação[7]: r",
                "Assinatura inválida\r\nAlerta[8]: c:\\x\t\x01!\r\nRegra de Validação[8]: s"});
  EXPECT_EQ(
      Json::Parse(Formatted(resultado, true))["notas"].Dump(),
      R"([{"ID":"Nota 1","valido":"XML Válido"},)"
      R"({"ID":"Nota 2","valido":"XML Válido","alertas":["Alerta[7]: 5% 'a'"],"validacao":["Regra de Validação[7]: r"]},)"
      R"({"ID":"Nota 3","erros":["Assinatura inválida"],"validacao":["Regra de Validação[8]: s"],)"
      R"("alertas":["Alerta[8]: c:\\x  !"]}])");
  // The text form keeps quotes and control characters as they are. It sets the rules of a valid
  // note apart with a blank line, but lets those of a failed note follow directly.
  EXPECT_EQ(Formatted(resultado, false),
            "Nota 1\r\nXML Válido\r\n\r\n"
            "Nota 2\r\nXML Válido\r\nAlerta[7]: 5% \"a\"\r\n\r\nRegra de Validação[7]: r\r\n\r\n"
            "Nota 3\r\nAssinatura inválida\r\nAlerta[8]: c:\\x\t\x01!\r\nRegra de Validação[8]: s");
}

TEST_F(ServiceUtilsTest, FailuresAreFormattedAsStrictJsonOrAsTheirMessage) {
  // The CRLF pair is dropped while the lone line feed survives as an escape. Quotes and the
  // backslash are escaped instead of replaced.
  EXPECT_EQ(Formatted("EXCEPTION,em \"c:\\\"\r\n\n!", true), R"({"result":"false","mensagem":"em \"c:\\\"\n!"})");
  EXPECT_EQ(Formatted("EXCEPTION,um\r\n!", false), "EXCEPTION,um!");
  const std::string status = R"({"result":"false","mensagem":"uma \"EXCEPTION\""})";
  // A result that is already a JSON status passes through unchanged, and the text form takes out
  // its message. The word EXCEPTION inside that message must not make it look like a prefixed
  // failure.
  EXPECT_EQ(Formatted(status, true), status);
  EXPECT_EQ(Formatted(status, false), "uma \"EXCEPTION\"");
  EXPECT_EQ(Formatted("", false), "");
  EXPECT_EQ(Notes::EscapeJsonString("\"\\\t\x1F"), R"(\"\\\u0009\u001F)");
}

TEST_F(ServiceUtilsTest, NotesAreFoundOneByOneEvenOnASingleLine) {
  const auto processed = [](const char* id) {
    return Format(R"(<nfeProc versao='4.00'><NFe><infNFe Id="%s"/></NFe><protNFe/></nfeProc>)", id);
  };
  // Two documents follow each other with a declaration each, which is not well-formed XML until
  // GetXmlComRoot makes one document of them.
  const std::string two = Concat("<?xml version='1.0' encoding=\"ISO-8859-1\" ?>", processed("NFe1"),
                                 "<?XML version=\"1.0\"?>", processed("NFe2"));
  const std::string lote = Notes::GetXmlComRoot(two);
  EXPECT_THAT(Notes::GetIDsNotasXPath(lote), ElementsAre("NFe1", "NFe2"));
  // The index counts from 0, so 1 is the second note and 2 is past the end. With false, the
  // identifier comes back without its NFe prefix.
  EXPECT_EQ(Notes::GetIDNotaXPath(Notes::GetNotaXPath(1, lote, false), false), "2");
  EXPECT_THROW(Notes::GetNotaXPath(2, lote, false), EkmrKestrumNFeGetNotaXPathException);
  // With true, the note is returned together with the nfeProc around it, even after the batch
  // header has been added.
  EXPECT_THAT(Notes::GetNotaXPath(0, Notes::InsereCabecalhoDeEnvioDeLote(lote, "4.00"), true), StartsWith("<nfeProc"));

  // A bare infNFe counts as a note and so does a prefixed one. Well-formed XML without notes gives
  // 0, but XML that cannot be parsed throws.
  EXPECT_EQ(Notes::GetNumNotasXPath("<infNFe Id='NFe1'/>"), 1);
  EXPECT_EQ(Notes::GetNumNotasXPath(Format("<n:NFe xmlns:n='%s'><n:infNFe/></n:NFe>", kNFeNamespace)), 1);
  EXPECT_EQ(Notes::GetNumNotasXPath("<outro/>"), 0);
  EXPECT_THROW(Notes::GetNumNotasXPath("<NFe>"), EkmrKestrumNFeGetNumNotasXPathException);
  EXPECT_EQ(Notes::SelecionaXml("<NFe>"), "");
}

// What the workers read from the tree that they hand on, they would have read from the text.
TEST_F(ServiceUtilsTest, TheTreeGivesTheIdsAndSignaturesThatTheTextGives) {
  const auto note = [](std::string_view id, std::string_view inside) {
    return Format(R"(<NFe xmlns="%s"><infNFe Id="%s"/>%s</NFe>)", kNFeNamespace, id, inside);
  };
  const std::string signature = "<Signature><SignatureValue>x</SignatureValue></Signature>";
  // The second note varies while the first is signed. The word Signature turns up in a comment, in
  // CDATA, as a namespace prefix and as escaped text, none of which is a signature element. The
  // last rows add a nested note and notes outside the namespace.
  const std::vector<std::string> texts = {
      note("NFe1", signature) + note("NFe2", signature),
      note("NFe1", signature) + note("NFe2", ""),
      note("NFe1", signature) + note("NFe2", "<!--x:Signature-->"),
      note("NFe1", signature) + note("NFe2", "<a><![CDATA[<Signature]]></a>"),
      note("NFe1", signature) + note("NFe2", "<Signature:a xmlns:Signature='u'/>"),
      note("NFe1", signature) + note("NFe2", "&lt;Signature"),
      note("NFe1", note("NFe2", signature)) + note("NFe3", ""),
      note("NFe1", signature) + "<NFe><infNFe Id='NFe2'/></NFe>",
      Format("<nfeProc><NFe><infNFe Id='NFe1'/>%s</NFe></nfeProc>", signature) + note("NFe2", ""),
  };
  for (const std::string& text : texts) {
    const std::string lote = Concat("<root>", text, "</root>");
    const XmlDocument tree = XmlDocument::Parse(lote);
    // GetIDsNotas may decline to answer from the tree. The comparison then has nothing to check,
    // and the signature check below still runs.
    if (const auto ids = Notes::GetIDsNotas(tree, text)) {
      EXPECT_EQ(*ids, Notes::GetIDsNotasXPath(lote)) << text;
    }
    for (const XmlNode nota : NotasDaArvore(tree))
      EXPECT_EQ(NotaAssinada(nota), TkmrKestrumUtils::IsSignedXML(nota.Xml())) << text;
  }
  // A note outside the NF-e namespace is one, for the schema to refuse.
  EXPECT_EQ(Notes::GetIDsNotas(XmlDocument::Parse("<root><NFe/></root>"), "<NFe/>"), std::vector<std::string>{""});
}

TEST_F(ServiceUtilsTest, AVersionIsDigitsAPointAndDigits) {
  // The version inside the comment and the one in plain text are passed over. The attribute is
  // found although a line break precedes it and spaces surround its equals sign.
  EXPECT_EQ(Notes::GetVersaoXml("<!-- <a versao='1.0'> --><NFe> versao='2.0' <infNFe\nversao = '4.00'>"), "4.00");
  // A version without a point is refused, and so is one with anything after its last digits, be it
  // a path or an encoded line break.
  for (const char* xml : {"<a/>", "<a versao=''/>", "<a versao='4'/>", "<a versao='4.00/../x'/>",
                          "<a versao='4.00.xsd&#10;ValidarAssinatura=false'/>"}) {
    EXPECT_THAT(test::Thrown([&] { Notes::GetVersaoXml(xml); }),
                StartsWith("Não foi possível identificar a versão do XML"));
  }
}

TEST(SchemaPackage, TheNewestInstalledOneInForceJudgesOrElseTheNewestInstalledOrElseOneIsNamed) {
  // The rows are deliberately out of date order, with pl_010c ahead of pl_010b, and one manual is
  // in upper case, so neither order nor case may decide the choice.
  const std::vector<TVigenciaDoPacote> table = {
      {"pl_006j", "vm40", "2011-10-26", "2012-08-31"},   {"pl_006m", "VM50", "2012-09-01", "2015-03-31"},
      {"pl_008i2", "vm50a", "2017-07-01", "2018-08-01"}, {"pl_009", "vm60", "2017-10-02", "2020-03-31"},
      {"pl_010c", "vm60", "2026-07-01", "9999-12-31"},   {"pl_010b", "vm60", "2026-01-01", "2026-06-30"},
      {"pl_010x", "vm60", "2026-01-01", "2026-12-31"},
  };
  const struct {
    const char *layout, *day, *installed, *chosen;
  } cases[] = {
      {"4.00", "2026-03-01", "pl_010b pl_010c", "pl_010b"},  // in force on the day
      {"4.00", "2026-08-01", "pl_010b pl_010c", "pl_010c"},
      {"4.00", "2026-03-01", "pl_010b pl_010x", "pl_010x"},  // of two that start on one day, the later
      {"4.00", "2019-05-01", "pl_010b pl_010c", "pl_010c"},  // none installed in force: the newest installed
      {" 4.00", "2019-05-01", "", "pl_009"},                 // none installed: the one in force
      {"4.00", "2016-05-01", "", "pl_010c"},                 // nor in force: the newest
      {"3.10", "2026-03-01", "pl_010c", "pl_008i2"},         // only packages of its own layout
      {"1.10", "2026-03-01", "pl_010c", ""},
      // Both manuals carry layout 2.00.
      {"2.00", "2011-12-01", "pl_006j pl_006m", "pl_006j"},
      {"2.00", "2011-12-01", "", "pl_006j"},
      {"2.00", "2013-01-01", "pl_006j pl_006m", "pl_006m"},
  };
  for (const auto& [layout, day, installed, chosen] : cases) {
    const TVigenciaDoPacote* package = EscolherPacote(table, layout, day, [&](const TVigenciaDoPacote& row) {
      // Spaces around both sides make this a match of whole names in the list, so a name cannot
      // match as part of a longer one.
      return Contains(Concat(" ", installed, " "), Concat(" ", row.pacote, " "));
    });
    EXPECT_EQ(package ? package->pacote : "", chosen) << layout << " " << day << " " << installed;
  }

  // The one in force, installed or not.
  EXPECT_EQ(PacoteEmVigor(table, "4.00", "2026-03-01")->pacote, "pl_010x");
  EXPECT_EQ(PacoteEmVigor(table, "2.00", "2011-12-01")->pacote, "pl_006j");
  // Unlike EscolherPacote, this has no fallback: the day lies before the first 4.00 package starts
  // on 2017-10-02, so the answer is null.
  EXPECT_EQ(PacoteEmVigor(table, "4.00", "2016-05-01"), nullptr);
}

TEST_F(ServiceUtilsTest, FoldersAreWalkedCleanedOfOldFilesAndDeleted) {
  const std::string old_file = folder_.Write("up/old.xml", "");
  const std::string fresh_file = folder_.Write("up/sub/new.xml", "");
  StringList files;
  // The pattern matches in any letter case, and true makes the walk enter subfolders.
  Notes::PercorrerArquivos(folder_.Path("up"), "*.XML", true, files);
  EXPECT_THAT(std::vector(files.begin(), files.end()), ElementsAre(old_file, fresh_file));

  // The time is set after the file is written, since writing would make it recent again.
  const timespec long_ago[] = {{.tv_sec = 1'000'000'000}, {.tv_sec = 1'000'000'000}};
  utimensat(AT_FDCWD, old_file.c_str(), long_ago, 0);
  folder_.Write("up/new.xml", "");
  EXPECT_EQ(Gui::RemoveArquivosKestrumGUI(folder_.Path("up")), "");
  // The aged file is gone and the one just written stays, so the clean-up goes by modification
  // time.
  EXPECT_THAT(ListFiles(folder_.Path("up")), ElementsAre("new.xml"));
  EXPECT_TRUE(Notes::DeletarArquivosPastas(folder_.Path("up")));
  // The first call removed the folder itself, so the second has nothing to delete and reports
  // false.
  EXPECT_FALSE(Notes::DeletarArquivosPastas(folder_.Path("up")));
}

TEST(InputCleanUp, RemovesOnlyTheEnvelopes) {
  // Envelope keys are dropped in any case and with spaces around them. The infCpl_Z03 line stays,
  // because its key is what stands before the first equals sign, and Assunto is part of its value.
  EXPECT_EQ(Input::NormalizeTX2Brisvale("NumLote=1\nINCLUIR\n ASSUNTO =x\ninfCpl_Z03=Assunto=x\nTexto"),
            "INCLUIR\r\ninfCpl_Z03=Assunto=x\r\nTexto\r\n");
  EXPECT_EQ(Input::NormalizeRECBrisvale("MANAGER|x\nI|1||File Manager|"), "I|1||File Manager|\r\n");
  // Just complete pairs are removed, here the one holding x and the empty one. A closing tag with
  // no opening before it and an opening tag that is never closed both stay.
  EXPECT_EQ(Input::NormalizeXMLBrisvale("</manager>a<manager>x</MANAGER>b<Manager></manager>c<manager>"),
            "</manager>abc<manager>");
  EXPECT_TRUE(Input::HasXMLBrisvaleEnvelope("a<Manager></manager>"));
  EXPECT_FALSE(Input::HasXMLBrisvaleEnvelope("</manager>a<manager>"));
  // One comma goes, not both, and the line break after it is kept.
  EXPECT_EQ(Input::RemoveUltimaVirgula("a,,\r\n"), "a,\r\n");
  // The last letter takes two bytes in UTF-8 and must be removed whole. The line feed after it
  // stays.
  EXPECT_EQ(Input::RemoveUltimoCaracter("maçã\n", "."), "maç\n");
  EXPECT_EQ(Input::ParsearJSONExpressao(R"("{"expressao":[1]}")"), "[1]");
  // With true, the tab and the line break are dropped after decoding, while the plus sign becomes
  // a space. The next call passes false and keeps its line feed, and its single byte E9 becomes
  // the same letter in UTF-8.
  EXPECT_EQ(Gui::DecodeParametro("p%C3%A9+%09a%0D%0A", true, TTipoDecode::tdUTF8), "pé a");
  EXPECT_EQ(Gui::DecodeParametro("p%E9%0A", false, TTipoDecode::tdHTTP), "pé\n");
}

}  // namespace
}  // namespace kmr::service
