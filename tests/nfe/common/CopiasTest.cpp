#include <gmock/gmock.h>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeTemplates.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "tests/support/EngineData.h"
#include "tests/support/Judges.h"
#include "tests/support/Keys.h"
#include "tests/support/Notes.h"
#include "tests/support/Thrown.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using enum TVersaoManual;
using test::Edited;
using test::Thrown;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

constexpr char kRecibo[] = "351000109901280";

std::string Chave(int numero) { return test::NoteId({.number = numero}).substr(3); }

std::string NoNamespace(std::string_view raiz, std::string_view conteudo) {
  return Format(R"(<%s xmlns="%s" versao="4.00">%s</%0:s>)", raiz, kNFeNamespace, conteudo);
}

std::string Protocolo(int numero, std::string_view cstat, std::string_view digest = "DGTa0m6/dOui5S46nfHyqifBZ1U=",
                      std::string_view motivo = "Processado") {
  return Format(R"(<protNFe versao="4.00"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>%s</chNFe>)"
                "<dhRecbto>2026-01-15T10:00:00-03:00</dhRecbto><nProt>13526000000000%d</nProt><digVal>%s</digVal>"
                "<cStat>%s</cStat><xMotivo>%s</xMotivo></infProt></protNFe>",
                Chave(numero), numero, digest, cstat, motivo);
}

// A lot of three notes was sent; the first refers to the third.
class CopiaDaNota : public testing::Test {
 protected:
  CopiaDaNota() {
    const std::string referencia = MontarTag("NFref", MontarTag("refNFe", Chave(3)));
    const std::string notas =
        test::SignNote(Edited(test::UnsignedNote({.number = 1}), "</ide>", referencia + "</ide>")) +
        test::SignNote(Edited(test::UnsignedNote({.number = 2}), "<xProd>", "<xProd>Açúcar 10%sobre ")) +
        test::SignedNote({.number = 3});
    host.Write("Log/envio.xml", "\xEF\xBB\xBF" + NoNamespace("enviNFe", "<idLote>1</idLote>" + notas));
    copia.Template = TkmrNFeTemplates::LoadTemplate(vm60, "SP", "envioxml_dest.xml");
    copia.DiretorioLog = host.Path("Log/");
    copia.DiretorioXmlDestinatario = host.Path("Copias/");
    copia.LogEnvio = "envio.xml";
    copia.OnXmlDestinatario = [this](std::string_view arquivo) { avisados.emplace_back(arquivo); };
  }

  void Indexar(std::string_view nome) const { host.Write(Concat("Copias/", nome), "env-lot=envio.xml"); }
  std::vector<std::string> Arquivos() const { return ListFiles(host.Path("Copias")); }

  test::HostFolder host;
  TkmrNFeXmlDestinatario copia;
  std::vector<std::string> avisados;
};

TEST_F(CopiaDaNota, AReceiptYieldsEachNoteWithItsOwnProtocolAndSignature) {
  for (const std::string& nome : {std::string(kRecibo), Chave(1), Chave(2), Chave(3)}) Indexar(nome);
  copia.LogConsRec = host.Write(
      "recibo.xml", NoNamespace("retConsReciNFe", Protocolo(1, "302") + Protocolo(2, "150") + Protocolo(3, "100")));
  copia.GerarXmlDestinatario(kRecibo);

  const std::string pasta = host.Path("Copias/");
  ASSERT_THAT(avisados,
              ElementsAre(pasta + Chave(3) + "-nfe.xml", pasta + Chave(2) + "-nfe.xml", pasta + Chave(1) + "-den.xml"));
  EXPECT_EQ(Arquivos().size(), 3);
  for (const std::string& arquivo : avisados) {
    const std::string xml = ReadFile(arquivo);
    EXPECT_THAT(xml, AllOf(StartsWith("<?xml"), EndsWith("</nfeProc>\r\n")));
    EXPECT_THAT(arquivo, AllOf(HasSubstr(ExtrairChaveNFe(xml) + "-"), HasSubstr(GetTagContent("chNFe", xml) + "-")));
    EXPECT_TRUE(test::XmlsecVerifies(xml));
    EXPECT_TRUE(test::XmllintValidates(xml, test::SchemaPackage("pl_010c") + "/procNFe_v4.00.xsd"));
  }
  EXPECT_THAT(ReadFile(avisados[1]), HasSubstr("Açúcar 10%sobre"));
}

