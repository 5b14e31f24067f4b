#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/runtime/Cache.h"
#include "platform/xml/Schema.h"
#include "tests/backends/engine/EngineFixture.h"
#include "tests/support/Judges.h"

namespace kmr::test {
namespace {

using namespace platform;
using engine::EngineError;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

using Engine = EngineFixture;

std::string Wrapped(std::string_view element, std::string_view content, std::string_view declarations = "") {
  return Format(R"(<%s xmlns="http://www.portalfiscal.inf.br/nfe"%s versao="4.00">%s</%0:s>)", element, declarations,
                content);
}

std::string Adding(std::initializer_list<std::string_view> entries) {
  std::string script = "begin ";
  for (const std::string_view entry : entries) script += Concat("_Rejeicoes.Add('", entry, "');");
  return script + " end.";
}

TEST_F(Engine, EachNoteOfABatchGetsItsOwnPieceInOrder) {
  const std::string indented = SignNote(ReplaceAll(UnsignedNote({.number = 2}), "><det", ">\r\n\t<det"));
  const std::string notes = Concat(Wrapped("nfeProc", note), Edited(note, "Parafuso", "Porca"), indented);
  const std::string expected = Concat(kValidPiece, "Assinatura inválida&kmrHandleDlmt;&kmrDlmt;", kValidPiece);
  EXPECT_EQ(Validate(Wrapped("enviNFe", Wrapped("enviNFe", notes))), expected);
  EXPECT_EQ(Validate("<root>" + notes + "</root>"), expected);
  EXPECT_EQ(Validate("<root/>"), "");
  // A signature is checked as it stands in its file: the canonical form of infNFe holds the declarations that it
  // inherits there, so a note signed alone no longer verifies inside a lot that declares another, as xmlsec1 says.
  const std::string declaring = Wrapped("enviNFe", note, R"( xmlns:x="urn:x")");
  EXPECT_FALSE(test::XmlsecVerifies(declaring));
  EXPECT_EQ(Validate(declaring), "Assinatura inválida&kmrHandleDlmt;&kmrDlmt;");
  const std::string signed_there = SignNote(Wrapped("enviNFe", UnsignedNote(), R"( xmlns:x="urn:x")"));
  EXPECT_TRUE(test::XmlsecVerifies(signed_there));
  EXPECT_EQ(Validate(Concat("<root>", signed_there, signed_there, "</root>")), Concat(kValidPiece, kValidPiece));
  // Told that every note it could sign is signed, the engine judges only the signatures that notes have.
  const std::string some_signed = Concat("<root>", UnsignedNote(), Edited(note, "Parafuso", "Porca"), "</root>");
  for (const bool told : {true, false}) {
    const std::string answer = engine->Executar("LoadXML", "ExecutaRegras", some_signed,
                                                Settings() + (told ? "\nValidarAssinatura=assinadas" : ""));
    const auto pieces = Split(answer, "&kmrDlmt;");
    ASSERT_EQ(pieces.size(), 3U) << answer;
    EXPECT_EQ(Contains(pieces[0], "Assinatura inválida"), !told) << answer;
    EXPECT_THAT(pieces[1], HasSubstr("Assinatura inválida"));
  }
  // A note may take its namespace from the batch.
  const std::string bare = Edited(note, R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe">)", "<NFe>");
  const std::string batch = Concat(R"(<enviNFe xmlns="http://www.portalfiscal.inf.br/nfe">)", bare, note, "</enviNFe>");
  EXPECT_EQ(Validate(batch), Concat(kValidPiece, kValidPiece));
  // Each note is freed once judged, but not before a note that it holds is judged too.
  const std::string holding = Validate(Concat("<root>", Wrapped("NFe", Wrapped("NFe", note) + note), note, "</root>"));
  EXPECT_THAT(holding, testing::EndsWith(Concat(kValidPiece, kValidPiece, kValidPiece)));
  EXPECT_EQ(Split(holding, "&kmrDlmt;").size(), 6) << holding;
  EXPECT_EQ(Execute("var n: Integer; begin Inc(n); if n > 1 then _Rejeicoes.Add('herdado') end.",
                    "<root>" + note + note + "</root>"),
            Concat(kValidPiece, kValidPiece));
}

TEST_F(Engine, LinesComeInTheirOrderWithTheirPrefixes) {
  const std::string script =
      Adding({"Alerta[5]: cuidado", "porque sim", "15", "errado", "Regra de Validação[7]: própria", "12",
              "Rejeição[999]: própria", "", "12", "", "3", "Alerta[x]: sem handle"});
  EXPECT_EQ(Execute(script, Edited(note, "<tpNF>1", "<tpNF>x")),
            "Falha de Esquema: NFe/infNFe/ide/tpNF: o valor 'x' não está entre os permitidos: '0', '1'\r\n"
            "Assinatura inválida\r\n"
            "Rejeição[12]: errado\r\nRejeição[999]: própria\r\nRejeição[3]: Regra sem mensagem\r\nRejeição[0]: "
            "Alerta[x]: sem handle\r\n"
            "Alerta[5]: cuidado\r\n"
            "Regra de Validação[15]: porque sim\r\nRegra de Validação[7]: própria&kmrHandleDlmt;15,12,3&kmrDlmt;");
}

TEST_F(Engine, NoTextCanForgeAMarkerALineOrAFailure) {
  const std::string hostile = R"(&kmrDlmt;&kmrLoteDlmt;&kmrHandleDlmt;%&pipe;%#;kmr% ExCePtIoN "RESULT":"false")";
  const std::string answer = Execute(Adding({hostile + "'#13#10'x'#10'", hostile + "'#13'x", "1"}),
                                     Edited(note, "73181500", ReplaceAll(hostile, "&", "&amp;") + "\n&#13;"));
  const std::vector<std::string> lines = Lines(answer);
  ASSERT_EQ(lines.size(), 4) << answer;
  for (const std::string& line : lines)
    for (const char* trigger : {"&kmr", "%&pipe;%", "#;kmr%", "exception", R"("result":"false")", "\r", "\n"})
      EXPECT_FALSE(ContainsText(line, trigger)) << line;
}

TEST_F(Engine, ASchemaFailureNamesThePathAndTheConstraint) {
  const std::string long_name(121, 'x');
  const struct {
    std::string_view from, to, line;
  } cases[] = {
      {"73181500", "7318", "det[2]/prod/NCM: o valor '7318' não segue o padrão '[0-9]{2}|[0-9]{8}'"},
      {"Parafuso de aço", long_name, "det[2]/prod/xProd: o valor tem 121 caracteres e o máximo é 120"},
      {"<cProd>P2</cProd>", "", "det[2]/prod/cEAN: elemento inesperado; era esperado: cProd"},
      {"<CST>07</CST>", "", "det[2]/imposto/PIS/PISNT: falta um elemento; era esperado: CST"},
      {"<prod>", "<prod a=\"1\">", "det[2]/prod/@a: atributo não permitido"},
      {"<prod>", "<prod>x", "det[2]/prod: o grupo não pode conter texto"},
      {"nItem=\"3\"", "nItem=\"2\"", "det[3]: o valor '2' se repete e deve ser único"},
  };
  for (const auto& row : cases) {
    const std::string input = SignNote(Edited(UnsignedNote({.items = 3}), row.from, row.to, "nItem=\"2\""));
    EXPECT_THAT(Lines(Validate(input)), ElementsAre(Concat("Falha de Esquema: NFe/infNFe/", row.line)));
  }
}

// On a value of millions of characters the library's matcher gives up, says so of itself and stops the check: the
// note gets the finding of its own fault alone, and the log what the library said.
TEST_F(Engine, TheLibrarysFaultOfItsOwnGoesToTheLogAndNotToTheNote) {
  const std::string huge(11'000'000, 'a');
  const std::string input = SignNote(Edited(UnsignedNote(), "Parafuso de aço", huge));
  std::string answer;
  {
#if defined(__SANITIZE_ADDRESS__)
    // libxml2 2.9 leaks a few bytes of a check that it stops; they are not laid at our door.
    const __lsan::ScopedDisabler library_leaks;
#endif
    answer = Validate(input);
  }
  EXPECT_THAT(
      Lines(answer),
      ElementsAre("Falha de Esquema: NFe/infNFe/det[1]/prod/xProd: o valor tem 11000000 caracteres e o máximo é "
                  "120"));
  EXPECT_THAT(host.Read(Concat("Log/", platform::kLibraryLog)), HasSubstr("Internal error: xmlSchemaValidateFacets"));
}

TEST_F(Engine, ASignatureWrappedAroundAForgedNoteIsInvalid) {
  const std::string genuine = Concat("<infNFe", Between(note, "<infNFe", "</infNFe>"), "</infNFe>");
  const std::string forged = Edited(genuine, "Oficina Exemplo", "Outro Comprador");
  const std::string renamed = Edited(forged, "Id=\"NFe35", "Id=\"NFe33");
  for (const std::string& fake : {forged, renamed}) {
    const std::string attacks[] = {
        Edited(note, genuine, fake + genuine),
        Edited(note, genuine, genuine + fake),
        Edited(Edited(note, genuine, fake), "</Signature>", "<Object>" + genuine + "</Object></Signature>"),
    };
    for (const std::string& attack : attacks)
      EXPECT_THAT(Lines(Validate(attack)), testing::Contains("Assinatura inválida"));
    EXPECT_THAT(Lines(Validate(Wrapped("enviNFe", genuine + Edited(note, genuine, fake)))),
                testing::Contains("Assinatura inválida"));
  }
}

TEST_F(Engine, TheControlsSettingsChooseTheXsdByTheMappingFile) {
  engine->SetPathXsd(host.Path("Esquemas/vm60\\PLS\\pl_010c\\"));
  const auto run = [&](std::string_view input) {
    return engine->ExecutarCompilado("begin end.", input,
                                     "Versao=pl_010c\r\nversaomanual=vm60\r\nvalidarassinatura=False\r\n");
  };
  EXPECT_EQ(run("<root>" + Edited(note, "Parafuso", "Porca") + SignedNote({.layout = "3.10"}) + "</root>"),
            Concat(kValidPiece, kValidPiece));
  // A layout that the mapping lacks is sought by its own name, so a note of another package is not judged here.
  EXPECT_THAT(Thrown<EngineError>([&] { run(Edited(note, "4.00", "2.00")); }),
              AllOf(HasSubstr("O esquema nfe_v2.00.xsd do pacote pl_010c não está instalado em vm60/PLS/pl_010c"),
                    Not(HasSubstr(host.Path("")))));
  // A note outside the NF-e namespace is judged, and refused, beside a valid one.
  EXPECT_EQ(run(Concat("<r>", Edited(note, "inf.br/nfe", "inf.br/NFe"), note, "</r>")),
            Concat("Falha de Esquema: NFe: o esquema não declara este elemento&kmrHandleDlmt;&kmrDlmt;", kValidPiece));
  // A layout that no manual lists is the note's fault, and its neighbours are judged.
  for (const char* layout : {"4.x", "9.99"}) {
    EXPECT_EQ(run(Concat("<root>", Edited(note, "\"4.00\"", Concat("\"", layout, "\"")), note, "</root>")),
              Concat("Falha de Esquema: NFe/infNFe/@versao: não há esquema para o leiaute '", layout,
                     "'&kmrHandleDlmt;&kmrDlmt;", kValidPiece));
  }
  engine->SetMappingXsdFileName(host.Path("falta.txt"));
  EXPECT_THAT(Thrown<EngineError>([&] { run(note); }), AllOf(HasSubstr("falta.txt"), Not(HasSubstr(host.Path("")))));
}

TEST_F(Engine, ABadCallFailsAndGivesNoVerdict) {
  std::string bomb = "<!DOCTYPE r [<!ENTITY e0 'ha'>";
  for (int level = 1; level <= 30; ++level) bomb += Format("<!ENTITY e%d '&e%d;&e%1:d;&e%1:d;'>", level, level - 1);
  bomb += "]><r>&e30;" + note + "</r>";
  const std::string settings = Settings();
  const struct {
    std::string_view script, input;
    std::string settings, cause;
  } cases[] = {
      {"", note, settings, "não foi informado"},
      {"..\\Scripts\\ExecutaRegras", note, settings, "não pode conter um caminho"},
      {"{falta}", note, settings, "{falta}.txt"},
      {"ExecutaRegras", "", settings, "Não foi possível ler o XML"},
      {"ExecutaRegras", bomb, settings, "Não foi possível ler o XML"},
      {"ExecutaRegras", note, "Versao=pl_009\n" + settings, "nfe_v4.00.xsd do pacote pl_009 não está instalado"},
      {"ExecutaRegras", note, "XsdFile=\\..\\nfe_v4.00.xsd\n" + settings, "não pode conter um caminho"},
  };
  for (const auto& row : cases)
    EXPECT_THAT(Thrown<EngineError>([&] { engine->Executar("LoadXML", row.script, row.input, row.settings); }),
                HasSubstr(row.cause));
  EXPECT_THROW(engine->Executar("LoadTXT", "ExecutaRegras", note, settings), EngineError);
  EXPECT_THROW(engine->Compilar("begin Nada end."), EngineError);
}

TEST_F(Engine, AHeldScriptStandsForItsFileWhileItLives) {
  const std::string rejected = Adding({"Rejeição[1]: retida", "1"});
  {
    const engine::HeldScript held(host.Path("Scripts") + "/", "{retida}.txt", rejected);
    EXPECT_TRUE(engine::HeldScript::Holds(host.Path("Scripts") + "\\{retida}.txt"));
    EXPECT_THAT(engine->Executar("LoadXML", "{retida}", note, Settings()), HasSubstr("]: retida"));
    EXPECT_FALSE(FileExists(host.Path("Scripts/{retida}.txt")));
  }
  EXPECT_FALSE(engine::HeldScript::Holds(host.Path("Scripts") + "\\{retida}.txt"));
  EXPECT_THAT(Thrown<EngineError>([&] { engine->Executar("LoadXML", "{retida}", note, Settings()); }),
              HasSubstr("{retida}.txt"));
}

TEST_F(Engine, ConcurrentCallsShareScriptAndSchema) {
  const std::string batch = "<root>" + note + Edited(note, "<CFOP>5102", "<CFOP>51") + "</root>";
  const std::string expected = Validate(batch);
  ClearCache();
  constexpr int kThreads = 8;
  std::vector<std::jthread> threads;
  threads.reserve(kThreads);
  for (int thread = 0; thread < kThreads; ++thread)
    threads.emplace_back([&] {
      for (int call = 0; call < 5; ++call) EXPECT_EQ(Validate(batch), expected);
    });
}

}  // namespace
}  // namespace kmr::test
