/*
 * Sends sample notes through the component's printing and mailing calls and judges what comes out:
 * text and barcodes read back from PDFs, the arguments and input handed to the lp command, and
 * mails caught by a local SMTP server. The print fixture exports to a file in the host folder and
 * reads it back. The mail fixture builds on it and points the component's settings at its own
 * server. Many tests depend on earlier calls, since sending a note, an event or a letter leaves
 * the stored copies and logs that later calls print, attach or rebuild from.
 */
#include "tests/nfe/component/Autorizador.h"
#include "tests/support/Judges.h"
#include "tests/support/Pdf.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/StandInProgram.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using namespace test;
using testing::AllOf;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Key;
using testing::Not;
using testing::StartsWith;

// Expected on the print of a note processed with status 302, and expected to be absent from a
// folder export even when the note was denied.
constexpr char kTarjaDenegada[] = "NFe SEM VALOR FISCAL";

class Impressao : public ComAutorizador {
 protected:
  // The event with its answer.
  std::string Cancelar() {
    // The call's own result is dropped; the text comes from the stored copy it leaves, so this
    // also fails when no copy was kept.
    nfe.CancelarNFeEvento(Chave(), kProtocolo, kJustificativa, "", 1, "-03:00", "1");
    return ReadTextFile(Copia("-caneve.xml"));
  }

  // Takes a path relative to the host folder. Pages are joined so that one matcher can search the
  // whole document.
  std::string TextoDe(std::string_view pdf) const { return Join(PdfPages(host.Path(pdf)), "\n"); }

  // Accepts XML text or the path of a file holding it. Every call writes the same saida.pdf, so
  // the text is read before the next one; an exception from the export passes through, which the
  // Thrown checks rely on.
  std::string Impresso(std::string_view documento) {
    nfe.ExportarDanfe("", documento, "", 1, host.Path("saida.pdf"));
    return TextoDe("saida.pdf");
  }
};

TEST_F(Impressao, TheDocumentChoosesTemplateAndStampAlsoWhenGivenAsAFile) {
  const std::string nota = Processada(SignedNote());
  const std::string cancelamento = Cancelar();
  const std::string resumo = Format(
      R"(<resNFe versao="1.01"><chNFe>%s</chNFe><xNome>Loja Resumida</xNome>)"
      "<dhEmi>2026-01-15T10:00:00-03:00</dhEmi><vNF>1.00</vNF><dhRecbto>2026-01-15T10:00:00-03:00</dhRecbto></resNFe>",
      Chave());
  // Each pair is a document and what its print must show. A note followed by its cancellation
  // prints as a stamped DANFE, while the cancellation alone prints as an event, with the entities
  // of its justification turned back into plain characters.
  const std::pair<std::string, testing::Matcher<std::string>> casos[] = {
      {nota, AllOf(HasSubstr("DANFE"), Not(HasSubstr("CANCELADA")), Not(HasSubstr(kTarjaDenegada)))},
      {nota + cancelamento, AllOf(HasSubstr("DANFE"), HasSubstr("CANCELADA"))},
      {cancelamento, AllOf(HasSubstr("A & B <C>"), Not(HasSubstr("DANFE")))},
      {Processada(SignedNote(), "302"), HasSubstr(kTarjaDenegada)},
      {resumo, HasSubstr("Loja Resumida")},
  };
  for (const auto& [documento, esperado] : casos) {
    // The same text goes in directly and then as a file, and both must print alike.
    EXPECT_THAT(Impresso(documento), esperado);
    EXPECT_THAT(Impresso(host.Write("documento.xml", documento)), esperado);
  }

  const std::string referencia = MontarTag("NFref", MontarTag("refNFe", Chave()));
  // This note has its own key but cites the first note's key in a reference, so looking for the
  // cancelled key anywhere in the text would wrongly pair the two. The reference goes in before
  // signing, so that the signature covers it.
  const std::string substituta =
      Processada(SignNote(Edited(UnsignedNote({.number = 2}), "</ide>", referencia + "</ide>")));
  EXPECT_EQ(Thrown([&] { Impresso(substituta + cancelamento); }),
            "Os XMLs de envio e cancelamento informados não pertencem a mesma NF-e");
}

