#include "nfe/src/common/utils/Conversoes.h"

#include <algorithm>
#include <optional>
#include <span>

#include "nfe/src/common/kmrNFeException.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

// Each list holds the texts of one enumeration, in its order.
using Nomes = std::span<const std::string_view>;

constexpr std::string_view kEsquemas[] = {
    "pl_005a", "pl_005b",  "pl_005c",  "pl_005d", "pl_005f", "pl_006e", "pl_006f", "pl_006g", "pl_006i",
    "pl_006j", "pl_006m",  "pl_006n",  "pl_006p", "pl_006q", "pl_006r", "pl_006s", "pl_006t", "pl_006u",
    "pl_006v", "pl_008a",  "pl_008b",  "pl_008c", "pl_008d", "pl_008e", "pl_008f", "pl_008g", "pl_008h",
    "pl_008i", "pl_008i1", "pl_008i2", "pl_009",  "pl_009g", "pl_009i", "pl_009j", "pl_009k", "pl_009m",
    "pl_009n", "pl_009o",  "pl_009p",  "pl_009q", "pl_010a", "pl_010b", "pl_010c"};
static_assert(std::ssize(kEsquemas) == kTotalVersoesEsquema);

constexpr std::string_view kManuais[] = {"2.0.2a", "3.0", "4.0", "5.0", "5.0a", "6.0"};
constexpr std::string_view kAmbientes[] = {"1", "2"};
constexpr std::string_view kModos[] = {"NORMAL", "SVCAN", "SVCRS", "EPEC"};
constexpr std::string_view kModosTls[] = {"NoTLSSupport", "UseImplicitTLS", "UseRequireTLS", "UseExplicitTLS"};
constexpr std::string_view kCertificados[] = {"MEMORY", "LOCALMACHINE", "FILE", "ACTIVEDIRECTORY", "SMARTCARD"};
constexpr std::string_view kOrientacoes[] = {"DESABILITADO", "VERTICAL", "HORIZONTAL"};
constexpr std::string_view kPedidos[] = {"111500", "111501"};
constexpr std::string_view kCancelamentosDePedido[] = {"111502", "111503"};

struct EsquemasDoManual {
  TVersaoEsquema primeiro;
  TVersaoEsquema ultimo;
  TVersaoManual manual;
};

constexpr EsquemasDoManual kEsquemasPorManual[] = {
    {TVersaoEsquema::pl_005a, TVersaoEsquema::pl_005f, TVersaoManual::vm30},
    {TVersaoEsquema::pl_006e, TVersaoEsquema::pl_006j, TVersaoManual::vm40},
    {TVersaoEsquema::pl_006m, TVersaoEsquema::pl_006v, TVersaoManual::vm50},
    {TVersaoEsquema::pl_008a, TVersaoEsquema::pl_008i2, TVersaoManual::vm50a},
    {TVersaoEsquema::pl_009, TVersaoEsquema::pl_010c, TVersaoManual::vm60},
};

constexpr std::pair<std::string_view, std::string_view> kEstados[] = {
    {"AC", "12"}, {"AL", "27"}, {"AP", "16"}, {"AM", "13"}, {"BA", "29"}, {"CE", "23"}, {"DF", "53"},
    {"ES", "32"}, {"GO", "52"}, {"MA", "21"}, {"MT", "51"}, {"MS", "50"}, {"MG", "31"}, {"PA", "15"},
    {"PB", "25"}, {"PR", "41"}, {"PE", "26"}, {"PI", "22"}, {"RJ", "33"}, {"RN", "24"}, {"RS", "43"},
    {"RO", "11"}, {"RR", "14"}, {"SC", "42"}, {"SP", "35"}, {"SE", "28"}, {"TO", "17"}, {"AN", "91"}};

template <class Enum>
std::string Nome(Nomes nomes, Enum valor, std::string_view padrao = {}) {
  const auto indice = static_cast<std::size_t>(valor);
  return std::string(indice < nomes.size() ? nomes[indice] : padrao);
}

template <class Enum>
std::optional<Enum> Valor(Nomes nomes, std::string_view texto) {
  const auto nome = std::ranges::find_if(nomes, [texto](std::string_view n) { return SameText(n, texto); });
  if (nome == nomes.end()) return std::nullopt;
  return static_cast<Enum>(nome - nomes.begin());
}

std::string CodigoEntre(int codigo, std::initializer_list<int> validos) {
  return std::ranges::count(validos, codigo) ? std::to_string(codigo) : "";
}

}  // namespace

std::string VersaoEsquemaToStr(TVersaoEsquema versao) { return Nome(kEsquemas, versao); }

