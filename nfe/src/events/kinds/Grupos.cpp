/*
 * Writes the items of the tax-reform events as XML, driven by a table with one row for each kind
 * of event. A row is a run of XML stretches, each with the fields that fill its holes. Campos
 * gives the field names in one flat order, an Item has to carry its values in that order, and
 * Montar consumes them the same way. Decimal fields pass through the row's formatter and are then
 * escaped like the texts.
 */
#include "nfe/src/events/kinds/Grupos.h"

#include <algorithm>

#include "nfe/src/common/utils/Texto.h"
#include "nfe/src/events/kinds/Tipo.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::eventos {

using namespace platform;

// Takes a point or a comma as the separator and always writes a point. With two places, "12,345"
// gives "12.34", "7" gives "7.00" and an empty value gives ".00". A thousands separator is not
// understood: "1.234,56" splits into three parts and throws.
std::string FormatarDecimalSimples(std::string_view valor, int casas) {
  std::vector<std::string> partes = DividirString(valor, ".,");
  if (partes.size() > 2) throw EConvertError(Fmt("O valor %s possui mais de um separador decimal.", valor));
  // Adds the empty fraction when there was no separator, so that partes[1] exists below.
  partes.resize(2);
  return Concat(partes[0], ".", PadRight(LeftStr(partes[1], casas), casas, '0'));
}

// A blank value is passed on as empty, and a result without an integer part gets a zero: with two
// places, blanks give "0.00" and ",5" gives "0.50".
std::string FormatarDecimal(std::string_view valor, int casas) {
  const std::string numero = FormatarDecimalSimples(TrimView(valor).empty() ? "" : valor, casas);
  return numero.starts_with('.') ? "0" + numero : numero;
}

// A value that ends in its separator keeps its length, which cuts off the padded zeros: "12,"
// becomes "12.00" and then "12.". Other values come out as FormatarDecimalSimples writes them, so
// an empty one gives ".00".
std::string FormatarValorCredito(std::string_view valor, int casas) {
  const std::string numero = FormatarDecimalSimples(valor, casas);
  return valor.ends_with('.') || valor.ends_with(',') ? numero.substr(0, valor.size()) : numero;
}

std::vector<std::string_view> Grupo::Campos() const {
  std::vector<std::string_view> nomes;
  for (const Trecho& trecho : trechos) {
    for (const CampoDeItem& campo : trecho.campos) nomes.push_back(campo.nome);
  }
  return nomes;
}

// The item needs a value for every name in Campos, blank ones included, because subspan does not
// check its bounds.
std::string Grupo::Montar(const Item& item) const {
  std::string xml;
  std::size_t primeiro = 0;
  for (const Trecho& trecho : trechos) {
    const std::span<const std::string> entrada = std::span(item).subspan(primeiro, trecho.campos.size());
    // Advances before the optional stretch can be skipped, so the next one still starts at its own
    // fields. In "211110", gIBS takes positions 2 to 4 and gCBS 5 to 7; a blank at 2 drops gIBS,
    // and gCBS still reads from 5.
    primeiro += entrada.size();
    // The flag has to be tested first: a closing stretch has no fields, and front() on an empty
    // span is undefined. An optional stretch therefore needs at least one field.
    if (trecho.opcional && TrimView(entrada.front()).empty()) continue;
    std::vector<std::string> valores;
    for (std::size_t i = 0; i < entrada.size(); ++i) {
      const int casas = trecho.campos[i].casas;
      valores.push_back(Escapar(casas > 0 ? formatar(entrada[i], casas) : entrada[i]));
    }
    xml += FormatList(trecho.xml, std::vector<FormatArg>(valores.begin(), valores.end()));
  }
  return xml;
}

