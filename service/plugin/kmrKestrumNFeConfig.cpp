#include "service/plugin/kmrKestrumNFeConfig.h"

#include <algorithm>
#include <filesystem>

#include "infra/kmrBoxException.h"
#include "nfe/src/common/utils/Pastas.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::service {

using namespace platform;

namespace {

enum class TUse { kRequired, kOptional, kSecret };
using enum TUse;

// What a value must be, beyond a text.
enum class TValue { kText, kSchemaFolder, kFlag, kCount };
using enum TValue;

struct TSetting {
  std::string_view key;
  std::string_view section;
  TUse use;
  std::string_view display;  // without commas
  TValue value = kText;
};

constexpr TSetting kSettings[] = {
    {"PathXsd", "KestrumNFE", kRequired, "Caminho XSD", kSchemaFolder},
    {"PathScript", "KestrumNFE", kRequired, "Caminho Scripts"},
    {"MappingFileName", "KestrumNFE", kRequired, "Caminho Arquivo Map"},
    {"TabelaAliquotaPorEstado", "KestrumNFE", kRequired, "Caminho para a tabela de aliquota por estado"},
    {"SalvarXML", "KestrumNFE", kRequired, "Flag para verificar se vai inserir o XML no banco", kFlag},
    {"NomeCertificado", "KestrumNFE", kRequired, "Certificado para assinar o xml ao ser convertido"},
    {"PathScriptEsquema", "KestrumNFeEsquemas", kRequired, "Path dos scripts de tradução de esquema"},
    {"PathDicionarioPattern", "KestrumNFeEsquemas", kRequired, "Path dos arquivos DicionarioPattern"},
    {"BdXsdFileName", "BancoDeDados", kRequired, "Arquivo XSD com a estrtutura do banco"},
    {"TemplatePascalScript", "BancoDeDados", kRequired, "Arquivo Template de pascal scripts"},
    {"TemplatePascalScriptDownload", "BancoDeDados", kRequired,
     "Arquivo Template de pascal scripts para uso do Kestrum Local"},
    {"UrlHelper", "Helper", kRequired, "Url do Helper"},
    {"UtilizarHelper", "Helper", kRequired, "Param boolean para utilizar ou nao o helper", kFlag},
    {"UrlTelemetria", "Telemetria", kRequired, "Url da Telemetria"},
    {"UtilizarTelemetria", "Telemetria", kRequired, "Param boolean para utilizar ou nao a telemetria", kFlag},
    {"QuantidadeExibicoes", "Auditoria", kRequired, "Quantidade de exibições a ser mostrada", kCount},
    {"AssuntoEmail", "Auditoria", kRequired, "Assunto que será enviado no e-mail"},
    {"CaminhoHTMLMensagemEmail", "Auditoria", kRequired, "Conteudo que será enviado"},
    {"CaminhoDiretorioAuditoriaPadrao", "Auditoria", kRequired,
     "Caminho do diretório padrão que é utilizado para realizar a auditoria exemplo."},
    {"LoginAuditoria", "Auditoria", kOptional, "Usuário cujas regras a auditoria aplica"},
    {"SenhaAuditoria", "Auditoria", kSecret, "Senha do usuário da auditoria"},
    {"UrlImagensAuditoria", "Auditoria", kOptional, "Url das imagens do relatório"},
    {"DatabaseCobranca", "BancoDeDados", kOptional, "Banco de dados da cobrança"},
    {"UsuarioCobranca", "BancoDeDados", kOptional, "Usuário do banco da cobrança"},
    {"SenhaCobranca", "BancoDeDados", kSecret, "Senha do banco da cobrança"},
    {"UsuarioTelemetria", "Telemetria", kOptional, "Usuário da telemetria"},
    {"TokenTelemetria", "Telemetria", kSecret, "Token da telemetria"},
    {"AgenciaCedente", "Auditoria", kOptional, "Agência do cedente"},
    {"ContaCedente", "Auditoria", kOptional, "Conta do cedente"},
    {"UrlLogotipoBoleto", "Auditoria", kOptional, "Url do logotipo do boleto"},
    {"UrlImagensBoleto", "Auditoria", kOptional, "Url das imagens do boleto"},
    {"RodapeBoleto", "Auditoria", kOptional, "Rodapé do boleto"},
    {"UrlArmazenamento", "KestrumNFE", kOptional, "Url do armazenamento S3 dos XML (vazia: a pasta Armazenamento)"},
    {"RegiaoArmazenamento", "KestrumNFE", kOptional, "Região do armazenamento"},
    {"BucketArmazenamento", "KestrumNFE", kOptional, "Bucket do armazenamento"},
    {"ChaveArmazenamento", "KestrumNFE", kOptional, "Identificador da chave de acesso ao armazenamento"},
    {"SegredoArmazenamento", "KestrumNFE", kSecret, "Segredo da chave de acesso ao armazenamento"},
    {"UrlPublicaArmazenamento", "KestrumNFE", kOptional, "Prefixo do endereço público dos XML armazenados"},
    {"CaminhoDiretorioUpload", "Auditoria", kOptional, "Pasta dos arquivos enviados (vazia: arquivosbinario)"},
    {"LicencaAuditoria", "Auditoria", kOptional, "Conta em que as auditorias são cobradas"},
    {"NomeCedente", "Auditoria", kOptional, "Nome do cedente"},
    {"BancoCedente", "Auditoria", kOptional, "Código do banco do cedente"},
    {"CarteiraCedente", "Auditoria", kOptional, "Carteira do cedente"},
};

// Whether the folder holds a schema package as set-up installs one: <manual>/PLS/<package>/ with an XSD in it.
bool HoldsASchemaPackage(const std::string& folder) {
  std::error_code error;
  for (const auto& manual : std::filesystem::directory_iterator(folder, error)) {
    for (const auto& package : std::filesystem::directory_iterator(manual.path() / "PLS", error)) {
      for (const auto& file : std::filesystem::directory_iterator(package.path(), error)) {
        if (file.path().extension() == ".xsd") return true;
      }
    }
  }
  return false;
}

}  // namespace

