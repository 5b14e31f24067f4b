// The named senders of the tax-reform kinds. They only put names to their arguments.

#include "nfe/src/events/kinds/Dados.h"
#include "nfe/src/events/kmrNFeEventos.h"

namespace kmr::nfe {

using namespace eventos;

namespace {

// Turns typed item records into the plain rows of text that Enviar takes, so that a sender with
// items adds just a list of members to its event code. The senders do no checks of their own: they
// fill one Dados by field name, call Enviar and return its answer unchanged. Rows carry no field
// names, so the order of campos is the only link between a value and its meaning, and it has to
// match the order in which that kind's fields are read. No records give no rows. A listed member
// that is not a std::string doesn't compile.
template <class Registro>
std::vector<Item> Itens(const std::vector<Registro>& registros, std::initializer_list<std::string Registro::*> campos) {
  std::vector<Item> itens;
  for (const Registro& registro : registros) {
    // One row per record, in the caller's order. The reference is used just within this turn,
    // since the next emplace_back may move the rows in memory.
    Item& item = itens.emplace_back();
    // With nItem, vCredIBS and vCredCBS listed and a record holding "1", "10.00" and "5.00", the
    // row gets those texts at indexes 0, 1 and 2. An empty member is copied too, which keeps the
    // later values at their index.
    for (const auto campo : campos) item.push_back(registro.*campo);
  }
  return itens;
}

}  // namespace

// Carries no items: ind_aceitacao is the one value beyond the common header. The text parameters
// share a type, so two swapped at a call still compile.
std::string TkmrNFeEventos::EnviarAceiteDebito(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                               Texto versao_aplicativo, Texto fuso, int sequencia,
                                               Texto ind_aceitacao) {
  // Designated initializers must follow the order in which Dados declares its members. That is why
  // fuso and sequencia stand before versao_aplicativo here, although the parameters run the other
  // way. Members left out keep their defaults.
  return Enviar("211128", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao_autor = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .ind_aceitacao = ind_aceitacao});
}

// The shortest rows of the senders with items: three values per record.
std::string TkmrNFeEventos::EnviarApropriacaoCredito(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                                     Texto versao_aplicativo, Texto fuso, int sequencia,
                                                     const TkmrCreditoItensArray& itens) {
  using R = TkmrCreditoItemRec;
  // The organ goes into orgao, and orgao_autor keeps its default. 211130 and 112130 do the same,
  // 212110 fills both, and the other senders fill orgao_autor alone. Moving the value to the other
  // member changes what Enviar receives.
  return Enviar("211150", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .itens = Itens(itens, {&R::nItem, &R::vCredIBS, &R::vCredCBS})});
}

// Gives rows of five values: nItem, vIBS, vCBS and then the pair qComb and uComb. 112140, 211130,
// 112120 and 211124 have the same shape with a pair of their own.
std::string TkmrNFeEventos::EnviarApropriacaoCreditoCombustivel(Texto id_lote, Texto chave, Texto orgao,
                                                                Texto data_hora, Texto versao_aplicativo, Texto fuso,
                                                                int sequencia,
                                                                const TkmrCreditoCombustivelItensArray& itens) {
  using R = TkmrCreditoCombustivelItemRec;
  // Itens deduces its record type from the array and from each member pointer. A member taken from
  // another kind's record therefore stops the build instead of sending a wrong column.
  return Enviar("211140", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao_autor = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .itens = Itens(itens, {&R::nItem, &R::vIBS, &R::vCBS, &R::qComb, &R::uComb})});
}

// The widest rows here, with eight values per record.
std::string TkmrNFeEventos::EnviarApropriacaoCreditoPresumido(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                                              Texto versao_aplicativo, Texto fuso, int sequencia,
                                                              const TkmrCreditoPresumidoItensArray& itens) {
  using R = TkmrCreditoPresumidoItemRec;
  // After nItem and vBC come two runs of three: the IBS values at indexes 2 to 4 and the CBS
  // values at 5 to 7. Both runs hold strings, so exchanging them compiles and silently swaps the
  // two taxes.
  return Enviar("211110",
                {.id_lote = id_lote,
                 .chave = chave,
                 .orgao_autor = orgao,
                 .data_hora = data_hora,
                 .fuso = fuso,
                 .sequencia = sequencia,
                 .versao_aplicativo = versao_aplicativo,
                 .itens = Itens(itens, {&R::nItem, &R::vBC, &R::cCredPresIBS, &R::pCredPresIBS, &R::vCredPresIBS,
                                        &R::cCredPresCBS, &R::pCredPresCBS, &R::vCredPresCBS})});
}

