/*
 * Checks a component's settings as they pass between its members and an INI file, and then how it
 * finds and uses certificates. Tests set or write values in the fixture's host folder, load or
 * save, and compare the members, the raw bytes on disk, or the file read again through IniFile. A
 * load or save without a name means the host folder's nfeConfig.ini until a load names another
 * file, so a second component can read what the first one saved. Order matters throughout: many
 * steps depend on the file or the settings left by the step before.
 */
#include <thread>

#include "nfe/src/common/utils/Pastas.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Paths.h"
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
  // Lines come out as "NFE.UF=SP", in the order the file yields them, so comparing two results
  // compares order as well as content. Comparing decrypted values keeps the result independent of
  // whether encrypting one secret twice gives the same text. DecryptSecret is applied to plain
  // settings too, which relies on it handing those back unchanged.
  std::vector<std::string> linhas;
  for (const std::string& secao : ini.Sections()) {
    for (const auto& [chave, valor] : ini.Entries(secao))
      linhas.push_back(Concat(secao, ".", chave, "=", DecryptSecret(valor)));
  }
  return linhas;
}

TEST_F(Configuracao, SavedSettingsLoadEqualWithNoSecretReadableAndForeignSectionsKept) {
  // The settings chosen here differ from the defaults in TodasAsChaves, such as 77 against 500 for
  // MaxSizeLoteEnvio, so a key that is lost on the way shows up as a difference.
  nfe.SetVersaoManual(TVersaoManual::vm50a);
  nfe.Ambiente = TAmbienteKind::akProducao;
  nfe.ModoOperacao = TModoOperacao::moSVCRS;
  nfe.CaminhoCertificado = SignerPkcs12File();
  nfe.SenhaCertificado = kSignerPassword;
  nfe.TipoCertificado = TCertificadoKind::ckLocalMachine;
  // The secrets planted from here on all begin with "segredo", so a single search of the saved
  // file covers them. The certificate password is the exception and gets a search of its own.
  nfe.PinCode = "segredo-pin";
  nfe.Senha = "segredo-proxy";
  nfe.CSRT = "segredo-csrt";
  nfe.MaxSizeLoteEnvio = 77;
  nfe.SetArquivoServidoresProd("listas/prod.ini");
  nfe.Enderecos.DownloadServidores = "https://listas.example";
  nfe.DanfeSettings.SetInfCplMaxRow(9);
  nfe.DanfeSettings.ImprimirFrenteVerso = TImprimirFrenteVersoKind::fvVertical;
  // The assignment replaces the whole struct, so fields not named here go back to their initial
  // values. The spaces around the subject must survive the file, and so must a token of 7 + 5000 =
  // 5007 characters.
  nfe.EmailSettings = {.Assunto = " Nota de São João ",
                       .UseTLS = TUseTLS::utUseImplicitTLS,
                       .Senha = "segredo-email",
                       .ClientSecret = "segredo-cliente",
                       .AccessToken = "segredo" + std::string(5000, 'a'),
                       .RefreshToken = "segredo-renovacao"};
  // The save must find a file that already holds a section it does not own, so this has to come
  // before SaveConfig.
  host.Write("nfeConfig.ini", "[Outro]\r\nChave=valor\r\n");
  nfe.SaveConfig();

  const std::string arquivo = host.Read("nfeConfig.ini");
  // The foreign section keeps its bytes and its place, and the component's own sections are
  // appended right behind it.
  EXPECT_THAT(arquivo, StartsWith("[Outro]\r\nChave=valor\r\n[NFE]"));
  // The file keeps the relative path as it was set; resolving it against the host folder is left
  // to the getter.
  EXPECT_THAT(arquivo, HasSubstr("ArquivoServidoresProd=listas/prod.ini"));
  EXPECT_THAT(arquivo, Not(HasSubstr("segredo")));
  EXPECT_THAT(arquivo, Not(HasSubstr(kSignerPassword)));

  // This component gets none of the fixture's settings, so whatever it holds after the load came
  // from the file.
  TkmrNFe outro;
  outro.LoadConfig();
  EXPECT_EQ(outro.PinCode, "segredo-pin");
  EXPECT_EQ(outro.EmailSettings.AccessToken, nfe.EmailSettings.AccessToken);
  EXPECT_EQ(outro.EmailSettings.Assunto, " Nota de São João ");
  // Saving both components into empty IniFile objects compares the settings that have no
  // expectation of their own above.
  IniFile original;
  IniFile relido;
  nfe.SaveConfig(&original);
  outro.SaveConfig(&relido);
  EXPECT_EQ(Legivel(relido), Legivel(original));
}

