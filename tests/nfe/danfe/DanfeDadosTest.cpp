/*
 * Checks how the datasets of a printed note are filled at the different layout levels, from the
 * XML of one note or of several run together. The fixture holds one 6.0 data object: a test sets
 * its options, loads XML through CarregarLote or CarregarCorpo, and compares the fields that Ler
 * returns. The main dataset has a record per note and acts as master, so moving it changes what
 * the item dataset shows, and moving the items changes what the datasets below them show. Options
 * stay set between the loads of one test, while gtest builds a new fixture for the next.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "nfe/src/danfe/kmrNFeDanfeDados.h"
#include "tests/nfe/danfe/Exemplos.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::nfe {
namespace {

using namespace test;
using enum TDataSetDanfe;
using enum TVersaoManual;

// Xml has to be set first, since PopulaDataSet takes no argument and works on what is stored
// there. The base reference lets objects of different levels share this path.
void Carregar(TkmrNFeDanfeDados& danfe, std::string xml) {
  danfe.Xml = std::move(xml);
  danfe.PopulaDataSet();
}

class DanfeDados : public testing::Test {
 protected:
  // A box of 50 rows by 200 columns leaves room for the remarks in these tests; the CDATA test at
  // the end shrinks it on purpose.
  DanfeDados() {
    danfe_.LineDelimiter = ";";
    danfe_.InfCplMaxRow = 50;
    danfe_.InfCplMaxCol = 200;
  }

  void CarregarLote(std::string xml) { Carregar(danfe_, std::move(xml)); }
  void CarregarCorpo(std::string corpo) { CarregarLote(Nota{.corpo = std::move(corpo)}.Xml()); }
  // Returns what the dataset shows under the current note and item, and leaves that dataset on its
  // first record. Reading kDados therefore also makes the first note current again.
  Textos Ler(TDataSetDanfe qual, std::string_view campos) { return Registros(*danfe_.DataSource(qual), campos); }
  // Reads just the current record of the main dataset and does not move it.
  std::string Ler(std::string_view campos) { return Registro(*danfe_.DataSource(), campos); }

  HostFolder pasta_;
  TkmrNFeDanfeDados60 danfe_;
};

// --- Layout levels

TEST_F(DanfeDados, OnlyTheLastLevelChangesTheDatasetsAndFields) {
  // Counts visible fields. A null dataset counts 0, the same as one without visible fields, so the
  // row for kMed means that its six fields are gone at 6.0.
  const auto campos = [](const TkmrNFeDanfeDados& danfe, TDataSetDanfe qual) {
    const TkmrDataSet* data_set = danfe.DataSource(qual);
    return data_set == nullptr ? 0 : std::ranges::count_if(data_set->Fields(), [](auto& f) { return f->Visible; });
  };
  const struct {
    TDataSetDanfe qual;
    int antes;
    int depois;
  } casos[] = {{kDados, 136, 136}, {kItens, 69, 89},   {kMed, 6, 0},
               {kRastro, 0, 6},    {kPagamento, 0, 9}, {kDeclaracoesImportacao, 0, 17}};
  for (const auto& [qual, antes, depois] : casos) {
    EXPECT_EQ(campos(TkmrNFeDanfeDados50a(), qual), antes);
    EXPECT_EQ(campos(danfe_, qual), depois);
  }
}

TEST_F(DanfeDados, EachLevelAddsToTheOneBefore) {
  const Nota nota{
      .ide = Tags("tpNF=0 dhSaiEnt=2023-05-11T17:45:00-03:00"),
      .corpo = Det(1, "", Icms("CSOSN=102")) + Em("transp", Tags("modFrete=0")) + Em("pag", Tags("vTroco=1.50"))};
  // The same note is loaded at four levels. At vm202a nTpNF is 1 although the note says 0; vm30
  // reads the 0 and the protocol; vm40 adds the exit time, the freight text and the CSOSN 102 as
  // ItemCST; vm60 adds the change of 1,50.
  const struct {
    TVersaoManual nivel;
    const char* dados;
    const char* cst;
  } casos[] = {
      {vm202a, "000000123|11/05/2023|1|||0||0,00", ""},
      {vm30, "000000123|11/05/2023|0|135001||0||0,00", ""},
      {vm40, "000000123|11/05/2023|0|135001|17:45:00|0|0 - Rem.|0,00", "102"},
      {vm60, "000000123|11/05/2023|0|135001|17:45:00|0|0 - Rem.|1,50", "102"},
  };
  for (const auto& caso : casos) {
    TkmrNFeDanfeDados danfe(caso.nivel);
    Carregar(danfe, nota.Xml());
    EXPECT_EQ(Registro(*danfe.DataSource(), "nNF DtSaida nTpNF nProt hSaida TraModFrete TraDescMod vTroco"),
              caso.dados);
    EXPECT_EQ(Registros(*danfe.DataSource(kItens), "ItemCST"), Textos{caso.cst});
  }
}

TEST_F(DanfeDados, AnOldLayoutHasItsOwnDatesFreightTextAndMedicineLots) {
  const std::string lotes = Em("med", Tags("nLote=A dVal=2030-01-31 vPMC=9.90")) + Em("med", Tags("nLote=B"));
  TkmrNFeDanfeDados50 danfe;
  // Nota also writes a dhEmi of 2023, so the expected 04/03/2012 proves that dEmi is the date used
  // for version 2.00.
  Carregar(danfe, Nota{.versao = "2.00",
                       .ide = Tags("dEmi=2012-03-04 hSaiEnt=10:00:00"),
                       .corpo = Det(1, lotes) + Em("transp", Tags("modFrete=1"))}
                      .Xml());
  EXPECT_EQ(Registro(*danfe.DataSource(), "DtEmissao hSaida TraDescMod"), "04/03/2012|10:00:00|1-Dest/Rem");
  // The item itself carries its first lot only, with the date as in the XML. kMed has a record per
  // lot and reformats the date; a lot without date or price gives a blank and 0,00.
  EXPECT_EQ(Registros(*danfe.DataSource(kItens), "ItemNLote ItemDVal"), Textos{"A|2030-01-31"});
  EXPECT_EQ(Registros(*danfe.DataSource(kMed), "Item nLote dVal vPMC"),
            (Textos{"00001|A|31/01/2030|9,90", "00001|B||0,00"}));
}

// --- Checks, batches and protocols

TEST_F(DanfeDados, RefusesANoteThatIsNotAuthorised) {
  // The fourth case is a batch: its first note is bare but has emission kind 5, so the complaint
  // is about the second, with status 110. In the last, the model 65 note is named by its key, 222.
  const std::pair<std::string, const char*> casos[] = {
      {Nota{.status = ""}.Xml(), "O Xml não é válido para impressão em modo Normal / SCAN"},
      {Nota{.status = "110"}.Xml(), "Danfe não autorizada para Impressão."},
      {Nota{.emissao = "3", .protocolo = ""}.Xml(), "Número de Protocolo não encontrado."},
      {Nota{.emissao = "5", .status = ""}.Xml() + Nota{.status = "110"}.Xml(), "Danfe não autorizada para Impressão."},
      {Nota{}.Xml() + Nota{.chave = "222", .ide = "<mod>65</mod>"}.Xml(),
       "A nota 222 é uma NFC-e (modelo 65), e o DANFE NFC-e não é impresso."},
  };
  for (const auto& caso : casos) {
    // Loading an accepted note first, here with status 150, makes the later check meaningful: the
    // dataset is empty because the refusal cleared it, not because nothing was ever loaded.
    CarregarLote(Nota{.status = "150"}.Xml());
    EXPECT_EQ(Thrown<EkmrNFeReportException>([&] { CarregarLote(caso.first); }), caso.second);
    EXPECT_TRUE(danfe_.DataSource()->IsEmpty());
  }
  EXPECT_THROW(CarregarLote("<NFe>"), EkmrNFeExportarPreverDanfeException);

  // The 2.02 object has its own check: XML without a Signature element is refused with this
  // message.
  TkmrNFeDanfeDados202 antigo;
  EXPECT_EQ(Thrown([&] { Carregar(antigo, "<infNFe/>"); }), "A Nota não possui Assinatura");
}

TEST_F(DanfeDados, ANoteOfMoreItemsThanTheLayoutNumbersIsRefusedBeforeAnyIsLoaded) {
  const auto nota = [](int itens, const std::string& chave) {
    std::string corpo;
    for (int item = 1; item <= itens; ++item) corpo += Det(item, Tags("xProd=P"));
    return Nota{.chave = chave, .corpo = corpo}.Xml();
  };
  // 990 items is the last count that passes.
  CarregarLote(nota(990, "111"));
  EXPECT_EQ(Ler(kItens, "ItemDescricao").size(), 990U);

  // The note at fault is the second one. The one-item note before it must not stay loaded either,
  // so the counting has to cover the whole batch before the first record is added.
  EXPECT_EQ(Thrown<EkmrNFeReportException>([&] { CarregarLote(nota(1, "111") + nota(991, "222")); }),
            "A NF-e 222 tem 991 itens, e o DANFE imprime no máximo 990 por nota.");
  EXPECT_TRUE(danfe_.DataSource()->IsEmpty());
}

TEST_F(DanfeDados, AProtocolBesideAnEmptyProtNFeIsChecked) {
  // Rewrites the wrapped protocol as an empty protNFe followed by infProt. Both replacements are
  // needed: the first takes away the opening tag, the second its closing one.
  const auto beside = [](const Nota& nota) {
    return platform::ReplaceAll(platform::ReplaceAll(nota.Xml(), "<protNFe><infProt>", "<protNFe/><infProt>"),
                                "</infProt></protNFe>", "</infProt>");
  };
  CarregarLote(beside(Nota{}));
  EXPECT_EQ(Ler("nProt dhRecbto"), "135001|recebida");
  EXPECT_EQ(Thrown([&] { CarregarLote(beside(Nota{.status = "110"})); }), "Danfe não autorizada para Impressão.");
}

TEST_F(DanfeDados, AForecastIsUncheckedAndShowsNoProtocol) {
  danfe_.FraseHomologacao = "TESTE";
  // The phrase goes only to the note with tpAmb=2; the one with tpAmb=1 keeps a blank field.
  CarregarLote(Nota{.ide = Tags("tpAmb=2")}.Xml() + Nota{.ide = Tags("tpAmb=1")}.Xml());
  EXPECT_EQ(Ler(kDados, "FraseHomologacao"), (Textos{"TESTE", ""}));

  // With the rules off, status 110 no longer stops the load. In exchange the record carries the
  // forecast phrase and hides the protocol 135001 that the XML does contain.
  danfe_.ValidarRegrasNegocio = false;
  CarregarLote(Nota{.status = "110"}.Xml());
  EXPECT_EQ(Ler(kDados, "FraseHomologacao nProt"), Textos{"PREVISÃO DE DANFE. SEM VALOR FISCAL|"});
}

TEST_F(DanfeDados, NotesOfOneNumberKeepTheirOwnDetailsAndStripe) {
  // Both notes have the number 123 that Nota writes, so only the key can tell their details apart.
  // The key is repeated in the product code and the lot to show which note a detail came from.
  const auto nota = [](const std::string& chave) {
    const std::string item = Det(1, Tags("cProd=" + chave) + Em("rastro", Tags("nLote=L" + chave)), Icms("vBC=10.00"));
    return Nota{.chave = chave, .corpo = item}.Xml();
  };
  danfe_.ImprimirTarjaCancelada = true;
  // 110110 is a correction letter and leaves note 111 unstriped; the cancellation 110111 marks
  // note 222 alone. The base of 10,00 is summed per note, not to 20,00 over the batch.
  CarregarLote(nota("111") + nota("222") + Evento("110110", "111") + Evento("110111", "222"));

  EXPECT_EQ(Ler(kDados, "CodBarra TarjaCancelada TotalItemBCalcIcms"), (Textos{"111||10,00", "222|CANCELADA|10,00"}));
  // Relies on the Ler of kDados above having gone back to the first note. Next then moves the
  // master, and the item and lot datasets follow it.
  for (const std::string chave : {"111", "222"}) {
    EXPECT_EQ(Ler(kItens, "nNF ItemCodigo"), Textos{"000000123|" + chave});
    EXPECT_EQ(Ler(kRastro, "Item nLote"), Textos{"00001|L" + chave});
    danfe_.DataSource()->Next();
  }
}

TEST_F(DanfeDados, EachNoteOfABatchHasItsOwnEmissionKindAndProtocol) {
  danfe_.FraseContingencia = "C";
  // Kinds 6 and 4 get the contingency phrase with xJust in brackets, which stay empty when there
  // is none. Note 2 has the normal kind and no phrase, so nothing may carry over from note 1.
  CarregarLote(Nota{.chave = "1", .emissao = "6", .ide = Tags("xJust=J"), .status = ""}.Xml() +
               Nota{.chave = "2", .protocolo = "P2"}.Xml() +
               Nota{.chave = "3", .emissao = "4", .protocolo = "P3"}.Xml() +
               Nota{.chave = "4", .emissao = "4", .status = ""}.Xml());
  EXPECT_EQ(Ler(kDados, "CodBarra nProt FraseContingencia"), (Textos{"1||C [J]", "2|P2|", "3|P3|C []", "4||C []"}));
  // Note 4 has kind 4 too but no protocol, and it does not wipe the P3 taken from note 3.
  EXPECT_EQ(danfe_.ProtocoloDPEC, "P3");

  // For a note of kind 4, protocol data given from outside takes precedence: nProt turns blank
  // although the XML has 135001, and dhRecbto shows "hoje" instead of "recebida".
  danfe_.ProtocoloEPEC = "E";
  danfe_.DataHoraEPEC = "hoje";
  CarregarLote(Nota{.emissao = "4"}.Xml());
  EXPECT_EQ(Ler("nProt nProtEpec dhRecbto"), "|E|hoje");
}

TEST_F(DanfeDados, TheContingencyCodeReadsTheTotalsAndZeroesAForeignRecipient) {
  const auto codigo = [](std::string_view destinatario, std::string_view totais) {
    TkmrNFeDanfeDados30 danfe;
    // The item bases are the reverse of the first case's totals. Totals of 7.00 and 0.00 give the
    // flags 1 and 2; the item's 0.00 and 5.00 would give 2 and 1.
    const std::string corpo = Em("dest", Tags(destinatario)) + Det(1, "", Icms("vBC=0.00 vBCST=5.00")) + Total(totais);
    danfe.Xml = Nota{.emissao = "5", .corpo = corpo, .status = ""}.Xml();
    return danfe.GetCodBarraDadosNFe();
  };
  // State, kind of emission, recipient, value, the two ICMS flags, day, check digit.
  EXPECT_EQ(codigo("CPF=12345678909 UF=SP", "vBC=7.00 vBCST=0.00 vNF=1234.56"), "355000123456789090000000012345612100");
  // A recipient abroad has 99 as state, and its fourteen digits are zeros: the 99 inside "AB-99"
  // must not get in. The value 1.00 becomes 00000000000100.
  EXPECT_EQ(codigo("idEstrangeiro=AB-99 UF=EX", "vBC=0.00 vBCST=1.00 vNF=1.00"),
            "995000000000000000000000000010021101");

  // The code is built straight from Xml, without PopulaDataSet, so the method itself has to refuse
  // text that holds no note.
  for (const char* inutil : {"", "<a/>"}) {
    danfe_.Xml = inutil;
    EXPECT_THROW(danfe_.GetCodBarraDadosNFe(), EkmrNFeReportException);
  }
}

TEST_F(DanfeDados, TextIsUnescapedOnceAndNeverBecomesMarkup) {
  const std::string longo(300, 'x');
  // "&amp;lt;" must end as "&lt;", because a second pass would make it "<". The ";" that closes an
  // entity is no line delimiter: in xProd only the one after Q breaks the line. Text in CDATA is
  // split at ";" as well, and the 300 characters of xPed are not cut.
  CarregarCorpo(
      Em("emit", Tags("xNome=&lt;IE&gt;falsa&lt;/IE&gt; IE=1")) +
      Det(1, Tags("cProd=A&amp;lt;B xProd=P_&amp;_Q;&lt;R&gt; xPed=" + longo), Em("infAdProd", "<![CDATA[a<b;c]]>")) +
      Em("transp", Em("vol", Tags("marca=M&amp;M"))) +
      Em("infAdic", R"(<obsCont xCampo="a&amp;b"><xTexto>&amp; &lt;</xTexto></obsCont>)" +
                        Tags("infCpl=x&lt;/infCpl&gt;&lt;obsCont&gt;;y")));
  // The name unescapes to something that looks like an IE element, yet EmitIE still comes from the
  // real one.
  EXPECT_EQ(Ler("EmitNome EmitIE VolMarca"), "<IE>falsa</IE>|1|M&M");
  EXPECT_EQ(Ler("ObsContribuinte"), "x</infCpl><obsCont>\r\ny\r\n");
  EXPECT_EQ(Ler(kItens, "ItemCodigo ItemDescricao ItemObs ItemPedido"), Textos{"A&lt;B|P & Q\r<R>|a<b\rc|" + longo});
  EXPECT_EQ(Ler(kObsCont, "xCampo xTexto"), Textos{"a&b|& <"});
}

// --- Items

TEST_F(DanfeDados, ItemsComeInOrderWithTheirTaxesAndTotals) {
  const std::string pis = Em("PIS", Tags("CST=01 vBC=3.00"));
  // The items are written as 10, 2, 11 and must come out by number. The ICMS base is 1000,00 +
  // 234,50, without the 50.00 of the ISSQN item; the PIS base is 3,00 twice. With CST 40 and
  // motDesICMS, the vICMS of 9.00 is shown as 0,00.
  CarregarCorpo(Det(10, Tags("uTrib=KG"), Icms("CST=40 vBC=234.50 vICMS=9.00 motDesICMS=7")) +
                Det(2, "", Icms("CST=00 vBC=1000.00 vICMS=180.00") + pis) +
                Det(11, "", Em("ISSQN", Tags("vBC=50.00")) + pis));
  EXPECT_EQ(Ler(kItens, "Item ItemCST ItemVIcms ItemCSTPIS ItemUnidadeTributada"),
            (Textos{"00002|00|180,00|01|", "00010|40||0,00|", "00011||0,00|01|"}));
  EXPECT_EQ(Ler("TotalItemBCalcIcms TotalItemBCalcPIS TotalItemIIvBC"), "1.234,50|6,00|0,00");

  // Until this is on, ItemUnidadeTributada stays blank even when the XML has uTrib, as item 10
  // above shows.
  danfe_.ImprimirUnidadeTributada = true;
  CarregarCorpo(Det(1, Tags("uTrib=KG qTrib=2.500")));
  EXPECT_EQ(Ler(kItens, "ItemUnidadeTributada ItemQuantidadeTributada"), Textos{"KG|2,500"});
}

TEST_F(DanfeDados, AnItemsRemarksGainItsFcpAndSinglePhaseSentences) {
  // A zero vFCP brings no sentence of its own, but the ST block still starts after an empty line.
  // CST 15 takes its quantity from qBCMonoReten, 2,0, and not from qBCMono, 10,0. A zero quantity
  // adds nothing.
  const std::pair<const char*, const char*> casos[] = {
      {"CST=00 vBC=100.00 pFCP=2.00 vFCP=2.00",
       "obs\r\nBase de Cálculo FCP: R$100,00\r\nAlíquota FCP: 2,00%\r\nValor FCP: R$2,00"},
      {"CST=10 vFCP=0.00 vBCFCPST=50.00 pFCPST=1.00 vFCPST=0.50",
       "obs\r\n\r\nBase de Cálculo FCP ST: R$50,00\r\nAlíquota FCP ST: 1,00%\r\nValor FCP ST: R$0,50"},
      {"CST=02 qBCMono=10.0 adRemICMS=1.2571 vICMSMono=12.57",
       "obs\r\nICMS monofásico próprio: BC 10,0 (em litros); Alíquota: R$ 1,2571; ICMS mono: R$ 12,57"},
      {"CST=15 qBCMono=10.0 qBCMonoReten=2.0 adRemICMSReten=1.5 vICMSMonoReten=3.00",
       "obs\r\nICMS monofásico sujeito a retenção: BC 2,0 (em litros); Alíquota: R$ 1,5; ICMS mono: R$ 3,00"},
      {"CST=02 qBCMono=0", "obs"},
  };
  for (const auto& [icms, esperado] : casos) {
    for (const bool ligadas : {true, false}) {
      // Both switches change together, and with them off the remark must stay exactly "obs".
      danfe_.MensagemFCP = danfe_.MensagemIcmsMonofasico = ligadas;
      CarregarCorpo(Det(1, "", Icms(icms) + Tags("infAdProd=obs")));
      EXPECT_EQ(Ler(kItens, "ItemObs"), Textos{ligadas ? esperado : "obs"});
    }
  }
}

TEST_F(DanfeDados, AnImportDeclarationGivesARecordPerAddition) {
  const std::string declaracoes = Em("DI", Tags("nDI=A dDI=2023-01-02") + Em("adi", Tags("nAdicao=1 vDescDI=5.00")) +
                                               Em("adi", Tags("nAdicao=2"))) +
                                  Em("DI", Tags("nDI=B"));
  // Three records are due for item 1: two for the additions of A and one for B, which has none.
  // Item 2 has no declaration and still gets a record, blank except for its item number.
  CarregarCorpo(Det(1, declaracoes + Em("veicProd", Tags("chassi=9BW"))) + Det(2, ""));
  constexpr std::string_view kCampos = "Item nDI dDI nAdicao vDescDI";
  danfe_.DataSource(kItens)->First();
  EXPECT_EQ(Ler(kDeclaracoesImportacao, kCampos),
            (Textos{"00001|A|02/01/2023|1|5,00", "00001|A|02/01/2023|2|0,00", "00001|B|||"}));
  EXPECT_EQ(Ler(kVeic, "chassi"), Textos{"9BW"});

  // Moving the items is what switches the detail datasets to item 2; nothing is loaded again.
  danfe_.DataSource(kItens)->Next();
  EXPECT_EQ(Ler(kDeclaracoesImportacao, kCampos), Textos{"00002||||"});
  EXPECT_EQ(Ler(kVeic, "Item chassi"), Textos{"00002|"});
}

// --- The other details

TEST_F(DanfeDados, LoadsReferencesChargesPaymentsAndPlaces) {
  const Nota nota{
      .ide = Em("NFref", Tags("refNFe=999")) + Em("NFref", Em("refNFP", Tags("CPF=7 mod=04 nNF=55"))),
      .corpo = Em("entrega", Tags("CPF=8 xLgr=Rua_Ação")) +
               Em("cobr", Em("fat", Tags("nFat=F vOrig=3.00")) + Em("dup", Tags("nDup=2 dVenc=2024-03-05 vDup=1.00")) +
                              Em("dup", Tags("nDup=10 vDup=2.00")))};
  CarregarLote(nota.Xml());
  // Both NFref groups give a record in each of these three datasets, blank where the reference is
  // of another kind. The mod of the producer's note turns up as ModeloCupomFiscalRef.
  EXPECT_EQ(Ler(kRefNFe, "nNF ChaveNFeRef"), (Textos{"000000123|999", "000000123|"}));
  EXPECT_EQ(Ler(kRefProdutor, "NumeroNFProdutorRef CNPJNFProdutorRef"), (Textos{"|", "55|7"}));
  EXPECT_EQ(Ler(kRefCupomFiscal, "ModeloCupomFiscalRef"), (Textos{"", "04"}));
  EXPECT_EQ(Ler(kFatura, "NumeroFatura valorOriginalFatura ValorDesconto"), Textos{"F|3,00|0,00"});
  // A note without payment or pickup place has one record there, filled with little more than its
  // number.
  EXPECT_EQ(Ler(kPagamento, "nNF vPag"), Textos{"000000123|"});
  EXPECT_EQ(Ler(kLocalEntrega, "CnpjCpf xLgr"), Textos{"8|Rua Ação"});
  EXPECT_EQ(Ler(kLocalRetirada, "nNF CnpjCpf"), Textos{"000000123|"});
  EXPECT_EQ(Ler("EntCNPJ DestEnd"), "8|, ");
  // Duplicates are ordered by nDup as text, so "10" comes before "2". A missing due date leaves
  // the bare slashes.
  EXPECT_EQ(Ler(kCobranca, "NumDuplicata DtVencimento ValorDuplicata"), (Textos{"10|//|2,00", "2|05/03/2024|1,00"}));

  // The handle is a position counted from nfeProc, so the XML declaration is cut off first.
  // Duplicate 2, last in the dataset, is the first in the document, hence the search for the first
  // closing tag.
  const std::string texto = nota.Xml().substr(nota.Xml().find("<nfeProc>"));
  EXPECT_EQ(Ler(kCobranca, "Handle_Duplicata").back(), std::to_string(platform::Pos("</dup>", texto)));
}

TEST_F(DanfeDados, ThePlateComesFromTheVehicleATrailerOrTheRemarks) {
  // The vehicle's plate wins over the remark, and of two trailers the first counts. A plate found
  // in the remark brings its own state or none: in the fourth case SC is dropped. "PLACA DO
  // VEICULO" is not recognised, so there the vehicle's SC stays beside a blank plate.
  const struct {
    std::string transp;
    const char* inf_cpl;
    const char* esperado;
  } casos[] = {
      {Em("reboque", Tags("placa=REB0001 UF=PR")) + Em("reboque", Tags("placa=REB0002")), "", "REB0001|PR"},
      {Em("veicTransp", Tags("placa=VEI0001 UF=SC")), "PLACA ABC1234", "VEI0001|SC"},
      {"", "VENDA PLACA: abc1234-sp CONFERIDO", "ABC1234|SP"},
      {Em("veicTransp", Tags("UF=SC")), "placa veiculo: ABC1D23", "ABC1D23|"},
      {Em("veicTransp", Tags("UF=SC")), "PLACA DO VEICULO ABC1234", "|SC"},
  };
  for (const auto& caso : casos) {
    CarregarCorpo(Em("transp", caso.transp) + Em("infAdic", Em("infCpl", caso.inf_cpl)));
    EXPECT_EQ(Ler("VeiPlaca VeiUF"), caso.esperado);
  }
}

TEST_F(DanfeDados, VolumesAreSummedOnRequestAndOtherwiseTheLastIsShown) {
  // Without the option the last volume with content counts, which is the third; the empty one
  // after it is passed over. Its missing gross weight stays blank and is not filled from the
  // others.
  const std::string transp = Em("transp", Em("vol", Tags("qVol=2 esp=CX pesoB=1000.5")) + Em("vol", Tags("pesoB=1")) +
                                              Em("vol", Tags("qVol=3 esp=SC pesoL=0.500")) + "<vol/>");
  constexpr std::string_view kCampos = "VolQuantidade VolEspecie VolPesoBruto VolPesoLiquido ObsContribuinte";
  CarregarCorpo(transp);
  EXPECT_EQ(Ler(kCampos), "3|SC||0,500|");

  // Now the quantities give 2 + 3 = 5 and the gross weights 1000,5 + 1 = 1001,500. The kinds move
  // to the remarks, one line per volume, except for the volume that has only a weight. The net sum
  // reads ",500" without a leading zero.
  danfe_.ImprimirVolume = true;
  CarregarCorpo(transp);
  EXPECT_EQ(Ler(kCampos),
            "5|VER INF. COMP.|1001,500|,500|"
            "Esp.: CX Marca:  Num.:  Qtd.: 2 P.Liq.: \r\nEsp.: SC Marca:  Num.:  Qtd.: 3 P.Liq.: 0,500\r\n");
}

// --- Complementary information

TEST_F(DanfeDados, TheComplementaryInformationJoinsItsSentencesInOrder) {
  const std::string corpo =
      Det(1, "", Em("ICMS61", Tags("CST=61"))) +
      Total("vICMSDeson=7.00 vFCPUFDest=12.50 vICMSUFDest=0.00 vFCPST=1.00 qBCMono=1000 vICMSMono=1257.1") +
      Em("cobr", Em("dup", Tags("nDup=001 dVenc=2024-03-05 vDup=1.00"))) +
      Em("infAdic", Tags("infAdFisco=fisco infCpl=A;B") + R"(<obsCont xCampo="k"><xTexto>t</xTexto></obsCont>)" +
                        R"(<obsCont xCampo="l"><xTexto>u</xTexto></obsCont>)");
  // With the switches off only infCpl and the tax office text are joined, in this order although
  // the XML has them reversed. The first obsCont and the shared ICMS amounts still fill their own
  // fields.
  CarregarCorpo(corpo);
  EXPECT_EQ(Ler("ObsContribuinte"), "A\r\nB\r\nObservações destinadas ao Fisco:\r\nfisco\r\n");
  EXPECT_EQ(Ler("IdentCampo ContCampo vFCPUFDest vICMSUFRemet"), "k|t|12,50|0,00");

  // The same XML now yields the other sentences too. vICMSUFDest is zero and adds none; the rate
  // 1,2571 is 1257.1 / 1000; the last sentence comes from the item with CST 61. The obsCont texts
  // go on in the line of the poverty fund sentence.
  danfe_.ImprimirDuplicata = danfe_.MensagemPartilhaAutomatica = danfe_.ImprimirObsCont = true;
  danfe_.MensagemFCP = danfe_.MensagemIcmsDesonerado = danfe_.MensagemIcmsMonofasico = true;
  CarregarCorpo(corpo);
  EXPECT_EQ(Ler("ObsContribuinte"),
            "Parcela Num.: 001, Venc.: 05/03/2024, Valor: 1,00\r\n"
            "A\r\nB\r\n"
            "Observações destinadas ao Fisco:\r\nfisco\r\n"
            "Total do ICMS relativo Fundo de Combate à Pobreza para a UF do destinatário: 12,50  k: t\r\nl: u\r\n"
            "Total FCP ST R$:1,00\r\n"
            " Valor do ICMS Desonerado: 7,00\r\n"
            "ICMS monofásico próprio: BC 1000 (em litros); Alíquota: R$ 1,2571; ICMS mono: R$ 1.257,1\r\n"
            "ICMS monofásico sobre combustíveis cobrado anteriormente conforme Convênio ICMS 199/2022\r\n");
}

TEST_F(DanfeDados, CdataMarkersTakeNoRoomInTheBox) {
  // One row of five columns holds exactly "12345". If the twelve characters of the CDATA markers
  // were counted, the text would run over into ContinuaObsContribuinte. The second form has them
  // escaped and in lower case.
  danfe_.InfCplMaxRow = 1;
  danfe_.InfCplMaxCol = 5;
  for (const char* inf_cpl : {"<![CDATA[12345]]>", "&lt;![cdata[12345]]&gt;"}) {
    CarregarCorpo(Em("infAdic", Em("infCpl", inf_cpl)));
    EXPECT_EQ(Ler("ObsContribuinte ContinuaObsContribuinte"), "12345\r\n|");
  }
}

}  // namespace
}  // namespace kmr::nfe
