/*
 * Sends fiscal events through the component and checks the request that reached the authority: its
 * address, its lot and the values in its XML. Postado gives the latest request, so it is read
 * right after the call under test and copied before another call replaces it. Further tests take
 * returned documents to disk, follow failures through the calls, and cover the usage counters,
 * which post to a loopback server of their own.
 */
#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/component/kmrTelemetria.h"
#include "platform/dataset/DataSet.h"
#include "platform/runtime/Encoding.h"
#include "tests/nfe/component/Autorizador.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Judges.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using namespace test;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

using Eventos = ComAutorizador;

// The time of the event itself, kept apart from the one below so that swapping the two arguments
// would be noticed.
constexpr char kData[] = "2026-01-16T10:20:30";
constexpr char kOutraData[] = "2026-01-15T09:00:00";
// Not the -03:00 usual in São Paulo, so finding it in the message shows that it was passed on and
// not filled in.
constexpr char kFuso[] = "-04:00";

// The fronts reorder their arguments, so each gets values that tell them apart.
TEST_F(Eventos, EachFrontReachesItsServiceWithItsValuesInPlace) {
  const std::string chave = Chave();
  // The items are collected in the component first and go out with the next request. It runs twice
  // in the table to show that sending empties the collection.
  const auto prorrogar = [&] {
    nfe.AdicionarItens("1", "2");
    nfe.EnviarPedidoProrrogacao("7", chave, kProtocolo, kData, "35", TTipoPedidoProrrogacao::tEPP2, 3, kFuso);
  };
  // Each case pairs a call with the server section it must reach and the elements that would
  // reveal arguments in the wrong place. Organ 92 leads to SVCRS, 91 to AN, and 35 to the state's
  // own service.
  const struct {
    std::function<void()> envio;
    std::string secao;
    std::map<std::string, std::string> valores;
  } casos[] = {
      {[&] {
         // The call takes two CNPJs; CNPJIF must carry the later one and not the component's own.
         nfe.EnviarConciliacaoFinanceira(chave, "92", "v9", kData, "7", kFuso, 3, "0", "03", "", "10.00", "2026-01-16",
                                         nfe.CNPJ, "SP", "11444777000161", "01", "A1", "", "");
       },
       "SVCRS",
       {{"tpEvento", "110750"}, {"CNPJIF", "11444777000161"}}},
      {[&] { nfe.EnviarCCe(chave, kJustificativa, kData, "35", "7", 3, kFuso); },
       "SP",
       {{"xCorrecao", "Preco errado: A & B <C>"}}},
      {[&] {
         // Builds, signs and sends in separate steps. With two arguments the call is the overload
         // for XML that is already signed, and the lot comes first.
         nfe.EnviarCCe("7", nfe.AssinarCCe(nfe.MontarXmlCCe(chave, "Corrige o nome da rua", kData, "35", 3, kFuso)));
       },
       "SP",
       {{"tpEvento", "110110"}}},
      {[&] { nfe.CancelarNFeEvento(chave, kProtocolo, kJustificativa, kData, 3, kFuso, "7"); },
       "SP",
       {{"xJust", "Preco errado: A & B <C>"}, {"nProt", kProtocolo}}},
      {[&] { nfe.EnviarManifestacaoDestinatario(4, chave, "11444777000161", kJustificativa, kData, 3, kFuso, "35"); },
       "AN",
       {{"xJust", "Preco errado: A & B <C>"}, {"cOrgao", "91"}}},
      {prorrogar, "SP", {{"tpEvento", "111501"}, {"itemPedido", "2"}}},
      {[&] {
         // The second kind of cancellation must give 111503, as the second kind of request gives
         // 111501.
         nfe.CancelarPedidoProrrogacao("7", chave, kProtocolo, kData, TTipoCancelamentoPedidoProrrogacao::tECPP2, 3,
                                       kFuso);
       },
       "SP",
       {{"tpEvento", "111503"}}},
      {[&] { nfe.EnviarAtorInteressado(chave, "91", kData, "7", "35", "11444777000161", "v9", 3, 2, 0, kFuso); },
       "AN",
       {{"tpAutor", "2"}, {"tpAutorizacao", "0"}, {"verAplic", "v9"}}},
      {[&] {
         nfe.EnviarComprovanteEntrega(chave, "91", kData, "7", "35", kOutraData, "v9", kFuso, "123", "Ana", "", "",
                                      "foto", 3, 1);
       },
       "AN",
       {{"tpEvento", "110130"}, {"nDoc", "123"}, {"xNome", "Ana"}}},
      {[&] { nfe.CancelarComprovanteEntrega("7", chave, kProtocolo, "91", "35", "v9", kData, kFuso, 3, 1); },
       "AN",
       {{"tpEvento", "110131"}, {"cOrgaoAutor", "35"}, {"verAplic", "v9"}}},
      {[&] {
         // Reason 4 is sent with a text of its own, which must arrive in xJustMotivo; the 2 among
         // the strings is the attempt and not the lot, which is 7.
         nfe.EnviarInsucessoEntrega(chave, "92", kData, "7", "35", kOutraData, "v9", kFuso, "2", "", "", "foto",
                                    "O portao da fazenda estava trancado", 3, 4);
       },
       "SVCRS",
       {{"tpMotivo", "4"}, {"nTentativa", "2"}, {"xJustMotivo", "O portao da fazenda estava trancado"}}},
      {[&] { nfe.CancelarInsucessoEntrega("7", chave, kProtocolo, "92", "35", "v9", kData, kFuso, 3); },
       "SVCRS",
       {{"tpEvento", "110193"}, {"cOrgaoAutor", "35"}}},
      {[&] { nfe.CancelarConciliacaoFinanceira(chave, "92", "v9", kData, "7", kFuso, 3, kProtocolo); },
       "SVCRS",
       {{"tpEvento", "110751"}}},
      {[&] {
         // The same values are given by field name instead of by position. This event goes to
         // SVCRS although its Orgao is 35, so here the kind of event decides the service and the
         // organ does not.
         nfe.EnviarEventosTX2(Format(
             "Documento=E112110\nidLote=7\nChaveNota=%s\nOrgao=35\nDataHoraEvento=%s\nVersaoAplicativo=v9\nFusoHorario="
             "%s\nSequenciaEvento=3\nINCLUIRPARTE=EFETIVOPAGAMENTO\nSALVARPARTE=EFETIVOPAGAMENTO",
             chave, kData, kFuso));
       },
       "SVCRS",
       {{"tpEvento", "112110"}}},
      {prorrogar, "SP", {}},
  };
  for (const auto& caso : casos) {
    // The element is a reference into the array, so the subtraction gives its index, and a failure
    // names its case.
    SCOPED_TRACE(&caso - casos);
    // Compares with what Thrown returns when nothing is thrown. On a failure the message is
    // printed, and the remaining cases still run.
    EXPECT_EQ(Thrown(caso.envio), Thrown([] {}));
    const AuthorityRequest postado = Postado();
    EXPECT_EQ(postado.address, "Hom/" + caso.secao + "/nfeRecepcaoEvento4");
    // Date and offset are joined, giving 2026-01-16T10:20:30-04:00.
    EXPECT_EQ(postado.Value("dhEvento"), Concat(kData, kFuso));
    // All cases use sequence 3, a value that none of them passes as its lot.
    EXPECT_EQ(postado.Value("nSeqEvento"), "3");
    // Value is expected to give decoded text, so the justification is compared with a plain & and
    // < and not with their escapes.
    for (const auto& [elemento, valor] : caso.valores) EXPECT_EQ(postado.Value(elemento), valor) << elemento;
  }
  // The last case sent the items a second time. A count of 2 would mean that the first request's
  // items were still held, so that case must stay at the end.
  EXPECT_EQ(CountOccurrences(Postado().message, "<itemPedido"), 1U);
}