// Every key of the file: its default, which a file without it loads and then writes, and another value, which a file
// with it loads and writes back. A default of nullopt is a key that is not written then.
struct ChaveDoArquivo {
  // Part of the key's identity: TimeOut, for one, defaults to 0 under NFE and to 30000 under MAIL.
  std::string_view secao;
  std::string_view nome;
  // An empty string is a key written with no value, which is not the same as nullopt, a key that
  // is absent.
  std::optional<std::string> padrao;
  // Must differ from the default and be a value the component writes back as it read it, or the
  // second round proves nothing.
  std::string outro;
};

// Folder defaults are built from the host, because the component writes them as full paths there.
// The second values are all loaded from one file, so they must be valid together: the certificate
// path, its password and the signer's name belong to the same certificate.
std::vector<ChaveDoArquivo> TodasAsChaves(const test::HostFolder& host) {
  // Long phrases and model names are taken from a default-constructed object, so this table
  // follows them when they change. The defaults spelled out below do not follow, and a change to
  // one of those fails the test.
  const TDanfeSettings danfe;
  // The temporary folder depends on the machine, so the expected text is computed, with the
  // trailing separator the other folders carry.
  const std::string temporaria = WithTrailingSeparator(ResolverCaminho(SystemTempFolder()));
  return {
      {"NFE", "DiretorioLogErro", host.Path("LogErro/"), host.Path("Erros/")},
      {"NFE", "DiretorioLog", host.Path("Log/"), "Registros/"},
      {"NFE", "DiagnosticMode", "1", "0"},
      {"NFE", "CNPJ", "", "11222333000181"},
      {"NFE", "CaminhoCertificado", std::nullopt, SignerPkcs12File()},
      {"NFE", "SenhaCertificado", std::nullopt, std::string(kSignerPassword)},
      {"NFE", "NomeCertificado", "", std::string(kSignerName)},
      {"NFE", "TipoCertificado", "FILE", "LOCALMACHINE"},
      {"NFE", "Repositorio", "CURRENT_USER_STORE", "LOCAL_MACHINE_STORE"},
      {"NFE", "VersaoManual", "6.0", "4.0"},
      {"NFE", "DiretorioTemplates", "\\Templates", "Modelos\\"},
      {"NFE", "DiretorioEsquemas", "\\Esquemas", "Xsd\\"},
      {"NFE", "ArquivoServidoresHom", "nfeServidoresHom.ini", "listas/hom.ini"},
      {"NFE", "ArquivoServidoresProd", "nfeServidoresProd.ini", "listas/prod.ini"},
      {"NFE", "Ambiente", "2", "1"},
      {"NFE", "ValidarEsquema", "0", "1"},
      {"NFE", "IgnoreInvalidCertificates", "0", "1"},
      {"NFE", "PinCode", "", "4321"},
      {"NFE", "ConexaoSegura", "1", "0"},
      {"NFE", "Proxy", "", "proxy.example:3128"},
      {"NFE", "Senha", "", "senha-do-proxy"},
      {"NFE", "Usuario", "", "joao"},
      {"NFE", "TimeOut", "0", "15000"},
      {"NFE", "CaracteresRemoverAcentos", std::string(kCaracteresComAcento), "áç"},
      {"NFE", "UF", "SP", "PR"},
      {"NFE", "DiretorioTemporario", temporaria, host.Path("Temp/")},
      {"NFE", "ModoOperacao", "NORMAL", "EPEC"},
      {"NFE", "SalvarLogsEmDisco", "1", "0"},
      {"NFE", "AnexarDanfePDF", "1", "0"},
      {"NFE", "AtualizarArquivoServidores", "1", "0"},
      {"NFE", "IdCSRT", "", "01"},
      {"NFE", "CSRT", "", "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"},
      {"NFE", "HttpLibs", "wininet,sbb", "curl"},
      {"NFE", "ValidarSubreport", "0", "1"},
      {"NFE", "MaxSizeLoteEnvio", "500", "300"},
      {"NFE", "DiretorioXmlDestinatario", host.Path("XmlDestinatario/"), host.Path("Copias/")},
      {"NFE", "DiretorioDownloads", host.Path("Downloads/"), host.Path("Baixados/")},

      {"MAIL", "Servidor", "", "smtp.example"},
      {"MAIL", "EmailRemetente", "", "notas@empresa.example"},
      {"MAIL", "EmailDestinatario", "", "compras@cliente.example"},
      {"MAIL", "Assunto", "", "Nota fiscal"},
      {"MAIL", "Mensagem", "", "Segue a nota."},
      {"MAIL", "Usuario", "", "notas"},
      {"MAIL", "Senha", "", "senha-do-email"},
      {"MAIL", "Porta", "0", "587"},
      {"MAIL", "Autenticacao", "0", "1"},
      {"MAIL", "TimeOut", "30000", "5000"},
      {"MAIL", "CCo", "", "arquivo@empresa.example"},
      {"MAIL", "CC", "", "fiscal@empresa.example"},
      {"MAIL", "ConteudoHtml", "0", "1"},
      {"MAIL", "UseSecureBlackBox", "0", "1"},
      {"MAIL", "QtdeTentativas", "3", "5"},
      {"MAIL", "UseTLS", "UseRequireTLS", "UseImplicitTLS"},
      {"MAIL", "ProvedorOAuth", "", "Google"},
      {"MAIL", "RefreshToken", "", "renovacao"},
      {"MAIL", "AccessToken", "", "acesso" + std::string(3000, 'a')},
      {"MAIL", "ExpireIn", "", "2026-12-01T10:00:00"},
      {"MAIL", "UseOAuth2", "0", "1"},
      {"MAIL", "ClientId", "", "cliente"},
      {"MAIL", "ClientSecret", "", "segredo-do-cliente"},
      {"MAIL", "TenantId", "", "inquilino"},

      {"DANFE", "FraseHomologacao", danfe.FraseHomologacao, "SEM VALOR"},
      {"DANFE", "LogotipoEmitente", "", "logo.png"},
      {"DANFE", "FraseContingencia", danfe.FraseContingencia, "Contingência"},
      {"DANFE", "ModeloRetrato", danfe.ModeloRetrato(), "r.rtm"},
      {"DANFE", "ModeloPaisagem", danfe.ModeloPaisagem(), "p.rtm"},
      {"DANFE", "ModeloDanfeSimplificado", "", "s.rtm"},
      {"DANFE", "LineDelimiter", "|", ";"},
      {"DANFE", "QtdeCopias", "1", "2"},
      {"DANFE", "InfCplMaxCol", "68", "80"},
      {"DANFE", "InfCplMaxRow", "7", "9"},
      {"DANFE", "InfCplQuebrarLinhaAut", "0", "1"},
      {"DANFE", "ImprimirVolume", "0", "1"},
      {"DANFE", "ImprimirDuplicata", "1", "0"},
      {"DANFE", "MensagemPartilhaAutomatica", "1", "0"},
      {"DANFE", "MensagemFCP", "0", "1"},
      {"DANFE", "ImprimirUnidadeTributada", "0", "1"},
      {"DANFE", "DanfeSimplificado", "0", "1"},
      {"DANFE", "ModeloRTMCCe", "", "cce.rtm"},
      {"DANFE", "ImprimirObsCont", "1", "0"},
      {"DANFE", "ModeloRetratoCancelamento", danfe.ModeloRetratoCancelamento(), "c.rtm"},
      {"DANFE", "ImprimirFrenteVerso", "DESABILITADO", "VERTICAL"},
      {"DANFE", "ImprimirLocalRetiradaEntrega", "0", "1"},
      {"DANFE", "MensagemIcmsDesonerado", "1", "0"},
      {"DANFE", "ModeloDanfeXmlResumo", danfe.ModeloDanfeXmlResumo(), "x.rtm"},
      {"DANFE", "EmailEmitente", "", "contato@empresa.example"},
      {"DANFE", "ImprimirVlrTotalDanfeSimplificado", "1", "0"},
      {"DANFE", "MensagemIcmsMonofasico", "1", "0"},
      {"DANFE", "ExibirAcrescimoEDesconto", "0", "1"},
  };
}

