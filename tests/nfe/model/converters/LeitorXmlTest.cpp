/*
 * Checks that a note read from XML into datasets comes back from them as the same note. Ler hands
 * the text and the package to the fixture's one reader and returns the filled datasets; Reescrita
 * goes on to the first note that they write. Several tests build their input with Nota, so the
 * writer's own output serves as the expected text. Published notes may differ in form, so ArvoreDe
 * first reduces both sides to lists of paths and values. The authorisation data stays in the
 * reader, not in the datasets, and is read from there after Ler.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/model/converters/kmrNFeConvXmlToDataset.h"
#include "nfe/src/model/engine/kmrNFeDataSets.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"
#include "tests/nfe/model/writers/Roteiro.h"
#include "tests/support/Folders.h"

namespace kmr::test {
namespace {

using namespace nfe;
using namespace platform;
using enum TVersaoEsquema;
using testing::ElementsAre;
using testing::HasSubstr;

class LeitorXml : public testing::Test {
 protected:
  // The package and its dictionary are set before ConvertDataset, and the caller picks them, not
  // the XML. The caller owns the result, while leitor_ lives on through the test, so a second call
  // shows whether the first left something behind.
  std::unique_ptr<TkmrNFeDataSets> Ler(std::string_view xml, TVersaoEsquema pacote) {
    leitor_.Xml = xml;
    leitor_.VersaoEsquema = pacote;
    leitor_.XmlDicionario = DicionarioDe(pacote);
    return leitor_.ConvertDataset();
  }

  // The datasets are a temporary that dies with this statement, so the note has to leave as a
  // string of its own. at() throws if no note was written.
  std::string Reescrita(std::string_view xml, TVersaoEsquema pacote) { return Ler(xml, pacote)->LoteNFe().at(0); }

  static std::string Nota(TVersaoEsquema pacote, std::string_view roteiro) {
    return Roteiro(pacote).Preencher("$cabecalho CNPJ_C02=11222333000181").Preencher(roteiro).Salvar();
  }

  HostFolder host_;
  TkmrNFeConvXmlToDataset leitor_;
};

// "path=value" of each attribute and text below the element, a line each. Empty elements and the key are left out.
void Descrever(XmlNode elemento, const std::string& caminho, std::string& linhas) {
  for (const auto& [nome, valor] : elemento.Attributes()) {
    if (nome != "Id") linhas += Concat(caminho, "/@", nome, "=", valor, "\n");
  }
  // Indentation counts as empty, but a value is listed untrimmed. A cUF of 41 inside ide gives the
  // line /ide/cUF=41, and an attribute of the starting element gives /@versao=4.00.
  if (!elemento.Child() && !TrimView(elemento.Text()).empty() && elemento.LocalName() != "cDV") {
    linhas += Concat(caminho, "=", elemento.Text(), "\n");
  }
  for (XmlNode filho : elemento.Children()) Descrever(filho, Concat(caminho, "/", filho.LocalName()), linhas);
}

// Starting at infNFe leaves out whatever wraps the note or stands beside it, such as a signature.
std::string ArvoreDe(std::string_view xml) {
  std::string linhas;
  Descrever(XmlDocument::Parse(xml).Node().Descendant("infNFe"), "", linhas);
  return linhas;
}

TEST_F(LeitorXml, PublishedNotesComeBackTheSameAndValid) {
  REQUIRE_CORPUS();
  const std::pair<std::string_view, TVersaoEsquema> kNotas[] = {
      {"2.00-signed", pl_006u},          {"2.00-unsigned", pl_006u},
      {"3.10-authorised", pl_008i2},     {"3.10-five-items", pl_008i2},
      {"4.00-41-items", pl_010c},        {"4.00-cancelled", pl_010c},
      {"4.00-reform-indented", pl_010c}, {"4.00-reform-regular-signed", pl_010c},
      {"4.00-reform-signed", pl_010c},   {"4.00-six-items", pl_010c},
      {"4.00-unsigned", pl_010c},
  };
  for (const auto& [nome, pacote] : kNotas) {
    SCOPED_TRACE(nome);
    const std::string publicada = ReadFile(CorpusPath(Concat("notes/", nome, ".xml")));
    const std::string reescrita = Reescrita(publicada, pacote);
    EXPECT_EQ(ArvoreDe(reescrita), ArvoreDe(publicada));
    EXPECT_TRUE(AssinadaPassaNoEsquema(reescrita, pacote));
  }
}

TEST_F(LeitorXml, ReadsEveryFieldThatEachPackageWrites) {
  for (TVersaoEsquema pacote : TodosOsPacotes()) {
    const std::string escrita = Roteiro(pacote).Preencher("$nota").Salvar();
    // EXPECT_TRUE on the comparison keeps a failure down to the package name; EXPECT_EQ would
    // print both full notes.
    EXPECT_TRUE(Reescrita(escrita, pacote) == escrita) << VersaoEsquemaToStr(pacote);
  }
}

TEST_F(LeitorXml, EqualTagsStayUnderTheirOwnParents) {
  // The scripts use tag names that have more than one home. pDif belongs to N42 in the item with
  // CST 53 and to N16c in the one with CST 90; matching by tag name alone would fill the wrong
  // field and change the text written back.
  const std::pair<TVersaoEsquema, std::string_view> kCasos[] = {
      {pl_010c, "+item pRedAliq_UB65 pAliqEfet_UB66 +UB pIS_UB06 pDif_UB41"},
      {pl_010c, "+item CST_N12=53 pDif_N42 +item CST_N12=90 vICMSOp_N16b pDif_N16c vICMSDif_N16d"},
      {pl_010c, "+item xCampo_VA03=a xTexto_VA04=b vBC_W19 vDif_W53"},
      {pl_010c, "+item +EXPORTIND nRE_I53=1 +DETEXPORT nDraw_I51=2 +EXPORTIND nRE_I53=3"},
      {pl_010a, "+item cCredPres_UB79=1 qBCMono_UB85"},
      {pl_009m, "+item cCredPresumido_I05h=1 vCredPresumido_I05j +I05G cCredPresumido_I05h=2 pCredPresumido_I05i"},
      {pl_005a, "+item vICMS_L111 CST_N12=00 vICMS_N17"},
  };
  for (const auto& [pacote, roteiro] : kCasos) {
    const std::string escrita = Nota(pacote, roteiro);
    EXPECT_EQ(Reescrita(escrita, pacote), escrita) << roteiro;
  }
}

TEST_F(LeitorXml, EscapedTextsAndCdataComeBackAsWritten) {
  const std::string modelo = Nota(pl_010c, "+item infAdProd_V01=# xCampo_Z05=@ xTexto_Z06=#");
  // The second text is an escaped entity, which a double unescape would turn into a bare less-than
  // sign. A value that is one whole CDATA section keeps that form.
  for (std::string_view texto : {"Pão &amp; &lt;café&gt; &quot;x&quot;", "&amp;lt;", "<![CDATA[a < b & c]]>"}) {
    const std::string nota = ReplaceEach(modelo, {{"#", texto}, {"@", "&quot;a&quot; &amp;amp; b"}});
    EXPECT_EQ(Reescrita(nota, pl_010c), nota);
  }
  // Text mixed with CDATA is joined into one escaped value, and the comment inside it is dropped.
  EXPECT_THAT(Reescrita(ReplaceAll(modelo, "#", "a<![CDATA[<]]>b<!--c-->"), pl_010c), HasSubstr(">a&lt;b</infAdProd>"));
}

TEST_F(LeitorXml, ThePackageDecidesTheVersionAndTheGroups) {
  const std::string nota = Nota(pl_008i2, "+item CEST_I05c=1234567 vBCUFDest_NA03=5.00");
  // Read as pl_008f, the note written for pl_008i2 loses its vBCUFDest but keeps its CEST.
  const auto anterior = Ler(nota, pl_008f);
  EXPECT_EQ(anterior->Campo("vBCUFDest_NA03").AsString(), "");
  EXPECT_EQ(anterior->Campo("CEST_I05c").AsString(), "1234567");
  EXPECT_THAT(Reescrita(nota, pl_009), HasSubstr("versao=\"4.00\""));

  // The unknown group holds an xProd of its own. A search by name at whatever depth would take
  // that text for the product's, so the group has to vanish whole.
  const std::string desconhecido = ReplaceAll(nota, "<prod>", "<prod><gNovo><xProd>outro</xProd></gNovo>");
  EXPECT_EQ(Reescrita(desconhecido, pl_008i2), nota);
}

TEST_F(LeitorXml, LaterNotesOfADocumentAddOnlyTheirRepeatingGroups) {
  const std::string lote = Concat("<lote>", Nota(pl_010c, "nFat_Y03=a +item cProd_I02=a"),
                                  Nota(pl_010c, "nFat_Y03=b +item cProd_I02=b +DUP nDup_Y08=b"), "</lote>");
  const auto datasets = Ler(lote, pl_010c);
  EXPECT_EQ(datasets->FindDataSet("H").RecordCount(), 2U);
  // Two notes end up as one: nFat stays a from the first, the b of the second is ignored, and the
  // second still adds its item and its dup.
  EXPECT_THAT(datasets->LoteNFe(),
              ElementsAre(HasSubstr("<cobr><fat><nFat>a</nFat></fat><dup><nDup>b</nDup></dup></cobr>")));
}

TEST_F(LeitorXml, KeepsTheAuthorisationProtocol) {
  const std::string nota = Concat("<NFe>", Nota(pl_010c, ""), "</NFe>");
  Ler(Concat("<nfeProc>", nota,
             "<protNFe "
             "versao='4.00'><infProt><tpAmb>1</tpAmb><verAplic>V</verAplic><chNFe>41</chNFe><dhRecbto>D</dhRecbto>"
             "<nProt>7</nProt><cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt></protNFe></nfeProc>"),
      pl_010c);
  // The protocol has no digVal, yet the list keeps an entry for it with nothing after the equals
  // sign.
  EXPECT_EQ(Join(leitor_.DadosAutorizacao(), ";"),
            "tpAmb=1;verAplic=V;chNFe=41;dhRecbto=D;nProt=7;digVal=;cStat=100;xMotivo=Autorizado");
  // A note without a protocol must clear the values of the previous read, while the names stay in
  // the list.
  Ler(nota, pl_010c);
  EXPECT_EQ(Join(leitor_.DadosAutorizacao(), ""), "tpAmb=verAplic=chNFe=dhRecbto=nProt=digVal=cStat=xMotivo=");
}

TEST_F(LeitorXml, RefusesWhatIsNotANote) {
  // An unclosed tag already fails in the XML parser. A well-formed document without a note gets
  // past the parser and is refused with the datasets' own exception.
  EXPECT_THROW(Ler("<NFe>", pl_010c), EXmlParseError);
  EXPECT_THROW(Ler("<evento/>", pl_010c), EkmrNFeDataSetException);
}

}  // namespace
}  // namespace kmr::test
