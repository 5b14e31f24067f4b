/*
 * Runs the component's web service calls against a local authority and checks both sides: the
 * address, action and envelope posted, and the answer, logs, stored copies or errors the caller
 * gets. The fixture supplies a configured component, and each test changes the few settings it
 * needs. Notes go out first, a receipt or note query follows, and the stored copy is put together
 * from what was sent and what was answered, so the order of calls matters. The oldest manuals are
 * tested on the service interface directly, with a plain server listening.
 */
#include "backends/vornalt/kmrVornalt.h"
#include "nfe/src/component/kmrNFeInterface.h"
#include "tests/nfe/component/Autorizador.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Judges.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using namespace test;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

class Sefaz : public ComAutorizador {
 protected:
  // Voids the numbers from 1 to fim in series 1 of model 55. The document may also be a CPF, which
  // one test passes.
  std::string Inutilizar(std::string_view fim = "10", std::string_view documento = "11222333000181") {
    return nfe.InutilizarNF("ignorado", "25", documento, "55", "1", "1", fim, kJustificativa);
  }
};

// The loopback authority answers a request that breaks its official XSD with a fault.
TEST_F(Sefaz, EachServicePassesItsSchemaAtItsAddressAndIsLogged) {
  // Each row holds a call, the end of its address, the end of its SOAP action, the root of its
  // answer and the log kinds in order. The calls are lambdas, so they run inside the loop, after
  // the log handler is set.
  const struct {
    std::function<std::string()> operacao;
    std::string endereco, acao, retorno, logs;
  } casos[] = {
      {[&] { return nfe.StatusDoServico(); }, "NfeStatusServico4", "/NfeStatusServico4/nfeStatusServicoNF",
       "retConsStatServ", "ped-sta sta "},
      {[&] { return nfe.EnviarNF("1", SignedNote()); }, "NfeRecepcao4", "4/NfeAutorizacaoLote", "retEnviNFe",
       "env-lot rec "},
      {[&] { return nfe.EnviarNF("1", SignedNote(), true); }, "NfeRecepcao4", "4/nfeAutorizacaoLoteZIP", "retEnviNFe",
       "env-lot rec "},
      {[&] { return nfe.ConsultarRecibo(kRecibo); }, "NfeRetRecepcao4", "4/NFeRetAutorizacao4", "retConsReciNFe",
       "ped-rec pro-rec "},
      {[&] { return nfe.EnviarNFSincrono("1", SignedNote()); }, "NfeRecepcao4", "4/NfeAutorizacaoLote", "retEnviNFe",
       "env-sinc-lot rec-sinc "},
      {[&] { return nfe.EnviarNFSincrono("1", SignedNote(), true); }, "NfeRecepcao4", "4/NfeAutorizacaoLoteZip",
       "retEnviNFe", "env-sinc-lot rec-sinc "},
      {[&] { return nfe.ConsultarNF(Chave()); }, "NfeConsulta4", "4/nfeConsultaNF", "retConsSitNFe", "ped-sit sit "},
      {[&] { return nfe.ConsultarCadastro(nfe.CNPJ, "CNPJ"); }, "CadConsulta4", "4/consultaCadastro", "retConsCad",
       "ped-cad cad "},
      {[&] { return nfe.ConsultarGTIN("7891234567895"); }, "GTINConsulta1", ".gov.br/ws/ccgConsGTIN/ccgConsGTIN",
       "retConsGTIN", "ped-gtin gtin "},
      {[&] { return Inutilizar("10001"); }, "NfeInutilizacao4", "4/nfeInutilizacaoNF", "retInutNFe", "ped-inu inu "},
  };
  std::string logs;
  // Notes whether the file exists at the moment of the event; a missing one adds a word that makes
  // the comparison below fail.
  nfe.OnLog = [&](std::string_view kind, std::string_view, std::string_view arquivo) {
    logs += Concat(kind, FileExists(arquivo) ? " " : " (ausente) ");
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.acao);
    logs.clear();
    EXPECT_THAT(caso.operacao(), StartsWith("<" + caso.retorno));
    EXPECT_EQ(Postado().address, "Hom/SP/" + caso.endereco);
    // This comparison respects case, which matters because the zipped actions end in LoteZIP for a
    // lot and LoteZip for the synchronous call.
    EXPECT_THAT(Postado().action, EndsWith(caso.acao));
    // The zipped element must appear exactly when the action ends in zip, in either spelling, so
    // this test of the ending ignores case.
    EXPECT_EQ(Contains(Postado().envelope, "nfeDadosMsgZip"), EndsText(caso.acao, "zip"));
    EXPECT_EQ(logs, caso.logs);
  }
}