// Matched by name alone, so "Senha" covers both the NFE and the MAIL key: seven names for eight
// rows of the table.
constexpr std::string_view kSegredos[] = {"SenhaCertificado", "PinCode",     "Senha",       "CSRT",
                                          "RefreshToken",     "AccessToken", "ClientSecret"};

// Runs two rounds over the same table: a file with no keys must come back with the defaults, and a
// file with all of them must come back with the other values.
TEST_F(Configuracao, EveryKeyLoadsItsDefaultAndWritesBackWhatItRead) {
  const std::vector<ChaveDoArquivo> chaves = TodasAsChaves(host);
  // Reads the file again from disk, so it must be called after SaveConfig.
  const auto confere = [&](const std::string& arquivo, bool padrao) {
    const std::shared_ptr<const IniFile> ini = IniFile::Load(arquivo);
    for (const ChaveDoArquivo& chave : chaves) {
      // The other value is a plain string that converts to a filled optional, so an absent key can
      // only be expected in the round of defaults.
      const std::optional<std::string> esperado = padrao ? chave.padrao : chave.outro;
      const std::optional<std::string> gravado = ini->Find(chave.secao, chave.nome);
      const std::string onde = Concat(chave.secao, ".", chave.nome);
      // A failed ASSERT leaves only this lambda, skipping the rest of the table for that round
      // while the test goes on. It also guards the dereference of the expected value below, which
      // is set whenever the stored one is.
      ASSERT_EQ(gravado.has_value(), esperado.has_value()) << onde;
      if (!gravado) continue;
      EXPECT_EQ(DecryptSecret(*gravado), *esperado) << onde;
      // A secret with no value is written empty, as PinCode is in the round of defaults, so only a
      // filled one must be in its encrypted form.
      if (std::ranges::find(kSegredos, chave.nome) != std::end(kSegredos) && !gravado->empty()) {
        EXPECT_TRUE(IsStoredSecret(*gravado)) << onde;
      }
    }
  };

  const std::string vazio = host.Write("vazio.ini", "[NFE]\r\n");
  TkmrNFe padrao;
  padrao.LoadConfig(vazio);
  // With no name given, the save goes back to the file that was last loaded.
  padrao.SaveConfig();
  confere(vazio, true);

  std::string texto;
  // Rows are grouped under their section here. One whose section is not in this list would be left
  // out of the file, and its check would then meet the default instead.
  for (const std::string_view secao : {"NFE", "MAIL", "DANFE"}) {
    texto += Concat("[", secao, "]\r\n");
    for (const ChaveDoArquivo& chave : chaves) {
      // Secrets go in as plain text here, so the check after the save also shows that they were
      // encrypted on the way out.
      if (chave.secao == secao) texto += Concat(chave.nome, "=", chave.outro, "\r\n");
    }
  }
  const std::string cheio = host.Write("cheio.ini", texto);
  TkmrNFe outro;
  outro.LoadConfig(cheio);
  outro.SaveConfig();
  confere(cheio, false);
}

