#pragma once

// The texts of the library's enumerations and codes. Readers ignore case unless they say otherwise.

#include <set>
#include <string>
#include <string_view>

#include "nfe/src/common/kmrNFeType.h"

namespace kmr::nfe {

// --- Versions. What is not supported throws EkmrNFeVersaoManualException.

using TVersoesEsquema = std::set<TVersaoEsquema>;

std::string VersaoEsquemaToStr(TVersaoEsquema versao);
TVersaoEsquema StrToVersaoEsquema(std::string_view versao, std::string_view path_log = {});
std::string VersoesEsquemaToStr(const TVersoesEsquema& versoes);  // joined by ", "
TVersaoManual VersaoEsquemaToVersaoManual(TVersaoEsquema versao, std::string_view path_log = {});

std::string VersaoManualToStr(TVersaoManual versao);
TVersaoManual StrToVersaoManual(std::string_view versao, std::string_view path_log = {});  // case matters

// --- Settings

std::string AmbienteToStr(TAmbienteKind ambiente);  // tpAmb

// The readers throw EkmrNFeModoOperacaoException on an unknown text.
std::string ModoOperacaoToStr(TModoOperacao modo);
TModoOperacao StrToModoOperacao(std::string_view modo, std::string_view path_log = {});
std::string UseTLSToStr(TUseTLS modo);
TUseTLS StrToUseTLS(std::string_view modo, std::string_view path_log = {});

// An unknown text reads as ckFile, and as fvDesabilitado.
std::string CertificadoKindToStr(TCertificadoKind tipo);
TCertificadoKind StrToCertificadoKind(std::string_view tipo);
std::string OrientacaoToStr(TImprimirFrenteVersoKind orientacao);
TImprimirFrenteVersoKind StrToOrientacao(std::string_view orientacao);

// --- Codes of the tax authority. An unknown value gives the empty text.

// "SP" gives "35", and "AN", the national environment, "91".
std::string UFToCodigo(std::string_view uf);

std::string TipoPedidoProrrogacaoToStr(TTipoPedidoProrrogacao tipo);
std::string TipoCancelamentoPedidoProrrogacaoToStr(TTipoCancelamentoPedidoProrrogacao tipo);
std::string TipoAutorToStr(int tipo);
std::string TipoAutorizacaoToStr(int tipo);
std::string TipoEmissaoToStr(int tipo);
std::string TipoMotivoToStr(int tipo);
std::string DescEventoManifestacao(int codigo);

}  // namespace kmr::nfe