TEST_F(Sefaz, ThePublishedAnswersAreUnderstood) {
  REQUIRE_CORPUS();
  // Drops whatever precedes the XML declaration. A file without one makes substr throw, so a wrong
  // file cannot pass as an empty answer.
  const auto publicada = [](std::string_view nome) {
    const std::string texto = ReadTextFile(CorpusPath(Concat("replies/", nome)));
    return texto.substr(texto.find("<?xml"));
  };
  autoridade.Serve("consStatServ", publicada("status.xml"));
  autoridade.Serve("enviNFe", publicada("lot-received.xml"));
  autoridade.Serve("consReciNFe", publicada("receipt.xml"));

  EXPECT_THAT(nfe.StatusDoServico(), AllOf(StartsWith("<retConsStatServ"), HasSubstr("Serviço em Operação")));
  EXPECT_THAT(nfe.EnviarNF("1", SignedNote()), AllOf(StartsWith("<retEnviNFe"), HasSubstr("143210000624926")));

  // The published receipt authorises this key.
  const std::string chave = "35170358716523000119550010000000301000000300";
  // Replaces the earlier answer to a lot, so that the next note is tied to the receipt number the
  // published answer is about.
  autoridade.Serve("enviNFe", Retorno("retEnviNFe", "103", "<nRec>351000109901280</nRec>"));
  // The key is exchanged before signing, so the signature is made over the published key.
  nfe.EnviarNF("2", SignNote(Edited(UnsignedNote(), Chave(), chave)));
  EXPECT_THAT(nfe.ConsultarRecibo("351000109901280"), StartsWith("<retConsReciNFe"));
  // The protocol number comes from the published receipt, which shows that its authorisation was
  // joined to the note just sent.
  EXPECT_THAT(host.Read("XmlDestinatario/" + chave + "-nfe.xml"), HasSubstr("<nProt>135170001136476</nProt>"));
}

TEST_F(Sefaz, SendingAndFetchingTheReceiptLeavesCopiesThatVerify) {
  std::vector<std::string> avisos;
  // The argument is a view, so the path is copied into a string that is still valid after the
  // event.
  nfe.OnXmlDestinatario = [&](std::string_view arquivo) { avisos.emplace_back(arquivo); };
  // The second was indented, and then signed, by someone else.
  const std::string indentada = SignNote(ReplaceAll(UnsignedNote({.number = 2}), "><", ">\n  <"));
  nfe.EnviarNF("1", nfe.AssinarNota(UnsignedNote()) + "\r\n" + indentada + "\r\n");
  // The line breaks between the notes must go, while those inside the second belong to its signed
  // content; removing them would spoil its digest.
  EXPECT_THAT(Postado().envelope, AllOf(HasSubstr("</NFe><NFe"), HasSubstr("</NFe></enviNFe>")));
  nfe.ConsultarRecibo(kRecibo);

  EXPECT_THAT(Arquivos("XmlDestinatario"), ElementsAre(Chave() + "-nfe.xml", Chave(2) + "-nfe.xml"));
  // Stops here on a wrong count, because the first entry is read again after the loop.
  ASSERT_EQ(avisos.size(), 2U);
  for (const std::string& arquivo : avisos) {
    StringList motivos;
    EXPECT_TRUE(XmlsecVerifies(ReadFile(arquivo)));
    EXPECT_TRUE(nfe.ValidarArquivoXmlDestinatario(ReadFile(arquivo), &motivos)) << motivos.Text();
  }

  StringList motivos;
  // Puts four characters before the protocol's digest, so it no longer equals the one in the
  // note's signature.
  const std::string outro_resumo = Edited(ReadFile(avisos[0]), "<digVal>", "<digVal>AAAA");
  EXPECT_FALSE(nfe.ValidarArquivoXmlDestinatario(outro_resumo, &motivos));
  EXPECT_EQ(motivos.Text(), "O DigestValue da nota assinada, difere do digVal do protocolo processado\r\n");
  EXPECT_FALSE(nfe.ValidarArquivoXmlDestinatario(UnsignedNote(), &motivos));
  EXPECT_EQ(motivos.Count(), 2);
}

