#include "backends/vornalt/CertificateStore.h"
#include "nfe/src/common/kmrNFeTemplates.h"
#include "tests/nfe/events/Bancada.h"
#include "tests/support/Folders.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using test::Edited;
using test::Thrown;
using test::WalkFiles;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

const std::string kTravessia = PadRight("../fuga", 44, 'a');

TEST_F(Eventos, OnlyA404IsPostedAgainAndOnlyOnce) {
  autoridade.FailNext(404);
  EXPECT_TRUE(eventos.EventoAutorizado(EnviarCarta()));
  EXPECT_THAT(autoridade.Requests(), SizeIs(2));

  autoridade.FailNext(500);
  EXPECT_THAT(Thrown([&] { EnviarCarta(); }), HasSubstr("500"));
  EXPECT_THAT(autoridade.Requests(), SizeIs(3));

  autoridade.FailNext(404);
  autoridade.FailNext(404);
  EXPECT_THAT(Thrown([&] { EnviarCarta(); }), HasSubstr("Not Found (404)"));
  EXPECT_THAT(autoridade.Requests(), SizeIs(5));
}

TEST_F(Eventos, WhatFailsItsChecksIsNeitherLoggedNorPosted) {
  const std::string sem_assinatura = eventos.MontarXmlAssinatura(eventos.MontarXmlCCe(kChave, kTexto, "", "35", 1, ""));
  EXPECT_THROW(EnviarCarta(kTexto, "lote"), EkmrSchemaValidationException);
  EXPECT_THROW(eventos.EnviarCCe("1", sem_assinatura), EkmrEventoInvalidSigner);
  EXPECT_THROW(eventos.EnviarEPEC(sem_assinatura), EkmrEventoInvalidSigner);
  EXPECT_THROW(eventos.EnviarEPEC(eventos.AssinarCCe(sem_assinatura)), EkmrSchemaValidationException);
  EXPECT_TRUE(eventos.CheckBatchSize(std::string(499'999, 'a') + "é", 500));
  EXPECT_EQ(Thrown<EkmrEventoMaxSizeException>([&] { eventos.EnviarCCe("1", std::string(500'001, 'a')); }),
            "O Lote do Evento possui 500,001 KB ultrapassando o limite de 500 KB.");
  EXPECT_THAT(Thrown<EkmrNFeException>([&] { eventos.CancelarNFeEvento("", kChave, "1", kTexto, "", 1, ""); }),
              StartsWith("Erro ao cancelar NF-e por evento: "));
  EXPECT_EQ(Thrown<EkmrSchemaValidationException>([&] { eventos.ValidarEsquema("<a/>", "X"); }),
            "Não foi encontrado mapeamento de XSD para o comando X ");
  servico.SignerSettings.Certificate.Name = "Ninguém";
  EXPECT_THROW(EnviarCarta(), EkmrCertStoreException);
  EXPECT_THAT(autoridade.Requests(), IsEmpty());
  EXPECT_THAT(Arquivos("Log"), IsEmpty());
}

TEST_F(Eventos, EachDetailIsCheckedByTheXsdOfItsKindWhereThePackageHasOne) {
  REQUIRE_CORPUS();
  eventos.EnviarApropriacaoCreditoPresumido("7", kChave, "41", kData, "v9", kFuso, 1, {{"4", "5"}});
  // The lot's XSD lets any detail through; that of 211110 names author 1 alone.
  const std::string evento = Edited(ElementoXml("evento", Postado().message), "<tpAutor>1<", "<tpAutor>2<");
  const auto enviar = [&] { eventos.EnviarApropriacaoCreditoPresumido("7", evento); };
  EXPECT_THAT(Thrown<EkmrSchemaValidationException>(enviar),
              AllOf(StartsWith("O XML não é válido pelo esquema: "), HasSubstr("tpAutor")));
  EXPECT_THAT(autoridade.Requests(), SizeIs(1));

  // A package without it.
  UsarPacoteSemDetalhes("211110");
  autoridade.TolerateViolations();
  enviar();
  EXPECT_THAT(autoridade.Requests(), SizeIs(2));
}

TEST_F(Eventos, AnUntrustedServerIsRefused) {
  ASSERT_TRUE(DeleteFile(host.Path(vornalt::kAuthoritiesFile)));
  EXPECT_THROW(EnviarCarta(), Exception);
  EXPECT_THAT(autoridade.Requests(), IsEmpty());
}

TEST_F(Eventos, TheAddressFollowsEnvironmentModeAndManual) {
  const auto endereco = [&] {
    EnviarCarta();
    return Postado().address;
  };
  eventos.Ambiente = TAmbienteKind::akProducao;
  eventos.ConfigurarWsNacional();
  EXPECT_EQ(endereco(), "Prod/AN/nfeRecepcaoEvento4");
  EXPECT_THAT(Postado().action, EndsWith("/nfe/wsdl/NFeRecepcaoEvento4/NFeRecepcaoEvento4"));
  eventos.Ambiente = TAmbienteKind::akHomologacao;
  eventos.ConfigurarWsEventosReforma();
  EXPECT_EQ(endereco(), "Hom/SVCRS/nfeRecepcaoEvento4");

  eventos.VersaoManual = TVersaoManual::vm50a;
  eventos.ModoOperacao = TModoOperacao::moNormal;
  EXPECT_EQ(Thrown<EkmrEventosAddressException>(endereco),
            "Servidor para nfeRecepcaoEvento não definido no arquivo: " + host.Path("nfeServidoresHom.ini"));
  Listar("AN", "nfeRecepcaoEvento");
  Listar("AN", "nfeRecepcaoEvento3");
  EXPECT_EQ(endereco(), "Hom/AN/nfeRecepcaoEvento3");
  EXPECT_THAT(Postado().envelope, HasSubstr("<cUF>91</cUF>"));
  eventos.ModoOperacao = TModoOperacao::moEPEC;
  EXPECT_EQ(endereco(), "Hom/AN/nfeRecepcaoEvento");
  eventos.ArquivoServidoresHom = "outro.ini";
  EXPECT_THROW(endereco(), EkmrFileNotFoundException);
}

TEST_F(Eventos, TheInstalledListsAndMappingsAreComplete) {
  for (const auto* nome : {"nfeServidoresHom.ini", "nfeServidoresProd.ini"}) {
    const auto lista = IniFile::Load(test::StagePath(nome));
    EXPECT_THAT(lista->Sections(), SizeIs(31));
    for (const std::string& secao : lista->Sections()) {
      if (secao == "Portal") continue;
      EXPECT_THAT(lista->ReadString(secao, "nfeRecepcaoEvento4"), StartsWith("https://")) << secao;
      EXPECT_THAT(lista->ReadString(secao, "nfeConsultaDFe"), StartsWith("https://")) << secao;
    }
  }
  for (const auto* manual : {"Esquemas/vm50a/", "Esquemas/vm60/"}) {
    eventos.DiretorioEsquemas = host.Path(manual);
    for (const auto& entrada : IniFile::Load(host.Path(manual) + "Mapping.txt")->Entries("ValidarXML")) {
      EXPECT_TRUE(FileExists(eventos.GetArquivoEsquema(entrada.first))) << entrada.first;
    }
  }
}

TEST_F(Eventos, OlderManualsReadTheirTemplatesFromFiles) {
  eventos.VersaoManual = TVersaoManual::vm50;
  eventos.DiretorioTemplates = host.Path("Modelos/vm50/");
  Listar("SP", "nfeRecepcaoEvento");
  EXPECT_THAT(Thrown<EkmrEventosException>([&] { EnviarCarta(); }),
              HasSubstr("Arquivo de template não encontrado: " + host.Path("Modelos/cce/SP/eventoCCe.xml")));
  for (const auto* arquivo : {"cce/SP/eventoCCe.xml", "cce/SP/envioCCe.xml", "vm50/SP/assinarEvento.xml",
                              "vm50/SP/envio.soap", "vm50/SP/eventoxml_dest.xml"}) {
    host.Write(Concat("Modelos/", arquivo),
               TkmrNFeTemplates::LoadTemplate(TVersaoManual::vm50a, "SP", Split(arquivo, "/").back()));
  }
  EnviarCarta();
  EXPECT_THAT(Arquivos("Copias"), SizeIs(1));
}

TEST_F(Eventos, AKeyInAnAnswerSteersNoPath) {
  autoridade.Serve("envEvento", [](const test::AuthorityRequest& lote) {
    return Edited(test::TaxAuthority::EventAnswer(lote, "136"), kChave, kTravessia);
  });
  eventos.EnviarEfetivoPagamento("1", kChave, "35", "", "v", "", 1);
  eventos.EnviarEPEC(eventos.AssinarEPEC(eventos.MontarXmlEPEC("1", test::UnsignedNote(), "", kFuso)));
  EXPECT_THAT(WalkFiles(host.Path(), "fuga*"), IsEmpty());
  EXPECT_THAT(Arquivos("Copias"), IsEmpty());
}

TEST_F(Eventos, ACopyIsMadeLaterFromBareLogNames) {
  REQUIRE_CORPUS();
  const std::string publicada = ReadTextFile(test::CorpusPath("replies/event.xml"));
  autoridade.Serve("envEvento", RemoverDeclaracaoXml(publicada));
  const std::string evento = eventos.AssinarCCe(eventos.MontarXmlCCe(kChave, kTexto, "", "35", 1, ""));
  std::string envio;
  std::string retorno;
  eventos.EnviarEvento("1", "evento_envio.xml", "ENVIOCCE", evento, "", "", envio, retorno);
  EXPECT_THAT(envio, EndsWith("-env-lot.xml"));

  const std::string copia = eventos.GerarXMLCCeDestinatario("", envio, retorno, host.Path("nova/copia.xml"));
  EXPECT_THAT(copia, AllOf(HasSubstr(evento), HasSubstr("<nProt>135120005426267</nProt>")));
  EXPECT_EQ(host.Read("nova/copia.xml"), StringList(copia).Text());
  EXPECT_EQ(Thrown<EkmrEventoXmlDestinatario>(
                [&] { eventos.GerarXMLEPECDestinatario("", envio, Edited(publicada, ">135<", ">155<"), ""); }),
            "Não foi possível gerar o XML Destinatário: O EPEC não está autorizado.");
  EXPECT_THROW(eventos.GerarXMLCCeDestinatario("", "ausente.xml", retorno, ""), EkmrEventoRetException);
  EXPECT_THROW(eventos.GerarXMLCCeDestinatario("", "Log/ausente.xml", retorno, ""), EkmrEventoLogNotFoundException);
}

TEST_F(Eventos, ACancellationAnnouncesItsCopy) {
  std::string avisado;
  eventos.OnXmlCanDestinatario = [&](std::string_view arquivo) { avisado = arquivo; };
  eventos.CancelarNFeEvento("", kChave, kProtocolo, kTexto, "", 2, "");
  EXPECT_EQ(avisado, host.Path("Copias/" + kChave + "-caneve.xml"));
}

// --- Queries

std::string Distribuicao(std::string_view doc_zip) {
  return Format(R"(<retDistDFeInt><cStat>138</cStat><loteDistDFeInt><docZip NSU="1">%s</docZip></loteDistDFeInt>)"
                "</retDistDFeInt>",
                doc_zip);
}

TEST_F(Eventos, ADFeAnswerUnpacksByteForByteAndACorruptOneLeavesTheOldFile) {
  const std::string nota = "<?xml version=\"1.0\"?>\r\n<nfeProc>Açúcar\n&amp; café</nfeProc>";
  const std::string compactada = utils.CompressBase64Gz(nota);
  const auto consultar = [&](std::string_view nsu, TNSUKind tipo, std::string_view chave) {
    eventos.ConsultarDistribuicaoDFe("35", kCpf, nsu, tipo, chave);
  };
  autoridade.Serve("distDFeInt", Distribuicao(compactada));
  consultar("000000000000012", TNSUKind::nkEspecifico, kChave);
  EXPECT_EQ(Postado().Value("NSU"), "000000000000012");
  EXPECT_THAT(Arquivos("Downloads"), IsEmpty());

  consultar("0", TNSUKind::nkConsChNFe, kChave);
  EXPECT_EQ(Postado().address, "Hom/SP/nfeConsultaDFe");
  EXPECT_EQ(host.Read("Downloads/" + kChave + "-nfe.xml"), nota);

  autoridade.Serve("distDFeInt", Distribuicao(compactada.substr(0, 40)));
  EXPECT_THAT(Thrown<EkmrNFeEventosException>([&] { consultar("0", TNSUKind::nkConsChNFe, kChave); }),
              HasSubstr("descompactar"));
  EXPECT_EQ(host.Read("Downloads/" + kChave + "-nfe.xml"), nota);

  EXPECT_THROW(consultar("12", TNSUKind::nkUltimo, ""), EkmrNFeDFeNSUInvalidaException);
  EXPECT_THROW(consultar("0", TNSUKind::nkConsChNFe, kTravessia), EkmrNFeEventosException);
  EXPECT_THAT(WalkFiles(host.Path(), "fuga*"), IsEmpty());
}

TEST_F(Eventos, ADownloadWritesOnlyTheNotesThatCame) {
  const auto item = [](std::string_view cstat, std::string_view chave, std::string_view conteudo) {
    return Format("<retNFe><chNFe>%s</chNFe><cStat>%s</cStat>%s</retNFe>", chave, cstat, conteudo);
  };
  const auto responder = [&](const std::string& itens) {
    autoridade.Serve("downloadNFe", MontarTag("retDownloadNFe", "<cStat>139</cStat>" + itens));
  };
  const std::string outra = test::NoteId({.number = 2}).substr(3);
  const std::string aberta = R"(<procNFe><NFe xmlns="">1</NFe><protNFe xmlns="">p</protNFe></procNFe>)";
  const std::string compactada = MontarTag("NFeZip", utils.CompressBase64Gz("<NFe>2</NFe>")) +
                                 MontarTag("protNFeZip", utils.CompressBase64Gz("<?xml version=\"1.0\"?><protNFe/>"));
  std::vector<std::string> avisados;
  eventos.OnDownloadNFe = [&](std::string_view arquivo) { avisados.emplace_back(arquivo); };
  eventos.ConfigurarWsNacional();

  responder(item("140", kChave, aberta) + item("632", std::string(44, '1'), aberta) + item("140", kTravessia, aberta) +
            item("140", outra, compactada));
  eventos.DownloadNFe(kChave + ", \"" + outra + "\"");
  EXPECT_EQ(ElementosXml("chNFe", Postado().message).size(), 2);
  ASSERT_THAT(avisados, ElementsAre(EndsWith("Downloads/" + kChave + "-NFe.xml"), EndsWith(outra + "-NFe.xml")));
  EXPECT_EQ(XmlDocument::Parse(ReadFile(avisados[0])).Root().Text(), "1p");

  responder(item("140", outra, "<NFeZip>AAAA</NFeZip>"));
  EXPECT_THAT(Thrown<EkmrNFeEventoDownloadNFeException>([&] { eventos.DownloadNFe(outra); }),
              HasSubstr("Download da NFe: \"Um problema foi encontrado durante da descompactação das NFe: "));
  EXPECT_THAT(ReadFile(avisados[1]), EndsWith("\"><NFe>2</NFe><protNFe/></nfeProc>"));
  EXPECT_THROW(eventos.DownloadNFe("1,2,3,4,5,6,7,8,9,10,11"), EkmrNFeEventoDownloadLimitNotasException);
  EXPECT_EQ(Thrown([&] { eventos.DownloadNFe("12"); }), "A Chave \"12\" é inválida. Deve conter exatamente 44 dígitos");
}

TEST_F(Eventos, TheOlderQueriesGiveTheStateCodeOnlyToAnEnvelopeThatHasAHoleForIt) {
  for (const auto* raiz : {"consNFeDest", "consSitNFe", "downloadNFe"}) autoridade.Serve(raiz, "<ret/>");
  for (const auto* chave : {"nfeConsultaNFDest", "NfeConsulta2", "NFeDownloadNf"}) Listar("SP", chave);
  for (const TVersaoManual versao : {TVersaoManual::vm60, TVersaoManual::vm50a}) {
    eventos.VersaoManual = versao;
    eventos.DiretorioEsquemas = host.Path(versao == TVersaoManual::vm60 ? "Esquemas/vm60/" : "Esquemas/vm50a/");
    EXPECT_THAT(eventos.ConsultarNFeDestinadas(2, 1, " "), StartsWith("<ret"));
    EXPECT_THAT(eventos.ConsultarSituacaoNFe(kChave), StartsWith("<ret"));
    EXPECT_THAT(eventos.DownloadNFe(kChave), StartsWith("<ret"));
    EXPECT_EQ(Contains(Postado().envelope, "<cUF>35</cUF>"), versao == TVersaoManual::vm50a);
  }
  EXPECT_THROW(eventos.ConsultarNFeDestinadas(3, 0, ""), EkmrNFeEventosIndNFeInvalidException);
}

}  // namespace
}  // namespace kmr::nfe
