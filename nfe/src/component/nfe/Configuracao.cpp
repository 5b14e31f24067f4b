// The settings that TkmrNFe adds to its base's, and the request to the update service.

#include "backends/vornalt/kmrVornalt.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"

namespace kmr::nfe {

using namespace platform;

namespace {

constexpr std::string_view kSecaoPadrao = "NFE";
constexpr std::string_view kPastaXmlDestinatario = "XmlDestinatario/";
constexpr std::string_view kPastaDownloads = "Downloads/";

}  // namespace

TkmrNFe::TkmrNFe() {
  AnexarDanfePDF = true;
  AtualizarArquivoServidores = true;
  DiagnosticMode = true;
}

void TkmrNFe::SetVersaoManual(TVersaoManual versao) {
  TkmrCustomNFe::SetVersaoManual(versao);
  RefreshNFeData();
}

std::string TkmrNFe::DiretorioXmlDestinatario() {
  return ResolverCaminho(diretorio_xml_destinatario_.empty() ? kPastaXmlDestinatario : diretorio_xml_destinatario_);
}

void TkmrNFe::SetDiretorioXmlDestinatario(std::string_view pasta) {
  diretorio_xml_destinatario_ = CriarPasta(pasta, kPastaXmlDestinatario);
}

std::string TkmrNFe::DiretorioDownloads() {
  return ResolverCaminho(diretorio_downloads_.empty() ? kPastaDownloads : diretorio_downloads_);
}

void TkmrNFe::SetDiretorioDownloads(std::string_view pasta) {
  diretorio_downloads_ = CriarPasta(pasta, kPastaDownloads);
}

void TkmrNFe::RefreshNFeData() {
  // Without its own list an environment has none: the other's would send a note to the wrong place.
  const std::string servidores = ArquivoServidores();
  nfe_data_ = {.ArquivoServidoresHom = ArquivoServidoresHom(),
               .ArquivoServidoresProd = ArquivoServidoresProd(),
               .ServersIni = FileExists(servidores) ? GetServersIni() : nullptr,
               .ServersIniFileName = servidores,
               .Ambiente = Ambiente,
               .DiretorioLog = DiretorioLog(),
               .ValidarEsquemaAntesEnvio = ValidarEsquemaAntesEnvio,
               .IgnoreInvalidCertificates = IgnoreInvalidCertificates,
               .TimeOut = TimeOut,
               .DiretorioEsquemas = DiretorioEsquemas(),
               .DiretorioTemplates = DiretorioTemplates(),
               .NomeCeritificado = NomeCertificado().Text(),
               .VersaoManual = VersaoManual(),
               .AmbienteStr = AmbienteToStr(Ambiente),
               .LocalCode = GetLocalCode(),
               .UF = UF(),
               .CNPJ = CNPJ,
               .ModoOperacao = ModoOperacao};
}

void TkmrNFe::PushConfigToEvents() {
  TkmrNFeEventos& eventos = GetNFeEventos();
  eventos.CNPJ = CNPJ;
  eventos.UF = UF();
  eventos.UFWS = UF();
  eventos.VersaoProduto = Versao();
  eventos.VersaoManual = VersaoManual();
  eventos.Ambiente = Ambiente;
  eventos.ModoOperacao = ModoOperacao;
  eventos.ValidarEsquemaAntesEnvio = ValidarEsquemaAntesEnvio;
  eventos.ArquivoServidoresHom = ArquivoServidoresHom();
  eventos.ArquivoServidoresProd = ArquivoServidoresProd();
  eventos.DiretorioEsquemas = DiretorioEsquemas();
  eventos.DiretorioTemplates = DiretorioTemplates();
  eventos.DiretorioLog = DiretorioLog();
  eventos.DiretorioXmlDestinatario = DiretorioXmlDestinatario();
  eventos.DiretorioDownloads = DiretorioDownloads();
  eventos.DiretorioTemporario = DiretorioTemporario();
  eventos.AnexarDanfePDF = AnexarDanfePDF;
  eventos.ImpressaoCCeSettings.QtdeCopias = DanfeSettings.QtdeCopias;
  eventos.ImpressaoCCeSettings.LogotipoEmitente = DanfeSettings.LogotipoEmitente;
  eventos.ImpressaoCCeSettings.ModeloRTM = DanfeSettings.ModeloRTMCCe;
  eventos.ImpressaoCCeSettings.LineDelimiter = DanfeSettings.LineDelimiter;
  eventos.OnXmlCanDestinatario = PorReferencia(OnXmlCanDestinatario);
  eventos.OnDownloadNFe = PorReferencia(OnDownloadNFe);
  eventos.OnEscolherArquivo = PorReferencia(OnEscolherArquivo);
  eventos.OnLog = PorReferencia(OnLog);
}

void TkmrNFe::Obsoleto(Texto metodo, Texto substituto) {
  throw EkmrNFeDeprecatedException(
      Concat("O método ", metodo, " está obsoleto.", substituto.empty() ? "" : " Utilize: ", substituto),
      DiretorioLogErro());
}

std::vector<TChaveINI> TkmrNFe::ChavesProprias() {
  using Eu = TkmrNFe;
  return {
      {Ligar("MaxSizeLoteEnvio", MaxSizeLoteEnvio), "500"},
      {Ligar("DiretorioXmlDestinatario", this, &Eu::DiretorioXmlDestinatario, &Eu::SetDiretorioXmlDestinatario),
       kAtual},
      {Ligar("DiretorioDownloads", this, &Eu::DiretorioDownloads, &Eu::SetDiretorioDownloads), kAtual},
  };
}

std::vector<TPropriedade> TkmrNFe::Propriedades() {
  std::vector<TPropriedade> propriedades = TkmrCustomNFe::Propriedades();
  for (TChaveINI& chave : ChavesProprias()) propriedades.push_back(std::move(chave.valor));
  return propriedades;
}

void TkmrNFe::ReadConfig(IniFile& ini) {
  if (SectionINI.empty()) SectionINI = kSecaoPadrao;
  TkmrCustomNFe::ReadConfig(ini);
  LerChaves(ini, SectionINI, ChavesProprias());
}

void TkmrNFe::WriteConfig(IniFile& ini) {
  if (SectionINI.empty()) SectionINI = kSecaoPadrao;
  TkmrCustomNFe::WriteConfig(ini);
  GravarChaves(ini, SectionINI, ChavesProprias());
}

void TkmrNFe::CheckConfig() {
  TkmrCustomNFe::CheckConfig();
  if (const std::string pasta = DiretorioXmlDestinatario(); !GarantirPasta(pasta)) {
    throw EkmrNFeCheckParams(Fmt("O caminho configurado para salvar o XMLDestinatario é inválido. %s", pasta),
                             DiretorioLogErro());
  }
  if (MaxSizeLoteEnvio < 1) {
    throw EkmrNFeCheckParams("O tamanho máximo para o lote está com valor menor que um.", DiretorioLogErro());
  }
}

void TkmrNFe::ValidarParametrosAtualizacao(std::string_view versao) {
  const auto exigir = [this](bool condicao, const ExceptionMessage& mensagem) {
    if (!condicao) throw EkmrNFeAutoUpdaterException(mensagem, DiretorioLogErro());
  };
  exigir(!TrimView(versao).empty(), "Favor preencher o parâmetro aVersao");
  exigir(ValidarVersao(versao), "Parâmetro aVersao com valor inválido.");
  exigir(FileExists(ArquivoServidores()),
         Fmt("Caminho do arquivo de servidor de %s inválido. %s",
             Ambiente == TAmbienteKind::akProducao ? "Produção" : "Homologação", ArquivoServidores()));
  exigir(DirectoryExists(DiretorioEsquemas()), Fmt("Caminho da pasta Esquemas inválido. %s", DiretorioEsquemas()));
  exigir(DirectoryExists(DiretorioTemplates()), Fmt("Caminho da pasta Templates inválido. %s", DiretorioTemplates()));
}

bool TkmrNFe::AtualizarVersao(std::string_view versao, const TAutoUpdaterNFeOptions& opcoes) {
  using enum TAutoUpdaterNFeOption;
  constexpr int kSemLimiteDeTempo = 1'000'000'000;
  ValidarParametrosAtualizacao(versao);

  const auto marcada = [&](TAutoUpdaterNFeOption opcao) { return std::string(opcoes.contains(opcao) ? "1" : "0"); };
  StringList conteudo;
  conteudo.Add("pastaEsquemas=" + diretorio_esquemas_);
  conteudo.Add("pastaTemplates=" + diretorio_templates_);
  conteudo.Add("pastaInis=" + ExtractFilePath(ArquivoServidores()));
  conteudo.Add("reiniciarAplicacao=" + marcada(auNFeReiniciarAplicacao));
  conteudo.Add("naoAtualizarRTMs=" + marcada(auNFeNaoAtualizarRTMs));
  conteudo.Add("naoMostrarProgresso=" + marcada(auNFeNaoMostrarProgresso));
  const std::string resposta = RequestAutoUpdater(versao, "NFE", conteudo.Text(), "GET", "http://127.0.0.1:3210",
                                                  kSemLimiteDeTempo, CurrentProcessId());
  return !resposta.empty();
}

std::string TkmrNFe::RequestAutoUpdater(std::string_view versao, std::string_view documento, std::string_view content,
                                        std::string_view method, std::string_view url, int timeout, std::int64_t pid) {
  return vornalt::TkmrVornalt::RequestAutoUpdaterLocal(versao, documento, content, method, url, timeout, pid);
}

}  // namespace kmr::nfe