TEST_F(Impressao, TheSimplifiedFormIsOnlyForNormalEmission) {
  nfe.DanfeSimplificado = true;
  nfe.DanfeSettings.ModeloDanfeSimplificado = "Templates/vm60/Danfe/Simplificado.rtm";
  // Folding to upper case keeps the check independent of how the template capitalises the word.
  EXPECT_THAT(UpperCase(Impresso(host.Write("nota.xml", Processada(SignedNote())))), HasSubstr("SIMPLIFICADO"));
  // Only the emission type differs from the note that printed, 6 in place of 1, so that alone must
  // cause the refusal.
  EXPECT_THAT(Thrown([&] { Impresso(Edited(Processada(SignedNote()), "<tpEmis>1", "<tpEmis>6")); }),
              StartsWith("Uso do Modelo RTM Danfe Simplificado"));
}

// The folder is the user's own: its links are followed, each real folder is printed once, and only a link back into
// the walk, or one that leads nowhere, is named in the log. Each note prints as it stands, with no stamp. An export in
// HTML before leaves every file a PDF.
TEST_F(Impressao, AFolderExportNeverOverwritesANoteAndGoesOnAfterABadOne) {
  const std::string denegada = Processada(SignedNote(), "301");
  // The extension is in capitals to show that notes are found whatever its case; the result is
  // A.pdf.
  host.Write("notas/A.XML", denegada);
  // Cannot be parsed. It must give a log entry and no PDF, without stopping the notes that remain.
  host.Write("notas/b.xml", "<quebrado");
  // Only the last extension is replaced, so c.xml.xml becomes c.xml.pdf.
  host.Write("notas/sub/c.xml.xml", Processada(SignedNote({.number = 2})));
  host.Link("notas/ligada.xml", host.Write("fora/ligada.xml", Processada(SignedNote({.number = 3}))));
  host.Link("notas/quebrada.xml", host.Path("fora/nenhuma.xml"));
  host.Write("fora/pasta/d.xml", Processada(SignedNote({.number = 4})));
  // Two links lead to the same real folder. Its note must give a single d.pdf, and the link that
  // comes second is passed over without a log entry.
  host.Link("notas/outra", host.Path("fora/pasta"));
  host.Link("notas/sub/mesma", host.Path("fora/pasta"));
  // Points back at the folder where the walk began; followed blindly, it would never end.
  host.Link("notas/sub/volta", host.Path("notas"));
  nfe.ExportarDanfe("", denegada, "", 2, host.Path("primeira.html"));
  ASSERT_THAT(host.Read("primeira.html"), HasSubstr("<html"));
  // Source and destination are the same folder, so the PDFs land among the notes, and those from
  // subfolders and linked folders are gathered there too.
  nfe.ImprimirDanfeXmlDiretorio(host.Path("notas"), "", host.Path("notas"));

  EXPECT_THAT(Arquivos("notas"),
              ElementsAre("A.XML", "A.pdf", "b.xml", "c.xml.pdf", "d.pdf", "ligada.pdf", "ligada.xml"));
  EXPECT_EQ(host.Read("notas/A.XML"), denegada);
  for (const char* pdf : {"A.pdf", "c.xml.pdf", "d.pdf", "ligada.pdf"}) {
    EXPECT_TRUE(host.Read(Concat("notas/", pdf)).starts_with("%PDF-")) << pdf;
  }
  EXPECT_THAT(TextoDe("notas/A.pdf"), AllOf(HasSubstr("DANFE"), Not(HasSubstr(kTarjaDenegada))));
  EXPECT_THAT(TextoDe("notas/ligada.pdf"), HasSubstr("DANFE"));
  const std::string log = host.Read("LogErro/nfe_exception.log");
  EXPECT_THAT(log, HasSubstr("b.xml com problema(s): "));
  EXPECT_THAT(log, HasSubstr("quebrada.xml com problema(s): Arquivo inválido ou inexistente."));
  // Exactly one entry: the link that loops is named, the repeated link to fora/pasta is not.
  EXPECT_EQ(CountOccurrences(log, "é um link e não foi percorrida."), 1U);
  EXPECT_THAT(log, HasSubstr(Concat("A pasta ", host.Path("notas/sub/volta"), " é um link e não foi percorrida.")));
}

