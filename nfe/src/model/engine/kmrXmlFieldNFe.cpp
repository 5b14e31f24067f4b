#include "nfe/src/model/engine/kmrXmlFieldNFe.h"

#include <algorithm>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/utils/Texto.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

constexpr std::string_view kAbreCdata = "<![CDATA[";
constexpr std::string_view kFechaCdata = "]]>";
constexpr std::size_t kUltimaPosicaoDoEComercial = 55;

// The mark that leaves an element out.
bool EhNull(std::string_view valor) { return valor.size() == 4 && SameText(valor, "NULL"); }

bool EhControle(char c) { return IsBlank(c) && c != ' ' && c != '\r' && c != '\n'; }

// Byte EF starts U+FFFE and U+FFFF.
bool PedeEscape(char c) {
  return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' || c == '\xEF' || EhControle(c);
}

// Without tabs, and without the characters that no XML can hold.
std::string SemControles(std::string_view valor) {
  std::string texto = ReplaceEach(valor, {{"\uFFFE", ""}, {"\uFFFF", ""}});
  std::erase_if(texto, EhControle);
  return texto;
}

bool EhUmaSecaoCdata(std::string_view texto) {
  return texto.starts_with(kAbreCdata) && texto.find(kFechaCdata) == texto.size() - kFechaCdata.size();
}

// The bytes of the entity that `texto` starts with, or 0.
std::size_t TamanhoDaEntidade(std::string_view texto) {
  if (!texto.starts_with('&')) return 0;
  const auto fim =
      std::find_if_not(texto.begin() + 1, texto.end(), [](char c) { return IsLetterOrDigit(c) || c == '#'; });
  return fim != texto.end() && *fim == ';' ? static_cast<std::size_t>(fim - texto.begin()) + 1 : 0;
}

// The first `maximo` characters of `texto`, an entity counting as one; `caracteres` receives how many it had.
std::string_view Cortar(std::string_view texto, std::size_t maximo, std::size_t& caracteres) {
  std::size_t fim = texto.size();
  caracteres = 0;
  for (std::size_t posicao = 0; posicao < texto.size(); ++caracteres) {
    if (caracteres == maximo) fim = posicao;
    if (const std::size_t entidade = TamanhoDaEntidade(texto.substr(posicao))) {
      posicao += entidade;
    } else {
      NextCharacter(texto, posicao);
    }
  }
  return texto.substr(0, fim);
}

// Commas and blanks separate, except between double quotes, where a doubled quote stands for one.
std::vector<std::string> ItensDelimitados(std::string_view texto) {
  std::vector<std::string> itens(1);
  bool entre_aspas = false;
  char anterior = 0;
  for (const char c : texto) {
    if (c == '"') {
      entre_aspas = !entre_aspas;
      if (entre_aspas && anterior == '"') itens.back() += c;
    } else if (!entre_aspas && (c == ',' || IsBlank(c))) {
      itens.emplace_back();
    } else {
      itens.back() += c;
    }
    anterior = c;
  }
  std::erase(itens, "");
  return itens;
}

}  // namespace

std::string EscaparValor(std::string_view valor) {
  // The brackets go first, because EscaparEntidadesXml spares CDATA sections.
  return EscaparEntidadesXml(ReplaceEach(valor, {{"<", "&lt;"}, {">", "&gt;"}}));
}

TXmlFieldNFe::TXmlFieldNFe(std::string nome)
    : Field(std::move(nome), 0), tamanho_da_tag_(std::min(FieldName().find('_'), FieldName().size())) {}

void TXmlFieldNFe::SetAsString(std::string_view valor) {
  std::size_t caracteres = 0;
  if (valor.size() <= TamanhoMapeadoDataSet && std::ranges::none_of(valor, PedeEscape)) {
    Field::SetAsString(valor);
  } else {
    const bool recusado =
        PermiteEscapar && FieldName() == "xNome_E04" && Pos("&", SemControles(valor)) > kUltimaPosicaoDoEComercial;
    Field::SetAsString(Normalizar(valor, caracteres));
    if (recusado)
      throw EkmrNFeDataSetException("O campo não suporta o caracter & a partir da posição 55 da String", "");
  }
  const bool cortou = caracteres > TamanhoMapeadoDataSet;
  if ((cortou || cortou_) && AoCortar) AoCortar(*this, cortou ? caracteres : 0);
  cortou_ |= cortou;
}

std::string TXmlFieldNFe::Normalizar(std::string_view valor, std::size_t& caracteres) const {
  if (EhNull(valor)) return std::string(valor);
  if (!PermiteEscapar) return std::string(Cortar(valor, TamanhoMapeadoDataSet, caracteres));

  const std::string texto = SemControles(valor);
  if (EhElemento() && EhUmaSecaoCdata(texto)) {
    const std::string_view conteudo = Between(texto, kAbreCdata, kFechaCdata);
    caracteres = Length(conteudo);
    const auto tamanho = static_cast<std::ptrdiff_t>(TamanhoMapeadoDataSet);
    return Concat(kAbreCdata, LeftStr(conteudo, tamanho), kFechaCdata);
  }
  return std::string(Cortar(EscaparValor(texto), TamanhoMapeadoDataSet, caracteres));
}

void TXmlFieldNFe::EscreverXml(std::string& xml, std::string_view valor) const {
  if ((valor.empty() && !GeraTagVazia) || !Visible || EhNull(valor)) return;
  if (EhElemento()) {
    xml.append(1, '<').append(Tag()).append(1, '>').append(valor).append("</").append(Tag()).append(1, '>');
  } else {
    xml.append(Tag()).append("=\"").append(valor).append(1, '"');
  }
}

void TXmlFieldNFe::SetEnum(std::string_view valores) {
  for (std::string& item : ItensDelimitados(valores)) enum_.push_back(std::move(item));
}

std::string TXmlFieldNFe::GetEnumText() const { return enum_.empty() ? "" : Concat(Join(enum_, kCrLf), kCrLf); }

std::string TXmlFieldNFe::TextoDaDica() const { return Dica.empty() ? "" : " Dica: " + Dica; }

void TXmlFieldNFe::ValidarPreenchimento(std::string_view diretorio_log_erro) const {
  if (!Required || !TrimView(AsString()).empty()) return;
  throw EkmrDataSetException(
      Fmt("O Campo [%s] referente a [%s] deve ser preenchido.%s", FieldName(), Rotulo(), TextoDaDica()),
      diretorio_log_erro);
}

void TXmlFieldNFe::ValidarConteudo() const {
  const auto igual_ao_valor = [this](const std::string& item) { return AnsiSameText(item, AsString()); };
  if (enum_.empty() || IsNull() || std::ranges::any_of(enum_, igual_ao_valor)) return;
  throw EkmrDataSetException(
      Fmt("Conteúdo %s é inválido para o campo %s [%s].%s", Excerpt(AsString()), FieldName(), Rotulo(), TextoDaDica()),
      DiretorioLogErro);
}

}  // namespace kmr::nfe
