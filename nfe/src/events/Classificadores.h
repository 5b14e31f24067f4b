#pragma once

// What the names of a tax-reform event given as data stand for. Each routine answers the first entry of its list that
// the name contains, in any case, and the empty text when none does.

#include <string_view>

namespace kmr::nfe {

// The header field's own name.
std::string_view CampoCabecalhoEvento(std::string_view nome);

// The code of the kind of event that a Documento value names.
std::string_view TipoDocumentoEvento(std::string_view documento);

// The code of the kind whose items a TX2 block holds.
std::string_view GrupoItemEvento(std::string_view nome, std::string_view documento);

// The own name of an item field of that kind, and of each kind by name.
std::string_view CampoItemEvento(std::string_view codigo, std::string_view nome);
inline std::string_view CampoItemCredito(std::string_view nome) { return CampoItemEvento("211150", nome); }
inline std::string_view CampoItemConsumoCombustivel(std::string_view nome) { return CampoItemEvento("211140", nome); }
inline std::string_view CampoItemConsumo(std::string_view nome) { return CampoItemEvento("211120", nome); }
inline std::string_view CampoItemCreditoPresumido(std::string_view nome) { return CampoItemEvento("211110", nome); }
inline std::string_view CampoItemNaoFornecido(std::string_view nome) { return CampoItemEvento("112140", nome); }
inline std::string_view CampoItemImobilizacao(std::string_view nome) { return CampoItemEvento("211130", nome); }
inline std::string_view CampoItemQuantidade(std::string_view nome) { return CampoItemEvento("112120", nome); }
inline std::string_view CampoItemPerecimentoCredito(std::string_view nome) { return CampoItemEvento("112130", nome); }
inline std::string_view CampoItemPerecimento(std::string_view nome) { return CampoItemEvento("211124", nome); }

}  // namespace kmr::nfe
