#include "service/workers/rules/Pesquisa.h"

#include "platform/runtime/Text.h"
#include "platform/sql/Clauses.h"
#include "service/kmrKestrumNFeException.h"

namespace kmr::service {

using namespace platform;

namespace {

std::vector<SqlColumn> ColunasDe(const TqbProduct& registro) {
  std::vector<SqlColumn> colunas;
  for (const auto& elemento : registro.ElementList) colunas.push_back({elemento->Name()});
  return colunas;
}

}  // namespace

TFiltro& TFiltro::Handle(std::string_view coluna, std::string_view handle) {
  condicoes_.push_back(Concat(coluna, " = ", HandleVerificado(handle)));
  return *this;
}

TFiltro& TFiltro::OutroHandle(std::string_view coluna, std::string_view handle) {
  condicoes_.push_back(Concat(coluna, " <> ", HandleVerificado(handle)));
  return *this;
}

TFiltro& TFiltro::Handles(std::string_view coluna, std::string_view lista) {
  constexpr std::size_t kLimiteDoFirebird = 1500;
  std::vector<std::string_view> handles;
  for (const std::string_view handle : Split(lista, ",")) handles.push_back(HandleVerificado(handle));
  std::vector<std::string> listas;
  for (std::span<const std::string_view> resto = handles; !resto.empty();) {
    const auto parte = resto.first(std::min(resto.size(), kLimiteDoFirebird));
    listas.push_back(Concat(coluna, " IN (", Join(parte, ","), ")"));
    resto = resto.subspan(parte.size());
  }
  condicoes_.push_back(Concat("(", Join(listas, " OR "), ")"));
  return *this;
}

TFiltro& TFiltro::Texto(std::string_view coluna, std::string_view texto, std::string_view campo) {
  condicoes_.push_back(Concat(coluna, " = ", QuotedStr(TextoVerificado(texto, campo.empty() ? coluna : campo))));
  return *this;
}

TFiltro& TFiltro::TextoSemCaixa(std::string_view coluna, std::string_view texto, std::string_view campo) {
  condicoes_.push_back(
      Format("lower(%s) = lower(%s)", coluna, QuotedStr(TextoVerificado(texto, campo.empty() ? coluna : campo))));
  return *this;
}

TFiltro& TFiltro::Condicao(std::string_view condicao) {
  if (TrimView(condicao).empty()) return *this;
  condicoes_do_chamador_.emplace_back(condicao);
  condicoes_.push_back(Concat("(", condicao, ")"));
  return *this;
}

std::string TFiltro::Sql() const { return Join(condicoes_, " AND "); }

void TFiltro::Verificar(const TqbProduct& registro) const {
  if (!handles_recusados_.empty())
    throw EConvertError(Fmt("\"%s\" não é um identificador.", Excerpt(handles_recusados_.front())));
  // Each is parsed alone: inside its parentheses, "1=1) OR (1=1" would pass.
  for (const std::string& condicao : condicoes_do_chamador_) {
    ParseFilter(condicao, ColunasDe(registro), FilterGrammar::kComparisons);
  }
}

std::string_view TFiltro::TextoVerificado(std::string_view texto, std::string_view campo) {
  const std::size_t tamanho = Length(texto);
  if (tamanho > kLongestComparedText && longo_demais_.empty())
    longo_demais_ = ValorLongoDemaisPara(campo, kLongestComparedText, tamanho);
  return texto;
}

std::string_view TFiltro::HandleVerificado(std::string_view handle) {
  if (!IsDigits(TrimView(handle))) handles_recusados_.emplace_back(handle);
  return TrimView(handle);
}

std::unique_ptr<TqbProductList> Pesquisar(const TkmrKestrumNFeRepositorio& repositorio, const TTipoDeRegistro& tipo,
                                          const TPesquisa& pesquisa) {
  if (!pesquisa.filtro.LongoDemais().empty()) tipo.falha_do_load(pesquisa.filtro.LongoDemais());
  try {
    const auto registro = repositorio.CreateProduct(tipo);
    pesquisa.filtro.Verificar(*registro);
    ParseColumnList(pesquisa.campos, ColunasDe(*registro));
    return repositorio.Load(tipo, {.campos = pesquisa.campos, .where = pesquisa.filtro.Sql(), .order = pesquisa.ordem});
  } catch (const EkmrKestrumNFeBancoInacessivelException&) {
    throw;
  } catch (const std::exception& erro) {
    tipo.falha_do_load(Format(pesquisa.falha, platform::UserMessage(erro)));
    throw;
  }
}

std::unique_ptr<TqbProductList> PesquisarUnico(const TkmrKestrumNFeRepositorio& repositorio,
                                               const TTipoDeRegistro& tipo, const TPesquisa& pesquisa,
                                               std::string_view nenhum, std::string_view varios) {
  auto registros = Pesquisar(repositorio, tipo, pesquisa);
  if (registros->Count() != 1) tipo.falha_do_load(registros->Count() == 0 ? nenhum : varios);
  return registros;
}

}  // namespace kmr::service