TEST_F(Sefaz, ANoteQueryCopiesOnlyWhatWasSentWithLogsOn) {
  nfe.SalvarLogsEmDisco = false;
  std::string conteudos;
  // The contents reach this handler even with logging to disk off, while the Log folder stays
  // empty.
  nfe.OnLogContent = [&](std::string_view kind, auto, auto, auto) { conteudos += Concat(kind, " "); };
  nfe.EnviarNFSincrono("1", SignedNote());
  EXPECT_EQ(conteudos, "env-sinc-lot rec-sinc ");
  EXPECT_THAT(Arquivos("Log"), IsEmpty());

  nfe.SalvarLogsEmDisco = true;
  // The authority knows the note, but no sent lot is on disk to join to the answer, so no copy can
  // appear.
  nfe.ConsultarNF(Chave());
  EXPECT_THAT(Arquivos("XmlDestinatario"), IsEmpty());

  // Sent again with logging on, the note is found in the logs by the query that follows, and the
  // copy is made.
  nfe.EnviarNF("1", SignedNote());
  nfe.ConsultarNF(Chave());
  EXPECT_TRUE(nfe.ValidarArquivoXmlDestinatario(ReadFile(Copia("-nfe.xml"))));

  DeleteFile(Copia("-nfe.xml"));
  // The comment looks like the start of a supplement element and must not mislead whatever joins
  // note and protocol. It stands outside the signed element, so the signature still holds.
  nfe.EnviarNFSincrono("1", Edited(SignedNote(), "</infNFe>", "</infNFe><!-- <infNFeSupl> -->"));
  EXPECT_TRUE(XmlsecVerifies(ReadFile(Copia("-nfe.xml"))));
  // The kind announced as rec-sinc in the events is looked up here as env-sinc-ret.
  EXPECT_THAT(nfe.LerLog(Log("env-sinc-ret")), StartsWith("<retEnviNFe"));
}

TEST_F(Sefaz, AVoidingIsSignedEscapedOnceAndKept) {
  Inutilizar();
  // Built from state 35, year 25, the CNPJ, model 55, series 001 and the range 000000001 to
  // 000000010: 41 digits.
  const std::string id = "35251122233300018155001000000001000000010";
  // The value is read after parsing, so a justification escaped twice would still show entities
  // here.
  EXPECT_EQ(Postado().Value("xJust"), "Preco errado: A & B <C>");
  const std::string copia = host.Read("XmlDestinatario/" + id + "-inut.xml");
  EXPECT_TRUE(XmlsecVerifies(copia));
  EXPECT_THAT(copia, HasSubstr("<cStat>102</cStat>"));
  // The same document can be made later from the logged request and the text of an answer, and its
  // signature must survive that too.
  EXPECT_TRUE(
      XmlsecVerifies(nfe.GerarXMLInutilizacaoDestinatario(id, Log("ped-inu"), Retorno("retInutNFe", "102"), "")));

  // The authority is told to let violations pass before a CPF takes the place of the CNPJ.
  autoridade.TolerateViolations();
  Inutilizar("10", "52998224725");
  EXPECT_EQ(Postado().Value("CPF"), "52998224725");
}

