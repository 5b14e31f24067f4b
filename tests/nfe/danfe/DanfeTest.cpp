/*
 * Drives the report component from parameters and XML to the renderer, which is replaced by a
 * recorder, so nothing is printed. The fixture registers the recorder, writes empty template files
 * and, through Exportar, sets parameters and XML and runs one export. The tests then look at the
 * recorded PrintSettings and at the report data in them, which is parsed as JSON. Several tests
 * run more than one output on the same object to see which settings survive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "backends/report/Renderer.h"
#include "nfe/src/danfe/kmrNFeDanfe.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"
#include "tests/nfe/danfe/Exemplos.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::nfe {
namespace {

using namespace test;
using platform::Json;
using report::PrintSettings;
using testing::EndsWith;

// Stands in for the real renderer: it keeps the order of the operations and a copy of the last
// settings.
struct Gravador : report::Renderer {
  void Print(const PrintSettings& settings) override { Gravar("Print", settings); }
  void Preview(const PrintSettings& settings) override { Gravar("Preview", settings); }
  void Export(const PrintSettings& settings) override { Gravar("Export", settings); }
  void Edit(const PrintSettings& settings) override { Gravar("Edit", settings); }

  void Gravar(const char* operacao, const PrintSettings& settings) {
    // A set falha throws before anything is recorded, so a failed output leaves both operacoes and
    // ultima as they were.
    if (!falha.empty()) throw report::EReportError(falha);
    operacoes.emplace_back(operacao);
    ultima = settings;
  }

  std::string falha;
  Textos operacoes;
  PrintSettings ultima;
};

// A field or a nested dataset of a record of the report data.
const Json& Membro(const Json& registro, std::string_view nome) {
  // Members are an array of objects with a Name, hence the linear search. An unknown name throws,
  // so a misspelt field cannot pass for an empty one.
  for (const Json& membro : registro.Items()) {
    if (membro["Name"].Text() == nome) return membro;
  }
  throw std::out_of_range(std::string(nome));
}

const std::string& Valor(const Json& registro, std::string_view campo) {
  return Membro(registro, campo)["Value"].Text();
}

class Danfe : public testing::Test {
 protected:
  Danfe() {
    // The renderer is registered globally, which is why the destructor takes it out again before
    // the next test.
    report::SetRenderer(gravador_);
    danfe_.SetVersao(TVersaoManual::vm60);
    danfe_.DiretorioLogErro = pasta_.Path("erros/");
    // The templates can be empty because the recorder does not read them; they have to exist,
    // since a missing one is refused.
    for (const std::string modelo : {"ModeloRetrato", "ModeloPaisagem", "ArquivoRtm"}) {
      modelos_ += modelo + "=" + pasta_.Write(modelo + ".rtm", "") + "\r\n";
    }
  }
  ~Danfe() override { report::SetRenderer(nullptr); }

  // Of two lines of one name the first counts, so `params` may replace a template.
  const PrintSettings& Exportar(std::string_view xml, const std::string& params = {}) {
    danfe_.SetParams(params + "\r\n" + modelos_);
    danfe_.SetXML(xml);
    danfe_.Exportar();
    // Refers to the recorder's own copy, which the next output overwrites. A test that needs the
    // settings longer has to copy them.
    return gravador_->ultima;
  }

  // The first record of the first dataset. It is read from the recorded text because the
  // component's own datasets are empty after an output.
  Json PrimeiroRegistro() const { return Json::ParseLenient(gravador_->ultima.ReportData)[0]["Items"][0]; }

  HostFolder pasta_;
  std::shared_ptr<Gravador> gravador_ = std::make_shared<Gravador>();
  std::string modelos_;
  TkmrNFeDanfe danfe_;
  const std::string nota_ = Nota().Xml();
};

TEST_F(Danfe, EachOutputRunsItsOperationAndEmptiesTheData) {
  danfe_.SetValidarSubreport(true);
  EXPECT_TRUE(Exportar(nota_).ValidateSubreports);
  // The XML was set once and serves the three further outputs, although the datasets are emptied.
  danfe_.Imprimir();
  danfe_.Visualizar();
  danfe_.Editar();
  EXPECT_EQ(gravador_->operacoes, (Textos{"Export", "Print", "Preview", "Edit"}));
  EXPECT_TRUE(danfe_.Dados().DataSource()->IsEmpty());
}

TEST_F(Danfe, TheDocumentChoosesDataAndTemplateAlsoWhenGivenAsAFile) {
  const std::string cancelada = nota_ + Evento("110111", "111");
  const std::string resumo = Em("resNFe", Tags("dhEmi=2023-05-10T00:00:00Z dhRecbto=2023-05-10T00:00:00Z cSitNFe=1"));
  // The notation of ImprimirTarjaCancelada matters: with "1" the cancelled note is printed with a
  // stripe, with "true" the data is that of the cancellation event. A correction letter uses
  // ArquivoRtm whatever the switch says.
  const struct {
    std::string xml;
    const char* params;
    const char* modelo;
    const char* campo;
    const char* valor;
  } casos[] = {
      {nota_, "", "ModeloRetrato.rtm", "CodBarra", "111"},
      {Nota{.ide = Tags("tpImp=2")}.Xml(), "", "ModeloPaisagem.rtm", "CodBarra", "111"},
      {Nota{.status = "302"}.Xml(), "ImprimirTarjaDenegada=1", "ModeloRetrato.rtm", "TarjaDenegada",
       "NFe SEM VALOR FISCAL\r\nM"},
      {cancelada, "ImprimirTarjaCancelada=1", "ModeloRetrato.rtm", "TarjaCancelada", "CANCELADA"},
      {cancelada, "ImprimirTarjaCancelada=true", "ModeloRetrato.rtm", "NumProtCancelamento", "135002"},
      {Evento("110110", "111", Tags("xCorrecao=a#b")), "ImprimirTarjaCancelada=1\nLineDelimiter=#", "ArquivoRtm.rtm",
       "xCorrecao", "a\r\nb"},
      {resumo, "", "ModeloRetrato.rtm", "cSitNFe", "1"},
  };
  for (const auto& caso : casos) {
    // The same document is given first as text and then as the path of a file holding it; both
    // must lead to the same template and data.
    for (const std::string& xml : {caso.xml, pasta_.Write("documento.xml", caso.xml)}) {
      EXPECT_THAT(Exportar(xml, caso.params).TemplateFile, EndsWith(caso.modelo));
      EXPECT_EQ(Valor(PrimeiroRegistro(), caso.campo), caso.valor);
    }
  }
}

TEST_F(Danfe, OnlyTargetCopiesFormatAndSwitchesOutliveTheirOutput) {
  const std::string logo = pasta_.Write("logo.png", "");
  // A copy, not a reference, because the next export replaces the recorded settings. The switches
  // come in three notations here: -1, TRUE and, in other tests, 1.
  const PrintSettings primeira =
      Exportar(nota_,
               "FormatoExportacao=2\nSalvarComo=a.html\nQtdeCopias=3\nImpressora=a;b\nImprimirDuplicata=-1\n"
               "ImprimirFrenteVerso=vertical\nExibirAcrescimoEDesconto=TRUE\nLogotipoEmitente=" +
                   logo);
  EXPECT_EQ(primeira.Format, report::ExportFormat::kHtml);
  EXPECT_EQ(primeira.Duplex, report::DuplexMode::kVertical);
  EXPECT_EQ(primeira.PrinterName, "a;b");
  EXPECT_EQ(primeira.LogoFile, logo);

  // Duplex mode and printer name fall back when not given again, and a logo file that does not
  // exist gives an empty name instead of an error.
  const PrintSettings segunda = Exportar(nota_, "LogotipoEmitente=falta.png");
  EXPECT_EQ(segunda.Format, report::ExportFormat::kHtml);
  EXPECT_EQ(segunda.Duplex, report::DuplexMode::kOff);
  EXPECT_EQ(segunda.PrinterName + segunda.LogoFile, "");
  EXPECT_EQ(segunda.ExportFile, "a.html");
  EXPECT_EQ(segunda.Copies, 3);
  EXPECT_EQ(Valor(PrimeiroRegistro(), "imprimirDuplicata"), "1");
  EXPECT_EQ(Valor(PrimeiroRegistro(), "ExibirAcrescimoEDesconto"), "T");
  // A format given is the format, so a 1 after HTML is PDF again.
  EXPECT_EQ(Exportar(nota_, "FormatoExportacao=1").Format, report::ExportFormat::kPdf);

  // Going to another layout level loses the switch: imprimirDuplicata was "1" and is "0" now.
  Exportar(nota_, "VersaoManual=5.0a");
  EXPECT_EQ(danfe_.Versao(), TVersaoManual::vm50a);
  EXPECT_EQ(Valor(PrimeiroRegistro(), "imprimirDuplicata"), "0");
}

TEST_F(Danfe, AFailureReachesTheCallerAndNothingTheRenderer) {
  // A name of a missing file is taken as XML text, so the message is that it holds no NF-e. A
  // template of blanks counts as not defined, and a relative one is reported with its full path.
  const struct {
    std::string xml;
    std::string params;
    std::string mensagem;
  } casos[] = {
      {Nota{.status = "110"}.Xml(), "", "Danfe não autorizada para Impressão."},
      {"", "", "XML para impressão da Danfe está vazio."},
      {"falta.xml", "", "XML para impressão da Danfe não contém uma NF-e."},
      {"<NFe>", "", "XML para exportação do Danfe inválido."},
      {nota_, "ModeloRetrato=  ", "Arquivo RTM não definido."},
      {nota_, "ModeloRetrato=falta.rtm", "Arquivo RTM \"" + pasta_.Path("falta.rtm") + "\" não encontrado."},
      {nota_, "ImprimirVolume=sim", "'sim' não é um valor lógico válido"},
  };
  for (const auto& caso : casos) {
    // The parameters come before the fixture's own lines, so a ModeloRetrato given here replaces
    // the valid one.
    EXPECT_EQ(Thrown<EkmrException>([&] { Exportar(caso.xml, caso.params); }), caso.mensagem);
  }
  EXPECT_TRUE(gravador_->operacoes.empty());
  EXPECT_EQ(platform::CountOccurrences(pasta_.Read("erros/nfe_exception.log"), "Danfe não autorizada"), 1U);
}

TEST_F(Danfe, AMissingTemplateStopsTheParametersThatComeAfterItsCheck) {
  // The template is last in the text, yet two of the values before it are not applied: the order
  // is fixed in the component, not taken from the text.
  const std::string params = "ImprimirDuplicata=1\nExibirAcrescimoEDesconto=1\nEmailEmitente=a@b\n";
  EXPECT_THROW(Exportar(nota_, params + "ModeloRetrato=falta.rtm"), EkmrException);
  // Exports without these parameters, so what shows up now was stored before the failure. "F" and
  // a blank are joined to check both fields at once.
  Exportar(nota_);
  const Json registro = PrimeiroRegistro();
  EXPECT_EQ(Valor(registro, "imprimirDuplicata"), "1");
  EXPECT_EQ(Valor(registro, "ExibirAcrescimoEDesconto") + Valor(registro, "EmailEmitente"), "F");
}

// Each value applies in its turn, so one that fails leaves those before it applied and those after it as they were.
TEST_F(Danfe, AValueThatFailsStopsTheParametersAfterItInTheirOrder) {
  // The rows reveal the order: FraseHomologacao, ImprimirVolume, ImprimirDuplicata, QtdeCopias,
  // InfCplMaxCol, InfCplMaxRow, ImprimirTarjaDenegada, MensagemIcmsDesonerado. A bad QtdeCopias,
  // for example, comes after the duplicates switch but leaves the 68 columns alone.
  const struct {
    std::string falha;
    bool denegada;
    int colunas;
    bool duplicata;
  } casos[] = {
      {"ImprimirVolume=sim", false, 68, false},
      {"QtdeCopias=tres", false, 68, true},
      {"InfCplMaxRow=sete", false, 5, true},
      {"MensagemIcmsDesonerado=sim", true, 5, true},
  };
  for (const auto& caso : casos) {
    danfe_.SetVersao(TVersaoManual::vm60);
    const std::string params = "ImprimirTarjaDenegada=1\nInfCplMaxCol=5\nImprimirDuplicata=1\nFraseHomologacao=X\n";
    EXPECT_THROW(Exportar(nota_, params + caso.falha), EkmrException) << caso.falha;
    EXPECT_EQ(danfe_.Dados().FraseHomologacao, "X") << caso.falha;
    EXPECT_EQ(danfe_.Dados().ImprimirTarjaDenegada, caso.denegada) << caso.falha;
    EXPECT_EQ(danfe_.Dados().InfCplMaxCol, caso.colunas) << caso.falha;
    EXPECT_EQ(danfe_.Dados().ImprimirDuplicata, caso.duplicata) << caso.falha;
  }
}

TEST_F(Danfe, AMissingDatasetHasItsOwnExceptionExceptWhenEditing) {
  gravador_->falha = "SubReport sem DataPipeline";
  EXPECT_THROW(Exportar(nota_), EkmrPrintDataPipelineException);
  // EXPECT_THROW would also accept a derived exception. Catching it and testing the exact type
  // shows that editing does not raise the special one.
  try {
    danfe_.Editar();
    FAIL();
  } catch (const EkmrException& erro) {
    EXPECT_TRUE(platform::IsExactly<EkmrException>(erro));
  }
}

TEST_F(Danfe, TheItemsOfPublishedNotesAddUpToTheirTotals) {
  REQUIRE_CORPUS();
  // Dropping the punctuation turns "1.234,50" into 123450, so the sums are exact integers. Both
  // sides need the same number of decimals.
  const auto centavos = [](const std::string& valor) { return platform::StrToInt64(platform::OnlyDigits(valor)); };
  const std::map<std::string, std::size_t> notas = {
      {"4.00-41-items", 41}, {"3.10-five-items", 5}, {"4.00-six-items", 6}};
  for (const auto& [nome, quantos] : notas) {
    for (const std::string versao : {"5.0a", "6.0"}) {
      SCOPED_TRACE(platform::Concat(nome, " ", versao));
      Exportar(CorpusPath("notes/" + nome + ".xml"), "VersaoManual=" + versao);
      const Json nota = PrimeiroRegistro();
      // Refers into nota, which has to live as long as the loop below.
      const std::vector<Json>& itens = Membro(nota, "DadosItens")["Items"].Items();
      std::int64_t soma = 0;
      for (const Json& item : itens) soma += centavos(Valor(item, "ItemVTotal"));
      EXPECT_EQ(itens.size(), quantos);
      EXPECT_EQ(soma, centavos(Valor(nota, "ValorTotProd")));
      EXPECT_EQ(Valor(nota, "TotalItemBCalcIcms"), Valor(nota, "BaseCalcIcms"));
      EXPECT_EQ(Valor(nota, "CodBarra").size(), 44U);
    }
  }
}

}  // namespace
}  // namespace kmr::nfe