// Both are PDFs, though an export in HTML came before.
TEST_F(Impressao, ForecastsAndEpecNeedNoAuthorisationAndTheNextPrintDoes) {
  nfe.ExportarDanfe("", Processada(SignedNote()), "", 2, host.Path("antes.html"));
  // The converted lot is neither signed nor authorised, and a forecast prints it all the same.
  nfe.ExportarPreverDanfe(
      nfe.ConverterLoteParaXml(SourcePath("examples/nota.tx2"), TLayoutConvKind::lkTXTDataSet, TVersaoEsquema::pl_010c),
      "", host.Path("previsao.pdf"));
  EXPECT_THAT(TextoDe("previsao.pdf"), HasSubstr("Moinho Pinhao"));
  // Signed but without a protocol, which the ordinary export does not accept.
  EXPECT_THROW(Impresso(SignedNote()), EkmrException);

  const std::string epec = Edited(SignedNote(), "<tpEmis>1", "<tpEmis>4");
  nfe.ExportarEPEC(epec, "891260000000001", "15/01/2026 10:00:00", "", 1, "");  // cancelled, for want of a dialog
  EXPECT_FALSE(FileExists(host.Path("epec.pdf")));
  // The same call with an empty file name now asks this handler for one, and the file appears.
  nfe.OnEscolherArquivo = [&](auto, auto) { return host.Path("epec.pdf"); };
  nfe.ExportarEPEC(epec, "891260000000001", "15/01/2026 10:00:00", "", 1, "");
  EXPECT_THAT(TextoDe("epec.pdf"), HasSubstr("891260000000001"));
  EXPECT_EQ(Thrown([&] { nfe.VisualizarEPEC("<a/>", "1", "1"); }), "O XML informado de EPEC é inválido");

  const std::string em_formulario = Edited(SignedNote(), "<tpEmis>1", "<tpEmis>5");
  // The expected start is state code 35, then the emission type 5 set above, then a 14-digit CNPJ.
  EXPECT_THAT(nfe.CalcularCodigoBarrasNFeOffline(em_formulario), StartsWith("35511444777000161"));
}

TEST_F(Impressao, ThePrinterGetsTheCopiesOfTheSettings) {
  // Stands in for the lp command while in scope, so it must exist before the print; afterwards it
  // tells which arguments it received.
  const StandInProgram lp("lp");
  nfe.DanfeSettings.QtdeCopias = 3;
  nfe.DanfeSettings.SetModeloRetrato("ausente.rtm");  // gives way to the installed one
  nfe.ImprimirDanfe("", Processada(SignedNote()), "", "balcao");
  // For lp, -n is the number of copies and -d the destination printer.
  EXPECT_THAT(Join(lp.Arguments(), " "), AllOf(HasSubstr("-n 3"), HasSubstr("-d balcao")));
}

TEST_F(Impressao, AnEpecAndALetterReachTheirPrinters) {
  const StandInProgram lp("lp");
  // Reads the file given to lp anew at each call, so it shows the latest print and must be called
  // before the next one.
  const auto impresso = [&] { return Join(PdfPages(lp.InputFile()), "\n"); };
  nfe.ImprimirEPEC(Edited(SignedNote(), "<tpEmis>1", "<tpEmis>4"), "891260000000001", "17/01/2026 10:00:00", "",
                   "doca");
  EXPECT_THAT(Join(lp.Arguments(), " "), HasSubstr("-d doca"));
  EXPECT_THAT(impresso(), ContainsRegex("891260000000001.*17/01/2026"));

  nfe.EnviarCCe(Chave(), kJustificativa, "", "35", "1", 1, "-03:00");
  // The letter is passed as text here and as a path to the export below; both forms are accepted.
  nfe.ImprimirCCe(ReadTextFile(Copia("-cce.xml")), "balcao");
  EXPECT_THAT(Join(lp.Arguments(), " "), HasSubstr("-d balcao"));
  EXPECT_THAT(impresso(), HasSubstr("A & B <C>"));
  nfe.ExportarCCe(Copia("-cce.xml"), host.Path("carta.pdf"));
  EXPECT_THAT(TextoDe("carta.pdf"), HasSubstr("A & B <C>"));
}

// Adds a mail server that demands STARTTLS and a login, with settings that match it. A test that
// wants a failure changes one setting.
class Email : public Impressao {
 protected:
  // The server member is already built when this body runs, so its port can be read here.
  Email() {
    nfe.SetDiretorioTemporario("Temp");
    // Assigns the whole structure, so settings not listed fall back to their defaults.
    nfe.EmailSettings = {.EmailRemetente = "loja@a.example",
                         .EmailDestinatario = "ana@b.example",
                         .CCo = "contador@c.example",
                         .Assunto = "Sua nota",
                         .Mensagem = "Segue a nota.",
                         .ServidorSmtp = "127.0.0.1",
                         .Porta = smtp.Port(),
                         .UseTLS = TUseTLS::utUseRequireTLS,
                         .Autenticacao = true,
                         .Usuario = "loja",
                         .Senha = "segredo"};
  }