TEST_F(Sefaz, WhatFailsAtHomeIsNeverPosted) {
  // A KB counts as 1000 bytes here and the limit itself is allowed: 20001 characters are refused
  // for size, while 20000 get past that check and fail for want of a signature.
  nfe.MaxSizeLoteEnvio = 20;
  // Takes the status service off the list for SP, which the status case below needs.
  Listar("SP", "NfeStatusServico4", false);
  const std::string nota = SignedNote();
  // Each call must fail with a message containing the text beside it. Voiding 1 to 10002 breaks
  // the range rule, while 1 to 10001 is accepted in the first test, so the numbers may lie at most
  // 10000 apart.
  const std::pair<std::function<void()>, std::string> casos[] = {
      {[&] { nfe.EnviarNF("1", "  "); }, "Favor preencher o parâmetro aLoteNotas"},
      {[&] { nfe.EnviarNF("é", nota); }, "Numero do Lote não pode conter acento: é"},
      {[&] { nfe.EnviarNF("1", std::string(20001, 'x')); }, "possui 20,001 KB ultrapassando o limite de 20 KB."},
      {[&] { nfe.EnviarNF("1", std::string(20000, 'x')); }, "A nota não possui assinatura"},
      {[&] { nfe.EnviarNF("1</idLote><x>", nota); }, "1</idLote><x>"},
      {[&] { nfe.EnviarNFSincrono("1", nota + nota); }, "deve conter somente uma NF-e"},
      {[&] { nfe.ConsultarRecibo("35100000000004"); }, "Número do Recibo deve ter exatamente 15 dígitos"},
      {[&] { nfe.ConsultarNF("../../fora"); }, "chNFe"},
      {[&] { nfe.ConsultarCadastro("123", "CPF"); }, "O CPF 123 deve conter exatamente 11 dígitos."},
      {[&] { nfe.ConsultarCadastro("123", "RG"); }, "Tipo de Documento: RG inválido."},
      {[&] { nfe.ConsultarCadastro(nfe.CNPJ, "cnpj"); }, "cnpj"},
      {[&] { nfe.ConsultarCadastro("1</IE><IE>2", "IE"); }, "1</IE><IE>2"},
      {[&] { nfe.ConsultarCadastro("123", "IE", "AM"); }, "A UF AM não possui serviço definido"},
      {[&] { Inutilizar("10002"); }, "[I04]: 201"},
      {[&] { nfe.StatusDoServico(); }, "status do serviço: Servidor para NfeStatusServico4 não definido no arquivo: /"},
      {[&] { nfe.CancelarNF("", "", ""); }, "O método CancelarNF está obsoleto. Utilize: CancelarNFeEvento"},
  };
  for (const auto& [operacao, mensagem] : casos) EXPECT_THAT(Thrown<EkmrNFeException>(operacao), HasSubstr(mensagem));
  // Checked after all the cases: not one of them may have reached the authority.
  EXPECT_THAT(autoridade.Requests(), IsEmpty());
  EXPECT_THAT(nfe.ErrosKestrum.Text(), HasSubstr("IE"));
}

TEST_F(Sefaz, AFailedPostKeepsItsRequestUnlessThatIsLoggedAfterwards) {
  // One failure for each of the two calls below. A call that tried again by itself would use up
  // both.
  autoridade.FailNext(503);
  autoridade.FailNext(503);
  EXPECT_THAT(Thrown([&] { nfe.StatusDoServico(); }), StartsWith("Erro ao consultar status do serviço: "));
  EXPECT_THAT(Thrown([&] { nfe.ConsultarNF(Chave()); }), StartsWith("Erro ao consultar NF-e: "));
  // The status request is logged before it is posted and so outlives the failure; the note query
  // had written nothing yet.
  EXPECT_THAT(Arquivos("Log"), ElementsAre(EndsWith("-ped-sta.xml")));
}

TEST_F(Sefaz, AReceiptOrKeyThatIsAPathNamesNoFile) {
  // With the schema check off and violations tolerated, the odd key and receipt get as far as the
  // naming of files.
  nfe.ValidarEsquemaAntesEnvio = false;
  autoridade.TolerateViolations();
  autoridade.Serve("enviNFe", Retorno("retEnviNFe", "103", "<nRec>../recibo</nRec>"));
  // The answer still reaches the caller; only the files named after these values are given up.
  EXPECT_THAT(nfe.EnviarNF("1", Edited(SignedNote(), Chave(), "..\\chave")), HasSubstr("../recibo"));
  // A log called ../recibo would have landed here, one level above its folder, so only the two
  // server lists may be present.
  EXPECT_THAT(Arquivos(""), ElementsAre("nfeServidoresHom.ini", "nfeServidoresProd.ini"));
  EXPECT_THAT(host.Read("LogErro/nfe_exception.log"), AllOf(HasSubstr("../recibo"), HasSubstr("..\\chave")));
}

TEST_F(Sefaz, TheModeAndTheEnvironmentChooseTheAddress) {
  nfe.Ambiente = TAmbienteKind::akProducao;
  // The two contingency modes have sections of their own in the list, while EPEC mode still asks
  // the state's own service for its status.
  for (const auto& [modo, secao] :
       {std::pair{TModoOperacao::moSVCAN, "SVCAN"}, {TModoOperacao::moSVCRS, "SVCRS"}, {TModoOperacao::moEPEC, "SP"}}) {
    nfe.ModoOperacao = modo;
    nfe.StatusDoServico();
    EXPECT_EQ(Postado().address, Concat("Prod/", secao, "/NfeStatusServico4"));
    EXPECT_EQ(Postado().Value("tpAmb"), "1");
  }
}

