#include "service/repository/kmrKestrumNFeRepositorio.h"

#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "platform/sql/Database.h"
#include "service/kmrKestrumNFeException.h"
#include "service/utils/kmrKestrumNFeUtils.h"

namespace kmr::service {
namespace {

template <class E>
void Raise(std::string_view message) {
  throw E(message);
}

// Firebird tells a value too long for its column by both lengths, and not by the column: that is the field of the
// saved record whose value has the length of the refused one. Empty when nothing tells it.
std::string ValorLongoDemais(std::string_view causa, const TqbProduct& gravado) {
  static const platform::Regex kTruncado(R"(string right truncation.*?expected length (\d+), actual (\d+))");
  const auto truncado = kTruncado.Find(causa);
  if (!truncado) return {};
  std::vector<std::string> campos;
  for (int i = 0; i < gravado.ElementList.Count(); ++i) {
    const TqbElement& elemento = *gravado.ElementList.GetValueOfIndex(i);
    if (std::to_string(platform::Length(elemento.AsString())) == (*truncado)[2]) campos.push_back(elemento.Name());
  }
  if (campos.empty()) return {};
  return ValorLongoDemaisPara(platform::Join(campos, " ou "), std::stoul(std::string((*truncado)[1])),
                              std::stoul(std::string((*truncado)[2])));
}

// What the database itself says goes to the log alone: the client learns that it failed, and not its tables, but
// which of the fields of `gravado`, if given, was too long for it.
template <class Action>
void Guarded(void (*raise)(std::string_view), const Action& action, const TqbProduct* gravado = nullptr,
             std::string_view se_incerta = {}) {
  try {
    action();
  } catch (const platform::ESqlUnconfirmed& error) {
    LogCause(error);
    throw EkmrKestrumNFeBancoInacessivelException(
        platform::Concat(kBancoSemResposta, error.what(), " ", se_incerta.empty() ? kAlteracaoIncerta : se_incerta));
  } catch (const platform::ESqlUnanswered& error) {
    // Its words name no table, and say what to do.
    LogCause(error);
    throw EkmrKestrumNFeBancoInacessivelException(platform::Concat(kBancoSemResposta, error.what()));
  } catch (const platform::ESqlUnreachable& error) {
    LogCause(error);
    throw EkmrKestrumNFeBancoInacessivelException(kBancoInacessivel);
  } catch (const platform::ESqlConflict& error) {
    LogCause(error);
    throw EkmrKestrumNFeConflitoBDException(kConflitoNoBanco);
  } catch (const platform::ESqlRefused& error) {
    LogCause(error);
    const std::string longo = gravado ? ValorLongoDemais(error.what(), *gravado) : "";
    const std::string_view mensagem = longo.empty() ? kRecusaDoBanco : std::string_view(longo);
    if (raise) raise(mensagem);
    throw EkmrKestrumNFeException(mensagem);
  } catch (const std::exception& error) {
    if (raise) raise(platform::UserMessage(error));
    throw;
  }
}

std::string ListName(const TTipoDeRegistro& tipo) { return platform::Concat(tipo.nome, "List"); }

// Keeps a lock for as long as a request record holds it.
class TExclusivo : public TObject {
 public:
  explicit TExclusivo(platform::FileLock trava) : trava_(std::move(trava)) {}

