/*
 * Loads, saves and checks the component's settings. Each section of the INI file has a table that
 * ties its keys to live fields, and the same table serves reading and writing, so a row added
 * there works both ways. LoadConfig and SaveConfig choose the file, remember it in config_ini_ and
 * leave the content to ReadConfig and WriteConfig. The path and password of the certificate are
 * the exception on saving: GravarCertificado takes them from the service component. CheckConfig
 * and ValidarConfiguracaoEmail test the values held, not the file.
 */
#include "backends/vornalt/kmrVornalt.h"
#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/utils/Conversoes.h"
#include "nfe/src/component/kmrCustomNFe.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

namespace {

constexpr std::string_view kErroAoCarregar = "Erro ao carregar configurações: ";
constexpr std::string_view kErroAoSalvar = "Erro ao salvar configurações: ";

// A row without a default empties its field when the key is absent, so loading replaces the e-mail
// settings and does not merge them. The path is captured by value, which keeps the UseTLS
// converter independent of the caller's string.
std::vector<TChaveINI> ChavesDeEmail(TkmrEmailSettings& email, const std::string& path_log) {
  return {
      {Ligar("Servidor", email.ServidorSmtp)},
      {Ligar("EmailRemetente", email.EmailRemetente)},
      {Ligar("EmailDestinatario", email.EmailDestinatario)},
      {Ligar("Assunto", email.Assunto)},
      {Ligar("Mensagem", email.Mensagem)},
      {Ligar("Usuario", email.Usuario)},
      Segredo(Ligar("Senha", email.Senha)),
      {Ligar("Porta", email.Porta), "0"},
      {Ligar("Autenticacao", email.Autenticacao), "0"},
      {Ligar("TimeOut", email.TimeOut), "30000"},
      {Ligar("CCo", email.CCo)},
      {Ligar("CC", email.CC)},
      {Ligar("ConteudoHtml", email.ConteudoHtml), "0"},
      {Ligar("UseSecureBlackBox", email.UseSecureBlackBox), "0"},
      {Ligar("QtdeTentativas", email.QtdeTentativas), "3"},
      {Ligar("UseTLS", email.UseTLS, UseTLSToStr,
             [path_log](std::string_view texto) { return StrToUseTLS(texto, path_log); }),
       "UseRequireTLS"},
      {Ligar("ProvedorOAuth", email.ProvedorOAuth)},
      Segredo(Ligar("RefreshToken", email.RefreshToken)),
      Segredo(Ligar("AccessToken", email.AccessToken)),
      {Ligar("ExpireIn", email.ExpireIn)},
      {Ligar("UseOAuth2", email.UseOAuth2), "0"},
      {Ligar("ClientId", email.ClientId)},
      Segredo(Ligar("ClientSecret", email.ClientSecret)),
      {Ligar("TenantId", email.TenantId)},
  };
}

// Rows with kAtual keep the value held when their key is absent, while the others return to the
// default shown. A file without this section thus sets QtdeCopias to 1 but leaves FraseHomologacao
// alone.
std::vector<TChaveINI> ChavesDoDanfe(TDanfeSettings& danfe, bool& simplificado) {
  using D = TDanfeSettings;
  // Binds an integer that is reached through accessors, so that loading passes through the setter.
  // It is marked numeric: an InfCplMaxCol of "abc" becomes 68.
  const auto medida = [&danfe](std::string_view nome, int (D::*ler)() const, void (D::*definir)(int)) {
    return TPropriedade{nome, [&danfe, ler] { return std::to_string((danfe.*ler)()); },
                        [&danfe, definir](std::string_view texto) { (danfe.*definir)(StrToInt(texto)); }, true};
  };
  return {
      {Ligar("FraseHomologacao", danfe.FraseHomologacao), kAtual},
      {Ligar("LogotipoEmitente", danfe.LogotipoEmitente)},
      {Ligar("FraseContingencia", danfe.FraseContingencia), kAtual},
      {Ligar("ModeloRetrato", &danfe, &D::ModeloRetrato, &D::SetModeloRetrato), kAtual},
      {Ligar("ModeloPaisagem", &danfe, &D::ModeloPaisagem, &D::SetModeloPaisagem), kAtual},
      {Ligar("ModeloDanfeSimplificado", danfe.ModeloDanfeSimplificado), kAtual},
      {Ligar("LineDelimiter", danfe.LineDelimiter), kAtual},
      {Ligar("QtdeCopias", danfe.QtdeCopias), "1"},
      {medida("InfCplMaxCol", &D::InfCplMaxCol, &D::SetInfCplMaxCol), "68"},
      {medida("InfCplMaxRow", &D::InfCplMaxRow, &D::SetInfCplMaxRow), "7"},
      {Ligar("InfCplQuebrarLinhaAut", danfe.InfCplQuebrarLinhaAut), "0"},
      {Ligar("ImprimirVolume", danfe.ImprimirVolume), "0"},
      {Ligar("ImprimirDuplicata", danfe.ImprimirDuplicata), "1"},
      {Ligar("MensagemPartilhaAutomatica", danfe.MensagemPartilhaAutomatica), "1"},
      {Ligar("MensagemFCP", danfe.MensagemFCP), "0"},
      {Ligar("ImprimirUnidadeTributada", danfe.ImprimirUnidadeTributada), "0"},
      {Ligar("DanfeSimplificado", simplificado), "0"},
      {Ligar("ModeloRTMCCe", danfe.ModeloRTMCCe), kAtual},
      {Ligar("ImprimirObsCont", danfe.ImprimirObsCont), "1"},
      {Ligar("ModeloRetratoCancelamento", &danfe, &D::ModeloRetratoCancelamento, &D::SetModeloRetratoCancelamento),
       kAtual},
      {Ligar("ImprimirFrenteVerso", danfe.ImprimirFrenteVerso, OrientacaoToStr, StrToOrientacao), "Desabilitado"},
      {Ligar("ImprimirLocalRetiradaEntrega", danfe.ImprimirLocalRetiradaEntrega), "0"},
      {Ligar("MensagemIcmsDesonerado", danfe.MensagemIcmsDesonerado), "1"},
      {Ligar("ModeloDanfeXmlResumo", &danfe, &D::ModeloDanfeXmlResumo, &D::SetModeloDanfeXmlResumo), kAtual},
      {Ligar("EmailEmitente", danfe.EmailEmitente), kAtual},
      {Ligar("ImprimirVlrTotalDanfeSimplificado", danfe.ImprimirVlrTotalDanfeSimplificado), "1"},
      {Ligar("MensagemIcmsMonofasico", danfe.MensagemIcmsMonofasico), "1"},
      {Ligar("ExibirAcrescimoEDesconto", danfe.ExibirAcrescimoEDesconto), kAtual},
  };
}

// An absent key keeps the address already held, so a file needs to list just the addresses that
// differ.
std::vector<TChaveINI> ChavesDeEnderecos(TEnderecos& enderecos) {
  return {
      {Ligar("DownloadServidores", enderecos.DownloadServidores), kAtual},
      {Ligar("PortalProducao", enderecos.PortalProducao), kAtual},
      {Ligar("PortalHomologacao", enderecos.PortalHomologacao), kAtual},
      {Ligar("ServicoGTIN", enderecos.ServicoGTIN), kAtual},
      {Ligar("OAuth2Autorizacao", enderecos.OAuth2Autorizacao), kAtual},
      {Ligar("OAuth2Token", enderecos.OAuth2Token), kAtual},
  };
}

// Text for the "Repositorio" key, which is written but not read back by these tables; the kind
// itself travels under TipoCertificado. A certificate file, ckFile, has no case of its own and
// gets CURRENT_USER_STORE.
std::string_view Repositorio(TCertificadoKind tipo) {
  switch (tipo) {
    case TCertificadoKind::ckMemory: return "MEMORY_STORE";
    case TCertificadoKind::ckLocalMachine: return "LOCAL_MACHINE_STORE";
    case TCertificadoKind::ckActiveDiretory: return "ACTIVE_DIRECTORY_USER_STORE";
    case TCertificadoKind::ckSmartCard: return "SMART_CARD_USER_STORE";
    default: return "CURRENT_USER_STORE";
  }
}

}  // namespace

