/*
 * Tests the writers that turn filled datasets into the XML of a note, for each schema package.
 * Roteiro carries a short script into the datasets: name=value sets a field, a plus sign opens a
 * new record, and Salvar returns the note. Most tests compare that text with fixed fragments; the
 * full notes are also checked against the schema. The later ones follow the writer's state across
 * saves: the list of cuts, the batch LoteNFe, and what remains after a failure, a cancel or a new
 * dictionary.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/model/writers/kmrNFeEscritores.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"
#include "tests/nfe/model/writers/Roteiro.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::test {
namespace {

using namespace nfe;
using namespace platform;
using enum TVersaoEsquema;
using enum TDataSetState;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Enough for a save to succeed. Scripts that follow it may set the same fields again, and the
// later value holds.
constexpr std::string_view kNotaMinima = "$cabecalho CNPJ_C02=11222333000181";

class Escritores : public testing::Test {
 protected:
  HostFolder host_;
};

class CadaPacote : public Escritores, public testing::WithParamInterface<TVersaoEsquema> {};

// The package name becomes the suffix of the test name, which googletest requires to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Escritores, CadaPacote, testing::ValuesIn(TodosOsPacotes()),
                         [](const auto& caso) { return std::string(VersaoEsquemaToStr(caso.param)); });

// The note has every group, and an item for each situation of each tax that the package knows.
TEST_P(CadaPacote, WritesAFullNoteThatTheOfficialSchemaAccepts) {
  Roteiro roteiro(GetParam());
  const std::string xml = roteiro.Preencher("$nota").Salvar();

  std::vector<std::string> escritos = ValoresDe(XmlDocument::Parse(xml).Root());
  // The writer computes the Id and the check digit itself, so the script has no values to match
  // them.
  std::erase_if(escritos,
                [](const std::string& valor) { return valor.starts_with("Id=") || valor.starts_with("cDV="); });
  // Joined lists compare order as well as content, so a value written in the wrong place fails
  // too.
  EXPECT_EQ(Join(escritos, "\n"), Join(roteiro.Valores(), "\n"));

  REQUIRE_CORPUS();
  EXPECT_TRUE(AssinadaPassaNoEsquema(xml, GetParam()));
}

// A note of model 65 may have no recipient.
TEST_F(Escritores, ANoteWithoutRecipientHasNoDestFromLayout310On) {
  REQUIRE_CORPUS();
  for (const TVersaoEsquema pacote : {pl_008i2, pl_009, pl_010c}) {
    Roteiro roteiro(pacote);
    roteiro.Preencher("$nota mod_B06=65");
    // Empties the recipient that the full script has just filled. The handle stays, since it
    // identifies the record instead of being part of the note.
    for (TXmlFieldNFe* campo : roteiro.Escritor().FindDataSet("E").Campos())
      if (campo->FieldName() != "handle") campo->SetAsString("");
    const std::string xml = roteiro.Salvar();
    EXPECT_THAT(xml, Not(HasSubstr("<dest>"))) << VersaoEsquemaToStr(pacote);
    EXPECT_TRUE(AssinadaPassaNoEsquema(xml, pacote)) << VersaoEsquemaToStr(pacote);
  }
}

TEST_F(Escritores, KeepsEveryChildUnderItsOwnParent) {
  Roteiro roteiro(pl_010c);
  roteiro.Preencher(kNotaMinima);
  // The values spell out their position: a21 belongs to item a, its second DI and the first adi in
  // it. A child attached to the wrong parent therefore shows up in the text.
  for (std::string_view item : {"a", "b"}) {
    roteiro.Preencher(
        ReplaceAll("+item cProd_I02=# "
                   "+DI nDI_I19=#1 +ADI cFabricante_I28=#11 +ADI cFabricante_I28=#12 "
                   "+DI nDI_I19=#2 +ADI cFabricante_I28=#21 +ADI cFabricante_I28=#22 "
                   "+DETEXPORT nDraw_I51=#3 +EXPORTIND nRE_I53=#31 "
                   "+DETEXPORT nDraw_I51=#4 +EXPORTIND nRE_I53=#41",
                   "#", item));
  }
  // Volume b gets no seal and is followed at once by c. Its blank seal record must leave no lacres
  // element, and c1 must not slip under b.
  roteiro.Preencher("esp_X28=a nLacre_X34=a1 +LACRE nLacre_X34=a2 +VOL esp_X28=b +VOL esp_X28=c +LACRE nLacre_X34=c1");
  const std::string xml = roteiro.Salvar();

  constexpr std::string_view kProduto =
      "<DI><nDI>#1</nDI><adi><cFabricante>#11</cFabricante></adi><adi><cFabricante>#12</cFabricante></adi></DI>"
      "<DI><nDI>#2</nDI><adi><cFabricante>#21</cFabricante></adi><adi><cFabricante>#22</cFabricante></adi></DI>"
      "<detExport><nDraw>#3</nDraw><exportInd><nRE>#31</nRE></exportInd></detExport>"
      "<detExport><nDraw>#4</nDraw><exportInd><nRE>#41</nRE></exportInd></detExport>";
  for (std::string_view item : {"a", "b"}) {
    // The start marker reaches to the end of cEANTrib, so that only the import and export groups
    // are compared.
    const std::string inicio = Concat("<cProd>", item, "</cProd><cEAN></cEAN><cEANTrib></cEANTrib>");
    EXPECT_EQ(Between(xml, inicio, "</prod>"), ReplaceAll(kProduto, "#", item));
  }
  EXPECT_EQ(Between(xml, "<transp>", "</transp>"),
            "<vol><esp>a</esp><lacres><nLacre>a1</nLacre></lacres><lacres><nLacre>a2</nLacre></lacres></vol>"
            "<vol><esp>b</esp></vol>"
            "<vol><esp>c</esp><lacres><nLacre>c1</nLacre></lacres></vol>");
}

TEST_F(Escritores, ChoosesAndOmitsElementsAsEachPackageDoes) {
  // Pairs of cases change one thing and expect another branch. CST 41 with vBCSTRet_N26 gives
  // ICMSST in pl_008i2 but ICMS40 in pl_009. CST 60 with product 420102004 gives ICMS60, until
  // vICMSSTDest_N32 is filled and turns it into ICMSST.
  const struct {
    TVersaoEsquema pacote;
    // Where a script fills rivals, one wins: CSOSN 102 beats CST 10, but the unknown CSOSN 1
    // leaves the choice to CST 00, and refNFeSig beats refNFe. In the reference cases the word
    // NULL counts as not filled.
    std::string_view roteiro;
    // A fragment often includes the neighbouring tags, which proves absence as well: cEANTrib
    // followed directly by the end of prod shows that a manufacturer alone brings out no DI.
    std::string_view trecho;
  } kCasos[] = {
      // ICMS
      {pl_010c, "+item CST_N12=10 UFST_N24=SP CSOSN_N12a=102",
       "<imposto><ICMS><ICMSSN102><CSOSN>102</CSOSN></ICMSSN102></ICMS></imposto>"},
      {pl_010c, "+item CST_N12=00 CSOSN_N12a=1 UFST_N24=SP", "<ICMS><ICMS00><CST>00</CST></ICMS00></ICMS>"},
      {pl_010c, "+item CST_N12=0 CST_O09=10 cEnq_O06=999 CST_Q06=10 CST_S06=10", "<imposto></imposto>"},
      {pl_010b, "+item CST_N12=20 UFST_N24=SP", "<ICMS><ICMS20><CST>20</CST></ICMS20></ICMS>"},
      {pl_010c, "+item CST_N12=60 cProdANP_LA02=420102004", "<ICMS><ICMS60><CST>60</CST></ICMS60></ICMS>"},
      {pl_010c, "+item CST_N12=60 cProdANP_LA02=420102004 vICMSSTDest_N32=1",
       "<ICMS><ICMSST><CST>60</CST><vICMSSTDest>1</vICMSSTDest></ICMSST></ICMS>"},
      {pl_010c, "+item CST_N12=60 cProdANP_LA02=510301002", "<ICMS><ICMS60><CST>60</CST></ICMS60></ICMS>"},
      {pl_009, "+item CST_N12=41 vBCSTRet_N26=1", "<ICMS40><CST>41</CST></ICMS40>"},
      {pl_008i2, "+item CST_N12=41 vBCSTRet_N26=1", "<ICMSST><CST>41</CST><vBCSTRet>1</vBCSTRet></ICMSST>"},
      {pl_009j, "+item CST_N12=61", "<imposto></imposto>"},
      {pl_005b, "+item CST_N12=41 vBC_N15=1", "<ICMS><ICMS40><CST>41</CST><vBC>1</vBC></ICMS40></ICMS>"},
      // PIS and COFINS
      {pl_005f, "+item CST_Q06=05", "<imposto><ICMS></ICMS><PIS></PIS><COFINS></COFINS></imposto>"},
      {pl_006f, "+item CST_Q06=50 CST_S06=05", "<PIS></PIS><COFINS><COFINSNT><CST>05</CST></COFINSNT></COFINS>"},
      // What no published schema can judge
      {pl_005b, "+item vICMS_L111=1", "<comb><ICMS><vICMS>1</vICMS></ICMS></comb>"},
      {pl_008g, "+item CEST_I05c=1 vBCUFDest_NA03=2",
       "<CEST>1</CEST><cEANTrib></cEANTrib></prod><imposto><ICMSUFDest><vBCUFDest>2</vBCUFDest></ICMSUFDest>"},
      {pl_009m, "+item cCredPresumido_I05h=1 +I05G cCredPresumido_I05h=2",
       "</cEAN><cCredPresumido>1</cCredPresumido><cCredPresumido>2</cCredPresumido><cEANTrib>"},
      {pl_010a, "tpEnteGov_B32=1 tpOperGov_B34=2", "<gCompraGov><tpEnteGov>1</tpEnteGov></gCompraGov></ide>"},
      {pl_010a, "+item vIBS_UB54a=1 cCredPres_UB79=2 qBCMono_UB85=3",
       "<IBSCBS><gIBSCBS><gCBSCredPres><cCredPres>2</cCredPres></gCBSCredPres></gIBSCBS>"
       "<gIBSCBSMono><qBCMono>3</qBCMono></gIBSCBSMono></IBSCBS>"},
      // The empty documents that the schema asks for
      {pl_010c, "xNome_E04=A UF_E12=EX", "<dest><idEstrangeiro/><xNome>"},
      {pl_010c, "xNome_E04=A idDest_B11a=3 CNPJ_E02=null", "<dest><idEstrangeiro/><xNome>"},
      {pl_010c, "xNome_E04=A indIEDest_E16a=9", "<dest><idEstrangeiro/><xNome>"},
      {pl_010c, "xNome_E04=A indIEDest_E16a=9 IE_E17=1", "<dest><xNome>"},
      {pl_010c, "idEstrangeiro_E03a=X1 UF_E12=EX", "<dest><idEstrangeiro>X1</idEstrangeiro><enderDest>"},
      {pl_010c, "xLgr_F03=Rua", "</emit><retirada><CNPJ/><xLgr>Rua</xLgr></retirada><total>"},
      // References
      {pl_009j, "+NREF refNFe_BA02=1 refNFeSig_BA02a=2 +NREF refNFe_BA02=3 cUF_BA04=41",
       "</xJust><NFref><refNFeSig>2</refNFeSig></NFref><NFref><refNFe>3</refNFe></NFref></ide>"},
      {pl_009j, "+NREF refNFe_BA02=1 refNFeSig_BA02a=NULL", "<NFref><refNFe>1</refNFe></NFref>"},
      {pl_005f, "+NREF refNFe_B13=NULL cUF_B15=41", "</nNF></refNF></NFref><tpImp>"},
      // A record without its main values is left out with all below it.
      {pl_010c, "tBand_YA06=01 nLacre_X34=1 +FORDIA dia_ZC05=1",
       "</emit><total><ICMSTot></ICMSTot></total><transp></transp><pag></pag></infNFe>"},
      {pl_006u, "", "</emit><dest><enderDest></enderDest><IE></IE></dest><total>"},
      {pl_010c, "+item cFabricante_I28=A", "</cEANTrib></prod>"},
  };
  for (const auto& [pacote, roteiro, trecho] : kCasos) {
    // Each case gets a new Roteiro, so no record or cut is carried over from the previous one.
    EXPECT_THAT(Roteiro(pacote).Preencher(kNotaMinima).Preencher(roteiro).Salvar(), HasSubstr(trecho))
        << VersaoEsquemaToStr(pacote) << ": " << roteiro;
  }
}

TEST_F(Escritores, NamesEachValueThatItCutByItsPathInTheNote) {
  Roteiro roteiro(pl_010c);
  roteiro.Preencher(kNotaMinima);
  // The ampersand counts as one character, not as its escaped form: A, the ampersand and 59
  // letters make 61, one more than xNome may hold.
  roteiro.Preencher(Concat("versao_A02=4.000 xNome_C03=A&", std::string(59, 'b')));
  // The second item first gets 9 characters and then 8. The value that is finally written decides,
  // so det[2] does not appear among the cuts.
  roteiro.Preencher("+item NCM_I05=123456789 +item NCM_I05=987654321 NCM_I05=98765432 +item NCM_I05=1234567890");
  roteiro.Preencher(Concat("nProc_Z11=P1 +PROCREF nProc_Z11=", std::string(61, 'p')));
  const std::string xml = roteiro.Salvar();
  EXPECT_THAT(xml, HasSubstr("<NCM>12345678</NCM>"));

  std::vector<std::string> cortes;
  // A cut is reported with the length before cutting. The note index counts from 0, while the
  // brackets in the path count from 1.
  for (const TCorte& corte : roteiro.Escritor().Cortes)
    cortes.push_back(Concat(std::to_string(corte.nota), " ", DescreverCorte(corte)));
  EXPECT_THAT(cortes, ElementsAre("0 NFe/infNFe/@versao: o valor tem 5 caracteres e o máximo é 4",
                                  "0 NFe/infNFe/emit/xNome: o valor tem 61 caracteres e o máximo é 60",
                                  "0 NFe/infNFe/det[1]/prod/NCM: o valor tem 9 caracteres e o máximo é 8",
                                  "0 NFe/infNFe/det[3]/prod/NCM: o valor tem 10 caracteres e o máximo é 8",
                                  "0 NFe/infNFe/infAdic/procRef[2]/nProc: o valor tem 61 caracteres e o máximo é 60"));

  // A new note adds its cuts to those of the earlier one, so the list grows from 5 to 6 and nota
  // tells them apart.
  roteiro.Escritor().Incluir();
  roteiro.Preencher(kNotaMinima).Preencher("serie_B07=1000").Salvar();
  // ASSERT ends the test here on a wrong count, since back() on an empty list would be undefined.
  ASSERT_EQ(roteiro.Escritor().Cortes.size(), 6U);
  EXPECT_EQ(DescreverCorte(roteiro.Escritor().Cortes.back()),
            "NFe/infNFe/ide/serie: o valor tem 4 caracteres e o máximo é 3");
  EXPECT_EQ(roteiro.Escritor().Cortes.back().nota, 1U);
}

TEST_F(Escritores, BuildsTheKeyOfEachLayout) {
  // In the pl_005 cases the number is followed by a code of 9 digits, so 123 becomes 000000123.
  // From pl_006e on it is followed by tpEmis and a code of 8: 2 and 00000123. CNPJ_D02 is ignored
  // in pl_006e but replaces the issuer in pl_006v and pl_008a. The CPF enters only in pl_009,
  // filled up with zeros to 14 digits. There the given Id and cDV have no effect, as both are
  // computed.
  const struct {
    TVersaoEsquema pacote;
    std::string_view roteiro;
    std::string_view chave;
    std::string_view codigo;
  } kCasos[] = {
      {pl_005a, "tpEmis_B22=2", "41240511222333000181550010000000429123456788", "912345678"},
      {pl_005f, "cNF_B03=123", "41240511222333000181550010000000420000001231", "000000123"},
      {pl_006e, "cNF_B03=123 tpEmis_B22=2 CNPJ_D02=76416890000189", "41240511222333000181550010000000422000001238",
       "00000123"},
      {pl_006v, "CNPJ_D02=76416890000189 CPF_C02a=52998224725", "41240576416890000189550010000000421123456784",
       "12345678"},
      {pl_008a, "CNPJ_D02=76416890000189", "41240576416890000189550010000000421123456784", "12345678"},
      {pl_008i2, "CPF_C02a=52998224725", "41240511222333000181550010000000421123456782", "12345678"},
      {pl_009, "CPF_C02a=52998224725 Id_A03=NFe1 cDV_B23=X", "41240500052998224725550010000000421123456784",
       "12345678"},
  };
  for (const auto& [pacote, roteiro, chave, codigo] : kCasos) {
    SCOPED_TRACE(roteiro);
    const std::string xml = Roteiro(pacote).Preencher(kNotaMinima).Preencher(roteiro).Salvar();
    EXPECT_EQ(Between(xml, "<infNFe Id=\"NFe", "\" versao=\""), chave);
    EXPECT_EQ(Between(xml, "<cNF>", "</cNF>"), codigo);
    // The check digit is the last of the key's 44 digits, at index 43.
    EXPECT_EQ(Between(xml, "<cDV>", "</cDV>"), chave.substr(43));
  }
}

TEST_F(Escritores, AFailedSaveLeavesTheNoteOpenToBeCorrected) {
  Roteiro roteiro(pl_005f);
  TkmrNFeCustomDataSet& escritor = roteiro.Escritor();
  roteiro.Preencher(kNotaMinima).Preencher("+item cProd_I02=A");
  // Without cNF no key can be built, which makes the save fail.
  escritor.Campo("cNF_B03").SetAsString("");
  EXPECT_THAT(Thrown<EkmrNFeDataSetException>([&] { escritor.Salvar(); }), HasSubstr("Falha ao montar chave da NFe"));
  EXPECT_EQ(escritor.State(), dsInsert);
  EXPECT_TRUE(escritor.LoteNFe.empty());

  // The failed save leaves B out of edit mode, so it has to be reopened before the field is
  // corrected. Item A was entered before the failure and must still be in the note.
  escritor.FindDataSet("B").Edit();
  const std::string xml = roteiro.Preencher("cNF_B03=1").Salvar();
  EXPECT_THAT(xml, HasSubstr("<cProd>A</cProd>"));
  EXPECT_EQ(escritor.State(), dsBrowse);
  EXPECT_EQ(escritor.StateItem(), dsBrowse);
}

TEST_F(Escritores, EachSaveAddsOneNoteAndNothingOfTheOneBefore) {
  Roteiro roteiro(pl_010c);
  TkmrNFeCustomDataSet& escritor = roteiro.Escritor();
  const std::string completa = roteiro.Preencher("$nota").Salvar();
  EXPECT_TRUE(escritor.FindDataSet("H").Eof());
  // Saving again without a new Incluir adds the same note a second time, hence completa twice in
  // the final list.
  escritor.Salvar();

  escritor.Incluir();
  roteiro.Preencher("$nota");
  // Cancelling discards the note just filled, so the next save finds no part B and refuses.
  escritor.Cancelar();
  EXPECT_EQ(escritor.StateItem(), dsBrowse);
  EXPECT_EQ(Thrown<EkmrNFeDataSetException>([&] { escritor.Salvar(); }),
            "Parte B - Identificaçãcão da Nota Fiscal eletrônica não foi preenchida.");

  // Loading the dictionary again keeps the two notes in the batch.
  escritor.SetXMLDicionario(escritor.XMLDicionario());
  escritor.Incluir();
  roteiro.Preencher(kNotaMinima).Salvar();
  // The third note equals one from a fresh writer, so nothing of the full notes leaked into it.
  EXPECT_THAT(escritor.LoteNFe, ElementsAre(completa, completa, Roteiro(pl_010c).Preencher(kNotaMinima).Salvar()));
}

TEST_F(Escritores, ReportsWhatTheDictionaryLacks) {
  TkmrDS_pl010c escritor;
  EXPECT_EQ(Thrown<EkmrNfeDataSetConfigException>([&] { escritor.SalvarItem(); }),
            "Arquivo Estrutura do XML não configurado.");
  // Missing parts are noticed as soon as the dictionary is set: the one of pl_008a has no YA01.
  EXPECT_EQ(Thrown<EkmrDataSetException>([&] { escritor.SetXMLDicionario(DicionarioDe(pl_008a)); }),
            "Parte YA01 não encontrada.");

  // A field, only once a note needs it.
  Roteiro roteiro(pl_010c);
  // Renames the field in a copy, so that the dictionary still loads. CSOSN 102 does not use
  // pCredSN and saves; the item with CSOSN 101 needs it and fails by name.
  const std::string dicionario = ReplaceAll(ReadFile(DicionarioDe(pl_010c)), "pCredSN_N29", "outro_N29");
  roteiro.Escritor().SetXMLDicionario(host_.Write("NFeDataSets.xml", dicionario));
  roteiro.Escritor().Incluir();
  roteiro.Preencher(kNotaMinima).Preencher("+item CSOSN_N12a=102").Salvar();
  roteiro.Preencher("+item CSOSN_N12a=101");
  EXPECT_EQ(Thrown<EkmrNFeDataSetException>([&] { roteiro.Salvar(); }), "Campo pCredSN_N29 não encontrado");
}

}  // namespace
}  // namespace kmr::test
