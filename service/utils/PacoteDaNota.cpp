#include "service/utils/PacoteDaNota.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::service {

using namespace platform;

namespace {

// Each layout version with the manual of each package series that carries it, oldest first. The packages of two
// manuals carry layout 2.00.
constexpr std::pair<std::string_view, std::string_view> kManuaisDoLeiaute[] = {
    {"1.10", "vm30"}, {"2.00", "vm40"}, {"2.00", "vm50"}, {"3.00", "vm50"}, {"3.10", "vm50a"}, {"4.00", "vm60"}};

std::string DataIso(const TqbElement& data) { return FormatDateTime("yyyy-mm-dd", StrToDateTime(data.AsString())); }

bool EmVigor(const TVigenciaDoPacote& pacote, std::string_view dia) {
  return pacote.inicio <= dia && dia <= pacote.fim;
}

}  // namespace

TVigenciaDoPacote LerVigencia(const TqbProduct& linha) {
  return {.pacote = linha["versao"].AsString(),
          .manual = linha["versaomanual"].AsString(),
          .inicio = DataIso(linha["datavigor"]),
          .fim = DataIso(linha["datavigenciafinal"])};
}

bool PacoteInstalado(std::string_view pasta_esquemas, const TVigenciaDoPacote& pacote) {
  return DirectoryExists(JoinPath(pasta_esquemas, Concat(pacote.manual, "/PLS/", pacote.pacote)));
}

std::vector<std::string_view> ManuaisDoLeiaute(std::string_view leiaute) {
  std::vector<std::string_view> manuais;
  for (const auto& [versao, manual] : kManuaisDoLeiaute)
    if (versao == TrimView(leiaute)) manuais.push_back(manual);
  return manuais;
}

std::string JulgadorDoLeiaute(std::string_view leiaute, std::string pacote) {
  return ManuaisDoLeiaute(leiaute).empty() ? std::string() : std::move(pacote);
}

const TVigenciaDoPacote* EscolherPacote(std::span<const TVigenciaDoPacote> tabela, std::string_view leiaute,
                                        std::string_view emissao,
                                        const std::function<bool(const TVigenciaDoPacote&)>& instalado) {
  const std::vector<std::string_view> manuais = ManuaisDoLeiaute(leiaute);
  std::vector<const TVigenciaDoPacote*> do_manual;
  for (auto linha = tabela.rbegin(); linha != tabela.rend(); ++linha)
    if (std::ranges::any_of(manuais, [&](std::string_view manual) { return SameText(linha->manual, manual); }))
      do_manual.push_back(&*linha);
  // Of two rows that start on the same day, the later comes first: a package that took in another began with it.
  std::ranges::stable_sort(do_manual, std::ranges::greater{}, [](const auto* linha) { return linha->inicio; });

  const auto primeira = [&](const auto& aceita) -> const TVigenciaDoPacote* {
    const auto achada = std::ranges::find_if(do_manual, [&](const auto* linha) { return aceita(*linha); });
    return achada == do_manual.end() ? nullptr : *achada;
  };
  const auto em_vigor = [&](const TVigenciaDoPacote& linha) { return EmVigor(linha, emissao); };
  if (const auto* linha = primeira([&](const auto& l) { return em_vigor(l) && instalado(l); })) return linha;
  if (const auto* linha = primeira(instalado)) return linha;
  if (const auto* linha = primeira(em_vigor)) return linha;
  return do_manual.empty() ? nullptr : do_manual.front();
}

const TVigenciaDoPacote* PacoteEmVigor(std::span<const TVigenciaDoPacote> tabela, std::string_view leiaute,
                                       std::string_view emissao) {
  const TVigenciaDoPacote* pacote = EscolherPacote(tabela, leiaute, emissao, [](const auto&) { return true; });
  return pacote && EmVigor(*pacote, emissao) ? pacote : nullptr;
}

TPacotesPorNota EscolherPacotesDasNotas(std::span<const TVigenciaDoPacote> tabela,
                                        std::span<const TNotaParaPacote> notas,
                                        const std::function<bool(const TVigenciaDoPacote&)>& instalado,
                                        const TPacoteDaNota& lote) {
  TPacotesPorNota pacotes;
  // The notes of a batch are mostly of a few days, and each choice sorts the rows.
  std::map<std::pair<std::string, std::string>, TPacoteDaNota> escolhidos;
  for (const TNotaParaPacote& nota : notas) {
    // A day that cannot be read is none, as for a note alone: else "2021-02-30" would fall inside a period.
    const std::string dia_da_nota = IsCalendarDay(nota.dia) ? LeftStr(nota.dia, 10) : "";
    const auto [escolhido, novo] = escolhidos.try_emplace({nota.leiaute, dia_da_nota}, lote);
    if (novo) {
      const std::string& dia = escolhido->first.second;
      if (const TVigenciaDoPacote* julgador = EscolherPacote(tabela, nota.leiaute, dia, instalado)) {
        const TVigenciaDoPacote* em_vigor = PacoteEmVigor(tabela, nota.leiaute, dia);
        escolhido->second.manual = julgador->manual;
        escolhido->second.pacotes = {.julgador = julgador->pacote, .em_vigor = em_vigor ? em_vigor->pacote : ""};
      } else {
        escolhido->second.pacotes.julgador = JulgadorDoLeiaute(nota.leiaute, escolhido->second.pacotes.julgador);
      }
    }
    pacotes.push_back(escolhido->second);
    pacotes.back().id = nota.id;
  }
  return pacotes;
}

std::string PacotesDoLoteEmTexto(const TPacotesPorNota& pacotes) {
  std::string texto;
  for (const TPacoteDaNota& nota : pacotes)
    texto += Concat(nota.id, "\t", nota.manual, "\t", nota.pacotes.julgador, "\t", nota.pacotes.em_vigor, "\n");
  return texto;
}

TPacotesPorNota LerPacotesDoLote(std::string_view texto) {
  TPacotesPorNota pacotes;
  for (const std::string_view linha : SplitLines(texto)) {
    const std::vector<std::string_view> campos = Split(linha, "\t");
    if (campos.size() != 4) continue;
    pacotes.push_back({.id = std::string(campos[0]),
                       .manual = std::string(campos[1]),
                       .pacotes = {.julgador = std::string(campos[2]), .em_vigor = std::string(campos[3])}});
  }
  return pacotes;
}

std::string PacotesParaOMotor(const TPacotesPorNota& pacotes, std::string_view pacote) {
  const auto da_chamada = [&](const TPacoteDaNota& nota) {
    return nota.pacotes.julgador == pacote || nota.pacotes.julgador.empty();
  };
  if (std::ranges::all_of(pacotes, da_chamada)) return "";
  std::vector<std::string> entradas;
  for (const TPacoteDaNota& nota : pacotes)
    entradas.push_back(da_chamada(nota) ? "" : Concat(nota.manual, "/", nota.pacotes.julgador));
  return Join(entradas, ",");
}

}  // namespace kmr::service
