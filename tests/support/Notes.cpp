#include "tests/support/Notes.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"
#include "tests/support/Keys.h"

namespace kmr::test {

using namespace platform;

namespace {

constexpr std::string_view kHead =
    R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe Id="%s" versao="%s"><ide><cUF>35</cUF>)"
    "<cNF>73920418</cNF><natOp>Venda de mercadoria</natOp>%s<mod>55</mod><serie>1</serie><nNF>%d</nNF>"
    "<dhEmi>20%s-%.2d-15T10:30:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>1</tpImp>"
    "<tpEmis>1</tpEmis><cDV>%s</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>1</indPres>"
    "<procEmi>0</procEmi><verProc>1.0</verProc></ide>"
    "<emit><CNPJ>%s</CNPJ><xNome>Comércio de Teste Ltda</xNome><enderEmit><xLgr>Rua das Acácias</xLgr>"
    "<nro>100</nro><xBairro>Centro</xBairro><cMun>3550308</cMun><xMun>São Paulo</xMun><UF>SP</UF><CEP>01001000</CEP>"
    "</enderEmit><IE>110042490114</IE><CRT>3</CRT></emit>"
    "<dest><CNPJ>11444777000161</CNPJ><xNome>Oficina Exemplo Ltda</xNome><enderDest><xLgr>Avenida dos Ipês</xLgr>"
    "<nro>200</nro><xBairro>Cambuí</xBairro><cMun>3509502</cMun><xMun>Campinas</xMun><UF>SP</UF><CEP>13025000</CEP>"
    "</enderDest><indIEDest>1</indIEDest><IE>244123456119</IE></dest>";

constexpr std::string_view kItem =
    R"(<det nItem="%d"><prod><cProd>P%0:d</cProd><cEAN>7891234567895</cEAN><xProd>Parafuso de aço</xProd>)"
    "<NCM>73181500</NCM><CFOP>5102</CFOP><uCom>CX</uCom><qCom>2.0000</qCom><vUnCom>50.00</vUnCom><vProd>100.00</vProd>"
    "<cEANTrib>7891234567895</cEANTrib><uTrib>CX</uTrib><qTrib>2.0000</qTrib><vUnTrib>50.00</vUnTrib><indTot>1</indTot>"
    "</prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.00</pICMS>"
    "<vICMS>18.00</vICMS></ICMS00></ICMS><PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST>"
    "</COFINSNT></COFINS></imposto></det>";

constexpr std::string_view kTail310 =
    "<total><ICMSTot><vBC>%d.00</vBC><vICMS>%d.00</vICMS><vICMSDeson>0.00</vICMSDeson><vBCST>0.00</vBCST>"
    "<vST>0.00</vST><vProd>%0:d.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII>"
    "<vIPI>0.00</vIPI><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>%0:d.00</vNF></ICMSTot></total>"
    "<transp><modFrete>9</modFrete></transp></infNFe></NFe>";

constexpr Replacement kAdditionsOf400[] = {
    {"<vBCST>", "<vFCP>0.00</vFCP><vBCST>"},
    {"</vST>", "</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>"},
    {"</vIPI>", "</vIPI><vIPIDevol>0.00</vIPIDevol>"},
    {"</transp>", "</transp><pag><detPag><tPag>01</tPag><vPag>%0:d.00</vPag></detPag></pag>"},
};

bool IsOld(const NoteOptions& options) { return options.layout == "3.10"; }
std::string_view YearOf(const NoteOptions& options) { return IsOld(options) ? "16" : "26"; }

}  // namespace

std::string NoteId(const NoteOptions& options) {
  const std::string key =
      Format("35%s%.2d%s55001%.9d173920418", YearOf(options), options.month, options.issuer, options.number);
  const std::string_view weights = "4329876543298765432987654329876543298765432";
  int sum = 0;
  // A capital counts its code less that of "0", as a digit does.
  for (std::size_t i = 0; i < key.size(); ++i) sum += (key[i] - '0') * (weights[i] - '0');
  return Format("NFe%s%d", key, sum * 10 % 11 % 10);
}

std::string UnsignedNote(const NoteOptions& options) {
  const std::string id = NoteId(options);
  std::string xml = Format(kHead, id, options.layout, IsOld(options) ? "<indPag>0</indPag>" : "", options.number,
                           YearOf(options), options.month, RightStr(id, 1), options.issuer);
  for (int item = 1; item <= options.items; ++item) xml += Format(kItem, item);
  const std::string tail = IsOld(options) ? std::string(kTail310) : ReplaceEach(kTail310, kAdditionsOf400);
  return xml + Format(tail, options.items * 100, options.items * 18);
}

std::string SignedNote(const NoteOptions& options) { return SignNote(UnsignedNote(options)); }

std::string SignNote(std::string_view xml) { return Signed(xml, Between(xml, " Id=\"", "\"")); }

std::string Edited(std::string_view xml, std::string_view from, std::string_view to, std::string_view after) {
  const std::size_t at = xml.find(from, xml.find(after));
  if (at == kNotFound) throw Exception(Fmt("no \"%s\" after \"%s\"", from, after));
  return std::string(xml).replace(at, from.size(), to);
}

std::vector<ValueTooLong> ValuesTooLong() {
  const std::string tx2 = platform::ReadTextFile(SourcePath("examples/nota.tx2"));
  const std::string key = "41251111222333000181550010000010421735190460";
  const auto failure = [](std::string_view path, int given, int most) {
    return platform::Concat("Falha de Esquema: ", path, ": o valor tem ", std::to_string(given),
                            " caracteres e o máximo é ", std::to_string(most));
  };
  return {
      {Edited(tx2, "serie_B07=1\n", "serie_B07=1000\n"), failure("NFe/infNFe/ide/serie", 4, 3)},
      {Edited(tx2, "cNF_B03=73519046", "cNF_B03=735190461"), failure("NFe/infNFe/ide/cNF", 9, 8)},
      {Edited(tx2, "NCM_I05=11010010", "NCM_I05=110100109"), failure("NFe/infNFe/det[1]/prod/NCM", 9, 8)},
      {Edited(tx2, "CNPJ_E02=11444777000161", "CPF_E03=123456789012"), failure("NFe/infNFe/dest/CPF", 12, 11)},
      {Edited(tx2, "\nINCLUIRITEM",
              platform::Concat("\nINCLUIRPARTE=NREF\nrefNFe_BA02=", key, "5\nSALVARPARTE=NREF\nINCLUIRITEM")),
       failure("NFe/infNFe/ide/NFref/refNFe", 45, 44)},
  };
}

}  // namespace kmr::test