TEST_F(CopiaDaNota, AKeyMatchesOnlyItsOwnNoteAndProtocol) {
  copia.ChaveNFe = Chave(3);
  copia.SalvarLogsEmDisco = false;
  copia.LogConsRec =
      NoNamespace("retConsReciNFe", Protocolo(1, "539", "", "Duplicidade com " + Chave(3)) + Protocolo(3, "100"));
  const std::string xml = copia.GerarXmlDestinatario();
  EXPECT_EQ(ExtrairChaveNFe(xml), Chave(3));
  EXPECT_EQ(GetTagContent("cStat", xml), "100");
  EXPECT_THAT(Arquivos(), IsEmpty());

  copia.ChaveNFe = Chave(2);
  EXPECT_THAT(Thrown<EkmrNFeXmlDestinatario>([&] { copia.GerarXmlDestinatario(); }),
              StartsWith("NFe Id: " + Chave(2) + " não encontrada no Log : <retConsReciNFe"));
}

TEST_F(CopiaDaNota, ARefusedProtocolLeavesAMessageInPlaceOfTheCopy) {
  const std::string digest = GetTagContent("DigestValue", test::SignedNote({.number = 3}));
  copia.ChaveNFe = Chave(3);
  copia.LogConsRec = NoNamespace("retConsReciNFe", Protocolo(3, "539", digest));
  copia.GerarXmlDestinatario();
  EXPECT_EQ(host.Read("Copias/Erro-" + Chave(3)), "O xml não está autorizado, cstat de retorno: 539 \r\n");

  copia.LogConsRec = NoNamespace("retConsReciNFe", Protocolo(3, "539", "outro"));
  EXPECT_EQ(copia.GerarXmlDestinatario(),
            "O digVal encontrado no Xml de Envio " + digest + " difere do digVal de processamento outro");
}

TEST_F(CopiaDaNota, AQueryByKeyRebuildsTheProtocolOrYieldsNothing) {
  Indexar(Chave(2));
  copia.LogConsChave = NoNamespace("retConsSitNFe", Protocolo(2, "204"));
  copia.GerarXmlDestinatario(Chave(2));
  EXPECT_THAT(Arquivos(), ElementsAre(Chave(2)));

  copia.LogConsChave = NoNamespace("retEnviNFe", "<cStat>225</cStat>");
  EXPECT_THROW(copia.GerarXmlDestinatario(Chave(2)), EkmrNFeXmlDestinatario);

  copia.LogConsChave = NoNamespace("retConsSitNFe", Protocolo(2, "100"));
  copia.GerarXmlDestinatario(Chave(2));
  ASSERT_THAT(Arquivos(), ElementsAre(Chave(2) + "-nfe.xml"));
  EXPECT_THAT(ReadFile(avisados.at(0)),
              AllOf(HasSubstr(R"(<infProt Id="ID135260000000002"><tpAmb>)"), HasSubstr("</xMotivo></infProt>")));

  Indexar(Chave(1));
  copia.LogConsChave = NoNamespace("retEnviNFe", "<cStat>301</cStat>");
  copia.GerarXmlDestinatario(Chave(1));
  EXPECT_THAT(avisados.back(), EndsWith(Chave(1) + "-den.xml"));
}

// A key is served by the note-query log even beside a receipt-query log that says otherwise.
TEST_F(CopiaDaNota, ACopyByKeyHoldsAndIsNamedAfterTheQueryOfThatKey) {
  Indexar(Chave(2));
  copia.LogConsRec = NoNamespace("retConsReciNFe", Protocolo(2, "100"));
  copia.LogConsChave = NoNamespace("retConsSitNFe", Protocolo(2, "302"));
  copia.GerarXmlDestinatario(Chave(2));
  ASSERT_THAT(Arquivos(), ElementsAre(Chave(2) + "-den.xml"));
  EXPECT_EQ(GetTagContent("cStat", ReadFile(avisados.at(0))), "302");
}

