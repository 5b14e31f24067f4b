#include <thread>

#include "platform/crypto/Secrets.h"
#include "tests/nfe/component/Componente.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using namespace test;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using Configuracao = Componente;
using Certificados = Componente;

// Every setting of the file, with the secrets in the clear.
std::vector<std::string> Legivel(const IniFile& ini) {
  std::vector<std::string> linhas;
  for (const std::string& secao : ini.Sections()) {
    for (const auto& [chave, valor] : ini.Entries(secao))
      linhas.push_back(Concat(secao, ".", chave, "=", DecryptSecret(valor)));
  }
  return linhas;
}

TEST_F(Configuracao, SavedSettingsLoadEqualWithNoSecretReadableAndForeignSectionsKept) {
  nfe.SetVersaoManual(TVersaoManual::vm50a);
  nfe.Ambiente = TAmbienteKind::akProducao;
  nfe.ModoOperacao = TModoOperacao::moSVCRS;
  nfe.CaminhoCertificado = SignerPkcs12File();
  nfe.SenhaCertificado = kSignerPassword;
  nfe.TipoCertificado = TCertificadoKind::ckLocalMachine;
  nfe.PinCode = "segredo-pin";
  nfe.Senha = "segredo-proxy";
  nfe.CSRT = "segredo-csrt";
  nfe.MaxSizeLoteEnvio = 77;
  nfe.SetArquivoServidoresProd("listas/prod.ini");
  nfe.Enderecos.DownloadServidores = "https://listas.example";
  nfe.DanfeSettings.SetInfCplMaxRow(9);
  nfe.DanfeSettings.ImprimirFrenteVerso = TImprimirFrenteVersoKind::fvVertical;
  nfe.EmailSettings = {.Assunto = " Nota de São João ",
                       .UseTLS = TUseTLS::utUseImplicitTLS,
                       .Senha = "segredo-email",
                       .ClientSecret = "segredo-cliente",
                       .AccessToken = "segredo" + std::string(5000, 'a'),
                       .RefreshToken = "segredo-renovacao"};
  host.Write("nfeConfig.ini", "[Outro]\r\nChave=valor\r\n");
  nfe.SaveConfig();

  const std::string arquivo = host.Read("nfeConfig.ini");
  EXPECT_THAT(arquivo, StartsWith("[Outro]\r\nChave=valor\r\n[NFE]"));
  EXPECT_THAT(arquivo, HasSubstr("ArquivoServidoresProd=listas/prod.ini"));
  EXPECT_THAT(arquivo, Not(HasSubstr("segredo")));
  EXPECT_THAT(arquivo, Not(HasSubstr(kSignerPassword)));

  TkmrNFe outro;
  outro.LoadConfig();
  EXPECT_EQ(outro.PinCode, "segredo-pin");
  EXPECT_EQ(outro.EmailSettings.AccessToken, nfe.EmailSettings.AccessToken);
  EXPECT_EQ(outro.EmailSettings.Assunto, " Nota de São João ");
  IniFile original;
  IniFile relido;
  nfe.SaveConfig(&original);
  outro.SaveConfig(&relido);
  EXPECT_EQ(Legivel(relido), Legivel(original));
}

TEST_F(Configuracao, AFreshComponentHoldsItsDefaultsAndItsFirstUseOfTheServiceStillVerifiesServers) {
  TkmrNFe fresco;
  const std::pair<std::string_view, std::string_view> padroes[] = {
      {"VersaoManual", "6.0"},    {"Ambiente", "2"},
      {"ModoOperacao", "NORMAL"}, {"MaxSizeLoteEnvio", "500"},
      {"AnexarDanfePDF", "1"},    {"AtualizarArquivoServidores", "1"},
      {"DiagnosticMode", "1"},    {"TipoCertificado", "MEMORY"},
      {"Versao", "10.1.52.4218"}, {"UF", ""},
      {"ConexaoSegura", "0"},     {"IgnoreInvalidCertificates", "0"},
      {"EntregaXML", "exEmail"},  {"HttpLibs", ""},
  };
  for (const auto& [nome, valor] : padroes) EXPECT_EQ(fresco.Propriedade(nome).ler(), valor) << nome;
  fresco.Propriedade("versao").definir("1.0");
  EXPECT_EQ(fresco.Propriedade("Versao").ler(), "10.1.52.4218");
  EXPECT_THROW(fresco.Propriedade("Nada"), EkmrCheckParams);

  fresco.NomeCertificado().SetText("");
  EXPECT_EQ(fresco.TipoCertificado, TCertificadoKind::ckFile);
  EXPECT_FALSE(fresco.IgnoreInvalidCertificates);
  EXPECT_EQ(fresco.HttpLibs, "wininet,sbb");
  fresco.TipoCertificado = TCertificadoKind::ckLocalMachine;
  fresco.NomeCertificado().SetText("");
  EXPECT_EQ(fresco.TipoCertificado, TCertificadoKind::ckLocalMachine);
}