TVersaoEsquema StrToVersaoEsquema(std::string_view versao, std::string_view path_log) {
  if (const auto esquema = Valor<TVersaoEsquema>(kEsquemas, versao)) return *esquema;
  throw EkmrNFeVersaoManualException(
      Fmt("Versão de Esquema informado: %s não é suportada. \rUtilize as seguintes versões: %s", Excerpt(versao),
          Join(kEsquemas, ", ")),
      path_log);
}

std::string VersoesEsquemaToStr(const TVersoesEsquema& versoes) {
  std::vector<std::string> nomes;
  for (const TVersaoEsquema versao : versoes) nomes.push_back(VersaoEsquemaToStr(versao));
  return Join(nomes, ", ");
}

TVersaoManual VersaoEsquemaToVersaoManual(TVersaoEsquema versao, std::string_view path_log) {
  for (const auto& [primeiro, ultimo, manual] : kEsquemasPorManual) {
    if (versao >= primeiro && versao <= ultimo) return manual;
  }
  throw EkmrNFeVersaoManualException(
      "A Versão de Esquema não está referenciada a nenhuma versão de Manual de Integração.", path_log);
}

std::string VersaoManualToStr(TVersaoManual versao) { return Nome(kManuais, versao); }

TVersaoManual StrToVersaoManual(std::string_view versao, std::string_view path_log) {
  const auto* manual = std::ranges::find(kManuais, versao);
  if (manual != std::end(kManuais)) return static_cast<TVersaoManual>(manual - kManuais);
  throw EkmrNFeVersaoManualException(
      Fmt("Versão do Manual informada: %s não é suportada. \rUtilize: 2.0.2a, 3.0, 4.0, 5.0, 5.0a ou 6.0", versao),
      path_log);
}

std::string AmbienteToStr(TAmbienteKind ambiente) { return Nome(kAmbientes, ambiente); }

std::string ModoOperacaoToStr(TModoOperacao modo) { return Nome(kModos, modo, "NORMAL"); }

TModoOperacao StrToModoOperacao(std::string_view modo, std::string_view path_log) {
  if (const auto valor = Valor<TModoOperacao>(kModos, modo)) return *valor;
  throw EkmrNFeModoOperacaoException(
      Fmt("Modo Operação informado: %s não é suportado. \rUtilize: Normal, EPEC, SVCAN ou SVCRS", modo), path_log);
}

std::string UseTLSToStr(TUseTLS modo) { return Nome(kModosTls, modo, "NoTLSSupport"); }

TUseTLS StrToUseTLS(std::string_view modo, std::string_view path_log) {
  if (const auto valor = Valor<TUseTLS>(kModosTls, modo)) return *valor;
  throw EkmrNFeModoOperacaoException(Fmt("UseTLS informado: %s não é suportado. \r"
                                         "Utilize: NoTLSSupport, UseImplicitTLS, UseRequireTLS ou UseExplicitTLS",
                                         modo),
                                     path_log);
}

std::string CertificadoKindToStr(TCertificadoKind tipo) { return Nome(kCertificados, tipo, "FILE"); }

TCertificadoKind StrToCertificadoKind(std::string_view tipo) {
  return Valor<TCertificadoKind>(kCertificados, tipo).value_or(TCertificadoKind::ckFile);
}

std::string OrientacaoToStr(TImprimirFrenteVersoKind orientacao) {
  return Nome(kOrientacoes, orientacao, "DESABILITADO");
}

TImprimirFrenteVersoKind StrToOrientacao(std::string_view orientacao) {
  return Valor<TImprimirFrenteVersoKind>(kOrientacoes, orientacao).value_or(TImprimirFrenteVersoKind::fvDesabilitado);
}

std::string UFToCodigo(std::string_view uf) {
  for (const auto& [sigla, codigo] : kEstados) {
    if (SameText(sigla, uf)) return std::string(codigo);
  }
  return {};
}

std::string TipoPedidoProrrogacaoToStr(TTipoPedidoProrrogacao tipo) { return Nome(kPedidos, tipo); }

std::string TipoCancelamentoPedidoProrrogacaoToStr(TTipoCancelamentoPedidoProrrogacao tipo) {
  return Nome(kCancelamentosDePedido, tipo);
}

std::string TipoAutorToStr(int tipo) { return CodigoEntre(tipo, {1, 2, 3}); }

std::string TipoAutorizacaoToStr(int tipo) { return CodigoEntre(tipo, {0, 1}); }

std::string TipoEmissaoToStr(int tipo) { return CodigoEntre(tipo, {1, 2, 3, 5, 6, 9}); }

std::string TipoMotivoToStr(int tipo) { return CodigoEntre(tipo, {1, 2, 3, 4}); }

std::string DescEventoManifestacao(int codigo) {
  switch (codigo) {
    case 210200: return "Confirmacao da Operacao";
    case 210210: return "Ciencia da Operacao";
    case 210220: return "Desconhecimento da Operacao";
    case 210240: return "Operacao nao Realizada";
    default: return {};
  }
}

}  // namespace kmr::nfe