TEST_F(Configuracao, AFreshComponentHoldsItsDefaultsAndItsFirstUseOfTheServiceStillVerifiesServers) {
  TkmrNFe fresco;
  // These are the values before any load, and some differ from what a file without the key gives:
  // TipoCertificado is MEMORY here but FILE there, and ConexaoSegura is 0 here but 1 there.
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
  // Property names ignore case, and setting the version is accepted without an error but changes
  // nothing.
  fresco.Propriedade("versao").definir("1.0");
  EXPECT_EQ(fresco.Propriedade("Versao").ler(), "10.1.52.4218");
  EXPECT_THROW(fresco.Propriedade("Nada"), EkmrCheckParams);

  // This first use moves the certificate type from MEMORY to FILE and fills in HttpLibs. The
  // setting that would accept invalid certificates must stay off through it.
  fresco.NomeCertificado().SetText("");
  EXPECT_EQ(fresco.TipoCertificado, TCertificadoKind::ckFile);
  EXPECT_FALSE(fresco.IgnoreInvalidCertificates);
  EXPECT_EQ(fresco.HttpLibs, "wininet,sbb");
  // A type chosen after that first use has to stand; a repeated use must not put the initial one
  // back.
  fresco.TipoCertificado = TCertificadoKind::ckLocalMachine;
  fresco.NomeCertificado().SetText("");
  EXPECT_EQ(fresco.TipoCertificado, TCertificadoKind::ckLocalMachine);
}

