#pragma once

// The sentences on single-phase ICMS, which the items and the note as a whole both print.

#include <string_view>

namespace kmr::nfe::danfe {

struct IcmsMonofasico {
  std::string_view frase;  // takes the values of the three tags
  std::string_view base;
  std::string_view aliquota;
  std::string_view valor;
};

inline constexpr IcmsMonofasico kMonofasicoProprio = {
    "ICMS monofásico próprio: BC %s (em litros); Alíquota: R$ %s; ICMS mono: R$ %s", "qBCMono", "adRemICMS",
    "vICMSMono"};

inline constexpr IcmsMonofasico kMonofasicoRetido = {
    "ICMS monofásico sujeito a retenção: BC %s (em litros); Alíquota: R$ %s; ICMS mono: R$ %s", "qBCMonoReten",
    "adRemICMSReten", "vICMSMonoReten"};

inline constexpr std::string_view kMonofasicoDiferido =
    "ICMS monofásico sobre combustíveis diferido conforme Convênio ICMS 199/2022";

inline constexpr std::string_view kMonofasicoCobradoAntes =
    "ICMS monofásico sobre combustíveis cobrado anteriormente conforme Convênio ICMS 199/2022";

}  // namespace kmr::nfe::danfe