TEST_F(Eventos, AnEventGoesAgainAsSignedXmlAndIsCopiedFromItsLogs) {
  using Texto = std::string_view;
  const std::string chave = Chave();
  // The EPEC is built from a note issued in contingency, so the emission type is changed from 1 to
  // 4 first.
  const std::string epec = Edited(UnsignedNote(), "<tpEmis>1", "<tpEmis>4");
  // The type of each member pointer selects the overload with that many text arguments. A nullptr
  // marks a step the case does not have, and the loop skips it.
  const struct {
    std::function<std::string()> envio;
    std::string (TkmrNFe::*reenvio)(Texto, Texto);
    std::string (TkmrNFe::*copia)(Texto, Texto, Texto, Texto);
  } casos[] = {
      {[&] { return nfe.EnviarCCe(chave, kJustificativa, kData, "35", "7", 3, kFuso); }, &TkmrNFe::EnviarCCe,
       &TkmrNFe::GerarXMLCCeDestinatario},
      {[&] {
         nfe.AdicionarItens("1", "2");
         return nfe.EnviarPedidoProrrogacao("7", chave, kProtocolo, kData, "35", TTipoPedidoProrrogacao::tEPP1, 3,
                                            kFuso);
       },
       &TkmrNFe::EnviarPedidoProrrogacao, nullptr},
      {[&] { return nfe.EnviarAtorInteressado(chave, "91", kData, "7", "35", "11444777000161", "v9", 3, 2, 0, kFuso); },
       &TkmrNFe::EnviarAtorInteressado, &TkmrNFe::GerarXMLAtorInteressadoDestinatario},
      {[&] {
         return nfe.EnviarComprovanteEntrega(chave, "91", kData, "7", "35", kOutraData, "v9", kFuso, "123", "Ana", "",
                                             "", "foto", 3, 1);
       },
       &TkmrNFe::EnviarComprovanteEntrega, &TkmrNFe::GerarXMLComprovanteEntregaDestinatario},
      {[&] { return nfe.CancelarComprovanteEntrega("7", chave, kProtocolo, "91", "35", "v9", kData, kFuso, 3, 1); },
       &TkmrNFe::CancelarComprovanteEntrega, &TkmrNFe::GerarXMLCancelamentoComprovanteEntregaDestinatario},
      {[&] {
         return nfe.EnviarInsucessoEntrega(chave, "92", kData, "7", "35", kOutraData, "v9", kFuso, "2", "", "", "foto",
                                           "", 3, 1);
       },
       &TkmrNFe::EnviarInsucessoEntrega, &TkmrNFe::GerarXMLInsucessoEntregaDestinatario},
      {[&] { return nfe.CancelarInsucessoEntrega("7", chave, kProtocolo, "92", "35", "v9", kData, kFuso, 3); },
       &TkmrNFe::CancelarInsucessoEntrega, &TkmrNFe::GerarXMLCancelamentoInsucessoEntregaDestinatario},
      {[&] {
         return nfe.EnviarConciliacaoFinanceira(chave, "92", "v9", kData, "7", kFuso, 3, "0", "03", "", "10.00",
                                                "2026-01-16", nfe.CNPJ, "SP", "11444777000161", "01", "A1", "", "");
       },
       &TkmrNFe::EnviarConciliacaoFinanceira, &TkmrNFe::GerarXMLConciliacaoFinanceiraDestinatario},
      {[&] { return nfe.CancelarConciliacaoFinanceira(chave, "92", "v9", kData, "7", kFuso, 3, kProtocolo); },
       &TkmrNFe::CancelarConciliacaoFinanceira, &TkmrNFe::GerarXMLCancelamentoConciliacaoFinanceiraDestinatario},
      {[&] { return nfe.EnviarManifestacaoDestinatario(1, chave, "11444777000161", "", kData, 1, kFuso); }, nullptr,
       &TkmrNFe::GerarXMLManifestoDestinatario},
      {[&] { return nfe.EnviarEPEC(nfe.AssinarEPEC(nfe.MontarEPEC("7", epec, kData, kFuso))); }, nullptr,
       &TkmrNFe::GerarXMLEPECDestinatario},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(&caso - casos);
    // Kept because the copy for the recipient is put together from the request and this answer.
    const std::string resposta = caso.envio();
    // Held by value, since sending again replaces what Postado returns.
    const AuthorityRequest postado = Postado();
    // Only the signed event is taken, without the lot around it, because the second call wraps it
    // in a new lot.
    const std::string evento = ElementoXml("evento", postado.message);
    if (caso.reenvio != nullptr) {
      (nfe.*caso.reenvio)("8", evento);
      EXPECT_EQ(Postado().address, postado.address);
      // Nothing but the lot number may change, from 7 to 8. Any other altered byte could break the
      // signature already in the event.
      EXPECT_EQ(Postado().message, Edited(postado.message, "<idLote>7", "<idLote>8"));
    }
    if (caso.copia != nullptr) {
      // The identifier is read from the event itself, so the copy is looked up by the same Id that
      // was signed.
      const std::string copia =
          (nfe.*caso.copia)(GetIdNota(evento, ""), postado.message, resposta, host.Path("copia.xml"));
      // Status 135 comes from the authority's answer, so it shows that the answer was joined to
      // the event.
      EXPECT_THAT(copia, HasSubstr("<cStat>135</cStat>"));
      EXPECT_THAT(host.Read("copia.xml"), HasSubstr(postado.Value("SignatureValue")));
      // Moving the event into another document must leave its signature valid, which a change of
      // namespace or spacing could spoil.
      EXPECT_TRUE(XmlsecVerifies(copia));
    }
  }
}