  // The latest mail. With none received the index is out of range and at() throws, which fails the
  // test instead of reading stray memory.
  ReceivedMail Recebido() const { return smtp.Messages().at(smtp.Messages().size() - 1); }

  SmtpServer smtp{{.tls = SmtpServerOptions::Tls::kStartTls, .user = "loja", .secret = "segredo"}};
};

TEST_F(Email, AConvertedLotIsSentCopiedPrintedAndMailed) {
  nfe.SetUF("PR");
  const std::string nota = nfe.AssinarNota(nfe.ConverterLoteParaXml(
      SourcePath("examples/nota.tx2"), TLayoutConvKind::lkTXTDataSet, TVersaoEsquema::pl_010c));
  // The key is taken from the signed note, since this lot is not the sample note that Chave()
  // stands for.
  const std::string chave = ExtrairChaveNFe(nota);
  // The receipt number in the answer to the lot is what the query needs, and the query must come
  // before the mail because it leaves the authorised copy to attach.
  nfe.ConsultarRecibo(ExtrairNRec(nfe.EnviarNF("1", nota)));
  nfe.EnviarNotaDestinatario(chave);

  const ReceivedMail email = Recebido();
  EXPECT_TRUE(email.encrypted);
  EXPECT_THAT(email.recipients, ElementsAre("ana@b.example", "contador@c.example"));
  // The blind copy is a recipient of the delivery but must not show anywhere in the message
  // itself.
  EXPECT_THAT(email.raw, Not(HasSubstr("contador@")));
  EXPECT_EQ(email.attachments.at(chave + "-nfe.xml"), host.Read("XmlDestinatario/" + chave + "-nfe.xml"));
  // The attachment is written to disk so that its barcode can be read, and the barcode must be the
  // note's key.
  EXPECT_THAT(PdfBarcodes(host.Write("recebido.pdf", email.attachments.at(chave + ".pdf"))), ElementsAre(chave));
  // The PDF made for the mail must not stay behind in the temporary folder.
  EXPECT_THAT(WalkFiles(host.Path("Temp")), IsEmpty());
}

TEST_F(Email, OnlyAFileJustMadeIsMailed) {
  // Without the PDF the attachments can be compared whole.
  nfe.AnexarDanfePDF = false;
  nfe.EnviarNF("1", SignedNote());
  nfe.ConsultarRecibo(kRecibo);
  const std::string real = ReadFile(Copia("-nfe.xml"));
  // Leftovers with the very names the component would use. Mailing their text would show that an
  // old temporary file was taken for a new one.
  for (const auto* final : {"-nfe.xml", "-can.xml", "-caneve.xml"}) host.Write("Temp/" + Chave() + final, "velho");

  nfe.EnviarNotaDestinatario(Chave());
  EXPECT_THAT(Recebido().attachments, ElementsAre(std::pair(Chave() + "-nfe.xml", real)));
  DeleteFile(Copia("-nfe.xml"));
  // With the stored copy gone, the note is rebuilt from the sent lot and the receipt's answer, and
  // must equal the deleted copy byte for byte.
  nfe.EnviarNotaDestinatario(Chave(), Log("env-lot"), Log("pro-rec"));
  EXPECT_THAT(Recebido().attachments, ElementsAre(std::pair(Chave() + "-nfe.xml", real)));
  // Without the logs there is nothing to mail: the rebuilt note was not put back among the stored
  // copies, and the leftover in Temp does not count.
  EXPECT_THAT(Thrown([&] { nfe.EnviarNotaDestinatario(Chave()); }), HasSubstr("XMLDestinatário não encontrado"));

  // A copy of the old kind must not hide the one made from the logs of an event.
  Cancelar();
  DeleteFile(Copia("-caneve.xml"));
  WriteFile(Copia("-can.xml"), "antigo");
  // The last argument replaces the recipient of the settings for this mail. The event is rebuilt
  // from its logs and, unlike the note above, is stored again, as the next checks read it.
  nfe.EnviarNotaCanceladaDestinatario(Chave(), Log("caneve-env"), Log("caneve-ret"), "bia@b.example");
  EXPECT_EQ(Recebido().recipients.at(0), "bia@b.example");
  EXPECT_THAT(Recebido().attachments, ElementsAre(std::pair(Chave() + "-caneve.xml", ReadFile(Copia("-caneve.xml")))));
  EXPECT_TRUE(XmlsecVerifies(ReadFile(Copia("-caneve.xml"))));

  // The log files are still there, but with logging off they are not used even when named.
  nfe.SalvarLogsEmDisco = false;
  EXPECT_THROW(nfe.EnviarNotaDestinatario(Chave(), Log("env-lot"), Log("pro-rec")), EkmrFileNotFoundException);
}