TEST_F(Sefaz, TheRegisterQueryFollowsTheStateAskedAboutForOneCall) {
  Listar("AM", "CadConsulta3");
  // For this call alone the state asked about decides the address, the service version and the
  // code 13 in the message.
  nfe.ConsultarCadastro("123", "IE", "AM");
  EXPECT_EQ(Postado().address, "Hom/AM/CadConsulta3");
  EXPECT_THAT(Postado().envelope, HasSubstr("<cUF>13</cUF>"));
  // The lot made afterwards is still in layout 4.00, though the query before it used an older
  // service.
  EXPECT_THAT(nfe.ValidarLoteParaEnvio("1", SignedNote()), HasSubstr(R"(versao="4.00"><idLote>)"));
}

TEST_F(Sefaz, Manual50aSpeaksLayout310WithTheStateInTheHeader) {
  // The manual is chosen first; the services listed next carry the ending 3 that belongs to it.
  nfe.SetVersaoManual(TVersaoManual::vm50a);
  Listar("SP", "NfeRecepcao3");
  Listar("SP", "NfeInutilizacao3");
  nfe.EnviarNF("1", SignedNote({.layout = "3.10"}), true);
  EXPECT_THAT(Postado().action, EndsWith("/NfeAutorizacao/nfeAutorizacaoLoteZip"));
  Inutilizar();
  // This manual puts the state code and the layout version in front of the message, here 35 and
  // 3.10.
  EXPECT_THAT(Postado().envelope, HasSubstr("<cUF>35</cUF><versaoDados>3.10</versaoDados>"));
  EXPECT_EQ(Thrown([&] { nfe.ConsultarGTIN("7891234567895"); }),
            "Erro ao consultar GTIN: Serviço não disponível na versão 5.0a do manual.");
}

// No XSD of these services is at hand, so a plain server listens.
TEST_F(Sefaz, TheOldManualsFillTheirFileTemplates) {
  // Answers every request with text that is not XML, which these services must hand back
  // untouched.
  const LoopbackServer servidor(Reply{.body = "sem XML"});
  const vornalt::TkmrVornalt vornalt;
  // The ending is part of the service name in the list: NfeRecepcao for the first manual,
  // NfeRecepcao2 for the second.
  for (const auto& [versao, pasta, sufixo, lote] :
       {std::tuple{TVersaoManual::vm202a, "vm30/", "", "1.10"}, {TVersaoManual::vm50, "vm50/", "2", "2.00"}}) {
    IniFile lista;
    for (const auto* chave : {"NfeStatusServico", "NfeCancelamento", "NfeConsulta", "NfeInutilizacao", "NfeRecepcao",
                              "NfeRetRecepcao", "CadConsulta"}) {
      lista.WriteString("TO", Concat(chave, sufixo), servidor.Url());
    }
    // The interface is used without the component, so the data it would normally receive is filled
    // in by hand, with its own copy of the list.
    const TNFeData dados{.ServersIni = std::make_shared<IniFile>(lista),
                         .DiretorioTemplates = host.Path("Templates/") + pasta,
                         .VersaoManual = versao,
                         .AmbienteStr = "2",
                         .LocalCode = "17",
                         .UF = "TO"};
    const auto servico = CriarInterfaceNFe(versao, dados, vornalt);
    servico->StatusDoServico();
    servico->CancelarNF("<cancNFe/>");
    servico->ConsultarNF("1");
    servico->InutilizarNF("<inutNFe/>");
    servico->EnviarNF("<enviNFe/>", true);
    servico->ConsultarCadastro("TO", "<IE>1</IE>");
    // Has to be the last request before the next line, which looks for the layout version in the
    // latest body.
    EXPECT_EQ(servico->ConsultarRecibo("1"), "sem XML");
    EXPECT_THAT(servidor.Requests().back().body, HasSubstr(Format(R"(versao="%s")", lote)));
    // These manuals have no synchronous sending, so the call must fail without posting anything.
    EXPECT_THROW(servico->EnviarNFSincrono("<enviNFe/>", false), EkmrNFeException);
  }
  // Seven posts for each of two manuals; a synchronous call that got out would make it more.
  ASSERT_EQ(servidor.Requests().size(), 14U);
  for (const ReceivedRequest& pedido : servidor.Requests()) {
    const XmlDocument envelope = XmlDocument::Parse(pedido.body);
    EXPECT_EQ(envelope.Root().Child("Header").Descendant("cUF").Text(), "17");
    const XmlNode mensagem = envelope.Root().Descendant("nfeDadosMsg");
    // The message must hold an element, so a template left unfilled is noticed.
    EXPECT_TRUE(mensagem.Child());
    // The action travels as a parameter of the content type and must begin with the namespace of
    // the message in the body.
    EXPECT_THAT(pedido.Header("Content-Type"), HasSubstr(Concat("action=\"", mensagem.NamespaceUri())));
  }
}