TEST_F(Eventos, ADataSetGoesToTheReformsServiceAndAQueryByKeyKeepsItsValuesInPlace) {
  const std::map<std::string, std::string> cabecalho = {{"Documento", "E112110"},  {"idLote", "7"},
                                                        {"ChaveNota", Chave()},    {"Orgao", "35"},
                                                        {"DataHoraEvento", kData}, {"VersaoAplicativo", "v9"},
                                                        {"FusoHorario", kFuso},    {"SequenciaEvento", "3"}};
  DataSet dataset("evento");
  // One width for all fields, set by the longest value, the 44-digit access key.
  for (const auto& campo : cabecalho) dataset.AddField(campo.first, 44);
  dataset.Append();
  for (const auto& [nome, valor] : cabecalho) dataset.FieldByName(nome).SetAsString(valor);
  // Adds a second record without values; the event sent must still come from the header record
  // before it.
  dataset.Append();
  nfe.EnviarEventosDataSet(&dataset);
  // The same service and event type as for the text form of this document, so both inputs end in
  // the same event.
  EXPECT_EQ(Postado().address, "Hom/SVCRS/nfeRecepcaoEvento4");
  EXPECT_EQ(Postado().Value("tpEvento"), "112110");

  // The answer must be in place before the query is sent.
  autoridade.Serve("distDFeInt", Retorno("retDistDFeInt", "137"));
  nfe.ConsultarDistribuicaoDFeChave("41", "11444777000161", Chave());
  // The 41 goes only into the message. The address still follows the component's own UF, which is
  // SP.
  EXPECT_EQ(Postado().address, "Hom/SP/nfeConsultaDFe");
  EXPECT_THAT(Postado().message, HasSubstr("<cUFAutor>41</cUFAutor><CNPJ>11444777000161</CNPJ>"));
  EXPECT_EQ(Postado().Value("chNFe"), Chave());
}