// Paths are bound to their fields, so that they are saved as they were set and the file can move with its folder.
std::vector<TChaveINI> TkmrCustomNFe::ChavesGerais() {
  // A certificate file needs no PIN, so none is kept.
  const auto pin = [this](std::string_view texto) {
    return std::string(TipoCertificado == TCertificadoKind::ckFile ? "" : texto);
  };
  // Rows are applied from top to bottom, and the order matters. TipoCertificado stands above
  // PinCode because pin looks at it. It stands below the certificate name because setting a name
  // may make the first GetVornalt call, which puts the kind back to ckFile. Defaults obtained from
  // a call, such as DiretorioLog(), are computed while the table is built, before any row is
  // applied.
  return {
      {Propriedade("DiretorioLogErro"), kAtual},
      {Ligar("DiretorioLog", diretorio_log_), DiretorioLog()},
      {Ligar("DiagnosticMode", DiagnosticMode), kAtual},
      {Ligar("CNPJ", CNPJ)},
      {Ligar("CaminhoCertificado", CaminhoCertificado)},
      Segredo(Ligar("SenhaCertificado", SenhaCertificado)),
      Lista(Propriedade("NomeCertificado")),
      {Propriedade("TipoCertificado")},
      {Propriedade("VersaoManual"), kAtual},
      {{"DiretorioTemplates", [this] { return diretorio_templates_; }, Propriedade("DiretorioTemplates").definir},
       "\\Templates"},
      {Ligar("DiretorioEsquemas", diretorio_esquemas_), "\\Esquemas"},
      {Ligar("ArquivoServidoresHom", arquivo_servidores_hom_), "nfeServidoresHom.ini"},
      {Ligar("ArquivoServidoresProd", arquivo_servidores_prod_), "nfeServidoresProd.ini"},
      {Propriedade("Ambiente"), "2"},
      {Ligar("ValidarEsquema", ValidarEsquemaAntesEnvio), "0"},
      {Ligar("IgnoreInvalidCertificates", IgnoreInvalidCertificates), "0"},
      Segredo({"PinCode", [=, this] { return pin(PinCode); }, [=, this](std::string_view t) { PinCode = pin(t); }}),
      {Ligar("ConexaoSegura", ConexaoSegura), "1"},
      {Ligar("Proxy", Proxy)},
      Segredo(Ligar("Senha", Senha)),
      {Ligar("Usuario", Usuario)},
      {Ligar("TimeOut", TimeOut), "0"},
      {Ligar("CaracteresRemoverAcentos", CaracteresRemoverAcentos), std::string(kCaracteresComAcento)},
      {Propriedade("UF"), "SP"},
      {Propriedade("DiretorioTemporario"), TkmrVornaltUtils::GetSpecialDirectories(TkmrVornaltUtils::kTemporaryFolder)},
      {Propriedade("ModoOperacao"), "Normal"},
      {Ligar("SalvarLogsEmDisco", SalvarLogsEmDisco), "1"},
      {Ligar("AnexarDanfePDF", AnexarDanfePDF), "1"},
      {Ligar("AtualizarArquivoServidores", AtualizarArquivoServidores), "1"},
      {Ligar("IdCSRT", IdCSRT)},
      Segredo(Ligar("CSRT", CSRT)),
      {Ligar("HttpLibs", HttpLibs)},
      {Ligar("ValidarSubreport", ValidarSubreport), "0"},
  };
}

