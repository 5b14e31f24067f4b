/*
 * Tests the dataset engine on a small dictionary of its own, with a master part B and a detail
 * part H. The constructor loads the dictionary and opens a record, so that a test can set fields
 * at once; Stored sets one and returns what the engine kept. From there the tests follow a value
 * through escaping and cutting, the checks on posting and the writing as XML. The rest covers
 * record handles, dictionaries that fail to load and the sharing of parsed ones.
 */
#include <gmock/gmock.h>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/model/engine/kmrXMLDataSetNFe.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::nfe {
namespace {

using platform::Concat;
using test::Thrown;
using testing::HasSubstr;

// The attributes that a field lacks matter as much as those it has: verProc_B27 is not visible,
// xCampo_Z05 is no element and cru_B01 has no tamanho. H hangs on B by copying B's handle into
// dono.
constexpr std::string_view kDicionario = R"(<d>
  <B><f>
    <c nome="handle" tamanho="9"/>
    <c nome="verProc_B27" tamanho="20"/>
    <c nome="xProd_I04" tamanho="10" escape="s" visible="s" tpnode="elemento"/>
    <c nome="cru_B01" escape="S" visible="s" tpnode="elemento"/>
    <c nome="xCampo_Z05" tamanho="40" escape="s" visible="s"/>
    <c nome="xNome_E04" tamanho="60" escape="s" visible="s" tpnode="elemento"/>
    <c nome="UF_C12" tamanho="2" escape="s" visible="s" tpnode="elemento" tagvazia="s"/>
  </f><l/></B>
  <H><f>
    <c nome="handle" tamanho="9" visible="s"/>
    <c nome="dono" tamanho="9" visible="s"/>
    <c nome="nItem_H02" tamanho="3" visible="s" requerido="s" display="Item" dica="Comece em 1."/>
    <c nome="tipo_H03" tamanho="9" visible="s" enum="ABC, &quot;D E&quot;"/>
  </f><l mastersource="B" masterfield="handle" keyfield="dono"/></H>
</d>)";

class Engine : public testing::Test {
 protected:
  Engine() {
    engine.SetXMLDicionario(host.Write("d.xml", kDicionario));
    engine.Incluir();
  }

  std::string Stored(std::string_view field, std::string_view value) {
    engine.Campo(field).SetAsString(value);
    return engine.Campo(field).AsString();
  }

  test::HostFolder host;
  TkmrXMLDataSetNFe engine;
};