TEST_F(Eventos, AFailureGetsTheFrontsPrefixOrPassesAsItIs) {
  // With no server file the calls fail at the configuration, which shows how each of them passes
  // the error on.
  nfe.SetArquivoServidoresHom("");
  // This call puts its own prefix before the message; the two below let the configuration
  // exception through with its type.
  EXPECT_EQ(Thrown<EkmrNFeException>([&] { nfe.CancelarConciliacaoFinanceira("1", "<a/>"); }),
            "Erro ao cancelar a Conciliação financeira: Arquivo de servidores de homologação não informado");
  EXPECT_THROW(nfe.CancelarNFeEvento(Chave(), kProtocolo, kJustificativa, kData, 1, kFuso, "1"),
               EkmrNFeConfigException);
  EXPECT_THROW(nfe.AssinarEPEC("<a/>"), EkmrNFeConfigException);
}

TEST_F(Eventos, AnOldManualSendsALetterAndAnEpecFromItsFileTemplates) {
  nfe.SetVersaoManual(TVersaoManual::vm50);
  // The older manual calls the service nfeRecepcaoEvento, without the 4, so both sections need an
  // entry before anything is sent.
  Listar("SP", "nfeRecepcaoEvento");
  Listar("AN", "nfeRecepcaoEvento");
  nfe.EnviarCCe(Chave(), kJustificativa, kData, "35", "1", 1, kFuso);
  // Checks the copy left on disk, so the signature must hold after being written and read again.
  EXPECT_TRUE(XmlsecVerifies(ReadTextFile(Copia("-cce.xml"))));

  const std::string nota = Edited(UnsignedNote(), "<tpEmis>1", "<tpEmis>4");
  nfe.EnviarEPEC(nfe.AssinarEPEC(nfe.MontarEPEC("1", nota, kData, kFuso)));
  // The EPEC goes to the national section although the component is set to SP.
  EXPECT_EQ(Postado().address, "Hom/AN/nfeRecepcaoEvento");
}

