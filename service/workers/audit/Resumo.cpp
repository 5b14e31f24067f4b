#include "service/workers/audit/Resumo.h"

#include <algorithm>
#include <random>

#include "platform/runtime/Json.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"
#include "service/utils/ResultadoDoLote.h"
#include "service/workers/audit/Auditoria.h"
#include "service/workers/audit/Linhas.h"

namespace kmr::service {

using namespace platform;

namespace {

// The last one taken comes first.
std::vector<std::string> Amostra(std::vector<RegexMatch> candidatas, std::size_t maximo, const TSorteio& sortear) {
  std::vector<std::string> amostra;
  std::string tomadas;
  for (std::size_t i = 0; i < candidatas.size() && amostra.size() < maximo; ++i) {
    if (candidatas.size() > maximo) std::swap(candidatas[i], candidatas[i + sortear(candidatas.size() - i)]);
    const std::string_view mensagem = candidatas[i][0];
    const std::string chave = AnsiUpperCase(mensagem);
    if (Contains(tomadas, chave)) continue;
    tomadas.append(chave).append(kCrLf);
    amostra.insert(amostra.begin(), Concat("\"", EscapeJson(mensagem), "\""));
  }
  return amostra;
}

}  // namespace

std::size_t SortearAoAcaso(std::size_t limite) {
  thread_local std::minstd_rand gerador{std::random_device{}()};
  return std::uniform_int_distribution<std::size_t>(0, limite - 1)(gerador);
}

std::string TkmrMontarResultadoAuditoriaWorker::GetQuantidadeValidacao(std::string_view texto) {
  using Falha = EkmrKestrumNFeAuditoriaGetQuantidadeValidacaoException;
  return WrapFailure<Falha>("Não foi possível pegar a quantidade das validações ", [&] {
    const TLinhasDaAuditoria& linhas = LinhasDaAuditoria();
    const auto contar = [&](const Regex& linha) { return std::ssize(linha.FindAll(texto)); };
    const auto notas = std::ranges::count_if(SplitLines(texto), LinhaDeRotulo);
    const auto rejeicoes = contar(linhas.rejeicao);
    const auto regras = contar(linhas.regra);
    const auto alertas = contar(linhas.alerta);
    const auto conhecidas = notas + rejeicoes + regras + alertas + contar(linhas.valida) + contar(linhas.assinatura);
    const auto todas = static_cast<std::ptrdiff_t>(CountOccurrences(texto, kCrLf)) + 1;
    return Format(
        R"({"notas": "%d", "rejeicao": "%d", "falhaesquema" : "%d", "regradevalidacao" : "%d", "alertas":"%d"})", notas,
        rejeicoes, todas - conhecidas, regras, alertas);
  });
}

std::string TkmrMontarResultadoAuditoriaWorker::GetAlertasRandom(std::string_view categoria, std::string_view texto,
                                                                 const Regex& expressao, int maximo,
                                                                 const TSorteio& sortear) {
  using Falha = EkmrKestrumNFeAuditoriaGetAlertasRandomException;
  return WrapFailure<Falha>("Não foi possível escolher os alertas randomicamente ", [&] {
    constexpr std::string_view kFragmento = R"({"%s" : {"quantidade" : "%d", "mensagens" : [%s]}})";
    std::vector<RegexMatch> candidatas = expressao.FindAll(texto);
    if (candidatas.empty()) return Format(kFragmento, categoria, 0, R"("Não possui nenhuma mensagem")");
    const std::vector<std::string> amostra = Amostra(std::move(candidatas), std::max(maximo, 0), sortear);
    return Format(kFragmento, categoria, amostra.size(), Join(amostra, ","));
  });
}

void TkmrMontarResultadoAuditoriaWorker::ExecuteWorker(TqbProduct& record) {
  const std::string colecao = record["ResultadoAuditoria"].AsString();
  record["ResultadoAuditoriaCompleta"].SetAsString(colecao);
  const std::string texto = ReplaceAll(colecao, kMarcadorAuditoria, "");
  const int maximo = StrToInt(record["QuantidadeExibicoes"].AsString());
  record["ResultadoAuditoria"].SetAsString(
      Format(R"({"auditoria":[ %s , %s, %s]})", GetQuantidadeValidacao(TrimView(texto)),
             GetAlertasRandom("Alertas", texto, LinhasDaAuditoria().alerta, maximo),
             GetAlertasRandom("Rejeicoes", texto, LinhasDaAuditoria().rejeicao, maximo)));
}

}  // namespace kmr::service