void TkmrCustomNFe::ReadConfig(IniFile& ini) {
  FalhandoComo<EkmrNFeConfigException>(kErroAoCarregar, [&] {
    LerChaves(ini, SectionINI, ChavesGerais());
    // Removes a PIN left in the content when the certificate is a file. The test needs the kind
    // that was just loaded, so it follows the general keys. Changing ini here is what makes
    // LoadConfig write the file back.
    if (TipoCertificado == TCertificadoKind::ckFile && !ini.ReadString(SectionINI, "PinCode").empty()) {
      ini.WriteString(SectionINI, "PinCode", "");
    }
    // Built after the general keys, so the converter receives the DiretorioLogErro that was just
    // loaded.
    LerChaves(ini, "MAIL", ChavesDeEmail(EmailSettings, DiretorioLogErro()));
    LerChaves(ini, "DANFE", ChavesDoDanfe(DanfeSettings, DanfeSimplificado));
    LerChaves(ini, "ENDERECOS", ChavesDeEnderecos(Enderecos));
  });
}

void TkmrCustomNFe::WriteConfig(IniFile& ini) {
  FalhandoComo<EkmrNFeConfigException>(kErroAoSalvar, [&] {
    // Runs before the general table is built, since it may create the service component and has to
    // put TipoCertificado back afterwards.
    GravarCertificado(ini);
    std::vector<TChaveINI> gerais = ChavesGerais();
    // An empty state would not load again.
    std::erase_if(gerais, [this](const TChaveINI& chave) {
      // The certificate's path and password have just been written by GravarCertificado. Writing
      // the properties too could replace them with empty texts.
      return IsOneOf(chave.valor.nome, {"CaminhoCertificado", "SenhaCertificado"}) ||
             (chave.valor.nome == "UF" && uf_.empty());
    });
    GravarChaves(ini, SectionINI, gerais);
    GravarChaves(ini, "DANFE", ChavesDoDanfe(DanfeSettings, DanfeSimplificado));
    GravarChaves(ini, "MAIL", ChavesDeEmail(EmailSettings, DiretorioLogErro()));
    GravarChaves(ini, "ENDERECOS", ChavesDeEnderecos(Enderecos));
  });
}