TEST_F(Configuracao, AHandWrittenFileTakesDefaultsAndPlainSecrets) {
  const std::string arquivo = host.Write("conf/a.ini", "[nfe]\nuf=pr\nCSRT=claro\nPinCode=1234\nTimeOut=muito\n");
  nfe.TimeOut = 5;
  nfe.LoadConfig(arquivo);

  EXPECT_EQ(nfe.UF(), "PR");
  EXPECT_EQ(nfe.CSRT, "claro");
  EXPECT_EQ(nfe.TimeOut, 0);
  EXPECT_EQ(nfe.Ambiente, TAmbienteKind::akHomologacao);
  EXPECT_EQ(nfe.ArquivoServidoresHom(), host.Path("nfeServidoresHom.ini"));
  EXPECT_EQ(nfe.DiretorioTemplates(), host.Path("Templates/vm60/"));
  EXPECT_EQ(nfe.EmailSettings.UseTLS, TUseTLS::utUseRequireTLS);
  EXPECT_EQ(nfe.PinCode, "");
  EXPECT_THAT(host.Read("conf/a.ini"), Not(HasSubstr("1234")));

  nfe.CNPJ = "52998224725";
  nfe.SaveConfig();
  EXPECT_THAT(host.Read("conf/a.ini"), HasSubstr("CNPJ=52998224725"));
}

TEST_F(Configuracao, AComponentWithNothingSetSavesAFileThatLoads) {
  TkmrNFe().SaveConfig();
  EXPECT_NO_THROW(nfe.LoadConfig());
}

TEST_F(Configuracao, ABadFileFailsTheLoad) {
  for (const auto& [linha, motivo] : {std::pair{"Ambiente=3", "Ambiente 3 inválido"},
                                      {"UF=XX", "a sigla da UF XX, é inválida."},
                                      {"NomeCertificado=Outro", R"(Certificado "Outro" não encontrado)"}}) {
    IniFile ini(Concat("[NFE]\n", linha));
    EXPECT_THAT(Thrown<EkmrNFeConfigException>([&] { nfe.LoadConfig(&ini); }),
                StartsWith(Concat("Erro ao carregar configurações: ", motivo)));
  }
  EXPECT_EQ(Thrown<EkmrConfigINIException>([&] { nfe.LoadConfig(); }),
            "Arquivo " + host.Path("nfeConfig.ini") + " não foi encontrado");
  EXPECT_THROW(nfe.SaveConfig(nullptr), EkmrConfigINIException);
}

TEST_F(Configuracao, ANameStandsForAFile) {
  host.Write("conf/a.ini", "");
  host.Write("b.ini", "");
  const std::pair<std::string, std::string_view> casos[] = {
      {host.Path("conf/"), "conf/nfeConfig.ini"},
      {host.Path("conf"), "nfeConfig.ini"},
      {host.Path("conf/novo.ini"), "conf/novo.ini"},
      {"novo.ini", "novo.ini"},
      {host.Path("nada/b.ini"), "b.ini"},
      {host.Path("nada/novo.ini"), "nfeConfig.ini"},
  };
  for (const auto& [nome, arquivo] : casos) EXPECT_EQ(GetNomeArquivoConfig(nome), host.Path(arquivo)) << nome;
}

TEST_F(Configuracao, FoldersFollowTheManualAndFallBack) {
  EXPECT_EQ(nfe.DiretorioEsquemas(), host.Path("Esquemas/vm60/"));
  nfe.SetDiretorioTemplates(host.Path("Templates\\vm50\\"));
  nfe.Propriedade("versaomanual").definir("2.0.2a");
  EXPECT_EQ(nfe.Propriedade("DiretorioTemplates").ler(), host.Path("Templates/vm30/"));

  nfe.SetDiretorioLog("Registros");
  EXPECT_EQ(nfe.DiretorioLog(), host.Path("Registros/"));
  nfe.SetDiretorioLogErro(host.Write("arquivo", "") + "/impossivel");
  EXPECT_EQ(nfe.DiretorioLogErro(), host.Path("LogErro/"));
}