TEST_F(Sefaz, AServerOfAnUnknownAuthorityIsRefusedUntilTheCallerSaysOtherwise) {
  // Without this file the server's certificate leads to no known authority, and the connection has
  // to end before any request is read.
  DeleteFile(host.Path("Certificados/autoridades.crt"));
  EXPECT_THROW(nfe.StatusDoServico(), EkmrNFeException);
  EXPECT_THAT(autoridade.Requests(), IsEmpty());
  nfe.IgnoreInvalidCertificates = true;
  EXPECT_NO_THROW(nfe.StatusDoServico());
}

TEST_F(Sefaz, AMissingListIsDownloadedAndUsedAtOnceAndABadDownloadChangesNothing) {
  const std::string producao = host.Read("nfeServidoresProd.ini");
  const std::string homologacao = host.Read("nfeServidoresHom.ini");
  // Serves the right list for each name. Under /ruim/ every name gets an altered production list,
  // whose extra text would show if it were saved.
  const LoopbackServer listas([&](const ReceivedRequest& pedido) -> Reply {
    if (pedido.path.starts_with("/ruim/"))
      return {.body = producao + "; nova"};  // also where homologation is asked for
    return {.body = pedido.path == "/ini-servidores/nfe/nfeServidoresProd.zip" ? producao : homologacao};
  });
  nfe.Enderecos.DownloadServidores = listas.Url();
  nfe.StatusDoServico();
  // Both lists are present and recent, so nothing is fetched.
  EXPECT_THAT(listas.Requests(), IsEmpty());

  nfe.Ambiente = TAmbienteKind::akProducao;
  DeleteFile(host.Path("nfeServidoresProd.ini"));
  nfe.StatusDoServico();
  // The list fetched by this very call already supplies the address.
  EXPECT_EQ(Postado().address, "Prod/SP/NfeStatusServico4");

  // Dates count in days, so 5.0 / 24 is five hours. The moved clock makes the lists due for
  // another download and stays in force to the end of the test.
  const FixedClock cinco_horas_depois(DecodeDateTime(Now() + 5.0 / 24), ReadClock().offset_minutes);
  nfe.Enderecos.DownloadServidores = listas.Url("/ruim");
  nfe.StatusDoServico();
  // Counts all downloads since the start of the test, the good ones and the bad.
  EXPECT_EQ(listas.Requests().size(), 4U);
  // A rejected download must leave no partial or temporary file next to the lists.
  EXPECT_THAT(Arquivos(""), ElementsAre("nfeServidoresHom.ini", "nfeServidoresProd.ini"));
  EXPECT_EQ(host.Read("nfeServidoresProd.ini"), producao);
  EXPECT_EQ(host.Read("nfeServidoresHom.ini"), homologacao);

  DeleteFile(host.Path("nfeServidoresProd.ini"));
  // With the list gone and only the bad source to ask, the call fails instead of accepting what it
  // was sent.
  EXPECT_THAT(Thrown<EkmrNFeConfigException>([&] { nfe.StatusDoServico(); }), EndsWith("de produção não encontrado"));
}

TEST_F(Sefaz, LogsAreListedByKindAndText) {
  for (const auto* nome : {"1-ped-sit.xml", "1-sit.xml", "2-sit.xml", "2-sta.xml"})
    host.Write(Concat("Log/", nome), "");
  // The old entry must be replaced: a list that was merely added to would count 4 below.
  StringList logs("antigo");
  // The kind takes in requests and answers, so 1-ped-sit, 1-sit and 2-sit match; a blank text does
  // not narrow the list.
  nfe.ListarLogs(&logs, TLogFilter::lfSit, " ");
  EXPECT_EQ(logs.Count(), 3);
  nfe.ListarLogs(&logs, TLogFilter::lfSit, "2");
  // The text 2 also fits 2-sta.xml, which is of another kind and stays out.
  EXPECT_EQ(logs.Text(), host.Path("Log/2-sit.xml\r\n"));
  // A relative name is resolved against the host folder, and the message gives the full path.
  EXPECT_EQ(Thrown([&] { nfe.LerLog("Log/3.xml"); }), "Arquivo de log " + host.Path("Log/3.xml") + " não encontrado.");
}

}  // namespace
}  // namespace kmr::nfe