TEST_F(Configuracao, AHandWrittenFileTakesDefaultsAndPlainSecrets) {
  // Lower-case names, bare line feeds, secrets in the clear and a number that is no number: what a
  // person might type.
  const std::string arquivo = host.Write("conf/a.ini", "[nfe]\nuf=pr\nCSRT=claro\nPinCode=1234\nTimeOut=muito\n");
  // Set beforehand so that the 0 below shows the load replaced the old value instead of skipping
  // the unreadable one.
  nfe.TimeOut = 5;
  nfe.LoadConfig(arquivo);

  EXPECT_EQ(nfe.UF(), "PR");
  EXPECT_EQ(nfe.CSRT, "claro");
  EXPECT_EQ(nfe.TimeOut, 0);
  EXPECT_EQ(nfe.Ambiente, TAmbienteKind::akHomologacao);
  // Relative names are resolved against the host folder, not against conf, where the loaded file
  // lies.
  EXPECT_EQ(nfe.ArquivoServidoresHom(), host.Path("nfeServidoresHom.ini"));
  EXPECT_EQ(nfe.DiretorioTemplates(), host.Path("Templates/vm60/"));
  EXPECT_EQ(nfe.EmailSettings.UseTLS, TUseTLS::utUseRequireTLS);
  // This PinCode comes back empty although the CSRT beside it is kept. The plain PinCode in the
  // full file of the test above does load; that file also names a certificate, and this one does
  // not.
  EXPECT_EQ(nfe.PinCode, "");
  // No save has been called yet, so it is the load itself that has to take the plain PinCode out
  // of the file.
  EXPECT_THAT(host.Read("conf/a.ini"), Not(HasSubstr("1234")));

  nfe.CNPJ = "52998224725";
  // The save goes to conf/a.ini, the file last loaded, and not to the default name.
  nfe.SaveConfig();
  EXPECT_THAT(host.Read("conf/a.ini"), HasSubstr("CNPJ=52998224725"));
}

TEST_F(Configuracao, AComponentWithNothingSetSavesAFileThatLoads) {
  // An unconfigured component has no UF, and an unknown UF makes a load fail, so the two sides
  // must agree on how an unset value is written.
  TkmrNFe().SaveConfig();
  EXPECT_NO_THROW(nfe.LoadConfig());
}

TEST_F(Configuracao, ABadFileFailsTheLoad) {
  std::string danificado = EncryptSecret("segredo");
  // Cutting only the tail leaves the start of the stored form intact, so the value is reported as
  // a damaged secret and not taken for plain text.
  danificado.resize(danificado.size() - 4);
  // The first pair spells out its type because the nested braces after it cannot be deduced on
  // their own. The last case opens a MAIL section of its own after the NFE header that all cases
  // share.
  for (const auto& [linha, motivo] : {std::pair<std::string, std::string_view>{"Ambiente=3", "Ambiente 3 inválido"},
                                      {"UF=XX", "a sigla da UF XX, é inválida."},
                                      {"NomeCertificado=Outro", R"(Certificado "Outro" não encontrado)"},
                                      {"[MAIL]\nSenha=" + danificado, "[MAIL] Senha: Um segredo armazenado"}}) {
    IniFile ini(Concat("[NFE]\n", linha));
    EXPECT_THAT(Thrown<EkmrNFeConfigException>([&] { nfe.LoadConfig(&ini); }),
                StartsWith(Concat("Erro ao carregar configurações: ", motivo)));
  }
  // A missing file raises a different exception type from bad content, and the message names the
  // full path.
  EXPECT_EQ(Thrown<EkmrConfigINIException>([&] { nfe.LoadConfig(); }),
            "Arquivo " + host.Path("nfeConfig.ini") + " não foi encontrado");
  EXPECT_THROW(nfe.SaveConfig(nullptr), EkmrConfigINIException);
}