// The file that the service component holds, which may be one that the property has since lost.
void TkmrCustomNFe::GravarCertificado(IniFile& ini) {
  // Read before GetVornalt, which sets the property to ckFile when it creates the component. With
  // ckSmartCard and no component yet, the property becomes ckFile on the next line and is then
  // restored, and "SMART_CARD_USER_STORE" is written.
  const TCertificadoKind tipo = TipoCertificado;
  vornalt::CertificateChoice certificado = GetVornalt().HttpSettings.Certificate;
  TipoCertificado = tipo;
  ini.WriteString(SectionINI, "Repositorio", Repositorio(tipo));
  // With no file in use, the path and password already in ini stay as they are.
  if (certificado.File.empty()) return;
  GravarChaves(
      ini, SectionINI,
      {{Ligar("CaminhoCertificado", certificado.File)}, Segredo(Ligar("SenhaCertificado", certificado.Password))});
}

TConfigINI& TkmrCustomNFe::ConfigINI() {
  // Until a load or save has chosen a file, the default one is resolved here on first use and kept
  // from then on.
  return config_ini_ ? *config_ini_ : config_ini_.emplace(GetNomeArquivoConfig(""));
}

void TkmrCustomNFe::LoadConfig(std::string_view config_file) {
  const std::string arquivo = GetNomeArquivoConfig(config_file);
  // Tested before config_ini_ changes, so a missing file leaves the earlier choice in force.
  if (!FileExists(arquivo)) {
    throw EkmrConfigINIException(Fmt("Arquivo %s não foi encontrado", arquivo), DiretorioLogErro());
  }
  TConfigINI& config = config_ini_.emplace(arquivo);
  IniFile ini = FalhandoComo<EkmrNFeConfigException>(kErroAoCarregar, [&] { return config.Ler(); });
  // The text before and after reading is compared so that an ordinary load does not write to the
  // file. It is rewritten when ReadConfig changed it, as when it empties a PIN.
  const std::string antes = ini.Text();
  ReadConfig(ini);
  if (ini.Text() != antes) FalhandoComo<EkmrNFeConfigException>(kErroAoCarregar, [&] { config.Gravar(ini); });
}

