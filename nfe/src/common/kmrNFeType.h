#pragma once

// The enumerations, handlers and item records that all of the NF-e library shares.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kmr::nfe {

// --- Enumerations. Manuals and schema packages are in order of publication, so they may be compared.

enum class TVersaoManual { vm202a, vm30, vm40, vm50, vm50a, vm60 };

// clang-format off
enum class TVersaoEsquema {
  pl_005a, pl_005b, pl_005c, pl_005d, pl_005f,
  pl_006e, pl_006f, pl_006g, pl_006i, pl_006j,
  pl_006m, pl_006n, pl_006p, pl_006q, pl_006r, pl_006s, pl_006t, pl_006u, pl_006v,
  pl_008a, pl_008b, pl_008c, pl_008d, pl_008e, pl_008f, pl_008g, pl_008h, pl_008i, pl_008i1, pl_008i2,
  pl_009, pl_009g, pl_009i, pl_009j, pl_009k, pl_009m, pl_009n, pl_009o, pl_009p, pl_009q, pl_010a, pl_010b, pl_010c,
};
// clang-format on

inline constexpr int kTotalVersoesEsquema = static_cast<int>(TVersaoEsquema::pl_010c) + 1;

enum class TModoOperacao { moNormal, moSVCAN, moSVCRS, moEPEC };
enum class TAmbienteKind { akProducao, akHomologacao };
enum class TImprimirFrenteVersoKind { fvDesabilitado, fvVertical, fvHorizontal };
enum class TUseTLS { utNoTLSSupport, utUseImplicitTLS, utUseRequireTLS, utUseExplicitTLS };
enum class TCertificadoKind { ckMemory, ckLocalMachine, ckFile, ckActiveDiretory, ckSmartCard };

// What a DF-e query asks for: all after the last NSU, the document of one NSU, or the note of one key.
enum class TNSUKind { nkUltimo, nkEspecifico, nkConsChNFe };

// The text layouts of a lot: positional, TX2, REC and JSON.
enum class TLayoutConvKind { lkTXTDic, lkTXTDataSet, lkTXTRec, lkTXTJson };

// The auto-fill rules, or the tax authority's rejection rules.
enum class TTipoRegraKind { rkQuarn, rkSefaz };

// The first or second deadline-extension request, and the cancellation of each.
enum class TTipoPedidoProrrogacao { tEPP1, tEPP2 };
enum class TTipoCancelamentoPedidoProrrogacao { tECPP1, tECPP2 };

// These hold the very code that is sent.
using TTipoAutorEntrega = std::uint8_t;  // 1, 2, 3, 5, 6 or 9
using TTipoAutor = std::uint8_t;         // 1 to 3
using TTipoAutorizacao = std::uint8_t;   // 0 or 1
using TTipoMotivo = std::uint8_t;        // 1 to 4

// --- Handlers

using TOnSetTextEvent = std::function<void(std::string_view text)>;
using TOnLogEventNFe = std::function<void(std::string_view nome, std::string_view id, std::string_view file_name)>;
using TOnLogContentEventNFe = std::function<void(std::string_view nome, std::string_view id, std::string_view file_name,
                                                 std::string_view content)>;
using TOnCheckCertificateEventNFe = std::function<void(std::string& certificate_name)>;

// Each is told the name of a file just written.
using TOnXmlDestinatarioEvent = std::function<void(std::string_view file_name)>;
using TOnXmlCanDestinatarioEvent = std::function<void(std::string_view file_name)>;
using TOnDownloadNFeEvent = std::function<void(std::string_view file_name)>;
using TOnGenerateXMLDestinatario = std::function<void(std::string_view file_name, std::string_view xml)>;

// --- Items of the tax-reform events. Fields bear the names of the layout; numbers take a comma or a point.

struct TkmrCreditoItemRec {
  std::string nItem, vCredIBS, vCredCBS;
};

struct TkmrCreditoCombustivelItemRec {
  std::string nItem, vIBS, vCBS, qComb, uComb;
};

struct TkmrCreditoPresumidoItemRec {
  std::string nItem, vBC, cCredPresIBS, pCredPresIBS, vCredPresIBS, cCredPresCBS, pCredPresCBS, vCredPresCBS;
};

struct TkmrConsumoPessoalItemRec {
  std::string nItem, vIBS, vCBS, qConsumo, uConsumo, chaveAcessoRef, nItemDFeRef;
};

struct TkmrFornecimentoNaoRealizadoItemRec {
  std::string nItem, vIBS, vCBS, qNaoFornecida, uNaoFornecida;
};

struct TkmrImobilizacaoItemRec {
  std::string nItem, vIBS, vCBS, qImobilizado, uImobilizado;
};

struct TkmrImportacaoAlcZfmItemRec {
  std::string nItem, vIBS, vCBS, qtde, unidade;
};

struct TkmrPerecidoItemRec {
  std::string nItem, vCredIBS, vCredCBS, qPerecimento, uPerecimento, vCredIBSPerecimento, vCredCBSPerecimento;
};

struct TkmrPerecimentoTransporteItemRec {
  std::string nItem, vIBS, vCBS, qPerecimento, uPerecimento;
};

struct TkmrCanceEventoItemRec {
  std::string tpEventoAut, nProtEvento;
};

using TkmrCreditoItensArray = std::vector<TkmrCreditoItemRec>;
using TkmrCreditoCombustivelItensArray = std::vector<TkmrCreditoCombustivelItemRec>;
using TkmrCreditoPresumidoItensArray = std::vector<TkmrCreditoPresumidoItemRec>;
using TkmrConsumoPessoalItensArray = std::vector<TkmrConsumoPessoalItemRec>;
using TkmrFornecimentoNaoRealizadoItensArray = std::vector<TkmrFornecimentoNaoRealizadoItemRec>;
using TkmrImobilizacaoItensArray = std::vector<TkmrImobilizacaoItemRec>;
using TkmrImportacaoAlcZfmItensArray = std::vector<TkmrImportacaoAlcZfmItemRec>;
using TkmrPerecidoItemArray = std::vector<TkmrPerecidoItemRec>;
using TkmrPerecimentoTransporteItensArray = std::vector<TkmrPerecimentoTransporteItemRec>;

// The items of a deadline-extension request. Entry i of both lists describes one item; nothing is checked here.
struct TkmrAdicionaPedidoProrrogacao {
  void AdicionarItens(std::string_view pedido, std::string_view quantidade_pedida) {
    itens.emplace_back(pedido);
    quantidade.emplace_back(quantidade_pedida);
  }
  void LimparLista() { *this = {}; }

  std::vector<std::string> itens;
  std::vector<std::string> quantidade;
};

}  // namespace kmr::nfe