TEST_F(Engine, StoresValuesEscapedAndCutByCharacters) {
  // Length is counted in characters before escaping: abcde and six quotes make 11, so one quote
  // goes and five are escaped. For a single CDATA section the limit applies to its content. Text
  // that merely begins and ends like one is escaped, as is CDATA in xCampo_Z05. The word Null
  // escapes the limit of 2, and cru_B01 is kept raw and cut at 10.
  const struct {
    std::string_view field, value, stored;
  } cases[] = {
      {"xProd_I04", "0123456789abc", "0123456789"},
      {"xProd_I04", "ááááááááááé", "áááááááááá"},
      {"xProd_I04", "a\tb&c&amp;", "ab&amp;c&amp;"},
      {"xProd_I04", R"(abcde"""""")", "abcde&quot;&quot;&quot;&quot;&quot;"},
      {"xProd_I04", "CDATA[<a>", "CDATA[&lt;a&gt;"},
      {"xProd_I04", "<![CDATA[<a>&]]>", "<![CDATA[<a>&]]>"},
      {"xProd_I04", "<![CDATA[0123456789abc]]>", "<![CDATA[0123456789]]>"},
      {"xNome_E04", "<![CDATA[]]><a/><![CDATA[]]>", "&lt;![CDATA[]]&gt;&lt;a/&gt;&lt;![CDATA[]]&gt;"},
      {"xNome_E04", "a<![CDATA[b]]>", "a&lt;![CDATA[b]]&gt;"},
      {"xCampo_Z05", R"(<![CDATA["]]>)", "&lt;![CDATA[&quot;]]&gt;"},
      {"UF_C12", "Null", "Null"},
      {"CRU_b01", "<\t3456789abc", "<\t3456789a"},
  };
  for (const auto& [field, value, stored] : cases) EXPECT_EQ(Stored(field, value), stored) << value;
}

TEST_F(Engine, RefusesALateAmpersandInTheRecipientsName) {
  // The first ampersand decides: after 54 letters it passes, even with another behind it, and
  // after 55 it is refused.
  EXPECT_NO_THROW(Stored("xNome_E04", std::string(54, 'a') + "&&"));
  EXPECT_EQ(Thrown<EkmrNFeDataSetException>([&] { Stored("xNome_E04", std::string(55, 'a') + "&"); }),
            "O campo não suporta o caracter & a partir da posição 55 da String");
  // The value is stored before the refusal. The previous one ended in two ampersands, so this
  // ending belongs to the new one.
  EXPECT_THAT(engine.Campo("xNome_E04").AsString(), testing::EndsWith("a&amp;"));
}

TEST_F(Engine, WritesFieldsGroupsAndTemplates) {
  TXmlDataSetNFe& b = engine.FindDataSet("b");
  b.TagXML = "ide";
  Stored("verProc_B27", "invisible");
  // Neither the invisible field nor the empty UF with tagvazia is enough to bring out the group.
  EXPECT_EQ(engine.GerarXmlDataSet(b), "");

  Stored("xProd_I04", "Ação");
  Stored("xCampo_Z05", "x");
  Stored("xNome_E04", "null");
  // A part with a field name in brackets writes that field, and with an asterisk the whole group
  // inside its TagXML. Accents go only now, on writing; null drops xNome, while the empty UF gets
  // its tag because of tagvazia.
  EXPECT_EQ(engine.ExpandirMacros("<a @b(XCAMPO_z05)>(@b(*)"),
            R"(<a xCampo="x"><ide><xProd>Acao</xProd>xCampo="x"<UF></UF></ide>)");

  constexpr std::string_view kNames[] = {"UF_C12", "outro"};
  EXPECT_EQ(Thrown<EkmrDataSetFieldNotFoundException>([&] { engine.GerarXmlCampos(b, kNames); }),
            "Campo outro não encontrado");
  EXPECT_EQ(Thrown<EkmrDataSetException>([&] { engine.ExpandirMacros("@z(a)"); }), "Parte Z não encontrada.");
  EXPECT_THROW(engine.ExpandirMacros("a)"), EkmrDataSetFieldNotFoundException);
}

TEST_F(Engine, APostChecksRequiredAndEnumeratedFields) {
  const auto post = [&] { engine.SalvarPart("H"); };
  engine.IncluirPart("H");
  Stored("nItem_H02", " ");
  EXPECT_EQ(Thrown<EkmrDataSetException>(post),
            "O Campo [nItem_H02] referente a [Item] deve ser preenchido. Dica: Comece em 1.");
  Stored("nItem_H02", "1");
  // Values are matched against whole entries, whatever their case: D alone fails, while d e fits
  // the quoted entry.
  Stored("tipo_H03", "D");
  EXPECT_EQ(Thrown<EkmrDataSetException>(post), "Conteúdo D é inválido para o campo tipo_H03 [tipo_H03].");
  Stored("tipo_H03", "d e");
  post();
  // The test never sets this field; the engine supplies the value.
  EXPECT_EQ(engine.Campo("verProc_B27").AsString(), "Versao Aplicativo9");
}

TEST_F(Engine, ANewPartDropsABlankOneAndHandlesNeverStartOver) {
  for (const bool linked : {false, true}) {
    engine.LimparDataSets();
    engine.SetActiveMasterSource(linked);
    engine.Incluir();
    engine.IncluirPart("H");
    engine.IncluirPart("H");
    Stored("nItem_H02", "1");
    engine.IncluirPart("H");
    // The blank second record is replaced, the filled one is kept, and the third, still being
    // inserted, is not counted.
    EXPECT_EQ(engine.FindDataSet("H").RecordCount(), 1);
    EXPECT_EQ(engine.Campo("dono").AsString(), linked ? "3" : "2");
  }
  // Three IncluirPart calls in each of two rounds make 6, so dropped blanks use up numbers too and
  // LimparDataSets does not reset the count. B goes on likewise from the constructor's record,
  // which gives the owners 2 and 3.
  EXPECT_EQ(engine.FindDataSet("H").FieldByName("handle").AsInteger(), 6);
}

TEST_F(Engine, ReportsABadDictionary) {
  const auto load = [&](const std::string& path) {
    return Thrown<EkmrDataSetLoadTemplateException>([&] { engine.SetXMLDicionario(path); });
  };
  EXPECT_EQ(load(host.Path("none.xml")), Concat("Erro no arquivo ", host.Path("none.xml"), " ."));
  EXPECT_THAT(host.Read("nfe_exception.log"), HasSubstr("EkmrDataSetFileNotFoundException : Arquivo: "));
  EXPECT_THAT(load(host.Write("bad.xml", "<d>")), HasSubstr("Erro no arquivo "));
  // Well-formed, but B has no l element beside its f.
  EXPECT_EQ(load(host.Write("short.xml", "<d><B><f/></B></d>")), "Erro ao criar lista de datasets.");
}

TEST_F(Engine, SharesTheParsedDictionaryUntilItsFileChanges) {
  const auto first = AbrirDicionario(host.Path("d.xml"), "");
  // Compares the pointers, not the contents: both calls must give the same object.
  EXPECT_EQ(AbrirDicionario(host.Path("d.xml"), ""), first);
  EXPECT_TRUE(AbrirDicionario(host.Write("d.xml", "<d/>"), "")->empty());
}

}  // namespace
}  // namespace kmr::nfe