void TkmrCustomNFe::SaveConfig(std::string_view config_file) {
  // A name given here also becomes the file for later saves without a name. Without one, the
  // current choice is used, which after a load from an IniFile object is memory and not a file.
  TConfigINI& config = config_file.empty() ? ConfigINI() : config_ini_.emplace(GetNomeArquivoConfig(config_file));
  // The present content is read first and updated, so sections and keys that the tables do not
  // know survive the save.
  IniFile ini = FalhandoComo<EkmrNFeConfigException>(kErroAoSalvar, [&] { return config.Ler(); });
  WriteConfig(ini);
  FalhandoComo<EkmrNFeConfigException>(kErroAoSalvar, [&] { config.Gravar(ini); });
}

void TkmrCustomNFe::LoadConfig(IniFile* ini_content) {
  if (ini_content == nullptr) {
    throw EkmrConfigINIException("O parâmetro não pode ser nil para realizar o LoadConfig", DiretorioLogErro());
  }
  // Drops the file chosen earlier, so that a later SaveConfig without a name does not overwrite it
  // with settings that came from elsewhere.
  config_ini_ = TConfigINI();
  // The caller's object may be changed: a PIN stored beside a certificate file is emptied in it.
  ReadConfig(*ini_content);
}

void TkmrCustomNFe::SaveConfig(IniFile* ini_content) {
  if (ini_content == nullptr) {
    throw EkmrConfigINIException("O parâmetro não pode ser nil para realizar o SaveConfig", DiretorioLogErro());
  }
  // As in the matching LoadConfig, the component is no longer tied to a file afterwards.
  config_ini_ = TConfigINI();
  WriteConfig(*ini_content);
}

void TkmrCustomNFe::CheckConfig() {
  // The first condition that fails throws, so the order below decides which problem the user sees.
  // Messages are built even when the condition holds.
  const auto exigir = [this](bool condicao, const ExceptionMessage& mensagem) {
    if (!condicao) throw EkmrNFeException(mensagem, DiretorioLogErro());
  };
  exigir(!uf_.empty(), "O campo UF está vazio.");
  exigir(!CNPJ.empty(), "O campo CNPJ está vazio.");
  // The length counts punctuation too: "00.000.000/0000-00" has 18 characters and is refused,
  // while its 14 digits alone pass.
  exigir(Length(CNPJ) == 11 || Length(CNPJ) == 14,
         Fmt("CNPJ deve conter 14 dígitos ou 11 dígitos quando for CPF. %s", CNPJ));
  exigir(GarantirPasta(DiretorioLog()), Fmt("O diretório para salvar os Logs, é inválido. %s", DiretorioLog()));
  // The homologation file is required in either environment, the production file just when
  // Ambiente is akProducao.
  exigir(FileExists(ArquivoServidoresHom()),
         Fmt("Caminho dos servidores de Homologação inválido. %s", ArquivoServidoresHom()));
  exigir(Ambiente != TAmbienteKind::akProducao || FileExists(ArquivoServidoresProd()),
         Fmt("Caminho dos servidores de Produção inválido. %s", ArquivoServidoresProd()));
}

void TkmrCustomNFe::ValidarConfiguracaoEmail() {
  // Each pair holds a field name and whether it is missing. Port 0 counts as missing, which is
  // also what loading gives when the key is absent. With OAuth2 the password may be empty.
  const std::pair<std::string_view, bool> campos[] = {
      {"ServidorSmtp", EmailSettings.ServidorSmtp.empty()},
      {"Porta", EmailSettings.Porta == 0},
      {"Usuário", EmailSettings.Usuario.empty()},
      {"Senha", EmailSettings.Senha.empty() && !EmailSettings.UseOAuth2},
      {"Assunto", EmailSettings.Assunto.empty()},
      {"Mensagem", EmailSettings.Mensagem.empty()},
  };
  for (const auto& [nome, vazio] : campos) {
    if (vazio) {
      throw EkmrNFeException(Fmt("O campo %s da configuração de e-mail está vazio.", nome), DiretorioLogErro());
    }
  }
}

}  // namespace kmr::nfe
