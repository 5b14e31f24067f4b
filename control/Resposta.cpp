#include "control/Resposta.h"

#include <vector>

#include "platform/runtime/Exception.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "service/utils/ResultadoDoLote.h"

namespace kmr::control {

using namespace platform;

namespace {

struct TBloco {
  std::string_view titulo;
  std::vector<std::string_view> mensagens;
  std::vector<std::string_view> regras;
};

// A rejection may well speak of a rule, and must not be hidden with the rule lines.
bool ExplicaRegra(std::string_view linha) {
  return Contains(linha, "Regra de Validação") && !service::LinhaDeErro(linha);
}

std::vector<TBloco> LerBlocos(std::string_view resposta, std::string_view delimitador) {
  std::vector<TBloco> blocos;
  bool bloco_terminou = true;
  for (const std::string_view linha : Split(TrimView(resposta), kCrLf)) {
    if (linha.empty()) {
      bloco_terminou = true;
      continue;
    }
    const bool regra = ExplicaRegra(linha);
    // An empty line also stands between a valid note's alerts and its rule lines.
    if (regra && !blocos.empty()) bloco_terminou = false;
    for (const std::string_view texto : Split(linha, delimitador)) {
      if (std::exchange(bloco_terminou, false)) {
        blocos.push_back({.titulo = texto});
      } else {
        (regra ? blocos.back().regras : blocos.back().mensagens).push_back(texto);
      }
    }
  }
  return blocos;
}

}  // namespace

std::string FormatTextResult(std::string_view resposta, std::string_view delimitador, bool exibir_regras) {
  std::string linhas;
  for (TBloco& bloco : LerBlocos(resposta, delimitador)) {
    if (exibir_regras) bloco.mensagens.insert(bloco.mensagens.end(), bloco.regras.begin(), bloco.regras.end());
    for (const std::string_view mensagem : bloco.mensagens)
      linhas += Concat(delimitador, bloco.titulo, delimitador, mensagem, delimitador, kCrLf);
  }
  return linhas.empty() ? std::string(resposta) : Trim(linhas);
}

std::size_t CountTextRejections(std::string_view resposta) {
  static const Regex kRejeicao(R"(Rejeição\[.*\].*)");
  static const Regex kEsquema("Falha de Esquema:.*");
  const bool assinatura = Contains(AnsiLowerCase(resposta), "assinatura inválida");
  return kRejeicao.FindAll(resposta).size() + kEsquema.FindAll(resposta).size() + (assinatura ? 1 : 0);
}

std::size_t CountJsonRejections(std::string_view resposta) {
  try {
    const Json relatorio = Json::ParseLenient(resposta);
    std::size_t total = 0;
    for (const Json& nota : relatorio["notas"].Items()) total += nota["erros"].Items().size();
    return total;
  } catch (const EJsonError&) {
    return 0;
  }
}

}  // namespace kmr::control