TEST_F(Configuracao, ChecksNameTheFirstSettingAtFault) {
  const auto falha = [&] { return Thrown<EkmrNFeException>([&] { nfe.CheckConfig(); }); };
  nfe.CNPJ = "123456789012";
  EXPECT_THAT(falha(), StartsWith("CNPJ deve conter 14 dígitos"));
  nfe.CNPJ.pop_back();
  EXPECT_THAT(falha(), StartsWith("Caminho dos servidores de Homologação inválido."));
  nfe.SetArquivoServidoresHom(host.Write("hom.ini", ""));
  EXPECT_NO_THROW(nfe.CheckConfig());
  nfe.MaxSizeLoteEnvio = 0;
  EXPECT_THAT(falha(), StartsWith("O tamanho máximo para o lote"));
  nfe.Ambiente = TAmbienteKind::akProducao;
  EXPECT_THAT(falha(), StartsWith("Caminho dos servidores de Produção inválido."));
  nfe.SetDiretorioLog("dois/niveis");
  EXPECT_THAT(falha(), StartsWith("O diretório para salvar os Logs"));

  EXPECT_EQ(nfe.ObterCodigoUF("SP"), 35);
  for (const auto* uf : {"sp", "AN"}) EXPECT_THROW(nfe.ObterCodigoUF(uf), EkmrNFeException);
}

TEST_F(Configuracao, TheUpdateServiceIsToldTheFoldersAndOptions) {
  struct Espiao : TkmrNFe {
    std::string RequestAutoUpdater(std::string_view, std::string_view, std::string_view content, std::string_view,
                                   std::string_view url, int, std::int64_t) override {
      return pedido = Concat(url, " ", content);
    }
    std::string pedido;
  } espiao;
  espiao.SetArquivoServidoresHom(host.Write("listas/hom.ini", ""));
  EXPECT_EQ(Thrown([&] { espiao.AtualizarVersao("1.2.3", {}); }), "Parâmetro aVersao com valor inválido.");
  EXPECT_THAT(Thrown([&] { espiao.AtualizarVersao("1.2.3.4", {}); }),
              StartsWith("Caminho da pasta Esquemas inválido."));

  host.Write("Esquemas/vm60/Mapping.txt", "");
  EXPECT_TRUE(espiao.AtualizarVersao("1.2.3.4", {TAutoUpdaterNFeOption::auNFeReiniciarAplicacao}));
  EXPECT_EQ(espiao.pedido,
            "http://127.0.0.1:3210 pastaEsquemas=Esquemas\\\r\npastaTemplates=Templates\\\r\npastaInis=" +
                host.Path("listas/") + "\r\nreiniciarAplicacao=1\r\nnaoAtualizarRTMs=0\r\nnaoMostrarProgresso=0\r\n");
}

TEST_F(Certificados, TheNameComesFromTheFileAndABadFileFailsItsReader) {
  TkmrNFe outro;
  outro.CaminhoCertificado = SignerPkcs12File();
  outro.SenhaCertificado = "errada";
  EXPECT_THROW(outro.NomeCertificado(), EkmrCertStoreException);

  std::string conferido;
  outro.OnCheckCertificate = [&](std::string& nome) { conferido = nome; };
  outro.SenhaCertificado = kSignerPassword;
  EXPECT_EQ(outro.NomeCertificado().Text(), SignerCertificate().Subject() + "\r\n");
  EXPECT_EQ(conferido, SignerCertificate().Subject());
  EXPECT_EQ(outro.GetVencimentoCertificado(), SignerCertificate().ValidUntil());
}

TEST_F(Certificados, TheStoreIsListedAndRemovedFrom) {
  StringList nomes("antigo");
  nfe.ListarCertificados(&nomes);
  EXPECT_EQ(nomes.Text(), SignerCertificate().Subject() + "\r\n");
  EXPECT_THROW(nfe.ListarCertificados(nullptr), EkmrCheckParams);

  EXPECT_TRUE(nfe.RemoverCertificado(kSignerName));
  EXPECT_FALSE(nfe.RemoverCertificado(kSignerName));
  EXPECT_THROW(nfe.AssinarNota(UnsignedNote()), EkmrCertStoreException);
}

TEST_F(Certificados, ConcurrentComponentsShareNothingThatTheyFree) {
  const std::string nota = UnsignedNote();
  const std::string esperada = nfe.AssinarNota(nota);
  std::vector<std::jthread> threads(4);
  for (std::jthread& thread : threads) {
    thread = std::jthread([&] {
      for (int i = 0; i < 5; ++i) {
        TkmrNFe proprio;
        proprio.NomeCertificado().SetText(kSignerName);
        EXPECT_EQ(proprio.AssinarNota(nota), esperada);
      }
    });
  }
}

}  // namespace
}  // namespace kmr::nfe
