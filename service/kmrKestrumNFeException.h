#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "infra/kmrException.h"

namespace kmr::service {

// The root of the service's failures. Making one writes to the service log and to "KestrumNFe_exception.log" in the
// host program's folder; when either fails, that failure is thrown in its place.
class EkmrKestrumNFeException : public EkmrException {
 public:
  explicit EkmrKestrumNFeException(const platform::ExceptionMessage& message)
      : EkmrKestrumNFeException(platform::ExceptionClass{"EkmrKestrumNFeException"}, message) {}

 protected:
  EkmrKestrumNFeException(platform::ExceptionClass thrown, const platform::ExceptionMessage& message);
};

// What `action` returns. Any failure of it becomes an E with `prefix` followed by the failure's message.
template <class E, class Action>
decltype(auto) WrapFailure(std::string_view prefix, const Action& action) {
  try {
    return action();
  } catch (const std::exception& error) {
    throw E(std::string(prefix) + platform::UserMessage(error));
  }
}

// Writes a failure whose words are meant for the log, and not for the client, to the service log.
void LogCause(const std::exception& cause);

// What `action` returns. A `Hidden` failure of it goes to the log, and becomes an E with `message` alone.
template <class E, class Hidden, class Action>
decltype(auto) HideFailure(std::string_view message, const Action& action) {
  try {
    return action();
  } catch (const Hidden& cause) {
    LogCause(cause);
    throw E(message);
  }
}

// The rules database could not be reached. Any step that needed it answers so, in place of its own words, which would
// blame the request.
KMR_EXCEPTION(EkmrKestrumNFeBancoInacessivelException, EkmrKestrumNFeException);
inline constexpr std::string_view kBancoInacessivel =
    "Não foi possível conectar ao banco de dados de regras. Tente novamente em instantes.";
// Followed by the cause, when the server took the call and left it unanswered: trying again at once would not help.
inline constexpr std::string_view kBancoSemResposta = "O banco de dados de regras não pôde ser usado. ";
// Follows the cause when the server was cut off or silent while it committed a change, which may then stand: made again
// at once, it could be made twice.
inline constexpr std::string_view kAlteracaoIncerta = "A alteração pode ter sido gravada; confira antes de repetir.";
// Follows the cause when a save waited for another one of its kind, which the server left unanswered.
inline constexpr std::string_view kGravacaoSemResposta =
    "Outra gravação do mesmo tipo espera há mais de 30 s pelo servidor de banco de dados, que não responde. Se ele "
    "continuar sem responder, pare-o com \"kestrum-database --parar\" (ou verifique o servidor indicado nas "
    "configurações) e tente de novo.";

// The rules database refused a change, since another one made at the same time stood in its way; made again, it may
// succeed.
KMR_EXCEPTION(EkmrKestrumNFeConflitoBDException, EkmrKestrumNFeException);
inline constexpr std::string_view kConflitoNoBanco =
    "O banco de dados de regras recusou a alteração por outra feita ao mesmo tempo. Tente novamente.";

// The billing database failed. Its own words, which name its files and procedures, go to the log alone.
KMR_EXCEPTION(EkmrKestrumNFeBancoDeCobrancaException, EkmrKestrumNFeException);
inline constexpr std::string_view kFalhaDaCobranca =
    "Não foi possível acessar o banco de dados de cobrança. Tente novamente em instantes.";

// The rules database refused a statement. Its own words, which name its tables and constraints, go to the log alone.
inline constexpr std::string_view kRecusaDoBanco = "O banco de dados de regras recusou a operação.";

// What `action` returns. Any failure of it, but an unreachable database, becomes an E with `message` alone.
template <class E, class Action>
decltype(auto) ReplaceFailure(std::string_view message, const Action& action) {
  try {
    return action();
  } catch (const EkmrKestrumNFeBancoInacessivelException&) {
    throw;
  } catch (const std::exception&) {
    throw E(message);
  }
}

// Each names the step that failed.
KMR_EXCEPTION(EkmrKestrumNFePesquisarRegrasBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeEncontrarProdutoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeVerificarDuplicidadeRegraBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeListarFuncoesUsuarioBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadHandleUsuarioBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadMaxIdProdutoUsuarioBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrVWConsultaRegrasBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrVWConsultaHandleProdutoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrVWConsultaGrupoUsuarioBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrVersaoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeGrupoBDCheckParamsException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeDuplicidadeGrupoBDCheckParamsException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeHandleInexistenteGrupoBDCheckParamsException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeGrupoInexistenteBDCheckParamsException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrFuncoesUsuarioBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrUsuarioBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrUsuario_TkmrProdutoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrRegraBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrProdutoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrRegraProdutoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeSaveTkmrUsuario_TkmrProdutoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeSaveTkmrUsuarioBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeSaveTkmrRegraBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeCheckParamsSaveRegraBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeSaveTkmrProdutoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeAtualizarProdutoExceptionException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeDuplicidadeProdutoBDCheckParamsException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeHandleInexistenteProdutoBDCheckParamsException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeCheckParamsPesquisarRegraBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeUsuarioInexistenteBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrGrupoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeSaveTkmrGrupoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeSaveTkmrRegraGrupoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeSaveTkmrRegraProdutoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrGrupoProdutoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrRegraProdutoGrupoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrRegraGrupoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeLoadTkmrXMLBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeSaveTkmrXMLBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeSaveTkmrFuncoesUsuarioBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeSaveTkmrGrupoProdutoBDException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeTkmrDeletaRelacionamentoProdutoGrupoRegraBDCheckParamsException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeValidarNotaException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeConfigException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeSepararRegrasDeValidacaoException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeComunicarAoHelperException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeTransformarStringEmJSONException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeAuditoriaSalvarArquivoBinarioException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeAuditoriaDescompactarArquivoBinarioException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeAuditoriaPercorrerArquivosException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeAuditoriaValidarXMLException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeAuditoriaGetQuantidadeValidacaoException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeAuditoriaGetAlertasRandomException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeAuditoriaDeletarDiretorioException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeAuditoriaGetHandleBoletoException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeAuditoriaGerarMensagensHTMLException, EkmrKestrumNFeException);
// Another request is unpacking or auditing the upload.
KMR_EXCEPTION(EkmrKestrumNFeUploadReservadoException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeComunicacaoTelemetriaException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeConfigTelemetriaException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeGeracaoJSONTelemetriaException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeGetTagsTelemetriaException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeGetSubCategoriaTelemetriaException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeReplacerScriptsException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrCheckParamsException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeConfigWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrPesquisarRegrasProdutoWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrDeletarScriptPersonalizadoWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumLoadProdutoWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrCriarJSONFuncoesUsuarioWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumLoadHandleUsuarioWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrListarFuncoesUsuarioWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrPesquisarTagsWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrSalvarXMLWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrListarXMLWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrDescompactarArquivoWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrSalvarArquivoBinarioWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrDeletarArquivoBinarioWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrAuditarArquivosWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrMontarResultadoAuditoriaWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrEnviarAuditoriaViaEmailWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrSalvarGrupoBDWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrEditarGrupoBDWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrDeletarGrupoBDWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrListarGruposWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrConsutaAssociacaoProdutoGrupoRegraWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrSalvarRegraGrupoWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmralvarGrupoProdutoWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrSalvarProdutoRegraWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrUpdateRegraWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrDeletaRelacionamentoProdutoGrupoRegraWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrLoadMaxIdProdutoUsuarioWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrSalvarProdutoUsuarioWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrDeletarProdutoUsuarioWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrAtualizarProdutoUsuarioWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrListarProdutosUsuarioJSONWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrTraduzirExpressaoEmPascalScriptWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrSalvarRegraBDWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrVerificarDuplicidadeRegraWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrCheckParamsInsercaoRegraWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrListarRegrasWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrDeletarRegraWorkerException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrGeracaoBoletoException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeConverterTX2ouRECException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeGerarScriptException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeGetIdNotaXpathException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeGetNotaXPathException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrKestrumNFeGetNumNotasXPathException, EkmrKestrumNFeException);
KMR_EXCEPTION(EkmrBaseRepositorioException, EkmrKestrumNFeException);

}  // namespace kmr::service