// The table is built on the first call and lives until the program ends, so spans and pointers
// into it stay valid. In each stretch the fields must match the holes in number and order. The row
// "112110" has no stretches, so its Campos is empty and its Montar returns an empty text.
std::span<const Grupo> Grupos() {
  constexpr CampoDeItem kItem{"nItem_P24"};
  // The number is the count of decimal places. Fields without one, such as the item number, are
  // written as given apart from escaping.
  constexpr CampoDeItem kIbs{"vIBS_P25", 2};
  constexpr CampoDeItem kCbs{"vCBS_P26", 2};
  static const Grupo grupos[] = {
      {.codigo = "211150",
       .bloco = "CREDITO",
       .formatar = FormatarValorCredito,
       .trechos = {{R"(<gCredito nItem="%s"><vCredIBS>%s</vCredIBS><vCredCBS>%s</vCredCBS></gCredito>)",
                    {kItem, {"vCredIBS_P25", 2}, {"vCredCBS_P26", 2}}}}},

      {.codigo = "112110", .bloco = "EFETIVOPAGAMENTO"},

      {.codigo = "211120",
       .bloco = "CONSUMO",
       .exige_documento = true,
       .trechos = {{R"(<gConsumo nItem="%s"><vIBS>%s</vIBS><vCBS>%s</vCBS>)", {kItem, kIbs, kCbs}},
                   {"<gControleEstoque><qConsumo>%s</qConsumo><uConsumo>%s</uConsumo></gControleEstoque>",
                    {{"qConsumo_P28", 4}, {"uConsumo_P29"}}},
                   {.xml = "<DFeReferenciado><chaveAcesso>%s</chaveAcesso><nItem>%s</nItem></DFeReferenciado>",
                    .campos = {{"refNF_P31"}, {"nItemRefNFe_P32"}},
                    .opcional = true},
                   {"</gConsumo>"}}},

      {.codigo = "211130",
       .bloco = "IMOBILIZACAO",
       .formatar = FormatarDecimalSimples,
       .trechos = {{R"(<gImobilizacao nItem="%s"><vIBS>%s</vIBS><vCBS>%s</vCBS><gControleEstoque>)"
                    "<qImobilizado>%s</qImobilizado><uImobilizado>%s</uImobilizado></gControleEstoque></gImobilizacao>",
                    {kItem, kIbs, kCbs, {"qImobilizado_P27", 4}, {"uImobilizado_P28"}}}}},

      {.codigo = "112130",
       .bloco = "PERECIMENTO",
       .exige_documento = true,
       .formatar = FormatarDecimalSimples,
       .trechos = {{R"(<gPerecimento nItem="%s"><vIBS>%s</vIBS><vCBS>%s</vCBS>)", {kItem, kIbs, kCbs}},
                   {"<gControleEstoque><qPerecimento>%s</qPerecimento><uPerecimento>%s</uPerecimento>"
                    "<vIBS>%s</vIBS><vCBS>%s</vCBS></gControleEstoque></gPerecimento>",
                    {{"qPerecimento_P28", 4}, {"uPerecimento_P29"}, {"vIBS_P31", 2}, {"vCBS_P32", 2}}}}},

      {.codigo = "211110",
       .bloco = "CREDPRES",
       .trechos = {{R"(<gCredPres nItem="%s"><vBC>%s</vBC>)", {kItem, {"vBC_P25", 2}}},
                   {.xml = "<gIBS><cCredPres>%s</cCredPres><pCredPres>%s</pCredPres><vCredPres>%s</vCredPres></gIBS>",
                    .campos = {{"cCredPres_P27"}, {"pCredPres_P28", 4}, {"vCredPres_P29", 2}},
                    .opcional = true},
                   {.xml = "<gCBS><cCredPres>%s</cCredPres><pCredPres>%s</pCredPres><vCredPres>%s</vCredPres></gCBS>",
                    .campos = {{"cCredPres_P31"}, {"pCredPres_P32", 4}, {"vCredPres_P33", 2}},
                    .opcional = true},
                   {"</gCredPres>"}}},

      {.codigo = "211124",
       .bloco = "PERECIMENTO",
       .exige_documento = true,
       .trechos = {{R"(<gPerecimento nItem="%s"><vIBS>%s</vIBS><vCBS>%s</vCBS><gControleEstoque>)"
                    "<qPerecimento>%s</qPerecimento><uPerecimento>%s</uPerecimento></gControleEstoque></gPerecimento>",
                    {kItem, kIbs, kCbs, {"qPerecimento_P28", 4}, {"uPerecimento_P29"}}}}},

      {.codigo = "112140",
       .bloco = "ITEMNAOFORNECIDO",
       .trechos = {{R"(<gItemNaoFornecido nItem="%s"><vIBS>%s</vIBS><vCBS>%s</vCBS><gControleEstoque>)"
                    "<qNaoFornecida>%s</qNaoFornecida><uNaoFornecida>%s</uNaoFornecida>"
                    "</gControleEstoque></gItemNaoFornecido>",
                    {kItem, kIbs, kCbs, {"qNaoFornecida_P28", 4}, {"uNaoFornecida_P29"}}}}},

      {.codigo = "211140",
       .bloco = "CONSUMOCOMB",
       .trechos = {{R"(<gConsumoComb nItem="%s"><vIBS>%s</vIBS><vCBS>%s</vCBS>)"
                    "<gControleEstoque><qComb>%s</qComb><uComb>%s</uComb></gControleEstoque></gConsumoComb>",
                    {kItem, kIbs, kCbs, {"qComb_P28", 4}, {"uComb_P29"}}}}},

      {.codigo = "112120",
       .bloco = "CONSUMO",
       .exige_documento = true,
       .trechos = {{R"(<gConsumo nItem="%s"><vIBS>%s</vIBS><vCBS>%s</vCBS>)"
                    "<gControleEstoque><qtde>%s</qtde><unidade>%s</unidade></gControleEstoque></gConsumo>",
                    {kItem, kIbs, kCbs, {"qtde_P28", 4}, {"unidade_P29"}}}}},
  };
  return grupos;
}

// The pointer is into the static table, so callers may keep it and must not free it.
const Grupo* GrupoDoEvento(std::string_view codigo) {
  const std::span<const Grupo> grupos = Grupos();
  const auto grupo = std::ranges::find(grupos, codigo, &Grupo::codigo);
  return grupo == grupos.end() ? nullptr : &*grupo;
}

}  // namespace kmr::nfe::eventos