TEST_F(Eventos, DistributedDocumentsAreFiledByTheirOwnKeyAndNeverOutside) {
  // Key and event type go in unchecked, so a case can put a path in either of them.
  const auto evento = [](std::string_view chave, std::string_view tipo) {
    return Format(R"(<procEventoNFe versao="1.00"><chNFe>%s</chNFe><tpEvento>%s</tpEvento></procEventoNFe>)", chave,
                  tipo);
  };
  // Places another note's key inside a product. The file must be named by the note's own key, not
  // by the first chNFe found.
  const std::string exportada = MontarTag("exportInd", MontarTag("chNFe", Chave(9)));
  const std::string exportacao = Processada(Edited(SignedNote(), "</prod>", exportada + "</prod>"));
  std::string documentos;
  for (const std::string& documento :
       {Format(R"(<resNFe versao="1.01"><chNFe>%s</chNFe></resNFe>)", Chave(2)), exportacao, evento(Chave(), "110111"),
        evento(Chave(), "110112"), evento("../../fora", "110110"), evento(Chave(), "/../../../fora"),
        evento(" ", "1")}) {
    // Each document is compressed and encoded by itself, and all of them share one answer.
    documentos += MontarTag("docZip", vornalt::TkmrVornaltUtils::CompressBase64Gz(documento));
  }

  // Status 137 reports no documents, so nothing may be filed even though the answer carries some.
  nfe.TratarXMLRetornoDFe(Retorno("retDistDFeInt", "137", documentos));
  EXPECT_FALSE(DirectoryExists(host.Path("XmlDestinatario")));

  autoridade.Serve("distDFeInt", Retorno("retDistDFeInt", "138", documentos));
  nfe.TratarXMLRetornoDFe(nfe.ConsultarDistribuicaoDFe("35", nfe.CNPJ, "000000000000000", TNSUKind::nkUltimo));
  // Seven documents give four files. Event 110111 gets the suffix caneve, 110112 keeps its code,
  // and the summary goes to a folder of its own. The two with paths in them and the one with a
  // blank key leave nothing.
  EXPECT_THAT(WalkFiles(host.Path("XmlDestinatario")),
              ElementsAre(EndsWith("/DFe/" + Chave() + "-110112.xml"), EndsWith("/DFe/" + Chave() + "-caneve.xml"),
                          EndsWith("/DFe/" + Chave() + "-nfe.xml"), EndsWith("/DFe/Resumo/" + Chave(2) + ".xml")));
  // Searches from the host folder down, so a name that climbed out of XmlDestinatario but stayed
  // inside the host would be found.
  EXPECT_THAT(WalkFiles(host.Path(), "fora*"), IsEmpty());
  EXPECT_EQ(host.Read("XmlDestinatario/DFe/" + Chave() + "-nfe.xml"), exportacao + "\r\n");

  // The content is not a compressed document, so the failure must come out as the decompression
  // error and not as an empty file.
  EXPECT_THAT(Thrown<EkmrNFeDescompactarXMLException>(
                  [&] { nfe.TratarXMLRetornoDFe(Retorno("r", "138", "<docZip>AAAA</docZip>"), "Outra"); }),
              StartsWith("Ocorreu um erro ao descompactar o XML: Verifique"));
}

