/*
 * Looks up the table row of an event code and makes the escaped texts that fill its template,
 * whether from a field, an optional element or the author's document.
 */
#include "nfe/src/events/kinds/Tipo.h"

#include <algorithm>

#include "nfe/src/common/utils/Texto.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::eventos {

using namespace platform;

// The ampersand is left to EscaparXml, which must keep the entities just inserted here.
std::string Escapar(std::string_view valor) {
  return EscaparXml(ReplaceEach(valor, {{"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&apos;"}}));
}

Lacuna::Lacuna(Campo campo) : montar_([campo](const Dados& dados) { return Escapar(dados.*campo); }) {}

Lacuna Lacuna::Opcional(std::string_view tag, Campo campo) {
  Lacuna lacuna(campo);
  // The capture copies the plain field filler before the assignment replaces it, so the new one
  // wraps the old.
  lacuna.montar_ = [tag, valor = lacuna.montar_](const Dados& dados) {
    const std::string conteudo = valor(dados);
    return conteudo.empty() ? "" : MontarTag(tag, conteudo);
  };
  return lacuna;
}

std::string Sequencia(const Dados& dados) { return std::to_string(dados.sequencia); }

const Tipo& TipoDoEvento(std::string_view codigo) {
  static const std::vector<Tipo> tabelas[] = {TiposDaNota(), TiposDaEntrega(), TiposDaReforma()};
  for (const std::vector<Tipo>& tabela : tabelas) {
    // The first match wins, and the static tables keep the returned reference valid.
    if (const auto tipo = std::ranges::find(tabela, codigo, &Tipo::codigo); tipo != tabela.end()) return *tipo;
  }
  throw Exception(Fmt("Tipo de evento desconhecido: %s", Excerpt(codigo)));
}

std::string AutorParaModelo(std::string_view modelo, std::string_view documento) {
  const bool modelo_tem_tag = Contains(modelo, "<CNPJ>%s</CNPJ>") || Contains(modelo, "<CPF>%s</CPF>");
  return DocumentoToTag(!modelo_tem_tag, Escapar(documento));
}

}  // namespace kmr::nfe::eventos
