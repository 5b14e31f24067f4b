#pragma once

// Small routines on XML held as text. Unless a comment says so, none throws.

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace kmr::nfe {

// --- Reading elements

// What lies between the first "<tag>" and the first "</tag>", as written; empty when either is absent. Declarations of
// the NF-e default namespace that close a start tag are ignored and dropped, but any other attribute hides an element.
std::string GetTagContent(std::string_view tag, std::string_view xml);
std::string GetTagContentInTag(std::string_view tag_pai, std::string_view tag, std::string_view xml);

// The first attribute named Id. Throws EkmrNFeException when there is none.
std::string GetIdNota(std::string_view xml, std::string_view path_log = {});

// Whether the text holds a Signature start tag spelt as we sign it.
bool PossuiAssinatura(std::string_view xml);

// Whether the digest of the signed note is the one that the protocol quotes.
bool ConferirDigVal(std::string_view xml_envio, std::string_view xml_protocolo);

// Whether the first cStat says authorised, in time or late; and whether it says denied.
bool CStatAutorizado(std::string_view xml);
bool CStatDenegado(std::string_view xml);

// --- Writing

// A value made fit for XML content. Entities already there stay, and so do the brackets of complete CDATA sections.
std::string EscaparEntidadesXml(std::string_view texto);
bool PossuiEntidadesXml(std::string_view texto);

// A whole document with its bare ampersands repaired.
std::string EscaparXml(std::string_view texto);

// "<tag>conteudo</tag>"; the content is not escaped.
std::string MontarTag(std::string_view tag, std::string_view conteudo);

// With `com_tag`, a document of 11 characters goes into a CPF element and any other into a CNPJ element.
std::string DocumentoToTag(bool com_tag, std::string_view documento);

// Without a byte-order mark and XML declarations, however they are spelt.
std::string RemoverDeclaracaoXml(std::string_view xml);
// The pieces of `xml` that RemoverDeclaracaoXml joins, in order: views into it.
std::vector<std::string_view> PartesForaDasDeclaracoes(std::string_view xml);

// --- Plain texts and numbers

constexpr std::string_view OuPadrao(std::string_view valor, std::string_view padrao) {
  return valor.empty() ? padrao : valor;
}

std::string JuntarTextos(std::string_view separador, const std::vector<std::string>& textos);

// Splits at each of the ASCII `delimitadores`, keeping empty pieces. An empty text has none.
std::vector<std::string> DividirString(std::string_view texto, std::string_view delimitadores);

// Whether the text is four numbers joined by points, such as "4.0.12.0".
bool ValidarVersao(std::string_view versao);

// Both bounds are within. The amounts come from decimal texts, which doubles only approach, so the difference counts
// to the millionth: 2.07 and 2.08 lie one cent apart, although their doubles lie a little more.
inline bool ValorDentroTolerancia(double valor, double referencia, double tolerancia) {
  constexpr double kMilionesimos = 1e6;
  return std::round(std::abs(valor - referencia) * kMilionesimos) <= std::round(tolerancia * kMilionesimos);
}

struct TFormatSettings {
  char ThousandSeparator;
  char DecimalSeparator;
};

constexpr TFormatSettings FormatSettingsPtBr() { return {.ThousandSeparator = '.', .DecimalSeparator = ','}; }

}  // namespace kmr::nfe
