#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Json.h"
#include "platform/runtime/Regex.h"

namespace kmr::service {

// The two HTML pages of an audit. Both come from one template, whose first "%s" takes the body and whose first "%link"
// takes the purchase link, or nothing. Every value is escaped, and none is scanned for those placeholders.
// The pages throw EkmrKestrumNFeAuditoriaGerarMensagensHTMLException.
class TPaginasDaAuditoria {
 public:
  // Throws when the template is missing.
  explicit TPaginasDaAuditoria(std::string_view arquivo_html);

  // From the summary of Resumo.h, and the collection for the invalid signatures that the summary does not count. It
  // links to the purchase page at `endereco` when the samples may not show everything.
  std::string GerarMensagemEmail(std::string_view resumo, std::string_view colecao, std::string_view endereco,
                                 std::string_view handle) const;

  // A section for each note of the collection of Auditoria.h.
  std::string GerarRelatorioCompleto(std::string_view colecao) const;

 private:
  struct TCategoria;

  std::string GerarCorpoDoEmail(const platform::Json& auditoria, bool assinatura_invalida) const;
  std::string GerarDivAlertas(const platform::Json& auditoria) const;
  std::string GerarDivRejeicoes(const platform::Json& auditoria) const;
  std::string GerarDiv(const platform::Json& auditoria, const TCategoria& categoria) const;
  std::string GerarHtmlNota(std::string_view nota) const;
  static std::string GerarItensLista(const std::vector<platform::RegexMatch>& linhas);
  std::string Preencher(std::string_view corpo, std::string_view link) const;

  std::string modelo_;
  std::string imagens_;  // the address of the icons, escaped
};

}  // namespace kmr::service