// The store is asked for each name in turn, so a list must come back whole and in its order.
TEST_F(Configuracao, AListOfCertificateNamesSurvivesTheFileAndAShorterOneLeavesNoLineBehind) {
  // The installed signer stands second, so signing works only if the search goes on past a name
  // the store does not hold.
  nfe.NomeCertificado().SetText(Concat("Renovado\r\n", kSignerName, "\r\nReserva"));
  nfe.SaveConfig();
  // The first name keeps the bare key and the others are numbered from 2. The file is in ANSI, so
  // the signer's name is converted before the raw bytes are compared.
  EXPECT_THAT(host.Read("nfeConfig.ini"),
              HasSubstr(Concat("NomeCertificado=Renovado\r\nNomeCertificado2=", Utf8ToAnsi(kSignerName),
                               "\r\nNomeCertificado3=Reserva\r\n")));
  TkmrNFe outro;
  outro.LoadConfig();
  EXPECT_EQ(outro.NomeCertificado().Text(), nfe.NomeCertificado().Text());
  EXPECT_NO_THROW(outro.AssinarNota(UnsignedNote()));

  // The file still holds three names at this point. If the numbered keys stayed behind, the next
  // load would bring the old names back.
  outro.NomeCertificado().SetText(kSignerName);
  outro.SaveConfig();
  EXPECT_THAT(host.Read("nfeConfig.ini"), Not(HasSubstr("Reserva")));
  // This component still has three names in memory, so the load must replace its list and not add
  // to it.
  nfe.LoadConfig();
  EXPECT_EQ(nfe.NomeCertificado().Text(), Concat(kSignerName, "\r\n"));
}

TEST_F(Configuracao, ANameStandsForAFile) {
  // Written only so that the folder conf and the file b.ini exist; the cases below depend on both.
  host.Write("conf/a.ini", "");
  host.Write("b.ini", "");
  // A trailing separator marks a folder, which gets the default file name; without it, "conf" is
  // not taken as one. A new file is accepted when its folder exists. When the folder is missing,
  // the bare name is looked up in the host folder, so nada/b.ini gives b.ini, while nada/novo.ini
  // finds nothing and ends at nfeConfig.ini.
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
  // The version folder follows the manual: the vm50 at the end of the path just set is exchanged
  // for vm30, not extended by it.
  nfe.Propriedade("versaomanual").definir("2.0.2a");
  EXPECT_EQ(nfe.Propriedade("DiretorioTemplates").ler(), host.Path("Templates/vm30/"));

  nfe.SetDiretorioLog("Registros");
  EXPECT_EQ(nfe.DiretorioLog(), host.Path("Registros/"));
  // No folder can be created beneath a regular file, so the getter has to fall back to the
  // default.
  nfe.SetDiretorioLogErro(host.Write("arquivo", "") + "/impossivel");
  EXPECT_EQ(nfe.DiretorioLogErro(), host.Path("LogErro/"));
}

TEST_F(Configuracao, ChecksNameTheFirstSettingAtFault) {
  // Faults are left in place or added between calls, so the message returned shows which check
  // comes first.
  const auto falha = [&] { return Thrown<EkmrNFeException>([&] { nfe.CheckConfig(); }); };
  nfe.CNPJ = "123456789012";
  EXPECT_THAT(falha(), StartsWith("CNPJ deve conter 14 dígitos"));
  // Drops from 12 digits to 11, a length that is accepted, so the next check is the one that
  // reports.
  nfe.CNPJ.pop_back();
  EXPECT_THAT(falha(), StartsWith("Caminho dos servidores de Homologação inválido."));
  nfe.SetArquivoServidoresHom(host.Write("hom.ini", ""));
  EXPECT_NO_THROW(nfe.CheckConfig());
  nfe.MaxSizeLoteEnvio = 0;
  EXPECT_THAT(falha(), StartsWith("O tamanho máximo para o lote"));
  // The lot size is still 0 here, which shows that the server file is checked before it.
  nfe.Ambiente = TAmbienteKind::akProducao;
  EXPECT_THAT(falha(), StartsWith("Caminho dos servidores de Produção inválido."));
  // Both earlier faults remain, so the log folder comes before the server file and the lot size.
  nfe.SetDiretorioLog("dois/niveis");
  EXPECT_THAT(falha(), StartsWith("O diretório para salvar os Logs"));

  EXPECT_EQ(nfe.ObterCodigoUF("SP"), 35);
  // The lookup is case-sensitive and knows states only, so AN is refused as well.
  for (const auto* uf : {"sp", "AN"}) EXPECT_THROW(nfe.ObterCodigoUF(uf), EkmrNFeException);
}

