#include "platform/runtime/Regex.h"
#include "tests/backends/engine/EngineFixture.h"

namespace kmr::test {
namespace {

using namespace platform;

constexpr std::string_view kItem2 = "nItem=\"2\"";

struct Change {
  std::string_view after, from, to;
  std::string_view fired;  // the codes, with the item where one is named
};

class FixedRules : public EngineFixture {
 protected:
  static std::string FiredIn(std::string_view answer) {
    static const Regex kFired(R"((?:Rejeição|Alerta)\[(\d+)\]: [^\r&]+?(?: \(item (\d+)\))?[\r&])");
    std::vector<std::string> codes;
    for (const RegexMatch& match : kFired.FindAll(answer))
      codes.push_back(Concat(match[1], match[2].empty() ? "" : "@", match[2]));
    return Join(codes, " ");
  }

  void ExpectFired(const std::string& base, const Change& change, std::string_view layout = "4.00") const {
    const std::string answer = Validate(SignNote(Edited(base, change.from, change.to, change.after)), layout);
    EXPECT_EQ(FiredIn(answer), change.fired) << layout << ": " << change.from << " -> " << change.to;
    EXPECT_FALSE(Contains(answer, "Falha de Esquema")) << answer;
  }
};

TEST_F(FixedRules, OneChangedFieldFiresItsRule) {
  const Change changes[] = {
      {"", "<nNF>1<", "<nNF>2<", "502"},
      {"", "-01-15T", "-02-15T", "502"},
      {"", "73920418", "73920419", "502 253"},
      {"<emit>", "000181", "000182", "502 207"},
      {"<emit>", "<CNPJ>11222333000181</CNPJ>", "<CPF>52998224726</CPF>", "502 401"},
      {"<dest>", "000161", "000151", "208"},
      {"<dest>", "11444777000161", "00000000000000", "208"},
      {"<dest>", "<CNPJ>11444777000161</CNPJ>", "<CPF>52998224725</CPF>", ""},
      {"<dest>", "<CNPJ>11444777000161</CNPJ>", "<CPF>52998224715</CPF>", "237"},
      {"<dest>", "<CNPJ>11444777000161</CNPJ>", "<CPF>11111111111</CPF>", "237"},
      {"", "<cMunFG>3550308", "<cMunFG>3304557", "271"},
      {"<emit>", "3550308", "3304557", "273"},
      // The issuer's municipalities are held against cUF; its UF only against its CEP.
      {"<enderEmit>", "<UF>SP", "<UF>RJ", "9001"},
      {"", "<cUF>35", "<cUF>33", "502 271 273"},
      {"<dest>", "3509502", "3304557", "275"},
      {"<dest>", "3509502</cMun><xMun>Campinas</xMun><UF>SP", "9999999</cMun><xMun>Exterior</xMun><UF>EX", ""},
      {kItem2, "5102", "1102", "518@2"},
      {"", "<tpNF>1", "<tpNF>0", "519@1 519@2 519@3"},
      {kItem2, "5102", "7102", "731@2"},
      {kItem2, "5102", "6102", "732@2"},
      {"", "<idDest>1", "<idDest>2", "733@1 733@2 733@3"},
      {kItem2, "<cEAN>7891234567895", "<cEAN>7891234567896", "611@2"},
      {kItem2, "<cEAN>7891234567895", "<cEAN>96385074", ""},
      {kItem2, "<cEAN>7891234567895", "<cEAN>", ""},
      {kItem2, "<cEANTrib>7891234567895", "<cEANTrib>17891234567895", "612@2"},
      {kItem2, "<vUnCom>50.00", "<vUnCom>50.50", ""},
      {kItem2, "<vUnCom>50.00", "<vUnCom>50.51", "629@2"},
      {kItem2, "<qTrib>2", "<qTrib>3", "630@2"},
      {kItem2, "<pICMS>18", "<pICMS>12", "528@2"},
      {"<total>", "<vBC>300.00", "<vBC>300.50", ""},
      {"<total>", "<vBC>300.00", "<vBC>300.51", "531"},
      {"<total>", "<vICMS>54", "<vICMS>53", "532"},
      {kItem2, "<indTot>1", "<indTot>0", "564"},
      {kItem2, "<indTot>", "<vFrete>5.00</vFrete><indTot>", "535"},
      {"<total>", "<vSeg>0", "<vSeg>5", "536"},
      {kItem2, "<indTot>", "<vDesc>5.00</vDesc><indTot>", "537"},
      {"<emit>", "01001000", "20040002", "9001"},
      {"<dest>", "13025000", "69301000", "9002"},
  };
  for (const std::string_view layout : {"4.00", "3.10"}) {
    EXPECT_EQ(Validate(SignedNote({.items = 3, .layout = layout}), layout), kValidPiece);
    for (const Change& change : changes) ExpectFired(UnsignedNote({.items = 3, .layout = layout}), change, layout);
  }
}

TEST_F(FixedRules, WhatTheAuthoritiesAcceptIsNotRejected) {
  const std::string good = UnsignedNote({.items = 3});
  ExpectFired(good, {kItem2, "<cEAN>7891234567895", "<cEAN>SEM GTIN", ""});
  ExpectFired(Edited(good, "<finNFe>1", "<finNFe>2"), {kItem2, "<qCom>2", "<qCom>0", ""});
  EXPECT_EQ(FiredIn(Validate(Edited(good, "11444777000161", "12ABC34501DE35"))), "");
  const std::string fuel = "<comb><cProdANP>820101001</cProdANP><descANP>DIESEL</descANP><UFCons>EX</UFCons></comb>";
  ExpectFired(Edited(good, "</prod>", fuel + "</prod>", kItem2), {kItem2, "5102", "7667", ""});

  // A deferred item may or may not count towards the totals.
  const std::string deferred =
      Edited(Edited(good, "ICMS00><orig>0</orig><CST>00", "ICMS51><orig>0</orig><CST>51"), "/ICMS00", "/ICMS51");
  ExpectFired(deferred, {"<total>", "300.00</vBC><vICMS>54", "300.00</vBC><vICMS>36", ""});
  ExpectFired(deferred, {"<total>", "300.00</vBC><vICMS>54", "200.00</vBC><vICMS>54", ""});
}

TEST_F(FixedRules, AnAlertLeavesTheNoteValid) {
  EXPECT_EQ(Validate(SignNote(Edited(UnsignedNote(), "13025000", "69301000"))),
            "XML Válido\r\nAlerta[9002]: CEP do destinatário fora da faixa da sua UF&kmrHandleDlmt;&kmrDlmt;");
}

TEST_F(FixedRules, JunkInTheFieldsStillGetsAVerdict) {
  static const Regex kValue(R"(>[^<]+<)");
  for (const std::string junk : {"><", ">x<", ">-9999999999999999999999999999<", ">99999999999999<"})
    EXPECT_THAT(Validate(Edited(kValue.Replace(note, junk), junk, ">1<", "<finNFe>")),
                testing::StartsWith("Falha de Esquema: "));
  EXPECT_THAT(Validate(R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"/>)"),
              testing::StartsWith("Falha de Esquema: "));
}

TEST_F(FixedRules, PublishedNotesGetTheirKnownVerdicts) {
  REQUIRE_CORPUS();
  host.Link("Esquemas/vm50/PLS/pl_006u", SchemaPackage("pl_006u"));
  const struct {
    std::string_view name;
    int schema_failures;
    bool signed_well;
    std::string_view fired;
  } notes[] = {
      {"2.00-signed", 0, true, ""},
      {"2.00-unsigned", 1, false, ""},
      {"3.10-authorised", 0, true, ""},
      {"3.10-five-items", 0, false, ""},
      {"4.00-41-items", 0, false, "611@1"},  // one digit differs from cEANTrib
      {"4.00-cancelled", 0, false, ""},
      {"4.00-reform-indented", 0, false, "502 733@1 531 532 564 535 536 537"},  // pieced together from others
      {"4.00-reform-regular-signed", 0, true, "502 207"},                       // the issuer's CNPJ is all nines
      {"4.00-reform-signed", 0, true, "502 207"},
      {"4.00-schema-error", 3, false, "502 253 207 237"},  // key and tax numbers were altered
      {"4.00-six-items", 0, false, ""},
      {"4.00-unsigned", 1, false, ""},
  };
  for (const auto& row : notes) {
    const std::string_view layout = row.name.substr(0, 4);
    const std::string settings =
        layout == "2.00" ? "Versao=pl_006u\nVersaoManual=vm50\nXsdFile=\\nfe_v2.00.xsd" : Settings(layout);
    const std::string answer = engine->Executar("LoadXML", "ExecutaRegras",
                                                ReadTextFile(CorpusPath(Concat("notes/", row.name, ".xml"))), settings);
    SCOPED_TRACE(Concat(row.name, "\n", answer));
    EXPECT_EQ(CountOccurrences(answer, "Falha de Esquema: "), row.schema_failures);
    EXPECT_EQ(Contains(answer, "Assinatura inválida"), !row.signed_well);
    EXPECT_EQ(FiredIn(answer), row.fired);
  }
}

// A rule as the service generates it.
std::string StoredRule(std::string_view condition, int handle) {
  return Format(
      "if (BetweenDateTime(_data, '01/01/2020', '31/12/2099')) and ((_versaoManual = 'vm50') or (_versaoManual = "
      "'vm60')) then\r\n"
      "begin\r\n\r\nOutputDebugString('Validando regra: R, handle: %1:d');if  (%0:s)  then begin "
      "_Rejeicoes.Add('d''água'); "
      "_Rejeicoes.Add('%1:d'); end;\r\nend;",
      condition, handle);
}

TEST_F(FixedRules, BothTemplatesRunThemBeforeTheStoredRules) {
  const std::string functions =
      "function fu_NFe_total: Double; begin Result := Valor('total/ICMSTot/vNF'); end;\r\n"
      "function fu_det_codigo: string; begin Result := CampoItem('prod/cProd'); end;\r\n"
      "function fu_NFRef_chave: string; begin Result := CampoRef('refNFe'); end;\r\n";
  const std::string key = NoteId({.number = 9}).substr(3);
  const std::string rules =
      Concat(StoredRule("fu_NFe_total > '99'", 11), "\r\n",
             Format(host.Read("Scripts/whiledet.txt"), StoredRule("ExisteEm(fu_det_codigo,'P2,P7')", 12)), "\r\n",
             Format(host.Read("Scripts/whileNFRef.txt"), StoredRule("fu_NFRef_chave = '" + key + "'", 13)));
  const std::string referring =
      Edited(UnsignedNote({.items = 3}), "</ide>", "<NFref><refNFe>" + key + "</refNFe></NFref></ide>");
  const std::string input = SignNote(Edited(referring, "000161", "000151"));
  const std::string lines =
      "Rejeição[208]: CNPJ do destinatário inválido\r\nRejeição[11]: d'água\r\nRejeição[12]: d'água\r\nRejeição[13]: "
      "d'água";

  EXPECT_EQ(Execute(Format(host.Read("Scripts/TemplatePascalScript.txt"), functions, rules), input),
            lines + "&kmrHandleDlmt;11,12,13&kmrDlmt;");

  std::string download = Format(host.Read("Scripts/TemplatePascalScriptDownload.txt"), functions, rules);
  for (const std::string_view name :
       {"Tipos.txt", "Funcoes.txt", "UpdateDETDatasets.txt", "CST_CFOP\\Regras.txt", "CEP\\ExecutaRegras.txt",
        "..\\Esquemas\\ExpConsts.txt", "..\\Esquemas\\Funcoes.txt", "..\\Esquemas\\DefineMensagem.txt"})
    download = Edited(download, Concat("{$I ", name, "}"), host.Read(Concat("Scripts/", name)));
  engine->SetPathScript(host.Path("vazia"));
  EXPECT_EQ(engine->ExecutarCompilado(engine->Compilar(download), input, Settings()),
            lines + "&kmrHandleDlmt;&kmrDlmt;");
}

}  // namespace
}  // namespace kmr::test
