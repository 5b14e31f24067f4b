#include "service/utils/PacoteDaNota.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::service {

using namespace platform;

namespace {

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

const TVigenciaDoPacote* EscolherPacote(std::span<const TVigenciaDoPacote> tabela, std::string_view manual,
                                        std::string_view emissao,
                                        const std::function<bool(const TVigenciaDoPacote&)>& instalado) {
  std::vector<const TVigenciaDoPacote*> do_manual;
  for (const TVigenciaDoPacote& linha : tabela)
    if (SameText(linha.manual, manual)) do_manual.push_back(&linha);
  // Of two rows that start on the same day, the first comes first.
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

}  // namespace kmr::service
