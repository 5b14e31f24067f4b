#include "nfe/src/common/utils/Texto.h"

#include <algorithm>
#include <functional>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeException.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;

namespace {

constexpr std::string_view kFimComNamespace = R"( xmlns="http://www.portalfiscal.inf.br/nfe">)";
constexpr std::string_view kEntidades[] = {"&apos;", "&quot;", "&lt;", "&gt;", "&amp;"};

// A tag that is missing is sought through the whole of a batch, which Horspool's search mostly skips.
std::size_t InicioDoConteudo(std::string_view tag, std::string_view xml) {
  const std::string abertura = Concat("<", tag);
  const std::boyer_moore_horspool_searcher busca(abertura.begin(), abertura.end());
  for (auto achada = std::search(xml.begin(), xml.end(), busca); achada != xml.end();
       achada = std::search(achada, xml.end(), busca)) {
    const std::size_t i = achada - xml.begin() + abertura.size();
    if (xml.substr(i).starts_with('>')) return i + 1;
    if (xml.substr(i).starts_with(kFimComNamespace)) return i + kFimComNamespace.size();
    achada += abertura.size();
  }
  return kNotFound;
}

// Appends what stands for the "&" that starts `resto`, and tells how many bytes that covers.
std::size_t EscaparEComercial(std::string_view resto, std::string& saida) {
  constexpr std::string_view kApostrofo = "&#39";
  if (resto.starts_with(kApostrofo) && !IsDigits(resto.substr(kApostrofo.size(), 1))) {
    saida += "&#39;";
    return kApostrofo.size() + (resto.substr(kApostrofo.size()).starts_with(';') ? 1 : 0);
  }
  const bool entidade = std::ranges::any_of(kEntidades, [resto](std::string_view e) { return resto.starts_with(e); });
  saida += entidade ? "&" : "&amp;";
  return 1;
}

void Escapar(std::string_view texto, bool em_cdata, std::string& saida) {
  for (std::size_t i = 0; i < texto.size(); ++i) {
    switch (texto[i]) {
      case '\'': saida += "&apos;"; break;
      case '"': saida += "&quot;"; break;
      case '<': saida += em_cdata ? "<" : "&lt;"; break;
      case '>': saida += em_cdata ? ">" : "&gt;"; break;
      case '&': i += EscaparEComercial(texto.substr(i), saida) - 1; break;
      default: saida += texto[i];
    }
  }
}

}  // namespace

std::string GetTagContent(std::string_view tag, std::string_view xml) {
  const std::size_t inicio = InicioDoConteudo(tag, xml);
  if (inicio == kNotFound) return {};
  const std::size_t fim = xml.find(Concat("</", tag, ">"));
  if (fim == kNotFound || fim < inicio) return {};
  return ReplaceAll(xml.substr(inicio, fim - inicio), kFimComNamespace, ">");
}

std::string GetTagContentInTag(std::string_view tag_pai, std::string_view tag, std::string_view xml) {
  return GetTagContent(tag, GetTagContent(tag_pai, xml));
}

std::string GetIdNota(std::string_view xml, std::string_view path_log) {
  if (const auto documento = XmlDocument::TryParse(xml)) {
    if (const XmlNode id = documento->Node().SelectFirst("//@Id")) return id.Text();
  }
  throw EkmrNFeException("Campo Id não encontrado para nota fiscal", path_log);
}

bool PossuiAssinatura(std::string_view xml) {
  return Contains(xml, Concat("<Signature xmlns=\"", kSignatureNamespace, "\">"));
}

bool ConferirDigVal(std::string_view xml_envio, std::string_view xml_protocolo) {
  return GetTagContent("DigestValue", xml_envio) == GetTagContent("digVal", xml_protocolo);
}

bool CStatAutorizado(std::string_view xml) { return IsOneOf(GetTagContent("cStat", xml), {"100", "150"}); }

bool CStatDenegado(std::string_view xml) { return IsOneOf(GetTagContent("cStat", xml), {"110", "301", "302"}); }

std::string EscaparEntidadesXml(std::string_view texto) {
  constexpr std::string_view kFimCdata = "]]>";
  std::string saida;
  saida.reserve(texto.size());
  while (true) {
    const std::size_t inicio = texto.find("<![CDATA[");
    const std::size_t fim = texto.find(kFimCdata, inicio);
    if (fim == kNotFound) break;
    Escapar(texto.substr(0, inicio), false, saida);
    Escapar(texto.substr(inicio, fim + kFimCdata.size() - inicio), true, saida);
    texto.remove_prefix(fim + kFimCdata.size());
  }
  Escapar(texto, false, saida);
  return saida;
}

bool PossuiEntidadesXml(std::string_view texto) {
  return std::ranges::any_of(kEntidades, [texto](std::string_view entidade) { return ContainsText(texto, entidade); });
}

std::string EscaparXml(std::string_view texto) { return vornalt::TkmrVornaltUtils::Escape(texto); }

std::string MontarTag(std::string_view tag, std::string_view conteudo) {
  return Concat("<", tag, ">", conteudo, "</", tag, ">");
}

std::string DocumentoToTag(bool com_tag, std::string_view documento) {
  return com_tag ? MontarTag(Length(documento) == 11 ? "CPF" : "CNPJ", documento) : std::string(documento);
}

std::vector<std::string_view> PartesForaDasDeclaracoes(std::string_view xml) {
  static const Regex kDeclaracao(R"((?i)<\?xml\s[^<>]*\?>)");
  const std::string_view texto = WithoutBom(xml);
  std::vector<std::string_view> partes;
  std::size_t inicio = 0;
  for (const RegexMatch& declaracao : kDeclaracao.FindAll(texto)) {
    partes.push_back(texto.substr(inicio, declaracao.begin - inicio));
    inicio = declaracao.end;
  }
  partes.push_back(texto.substr(inicio));
  return partes;
}

std::string RemoverDeclaracaoXml(std::string_view xml) { return Join(PartesForaDasDeclaracoes(xml), ""); }

std::string JuntarTextos(std::string_view separador, const std::vector<std::string>& textos) {
  return Join(textos, separador);
}

std::vector<std::string> DividirString(std::string_view texto, std::string_view delimitadores) {
  if (texto.empty()) return {};
  std::vector<std::string> partes(1);
  for (const char caractere : texto) {
    if (delimitadores.find(caractere) == kNotFound) {
      partes.back() += caractere;
    } else {
      partes.emplace_back();
    }
  }
  return partes;
}

bool ValidarVersao(std::string_view versao) {
  const std::vector<std::string_view> partes = Split(versao, ".");
  return partes.size() == 4 &&
         std::ranges::all_of(partes, [](std::string_view parte) { return TryStrToInt(parte).value_or(-1) >= 0; });
}

}  // namespace kmr::nfe