// The start tag is rewritten, not the signed content: whatever stood between Id and versao follows versao.
TEST_F(CopiaDaNota, TheNoteOfTheCopyStartsWithItsIdAndThenItsVersion) {
  const std::string id = test::NoteId({.number = 4});
  const std::pair<std::string, std::string> casos[] = {
      {Format(R"(<infNFe Id="%s" Status="1" versao="4.00">)", id),
       Format(R"(<infNFe Id="%s" versao="4.00" Status="1">)", id)},
      {Format(R"(<infNFe versao="4.00" Id="%s">)", id), Format(R"(<infNFe versao="4.00" Id="%s">)", id)}};
  for (const auto& [enviada, copiada] : casos) {
    const std::string nota = test::SignNote(
        Edited(test::UnsignedNote({.number = 4}), Format(R"(<infNFe Id="%s" versao="4.00">)", id), enviada));
    copia.LogEnvio = NoNamespace("enviNFe", "<idLote>1</idLote>" + nota);
    copia.LogConsRec = NoNamespace("retConsReciNFe", Protocolo(4, "100"));
    copia.ChaveNFe = Chave(4);
    copia.SalvarLogsEmDisco = false;
    const std::string xml = copia.GerarXmlDestinatario();
    EXPECT_THAT(xml, HasSubstr(copiada));
    EXPECT_TRUE(test::XmlsecVerifies(xml)) << enviada;
  }
}

// A log may hold any text where a key should be, and a caller may pass one.
TEST_F(CopiaDaNota, OnlyAKeyNamesACopyOrTheIndexFileThatIsDeleted) {
  const std::string fora = "../fora";
  host.Write("fora", "de outro");
  host.Write("Log/forjado.xml",
             NoNamespace("enviNFe", Format(R"(<NFe><infNFe Id="NFe%s" versao="4.00"/></NFe>)", fora)));
  host.Write(Concat("Copias/", kRecibo), "env-lot=forjado.xml");
  copia.LogConsRec = NoNamespace("retConsReciNFe", ReplaceAll(Protocolo(1, "100"), Chave(1), fora));

  EXPECT_THROW(copia.GerarXmlDestinatario(kRecibo), EkmrChaveNFeException);
  copia.LogEnvio = "forjado.xml";
  copia.ChaveNFe = fora;
  EXPECT_THROW(copia.GerarXmlDestinatario(), EkmrChaveNFeException);

  EXPECT_EQ(host.Read("fora"), "de outro");
  EXPECT_FALSE(FileExists(host.Path("fora-nfe.xml")));
  EXPECT_THAT(avisados, IsEmpty());
}

TEST_F(CopiaDaNota, OnlyAnIndexedReceiptOrKeyIsServed) {
  copia.LogConsRec = NoNamespace("retConsReciNFe", Protocolo(1, "100"));
  copia.GerarXmlDestinatario(kRecibo);
  EXPECT_THAT(avisados, IsEmpty());
  EXPECT_THROW(copia.GerarXmlDestinatario("12345678901234567890"), EkmrNFeXmlDestinatario);
  EXPECT_THROW(copia.GerarXmlDestinatario("../../etc/hosts"), EkmrNFeXmlDestinatario);
}

TEST_F(CopiaDaNota, LogsAreFilesOrTextsAndListTheirKeys) {
  using Logs = TkmrNFeXMLLogs;
  EXPECT_THAT(Logs::LoadLog("outra\\envio.xml", "Log"), StartsWith("<enviNFe"));
  EXPECT_EQ(Logs::LoadLog("ausente.xml", "Log"), "ausente.xml");
  EXPECT_THROW(Logs::LoadLog(host.Path("ausente.xml"), "Log"), EkmrNFeLogNotFoundException);
  EXPECT_THROW(Logs::AchaNFeAssinadaLogEnvio(Chave(1), "ausente.xml", "Log"), EkmrNFeCheckParams);
  EXPECT_THROW(Logs::AchaInfProtLogConsRec("NFe" + Chave(1), "", ""), EkmrChaveNFeException);

  StringList chaves;
  Logs::ListaChavesLogRecibo(NoNamespace("r", Protocolo(1, "100") + Protocolo(2, "150")), 150, &chaves, "");
  Logs::ListaChavesLogEnv("envio.xml", &chaves, "Log");
  EXPECT_THAT(std::vector(chaves.begin(), chaves.end()), ElementsAre(Chave(2), Chave(1), Chave(2), Chave(3)));
  EXPECT_THROW(Logs::ListaChavesLogEnv("envio.xml", nullptr, "Log"), EkmrNFeCheckParams);
}

class CopiaDoPedido : public testing::Test {
 protected:
  std::string Cancelar(std::string_view pedido, std::string_view retorno, TVersaoManual versao = vm60) const {
    return MontarXmlCancelamentoDestinatario(chave, pedido, retorno, "Log", "Templates/", "SP", "", "Copias/a/c.xml",
                                             versao);
  }