TEST_F(Email, ALetterIsFoundByItsKeyAndMailedWithItsPrint) {
  nfe.EnviarCCe(Chave(), kJustificativa, "", "35", "1", 1, "");
  nfe.EnviarCCeDestinatario(Chave());
  // Attachments are compared by name alone, in name order, so the PDF comes first.
  EXPECT_THAT(Recebido().attachments, ElementsAre(Key(Chave() + "-cce.pdf"), Key(Chave() + "-cce.xml")));
  EXPECT_THAT(WalkFiles(host.Path("Temp")), IsEmpty());
}

TEST_F(Email, FailuresAreNamedAndLeaveNothingBehind) {
  // Stored without the -nfe ending. The failed login further down depends on this file being found
  // by its key.
  const std::string xml = host.Write("XmlDestinatario/" + Chave() + ".xml", Processada(SignedNote()));
  nfe.EnviarNotaDestinatarioAnexos("", xml, host.Write("a.txt", "a") + "," + host.Write("b.txt", "b"));
  // Three attachments: the XML and the two files of the comma-separated list.
  EXPECT_EQ(Recebido().attachments.size(), 3U);
  EXPECT_EQ(Thrown([&] { nfe.EnviarNotaDestinatarioAnexos("", "", "c.txt"); }),
            "Arquivo c.txt não encontrado para anexar ao email.");
  EXPECT_EQ(Thrown([&] { nfe.EnviarNotaDestinatarioAnexos("d.pdf", xml); }),
            "Arquivo: [d.pdf] PDF da danfe não foi encontrado");

  nfe.EmailSettings.Senha = "errada";
  // Only the password is wrong, so the note is found and prepared before the failure; the
  // temporary folder must be emptied on this path too.
  EXPECT_EQ(Thrown<EkmrNFeEnviarNotaDestinatarioException>([&] { nfe.EnviarNotaDestinatario(Chave()); }),
            "Erro ao enviar e-mail ao destinatário: ana@b.example");
  EXPECT_THAT(ListFolders(host.Path("Temp")), IsEmpty());
  nfe.EmailSettings.Senha.clear();
  // A bad setting comes back as text instead of an exception; an empty result means success.
  EXPECT_EQ(nfe.TestarEmailConfig(),
            "Erro ao testar configurações de email: O campo Senha da configuração de e-mail está vazio.");
}

TEST_F(Email, OAuth2TokensAreObtainedRenewedAndKeptInTheSettings) {
  // Plays the token provider. Code c gives a token the mail server would reject, with refresh
  // token r1; only r1 buys the token it accepts, along with r2. Anything else gets status 400.
  const LoopbackServer provedor([](const ReceivedRequest& pedido) -> Reply {
    if (pedido.Field("code") == "c") return {.body = R"({"access_token":"velho","refresh_token":"r1","expires_in":1})"};
    if (pedido.Field("refresh_token") != "r1") return {.status = 400};
    return {.body = R"({"access_token":"segredo","refresh_token":"r2","expires_in":3600})"};
  });
  // Only the token exchange is redirected here; the authorisation address still belongs to the
  // chosen provider.
  nfe.Enderecos.OAuth2Token = provedor.Url();
  TkmrEmailSettings& conta = nfe.EmailSettings;
  // With no password left, a login can succeed only through the token.
  conta.Senha.clear();
  conta.UseOAuth2 = true;
  conta.ProvedorOAuth = "Google";
  conta.ClientId = "id";

  EXPECT_THAT(nfe.OAuth2AuthorizationRequest("http://localhost/volta"), StartsWith("https://accounts.google.com/"));
  nfe.OAuth2AuthCodeToTokens("c");
  EXPECT_EQ(conta.RefreshToken, "r1");
  // The first token lasts one second and is not the one the server knows, so an empty result
  // requires a renewal first.
  EXPECT_EQ(nfe.TestarEmailConfig(), "");
  // Each renewal replaces the refresh token, and the settings must keep the new one for the next
  // time.
  EXPECT_EQ(conta.RefreshToken, "r2");
  EXPECT_EQ(Recebido().mechanism, "XOAUTH2");
  EXPECT_EQ(Recebido().headers.at("Subject"), "Teste de configuração de e-mail do Componente NFe");
  // The test mail has its own subject, which must not stay in the user's settings.
  EXPECT_EQ(conta.Assunto, "Sua nota");
}

}  // namespace
}  // namespace kmr::nfe
