#pragma once

// The exceptions of the NF-e library. Each takes its message and, optionally, the raiser's error-log folder:
//
//   throw EkmrNFeCheckParams(Fmt("Série %s inválida", serie), DiretorioLogErro);
//
// Those of the two branches append one line to their log file in that folder, or in the host program's when none is
// given, as they are constructed. When the line cannot be written, that failure is thrown in their place.

#include <functional>
#include <string_view>

#include "platform/runtime/Exception.h"

namespace kmr::nfe {

// The root. It logs nothing.
class EkmrException : public platform::Exception {
 public:
  explicit EkmrException(const platform::ExceptionMessage& message, std::string_view path_log = {})
      : EkmrException(platform::ExceptionClass{"EkmrException"}, message, path_log) {}

 protected:
  EkmrException(platform::ExceptionClass thrown, const platform::ExceptionMessage& message,
                std::string_view path_log = {}, std::string_view nome_log = {});

 private:
  void NotificarExcecao() const;
};

// Hears of every construction, on the constructing thread; it must not throw. The instance is still being built, so
// tell its class by ClassName(), and keep no reference to it.
using TOnExcecaoEvent = std::function<void(const EkmrException& excecao)>;

// Any thread may set the hook; an empty function removes it.
void SetOnExcecao(TOnExcecaoEvent hook);

class EkmrNFeException : public EkmrException {
 public:
  explicit EkmrNFeException(const platform::ExceptionMessage& message, std::string_view path_log = {})
      : EkmrNFeException(platform::ExceptionClass{"EkmrNFeException"}, message, path_log) {}

 protected:
  EkmrNFeException(platform::ExceptionClass thrown, const platform::ExceptionMessage& message,
                   std::string_view path_log = {})
      : EkmrException(thrown, message, path_log, "nfe_exception.log") {}
};

class EkmrNFeEventosException : public EkmrException {
 public:
  explicit EkmrNFeEventosException(const platform::ExceptionMessage& message, std::string_view path_log = {})
      : EkmrNFeEventosException(platform::ExceptionClass{"EkmrNFeEventosException"}, message, path_log) {}

 protected:
  EkmrNFeEventosException(platform::ExceptionClass thrown, const platform::ExceptionMessage& message,
                          std::string_view path_log = {})
      : EkmrException(thrown, message, path_log, "nfeeventos_exception.log") {}
};

// What `acao` returns. Any failure of it becomes an Erro whose message is `padrao` with "%s" filled by the failure's.
template <class Erro, class Acao>
decltype(auto) Proteger(std::string_view padrao, std::string_view path_log, const Acao& acao) {
  try {
    return acao();
  } catch (const std::exception& falha) {
    throw Erro(platform::Fmt(padrao, platform::UserMessage(falha)), path_log);
  }
}

// --- Notes

KMR_EXCEPTION(EkmrNFeConfigException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeReportNotFoundException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeLogException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeLogNotFoundException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeAddressException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeMaxSizeException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeEnviarNotaDestinatarioException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeCheckParams, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeXmlDestinatario, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeNotaCanceladaDestinatario, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeEnviarNotaCanceladaDestinatario, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeEnviarManifestacaoDestinatario, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeVersaoManualException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeVersaoEsquemaException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFEConvertDateException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFEConvertHoraException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeCheckTXT, EkmrNFeException);
KMR_EXCEPTION(EkmrChaveNFeException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeIDInutilizacao, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeRuleException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeModoOperacaoException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeDirNotFoundException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeGerarIdCCeException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeExportarPreverDanfeException, EkmrNFeException);
KMR_EXCEPTION(EkmrFileNotFoundException, EkmrNFeException);
KMR_EXCEPTION(EkmrCheckParams, EkmrNFeException);
KMR_EXCEPTION(EkmrTemplateNotFoundException, EkmrNFeException);
KMR_EXCEPTION(EkmrLogException, EkmrNFeException);
KMR_EXCEPTION(EkmrSchemaValidationException, EkmrNFeException);
KMR_EXCEPTION(EkmrCertStoreException, EkmrNFeException);
KMR_EXCEPTION(EkmrSignatureException, EkmrNFeException);
KMR_EXCEPTION(EkmrConfigINIException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeDeprecatedException, EkmrNFeException);
KMR_EXCEPTION(EkmrNFeAutoUpdaterException, EkmrNFeException);
KMR_EXCEPTION(EkmrPrintDataPipelineException, EkmrNFeException);

// --- Datasets

KMR_EXCEPTION(EkmrNFeDataSetException, EkmrNFeException);
KMR_EXCEPTION(EkmrDataSetException, EkmrNFeDataSetException);
KMR_EXCEPTION(EkmrDataSetLoadTemplateException, EkmrNFeDataSetException);
KMR_EXCEPTION(EkmrDataSetFileNotFoundException, EkmrNFeDataSetException);
KMR_EXCEPTION(EkmrNfeDataSetConfigException, EkmrNFeDataSetException);
KMR_EXCEPTION(EkmrDataSetFieldNotFoundException, EkmrNFeDataSetException);
KMR_EXCEPTION(EkmrNFeConvTX2, EkmrNFeDataSetException);

// --- Events

KMR_EXCEPTION(EkmrNFeEventosCNPJInvalidException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventosCPFInvalidException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventosCNPJCPFInvalidException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventosIndNFeInvalidException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventosIndEmiInvalidException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventosUltNSUInvalidException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventosFusoHorarioInvalidException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventosDataHoraInvalidException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventosChaveInvalidException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventosJustificativaInvalidException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventosTipoEventoException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventosNumeroProtException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventoDownloadNFeException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeEventoDownloadLimitNotasException, EkmrNFeEventoDownloadNFeException);
KMR_EXCEPTION(EkmrNFeDFeUFInvalidaException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeDFeCNPJInvalidoException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeDFeChaveInvalidaException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeDFeCPFInvalidoException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeDFeNSUInvalidaException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeDescompactarXMLException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrNFeDFeException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrEventosException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrEventoCheckParams, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrEventoFileNotFoundException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrEventoXmlDestinatario, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrEventoMaxSizeException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrEventoInvalidSigner, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrEventosAddressException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrEventoLogNotFoundException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrEventoRetException, EkmrNFeEventosException);
KMR_EXCEPTION(EkmrCCeReportException, EkmrNFeEventosException);

}  // namespace kmr::nfe