TEST_F(Configuracao, TheUpdateServiceIsToldTheFoldersAndOptions) {
  // Overrides the call that would reach the update service and keeps its address and content for
  // comparison.
  struct Espiao : TkmrNFe {
    std::string RequestAutoUpdater(std::string_view, std::string_view, std::string_view content, std::string_view,
                                   std::string_view url, int, std::int64_t) override {
      return pedido = Concat(url, " ", content);
    }
    std::string pedido;
  } espiao;
  // The folder of this file is what the request reports as pastaInis.
  espiao.SetArquivoServidoresHom(host.Write("listas/hom.ini", ""));
  EXPECT_EQ(Thrown([&] { espiao.AtualizarVersao("1.2.3", {}); }), "Parâmetro aVersao com valor inválido.");
  EXPECT_THAT(Thrown([&] { espiao.AtualizarVersao("1.2.3.4", {}); }),
              StartsWith("Caminho da pasta Esquemas inválido."));

  // Gives the schema folder the content without which the update was refused just above.
  host.Write("Esquemas/vm60/Mapping.txt", "");
  EXPECT_TRUE(espiao.AtualizarVersao("1.2.3.4", {TAutoUpdaterNFeOption::auNFeReiniciarAplicacao}));
  // Folders inside the host are sent relative and with backslashes, while pastaInis is a full
  // path. Only the option passed in is 1.
  EXPECT_EQ(espiao.pedido,
            "http://127.0.0.1:3210 pastaEsquemas=Esquemas\\\r\npastaTemplates=Templates\\\r\npastaInis=" +
                host.Path("listas/") + "\r\nreiniciarAplicacao=1\r\nnaoAtualizarRTMs=0\r\nnaoMostrarProgresso=0\r\n");
}

TEST_F(Certificados, TheNameComesFromTheFileAndABadFileFailsItsReader) {
  // The fixture's component already has a name, so a new one is needed to show the name being read
  // from the certificate file.
  TkmrNFe outro;
  outro.CaminhoCertificado = SignerPkcs12File();
  outro.SenhaCertificado = "errada";
  EXPECT_THROW(outro.NomeCertificado(), EkmrCertStoreException);

  std::string conferido;
  outro.OnCheckCertificate = [&](std::string& nome) { conferido = nome; };
  // The same component must recover once the password is right, so the earlier failure may not be
  // remembered.
  outro.SenhaCertificado = kSignerPassword;
  EXPECT_EQ(outro.NomeCertificado().Text(), SignerCertificate().Subject() + "\r\n");
  EXPECT_EQ(conferido, SignerCertificate().Subject());
  EXPECT_EQ(outro.GetVencimentoCertificado(), SignerCertificate().ValidUntil());
}

TEST_F(Certificados, TheStoreIsListedAndRemovedFrom) {
  // Starts with an entry so that the listing is seen to replace the content, not to append to it.
  StringList nomes("antigo");
  nfe.ListarCertificados(&nomes);
  EXPECT_EQ(nomes.Text(), SignerCertificate().Subject() + "\r\n");
  EXPECT_THROW(nfe.ListarCertificados(nullptr), EkmrCheckParams);

  EXPECT_TRUE(nfe.RemoverCertificado(kSignerName));
  // The second removal finds nothing and says so with false, not with an exception.
  EXPECT_FALSE(nfe.RemoverCertificado(kSignerName));
  EXPECT_THROW(nfe.AssinarNota(UnsignedNote()), EkmrCertStoreException);
}

TEST_F(Certificados, ConcurrentComponentsShareNothingThatTheyFree) {
  const std::string nota = UnsignedNote();
  // Signed before the threads start. Comparing against it relies on the same note and key giving
  // the same signature each time.
  const std::string esperada = nfe.AssinarNota(nota);
  // Declared after the strings the threads read, so it is destroyed first, and each jthread joins
  // before those strings go away.
  std::vector<std::jthread> threads(4);
  for (std::jthread& thread : threads) {
    thread = std::jthread([&] {
      for (int i = 0; i < 5; ++i) {
        // Built and destroyed in each round, 4 x 5 = 20 times in all, so one component is being
        // torn down while others may still be signing.
        TkmrNFe proprio;
        proprio.NomeCertificado().SetText(kSignerName);
        EXPECT_EQ(proprio.AssinarNota(nota), esperada);
      }
    });
  }
}

}  // namespace
}  // namespace kmr::nfe
