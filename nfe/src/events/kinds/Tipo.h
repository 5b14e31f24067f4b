#pragma once

// All that tells one kind of event from another.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/events/kinds/Dados.h"
#include "nfe/src/events/kinds/Regras.h"

namespace kmr::nfe::eventos {

// A caller's text as the content of an element or attribute. Entities and character references that it holds are kept.
std::string Escapar(std::string_view valor);

// What fills one hole of a template: a field of the caller's, escaped, or XML made from the fields.
class Lacuna {
 public:
  Lacuna(Campo campo);
  Lacuna(std::string (*montar)(const Dados&)) : montar_(montar) {}

  // The field inside that element, or nothing when it is empty.
  static Lacuna Opcional(std::string_view tag, Campo campo);

  std::string operator()(const Dados& dados) const { return montar_(dados); }

 private:
  std::function<std::string(const Dados&)> montar_;
};

std::string Sequencia(const Dados& dados);

struct Montagem {
  std::string_view modelo;
  bool tipo_informado = false;  // the caller gives tpEvento
  bool orgao_da_uf = false;     // cOrgao is the code of the component's state, not the caller's
  bool apara_fuso = true;
  Regras regras;
  std::vector<Lacuna> lacunas;  // those after Id, cOrgao, tpAmb, the author, chNFe and dhEvento
  std::string (*acabamento)(std::string_view xml, const Dados&) = nullptr;
  std::string_view erro;  // the pattern around a failure that comes after the checks; none lets it pass
};

enum class Rota {
  kGenerica,         // demands a certificate and a signature
  kPropria,          // checks only the schema
  kCartaDeCorrecao,  // demands them too, and has a lot template of its own
};

struct Envio {
  std::string_view comando;  // of Mapping.txt
  std::string_view log_envio;
  std::string_view log_retorno;
  Rota rota = Rota::kGenerica;
  bool limita_tamanho = false;
  bool logs_com_chave = false;  // the log suffixes start with the key and the sequence number
};

struct Copia {
  std::string_view sufixo;
  std::vector<std::string_view> aceitos = {"135", "136"};
  std::string_view modelo = "eventoxml_dest.xml";
  std::string_view nao_autorizado;
};

struct Tipo {
  std::string_view codigo;
  Montagem montagem;
  Envio envio;
  Copia copia;
};

inline constexpr int kLimiteDoLoteKb = 500;
inline constexpr std::string_view kFusoPadrao = "-03:00";

// Throws platform::Exception for a code that is not in the tables.
const Tipo& TipoDoEvento(std::string_view codigo);

// The tables.
std::vector<Tipo> TiposDaNota();
std::vector<Tipo> TiposDaEntrega();
std::vector<Tipo> TiposDaReforma();

// The number, escaped, in a CNPJ or CPF element unless the template brings that.
std::string AutorParaModelo(std::string_view modelo, std::string_view documento);

}  // namespace kmr::nfe::eventos
