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

// A line that says "Regra de Validação" is a rule line, unless it is a rejection: one may well speak of a rule, and
// must not be hidden, or go uncounted, with the rule lines.
bool ExplicaRegra(std::string_view linha) {
  return Contains(linha, "Regra de Validação") && !service::LinhaDeErro(linha);
}

// The answer laid out as the blocks of its notes, with two differences from cutting it at every "§" that the empty
// lines become:
// - A block ends at an empty line only. A "§" is text, since a message may quote a paragraph of law ("§ 1º").
// - A rule line after an empty line stays in the block before it, since a valid note's answer puts an empty line
//   between its alerts and its rule lines, which would otherwise make a block of their own and never be shown.
std::vector<TBloco> LerBlocos(std::string_view resposta, std::string_view delimitador) {
  std::vector<TBloco> blocos;
  bool depois_de_linha_vazia = true;
  for (const std::string_view linha : Split(TrimView(resposta), kCrLf)) {
    if (linha.empty()) {
      depois_de_linha_vazia = true;
      continue;
    }
    const bool regra = ExplicaRegra(linha);
    const bool regra_do_bloco_anterior = regra && !blocos.empty();
    const bool abre_bloco = depois_de_linha_vazia && !regra_do_bloco_anterior;
    depois_de_linha_vazia = false;

    const std::vector<std::string_view> textos = Split(linha, delimitador);
    auto texto = textos.begin();
    if (abre_bloco) blocos.push_back({.titulo = *texto++});
    std::vector<std::string_view>& destino = regra ? blocos.back().regras : blocos.back().mensagens;
    destino.insert(destino.end(), texto, textos.end());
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