// data_prevista sits between fuso and sequencia. Both neighbours on that side are texts, so
// exchanging fuso and data_prevista at a call goes unnoticed by the compiler.
std::string TkmrNFeEventos::EnviarAtualizacaoDataEntrega(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                                         Texto versao_aplicativo, Texto fuso, Texto data_prevista,
                                                         int sequencia) {
  // The expected date is handed on as given, with no reformatting at this point.
  return Enviar("112150", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao_autor = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .data_prevista = data_prevista});
}

// tp_evento_cancelado comes before protocolo, though Dados takes them in the opposite order. It is
// the bare code, such as 211128; the dataset and TX2 route gets the same text by taking
// "CANCELARE" out of "CANCELARE211128".
std::string TkmrNFeEventos::EnviarCancelamentoDeEvento(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                                       Texto versao_aplicativo, Texto fuso, Texto tp_evento_cancelado,
                                                       Texto protocolo, int sequencia) {
  // Two codes are in play: 110001 is the kind being sent, while the kind being cancelled travels
  // as data in tp_evento_cancelado.
  return Enviar("110001", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao_autor = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .protocolo = protocolo,
                           .tp_evento_cancelado = tp_evento_cancelado});
}

// tp_autor stands between orgao and data_hora, as in the 112120 and 112130 senders. A call copied
// from a sender without it has to be shifted by one from there on.
std::string TkmrNFeEventos::EnviarConsumoPessoal(Texto id_lote, Texto chave, Texto orgao, Texto tp_autor,
                                                 Texto data_hora, Texto versao_aplicativo, Texto fuso, int sequencia,
                                                 const TkmrConsumoPessoalItensArray& itens) {
  using R = TkmrConsumoPessoalItemRec;
  // Seven values per row. nItem at index 0 and nItemDFeRef at index 6 are separate numbers, and
  // the latter belongs with chaveAcessoRef just before it.
  return Enviar("211120", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao_autor = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .tp_autor = tp_autor,
                           .itens = Itens(itens, {&R::nItem, &R::vIBS, &R::vCBS, &R::qConsumo, &R::uConsumo,
                                                  &R::chaveAcessoRef, &R::nItemDFeRef})});
}

// The header alone makes up this event, with neither items nor a further value.
std::string TkmrNFeEventos::EnviarEfetivoPagamento(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                                   Texto versao_aplicativo, Texto fuso, int sequencia) {
  return Enviar("112110", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao_autor = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo});
}

// An empty array is passed on as no rows; this sender does not refuse it.
std::string TkmrNFeEventos::EnviarFornecimentoNaoRealizado(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                                           Texto versao_aplicativo, Texto fuso, int sequencia,
                                                           const TkmrFornecimentoNaoRealizadoItensArray& itens) {
  using R = TkmrFornecimentoNaoRealizadoItemRec;
  // qNaoFornecida and uNaoFornecida take indexes 3 and 4, after the two tax values.
  return Enviar("112140",
                {.id_lote = id_lote,
                 .chave = chave,
                 .orgao_autor = orgao,
                 .data_hora = data_hora,
                 .fuso = fuso,
                 .sequencia = sequencia,
                 .versao_aplicativo = versao_aplicativo,
                 .itens = Itens(itens, {&R::nItem, &R::vIBS, &R::vCBS, &R::qNaoFornecida, &R::uNaoFornecida})});
}

// Its parameters match those of 211150, but the record type differs, so the arrays can't be
// exchanged by mistake.
std::string TkmrNFeEventos::EnviarImobilizacaoItem(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                                   Texto versao_aplicativo, Texto fuso, int sequencia,
                                                   const TkmrImobilizacaoItensArray& itens) {
  using R = TkmrImobilizacaoItemRec;
  // Fills orgao and leaves orgao_autor at its default, as 211150 does.
  return Enviar("211130", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .itens = Itens(itens, {&R::nItem, &R::vIBS, &R::vCBS, &R::qImobilizado, &R::uImobilizado})});
}