std::string TbzKestrumNFeConfig::ProblemWith(std::string_view key, std::string_view value) const {
  const auto setting = std::ranges::find_if(kSettings, [&](const TSetting& each) { return SameText(each.key, key); });
  if (setting == std::end(kSettings) || value.empty()) return {};
  switch (setting->value) {
    case kText: return {};
    case kSchemaFolder: {
      const std::string folder = nfe::ResolverCaminho(value);
      if (!DirectoryExists(folder)) return Format("A pasta %s não existe.", folder);
      if (HoldsASchemaPackage(folder)) return {};
      return Format("A pasta %s não tem pacotes de esquemas: ela deve ter um por pasta, como vm60/PLS/pl_010b/.",
                    folder);
    }
    case kFlag:
      if (value == "true" || value == "false") return {};
      return Format("O campo %s aceita true ou false, e não \"%s\".", setting->key, value);
    case kCount:
      if (TryStrToInt(value).value_or(-1) >= 0) return {};
      return Format("O campo %s aceita um número inteiro, de 0 em diante, e não \"%s\".", setting->key, value);
  }
  return {};
}

void TbzKestrumNFeConfig::Setup() {
  TkmrPluginCfgDelimited::Setup();
  LineDelimiter = "\\,";
  PluginName = kPluginName;
  for (const TSetting& setting : kSettings) {
    Dictionary.Add(setting.key, Format("Section=%s,Kind=%s,Display=%s,Required=%s", setting.section,
                                       setting.use == kSecret ? "PASSWORD" : "TEXT", setting.display,
                                       setting.use == kRequired ? "TRUE" : "FALSE"));
  }
}

TbzKestrumNFeConfig& GetKestrumNFeConfig() {
  auto* config = TkmrSingleton::Existing<TbzKestrumNFeConfig>();
  if (!config) throw EqbException("KestrumNFe ainda não inicializado.");
  return *config;
}

}  // namespace kmr::service
