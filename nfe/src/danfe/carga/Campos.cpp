/*
 * Declares and loads dataset fields from tables of Campo rows. DefinirCampos adds a field for each
 * row that applies at the given layout level; PreencherCampos walks the same rows, finds the
 * group, has Tag read the text and Converter shape it, and stores the result. Both filter by
 * level, so they need the same one, or a value is written to a field that was not defined.
 */
#include "nfe/src/danfe/carga/Campos.h"

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/danfe/carga/Textos.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::danfe {
namespace {

using namespace platform;

std::string Converter(std::string texto, const Campo& campo, std::string_view line_delimiter) {
  switch (campo.forma) {
    case Forma::kTexto: break;
    case Forma::kTextoCortado: return LeftStr(texto, static_cast<std::ptrdiff_t>(campo.tamanho));
    case Forma::kLinhas: return QuebrarLinhas(texto, line_delimiter);
    case Forma::kParagrafos: return QuebrarLinhas(texto, line_delimiter, kCrLf);
    case Forma::kValor: return FormatarValor(texto);
    case Forma::kValorOuVazio: return texto.empty() ? texto : FormatarValor(texto);
    // The XML has a decimal point and the parser is given a comma: "12.5" is read as "12,5".
    case Forma::kMoeda: return FormatarMoeda(TryStrToFloat(ReplaceAll(texto, ".", ",")).value_or(0));
    case Forma::kData: return DataXmlToDataStr(texto, "");
    case Forma::kVencimento: return FormatarVencimento(texto);
    case Forma::kDataHora: return DateTimeToStr(vornalt::TkmrVornaltUtils::XsdDateTimeToDateTime(texto));
  }
  return texto;
}

}  // namespace

std::string Tag(XmlNode origem, std::string_view tag) {
  if (tag.empty()) return {};
  const std::size_t barra = tag.find('|');
  std::string texto = origem.Descendant(tag.substr(0, barra)).Text();
  // With "CPF|CNPJ" and a blank CPF, the call repeats with "CNPJ"; the last alternative is
  // returned even if blank.
  return barra != kNotFound && TrimView(texto).empty() ? Tag(origem, tag.substr(barra + 1)) : texto;
}

void DefinirCampos(TkmrDataSet& data_set, std::span<const Campo> campos, TVersaoManual nivel) {
  for (const Campo& campo : campos) {
    if (campo.niveis.Inclui(nivel)) data_set.AddField(std::string(campo.nome), campo.tamanho);
  }
}

void PreencherCampos(TkmrDataSet& data_set, std::span<const Campo> campos, XmlNode origem,
                     std::string_view line_delimiter, TVersaoManual nivel) {
  // Neighbouring rows mostly share their group, and finding it may walk over all the items.
  std::string_view nome_do_grupo;
  XmlNode grupo;
  for (const Campo& campo : campos) {
    if (!campo.niveis.Inclui(nivel)) continue;
    if (!campo.grupo.empty() && campo.grupo != nome_do_grupo) {
      nome_do_grupo = campo.grupo;
      grupo = origem.Descendant(nome_do_grupo);
    }
    const std::string valor = Converter(Tag(campo.grupo.empty() ? origem : grupo, campo.tag), campo, line_delimiter);
    // Rows without a tag rely on this test: their empty text must not overwrite an inherited
    // value.
    if (!valor.empty()) data_set.Gravar(campo.nome, valor);
  }
}

}  // namespace kmr::nfe::danfe