 private:
  platform::FileLock trava_;
};

}  // namespace

std::string ValorLongoDemaisPara(std::string_view campo, std::size_t limite, std::size_t tamanho) {
  return platform::Format("O campo %s aceita até %d caracteres, e o valor informado tem %d.", campo,
                          static_cast<int>(limite), static_cast<int>(tamanho));
}

constexpr TTipoDeRegistro kTkmrRegra = {"TkmrRegra", Raise<EkmrKestrumNFeLoadTkmrRegraBDException>,
                                        Raise<EkmrKestrumNFeSaveTkmrRegraBDException>,
                                        "A regra pode ter sido gravada; confira com kmrlistarregras antes de repetir."};
constexpr TTipoDeRegistro kTkmrGrupo = {"TkmrGrupo", Raise<EkmrKestrumNFeLoadTkmrGrupoBDException>,
                                        Raise<EkmrKestrumNFeSaveTkmrGrupoBDException>};
constexpr TTipoDeRegistro kTkmrProduto = {"TkmrProduto", Raise<EkmrKestrumNFeLoadTkmrProdutoBDException>,
                                          Raise<EkmrKestrumNFeSaveTkmrProdutoBDException>};
constexpr TTipoDeRegistro kTkmrUsuario = {"TkmrUsuario", Raise<EkmrKestrumNFeLoadTkmrUsuarioBDException>,
                                          Raise<EkmrKestrumNFeSaveTkmrUsuarioBDException>};
constexpr TTipoDeRegistro kTkmrUsuario_TkmrProduto = {"TkmrUsuario_TkmrProduto",
                                                      Raise<EkmrKestrumNFeLoadTkmrUsuario_TkmrProdutoBDException>,
                                                      Raise<EkmrKestrumNFeSaveTkmrUsuario_TkmrProdutoBDException>};
constexpr TTipoDeRegistro kTkmrRegraGrupo = {"TkmrRegra_TkmrGrupo", Raise<EkmrKestrumNFeLoadTkmrRegraGrupoBDException>,
                                             Raise<EkmrKestrumNFeSaveTkmrRegraGrupoBDException>};
constexpr TTipoDeRegistro kTkmrGrupoProduto = {"TkmrProduto_TkmrGrupo",
                                               Raise<EkmrKestrumNFeLoadTkmrGrupoProdutoBDException>,
                                               Raise<EkmrKestrumNFeSaveTkmrGrupoProdutoBDException>};
constexpr TTipoDeRegistro kTkmrRegraProduto = {"TkmrRegra_TkmrProduto",
                                               Raise<EkmrKestrumNFeLoadTkmrRegraProdutoBDException>,
                                               Raise<EkmrKestrumNFeSaveTkmrRegraProdutoBDException>};
constexpr TTipoDeRegistro kTkmrFuncoesUsuario = {"TkmrFuncoesUsuario",
                                                 Raise<EkmrKestrumNFeLoadTkmrFuncoesUsuarioBDException>,
                                                 Raise<EkmrKestrumNFeSaveTkmrFuncoesUsuarioBDException>};
constexpr TTipoDeRegistro kTkmrXML = {"TkmrXML", Raise<EkmrKestrumNFeLoadTkmrXMLBDException>,
                                      Raise<EkmrKestrumNFeSaveTkmrXMLBDException>};
constexpr TTipoDeRegistro kTkmrVersao = {"TkmrVersao", Raise<EkmrKestrumNFeLoadTkmrVersaoBDException>};
constexpr TTipoDeRegistro kTkmrStatus = {"TkmrStatus"};
constexpr TTipoDeRegistro kTkmrTipo = {"TkmrTipo"};
constexpr TTipoDeRegistro kTkmrVWConsultaRegras = {"TkmrVWConsultaRegras",
                                                   Raise<EkmrKestrumNFeLoadTkmrVWConsultaRegrasBDException>};
constexpr TTipoDeRegistro kTkmrVWConsultaHandleProduto = {
    "TkmrVWConsultaHandleProduto", Raise<EkmrKestrumNFeLoadTkmrVWConsultaHandleProdutoBDException>};
constexpr TTipoDeRegistro kTkmrVWConsultaGrupoUsuario = {
    "TkmrVWConsultaGrupoUsuario", Raise<EkmrKestrumNFeLoadTkmrVWConsultaGrupoUsuarioBDException>};
constexpr TTipoDeRegistro kTkmrVWConsultaProdutoGrupoRegra = {
    "TkmrVWConsultaProdutoGrupoRegra", Raise<EkmrKestrumNFeLoadTkmrRegraProdutoGrupoBDException>};

std::unique_ptr<TqbProduct> TkmrKestrumNFeRepositorio::CreateProduct(const TTipoDeRegistro& tipo) const {
  return TkmrBaseBDWorker::CreateProduct(tipo.nome);
}

std::unique_ptr<TqbProductList> TkmrKestrumNFeRepositorio::CreateProductList(const TTipoDeRegistro& tipo) const {
  return TkmrBaseBDWorker::CreateProductList(ListName(tipo), tipo.nome);
}

std::unique_ptr<TqbProductList> TkmrKestrumNFeRepositorio::Load(const TTipoDeRegistro& tipo,
                                                                const TConsulta& consulta) const {
  std::unique_ptr<TqbProductList> list;
  Guarded(tipo.falha_do_load, [&] { TkmrBaseBDWorker::Load(list, ListName(tipo), tipo.nome, consulta); });
  return list;
}

void TkmrKestrumNFeRepositorio::Save(const TTipoDeRegistro& tipo, TqbProduct& product) const {
  Guarded(
      tipo.falha_do_save, [&] { TkmrBaseBDWorker::Save(product, ListName(tipo), tipo.nome); }, &product,
      tipo.se_incerta);
}

void TkmrKestrumNFeRepositorio::Save(const TTipoDeRegistro& tipo, TqbProduct& product, bool execute_update) const {
  Guarded(tipo.falha_do_save,
          [&] { product.CreateElement("PT_Boolean", "ExecuteUpdate").SetAsBoolean(execute_update); });
  Save(tipo, product);
}

void TkmrKestrumNFeRepositorio::SaveComVinculos(const TTipoDeRegistro& tipo, TqbProduct& product,
                                                TqbProductList& vinculos, std::string_view coluna) const {
  Guarded(
      tipo.falha_do_save,
      [&] {
        product.CreateElement("PT_Boolean", "ExecuteUpdate").SetAsBoolean(false);
        TkmrBaseBDWorker::SaveWithLinks(product, ListName(tipo), tipo.nome, vinculos, coluna);
      },
      &product, tipo.se_incerta);
}

void TkmrKestrumNFeRepositorio::Delete(TqbProduct& list) {
  Guarded(nullptr, [&] { TkmrBaseBDWorker::Delete(list); });
}

void TkmrKestrumNFeRepositorio::SaveList(const TTipoDeRegistro& tipo, TqbProductList& list) {
  Guarded(
      tipo.falha_do_save, [&] { SaveProductList(list); }, nullptr, tipo.se_incerta);
}

platform::FileLock TkmrKestrumNFeRepositorio::Exclusivo(const TTipoDeRegistro& tipo) {
  const std::string pasta = platform::HostFolder() + "Banco/";
  const std::string caminho = platform::Concat(pasta, ".", tipo.nome, ".exclusivo");
  try {
    return HideFailure<EkmrKestrumNFeConflitoBDException, platform::EInOutError>(kConflitoNoBanco, [&] {
      platform::ForceDirectories(pasta);
      return platform::FileLock::Lock(caminho);
    });
  } catch (const EkmrKestrumNFeConflitoBDException&) {
    // A sound save holds it for milliseconds: one that holds it for the whole wait waits for a server that is silent.
    if (platform::IsFileLocked(caminho))
      throw EkmrKestrumNFeBancoInacessivelException(platform::Concat(kBancoSemResposta, kGravacaoSemResposta));
    throw;
  }
}

void TkmrKestrumNFeRepositorio::ReservarExclusivo(TqbProduct& record, const TTipoDeRegistro& tipo) {
  record.CreateElement("PT_Object", platform::Concat("Exclusivo", tipo.nome))
      .SetAsObject(std::make_unique<TExclusivo>(Exclusivo(tipo)));
}

}  // namespace kmr::service
