#include "control/local/kmrKestrumLocal.h"

#include <utility>

#include "control/kmrKestrumClientException.h"
#include "control/local/Vigencia.h"
#include "control/local/kmrKestrumLocalConversorEntrada.h"
#include "nfe/src/common/utils/Conversoes.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/StringList.h"
#include "service/plugin/kmrKestrumNFeFactory.h"
#include "service/utils/DataDeEmissao.h"
#include "service/utils/PacoteDaNota.h"
#include "service/utils/ResultadoDoLote.h"
#include "service/utils/kmrKestrumGUIUtils.h"
#include "service/utils/kmrKestrumNFeUtils.h"

namespace kmr::control {

using namespace platform;
using namespace service;

namespace {

// As "vm50a" for "pl_008i2".
std::string NomeDoManual(std::string_view versao_esquema) {
  const nfe::TVersaoManual manual = nfe::VersaoEsquemaToVersaoManual(nfe::StrToVersaoEsquema(versao_esquema));
  return "vm" + RemoveChars(nfe::VersaoManualToStr(manual), ".");
}

std::string Relatorio(std::string_view resultado, bool json) {
  const auto registro = KestrumNFePluginFactory().Create<TqbProduct>("PD_KestrumNFe");
  (*registro)["Resultado"].SetAsString(resultado);
  return TkmrKestrumGUIUtils::FormatKestrumGUIResponse(*registro, json);
}

}  // namespace

TkmrKestrumLocal::TkmrKestrumLocal(std::string_view diretorio_templates, std::string_view diretorio_esquemas,
                                   std::string_view diretorio_regras, std::string_view diretorio_log_erro)
    : diretorio_templates_(diretorio_templates),
      diretorio_esquemas_(diretorio_esquemas),
      diretorio_regras_(diretorio_regras),
      diretorio_log_erro_(diretorio_log_erro),
      tabela_aliquotas_(diretorio_regras_ + "Aliquota ICMS por Estado.ini"),
      arquivo_certificado_(Concat(diretorio_esquemas, kArquivoCertificado)),
      kestrum_(engine::CoKestrum::Create()) {}

std::string TkmrKestrumLocal::ValidarXml(std::string_view documento, bool json, std::string_view script) {
  TLote lote = Normalizar(documento);
  Pacotes = {.lote = {.julgador = lote.julgador, .em_vigor = lote.em_vigor}, .notas = lote.pacotes};
  const std::string parametros = ConfigurarMotor(lote);
  ConferirArquivos();
  try {
    const std::string compilado = kestrum_->Compilar(script);
    const std::string resposta = ComFalhasDaConversao(
        lote.arvore.Native() ? kestrum_->ExecutarCompilado(compilado, std::move(lote.arvore), parametros)
                             : kestrum_->ExecutarCompilado(compilado, lote.xml, parametros),
        lote.falhas);
    return Relatorio(RotularNotas(resposta, lote.ids), json);
  } catch (const std::exception& erro) {
    throw EkmrKestrumClientLocalScriptInvalidoException(
        Concat("Ocorreu um erro durante a execução do script. Erro: ", platform::UserMessage(erro)));
  }
}

TkmrKestrumLocal::TLote TkmrKestrumLocal::Normalizar(std::string_view entrada) const {
  TkmrKestrumLocalConversorEntrada conversor{.DiretorioTemplates = diretorio_templates_,
                                             .DiretorioEsquemas = diretorio_esquemas_,
                                             .DiretorioLogErro = diretorio_log_erro_,
                                             .CaminhoArquivoVigencia = Concat(diretorio_regras_, kArquivoVigencia),
                                             .CaminhoCertificado = arquivo_certificado_,
                                             .SenhaCertificado = SenhaCertificado};
  try {
    conversor.Processa(entrada);
  } catch (const nfe::EkmrCertStoreException&) {
    throw EkmrKestrumClientValidarException("Certificado informado no campo NomeCertificado é inválido");
  }

  std::vector<TNotaParaPacote> datas;
  const auto datar = [&](XmlNode nota) { datas.push_back(NotaParaPacote(nota)); };
  // Without this, a document of another kind would get an empty report and no rejection.
  auto ids = conversor.Arvore.Native() ? TkmrKestrumNFeUtils::GetIDsNotas(conversor.Arvore, conversor.Xml, datar)
                                       : std::nullopt;
  if (!ids) {
    conversor.Arvore = {};
    datas.clear();
    ids = TkmrKestrumNFeUtils::GetIDsNotasXPath(conversor.Xml, datar);
  }
  if (ids->empty()) throw Exception("Não foi encontrada nenhuma NF-e no arquivo.");

  // Each note is judged by the package of its own layout and day; the notes of a text were all written by the
  // package of the first, which judges them all.
  TPacotesPorNota pacotes;
  if (datas.size() > 1 && conversor.TipoEntrada == enumTipoEntrada::teXML) {
    const TPacoteDaNota primeira{
        .manual = NomeDoManual(conversor.VersaoEsquema),
        .pacotes = {.julgador = conversor.VersaoEsquema, .em_vigor = conversor.VersaoEsquemaEmVigor}};
    pacotes = BuscarPacotesDasNotas(conversor.CaminhoArquivoVigencia, datas, diretorio_esquemas_, primeira,
                                    diretorio_log_erro_);
  }
  std::string falhas = FalhasDosCortes(conversor.Cortes) + FalhasDasNotas(conversor.Falhas) + FalhasDasDatas(datas);
  if (ForaDoUtf8) falhas += FalhasForaDoUtf8(ids->size());
  const bool xml = conversor.TipoEntrada == enumTipoEntrada::teXML;
  std::string julgador =
      xml ? JulgadorDoLeiaute(conversor.VersaoManual, conversor.VersaoEsquema) : conversor.VersaoEsquema;
  return {std::move(conversor.Xml),       std::move(conversor.Arvore), conversor.VersaoEsquema, std::move(julgador),
          conversor.VersaoEsquemaEmVigor, std::move(pacotes),          std::move(*ids),         std::move(falhas)};
}

std::string TkmrKestrumLocal::ConfigurarMotor(const TLote& lote) {
  const std::string& versao_esquema = lote.versao_esquema;
  const std::string manual = NomeDoManual(versao_esquema);
  kestrum_->SetPathXsd(Concat(diretorio_esquemas_, manual, "/PLS/", versao_esquema, "/"));
  kestrum_->SetPathScript(diretorio_regras_);
  kestrum_->SetMappingXsdFileName(JoinPath(diretorio_esquemas_, manual + "/MappingKestrum.txt"));

  StringList parametros;
  parametros.SetValue("Versao", versao_esquema);
  parametros.SetValue("versaomanual", manual);
  parametros.SetValue("TabelaAliquotaPorEstado", tabela_aliquotas_);
  parametros.SetValue("PathDicionarioPattern", diretorio_esquemas_ + "\\DicionarioPattern\\");
  parametros.SetValue("ValidarAssinatura", "false");
  parametros.SetValue("PacotesDasNotas", PacotesParaOMotor(lote.pacotes, versao_esquema));
  return parametros.Text();
}

void TkmrKestrumLocal::ConferirArquivos() const {
  for (const std::string& arquivo : {kestrum_->MappingXsdFileName(), tabela_aliquotas_, arquivo_certificado_})
    if (!FileExists(arquivo)) throw Exception(Fmt("O arquivo não existe: \"%s\"", arquivo));
  for (const std::string& diretorio : {diretorio_esquemas_, diretorio_templates_, diretorio_regras_})
    if (!DirectoryExists(diretorio)) throw Exception(Fmt("O diretório não existe: \"%s\"", diretorio));
}

std::string RotularNotas(std::string_view resposta_do_motor, const std::vector<std::string>& ids) {
  const std::string resposta = ReplaceEach(resposta_do_motor, {{Concat(kDelimitadorHandle, kDelimitador), kDelimitador},
                                                               {kDelimitadorHandle, kDelimitador}});
  std::vector<std::string_view> blocos = Split(resposta, kDelimitador);
  if (blocos.back().empty()) blocos.pop_back();
  if (blocos.size() < ids.size()) throw Exception(Fmt("Há %d notas e apenas %d respostas.", ids.size(), blocos.size()));

  std::string resultado;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (!TrimView(blocos[i]).empty()) AcrescentarNota(resultado, ids[i], blocos[i]);
  return resultado;
}

}  // namespace kmr::control