TEST(Telemetria, ANewWeekPostsOnlyTheCounterFilesAndDeletesThemOnlyOncePosted) {
  const HostFolder host;
  // Accepts only the batch path. An address with anything before that path gets status 500, which
  // the test uses as a failed post.
  const LoopbackServer servico(
      [](const ReceivedRequest& pedido) { return Reply{.status = pedido.path == "/v2/batch" ? 200 : 500}; });
  TkmrTelemetria telemetria{.Endereco = servico.Url()};
  // Records one event on a given day of May 2024; the day decides which weekly file counts it.
  const auto contar = [&](int dia) {
    const FixedClock relogio({2024, 5, dia});
    telemetria.Evento(host.Path(), "11222333000181", "NFE", R"(Ação "1")", "1.0");
  };
  // Has the same section name as a counter file, so only its name tells it apart; it must be
  // neither posted nor deleted.
  host.Write("nfeConfig.ini", "[DIAGNOSTIC]\nSenha=1\n");
  // A file from an earlier week with no counts in it: it is deleted, but it must not cause a
  // request.
  host.Write("2024-04-5.ini", "[DIAGNOSTIC]\n");
  // 1 May 2024 is a Wednesday and the 4th a Saturday, so all three events count in the first
  // week's file.
  for (const int dia : {1, 4, 4}) contar(dia);
  EXPECT_THAT(ListFiles(host.Path()), ElementsAre("2024-05-1.ini", "nfeConfig.ini"));

  telemetria.Endereco = servico.Url("/quebrado");
  // The 5th is a Sunday and starts week 2, so the first week's file is due. The post fails, and
  // the file must stay for the next attempt.
  EXPECT_THROW(contar(5), Exception);
  telemetria.Endereco = servico.Url();
  contar(5);
  EXPECT_THAT(ListFiles(host.Path()), ElementsAre("2024-05-2.ini", "nfeConfig.ini"));
  // One request failed and one succeeded; a third would mean that the empty April file had been
  // posted as well.
  ASSERT_EQ(servico.Requests().size(), 2U);
  // The body is Base64 over ANSI text. The total of 3 is days 1, 4 and 4, without the events of
  // the 5th, and the quotes in the action's name are escaped.
  EXPECT_EQ(AnsiToUtf8(DecodeBase64(servico.Requests()[1].body)),
            R"({"componente":"NFE","versao":"1.0","cnpjEmitente":"11222333000181",)"
            R"("acoes":[{ "descricao":"Ação \"1\"", "total":3 }]})");

  telemetria.Endereco.clear();
  // The 31st falls in week 5, so week 2 is due, but without an address it cannot be posted and its
  // file has to remain.
  contar(31);
  EXPECT_THAT(ListFiles(host.Path()), ElementsAre("2024-05-2.ini", "2024-05-5.ini", "nfeConfig.ini"));
}

}  // namespace
}  // namespace kmr::nfe