// Takes tp_autor before data_hora, and both are texts.
std::string TkmrNFeEventos::EnviarImportacaoAlcZfm(Texto id_lote, Texto chave, Texto orgao, Texto tp_autor,
                                                   Texto data_hora, Texto versao_aplicativo, Texto fuso, int sequencia,
                                                   const TkmrImportacaoAlcZfmItensArray& itens) {
  using R = TkmrImportacaoAlcZfmItemRec;
  // Here the closing pair of the row is qtde and unidade, at indexes 3 and 4.
  return Enviar("112120", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao_autor = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .tp_autor = tp_autor,
                           .itens = Itens(itens, {&R::nItem, &R::vIBS, &R::vCBS, &R::qtde, &R::unidade})});
}

// Takes one organ and no tp_autor, so that member of Dados keeps its default. Its parameter order
// differs from that of the IBS sender below, and a call can't be turned into the other by changing
// the name.
std::string TkmrNFeEventos::EnviarManifestacaoTransferenciaCBS(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                                               Texto versao_aplicativo, Texto fuso, int sequencia,
                                                               Texto ind_aceitacao) {
  // ind_aceitacao is passed through as text, without a check of its value here.
  return Enviar("212120", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao_autor = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .ind_aceitacao = ind_aceitacao});
}

// The order is its own: chave comes first, id_lote fourth, and ind_aceitacao before sequencia.
// Nearly all are texts, so arguments in the usual order would compile up to the last ones and land
// in the wrong fields.
std::string TkmrNFeEventos::EnviarManifestacaoTransferenciaIBS(Texto chave, Texto orgao, Texto data_hora, Texto id_lote,
                                                               Texto orgao_autor, Texto tp_autor,
                                                               Texto versao_aplicativo, Texto fuso, Texto ind_aceitacao,
                                                               int sequencia) {
  // Two organs are given apart, one for orgao and one for orgao_autor. Naming the fields keeps
  // them from being mixed up inside Dados.
  return Enviar("212110", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .orgao_autor = orgao_autor,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .tp_autor = tp_autor,
                           .ind_aceitacao = ind_aceitacao});
}

// Like 211124 it reports qPerecimento and uPerecimento, but with its own record type and two more
// values per row.
std::string TkmrNFeEventos::EnviarOcorrenciaPercaTransporteFornecedor(Texto id_lote, Texto chave, Texto orgao,
                                                                      Texto tp_autor, Texto data_hora,
                                                                      Texto versao_aplicativo, Texto fuso,
                                                                      int sequencia,
                                                                      const TkmrPerecidoItemArray& itens) {
  using R = TkmrPerecidoItemRec;
  // vCredIBS and vCredCBS sit at indexes 1 and 2, their Perecimento counterparts at 5 and 6. The
  // names differ just in the ending, so take care to keep each in its place.
  return Enviar("112130",
                {.id_lote = id_lote,
                 .chave = chave,
                 .orgao = orgao,
                 .data_hora = data_hora,
                 .fuso = fuso,
                 .sequencia = sequencia,
                 .versao_aplicativo = versao_aplicativo,
                 .tp_autor = tp_autor,
                 .itens = Itens(itens, {&R::nItem, &R::vCredIBS, &R::vCredCBS, &R::qPerecimento, &R::uPerecimento,
                                        &R::vCredIBSPerecimento, &R::vCredCBSPerecimento})});
}

// Takes no tp_autor, unlike the 112130 sender.
std::string TkmrNFeEventos::EnviarPerecimentoTransporte(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                                        Texto versao_aplicativo, Texto fuso, int sequencia,
                                                        const TkmrPerecimentoTransporteItensArray& itens) {
  using R = TkmrPerecimentoTransporteItemRec;
  // Five values per row against the seven of 112130, so the two member lists are not
  // interchangeable.
  return Enviar("211124", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao_autor = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .itens = Itens(itens, {&R::nItem, &R::vIBS, &R::vCBS, &R::qPerecimento, &R::uPerecimento})});
}

}  // namespace kmr::nfe