  test::HostFolder host;
  const std::string chave = Chave(1);
  const std::string lote = NoNamespace(
      "envEvento", test::Signed(NoNamespace("evento", Format(R"(<infEvento Id="ID110111%s02"><chNFe>%0:s</chNFe>)"
                                                             "<tpEvento>110111</tpEvento></infEvento>",
                                                             chave)),
                                "ID110111" + chave + "02"));
  const std::string resposta = NoNamespace(
      "retEnvEvento", Format("<cStat>128</cStat><retEvento><cStat>155</cStat><chNFe>%s</chNFe></retEvento>", chave));
};

TEST_F(CopiaDoPedido, ACancellationOfAnySequenceIsCopiedFromBareLogNames) {
  host.Write("Log/pedido.xml", lote);
  host.Write("Log/retorno.xml", resposta);
  const std::string copia = Cancelar("pedido.xml", "retorno.xml");
  EXPECT_EQ(host.Read("Copias/a/c.xml"), copia);
  EXPECT_THAT(copia, EndsWith("</retEvento></procEventoNFe>"));
  EXPECT_TRUE(test::XmlsecVerifies(copia));
}

TEST_F(CopiaDoPedido, WhatDoesNotBelongTogetherIsRefused) {
  const std::tuple<std::string, std::string, std::string> casos[] = {
      {"", resposta, "O log de pedido de cancelamento não pode ser vazio."},
      {"<a>", resposta, "O log de pedido de cancelamento deve ser um Xml válido."},
      {Edited(lote, ">110111<", ">110110<"), resposta, "O conteúdo do Log de pedido de Cancelamento é inválido."},
      {lote, "<a/>", "O conteúdo do Log de Retorno de Cancelamento é inválido."},
      {Edited(lote, chave, Chave(2)), resposta,
       "ID informado não confere com a chave do log de pedido de cancelamento."},
      {lote, Edited(resposta, chave, Chave(2)),
       "A chave do log de pedido de cancelamento não confere com a chave do log de retorno de cancelamento."},
      {lote, Edited(resposta, ">155<", ">136<"), "Não se trata de cancelamento de NF-e homologado."},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(Thrown<EkmrNFeNotaCanceladaDestinatario>([&] { Cancelar(std::get<0>(caso), std::get<1>(caso)); }),
              std::get<2>(caso));
  }
  for (const std::string& incompleta : {std::string(), chave.substr(0, 20)}) {
    EXPECT_THROW(MontarXmlCancelamentoDestinatario(incompleta, lote, resposta, "", "", "SP", "", "", vm60),
                 EkmrNFeNotaCanceladaDestinatario);
  }
}

TEST_F(CopiaDoPedido, TheOldCancellationTakesItsTemplateFromAFile) {
  const std::string pedido =
      NoNamespace("cancNFe", Format(R"(<infCanc Id="ID%s"><chNFe>%0:s</chNFe></infCanc>)", chave));
  const std::string retorno = NoNamespace("retCancNFe", Format("<cStat>101</cStat><chNFe>%s</chNFe>", chave));
  EXPECT_THROW(Cancelar(pedido, retorno, vm50), EkmrTemplateNotFoundException);
  host.Write("Templates/SP/cancxml_dest.xml", "<c>%s%s</c>");
  EXPECT_EQ(Cancelar(pedido, "<?xml version='1.0'?>\r\n" + retorno, vm50), "<c>" + pedido + retorno + "</c>");
}

TEST_F(CopiaDoPedido, AVoidingLosesItsDeclarationHoweverThatIsSpelt) {
  const std::string pedido = test::Signed(NoNamespace("inutNFe", R"(<infInut Id="ID35"/>)"), "ID35");
  const std::string retorno = NoNamespace("retInutNFe", "<cStat>102</cStat>");
  for (const auto* declaracao :
       {R"(<?xml version="1.0" encoding="utf-8"?>)", "<?xml version='1.0' standalone='no' ?>\r\n"}) {
    EXPECT_TRUE(test::XmlsecVerifies(
        MontarXmlInutilizacaoDestinatario("35", declaracao + pedido, retorno, "", "", "SP", "", "", vm60)));
  }
  EXPECT_EQ(Thrown([&] { MontarXmlInutilizacaoDestinatario("ID35", pedido, "<a/>", "", "", "SP", "", "", vm60); }),
            "Não se trata de uma inutilização de faixa homologada.");
}

}  // namespace
}  // namespace kmr::nfe
