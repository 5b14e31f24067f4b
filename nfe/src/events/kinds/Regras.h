#pragma once

// The checks that kinds of event pick from. Their order and wording differ by kind, and callers match the messages.

#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/events/kinds/Dados.h"

namespace kmr::nfe::eventos {

using Falha = std::function<bool(const Dados&)>;

template <class Erro>
[[noreturn]] void Lancar(std::string_view mensagem, std::string_view path_log) {
  throw Erro(mensagem, path_log);
}

struct Regra {
  // The same check in other words.
  Regra Com(std::string_view outra_mensagem) const { return {falha, outra_mensagem, lancar}; }

  Falha falha;
  std::string_view mensagem;
  void (*lancar)(std::string_view, std::string_view) = Lancar<EkmrEventoCheckParams>;
};

using Regras = std::vector<Regra>;

// Throws for the first that fails.
void Conferir(const Regras& regras, const Dados& dados, std::string_view path_log);

Regras Juntar(std::initializer_list<Regras> listas);

// --- Ways to fail. Lengths count the characters of the untrimmed text.

Falha Vazio(Campo campo);
Falha EmBranco(Campo campo);
Falha NaoNumerico(Campo campo);
Falha NemNumeroNemCnpj(Campo campo);       // neither digits alone nor a valid CNPJ
Falha ForaDoAlfabetoDeChave(Campo campo);  // see TemAlfabetoDeChave
Falha TamanhoFora(Campo campo, unsigned minimo, unsigned maximo = std::numeric_limits<unsigned>::max());
Falha NemCnpjNemCpf(Campo campo);
Falha DataInvalida(Campo campo);
Falha DiferenteDe(Campo campo, std::vector<std::string_view> aceitos);

// --- Single checks. Those of a body's code throw platform::EConvertError when it is no number.

Regra ChavePreenchida();
Regra ChaveNoAlfabeto();
Regra ChaveDe44();
Regra OrgaoPreenchido();
Regra OrgaoDe2();
Regra OrgaoValido();
Regra OrgaoAutorPreenchido();
Regra OrgaoAutorValido();
Regra CnpjPreenchido();
Regra CnpjDe11Ou14();
Regra SequenciaAte20();
Regra SequenciaAte99();
Regra DataValida();
Regra FusoValido();  // whose message shows the format
Regra VersaoDe1A20();
Regra ProtocoloDe15(std::string_view mensagem);
Regra ComItens(std::string_view mensagem);

// --- Runs of them

Regras Chave();
Regras Orgao();
Regras Orgao92();
Regras OrgaoAutor();
Regras Cnpj();
Regras ItensDaProrrogacao();

// Time zone, date and key, each with an exception class of its own.
Regras DadosBasicos();

}  // namespace kmr::nfe::eventos
