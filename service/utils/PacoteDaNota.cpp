#include "service/utils/PacoteDaNota.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "nfe/src/common/kmrNFeType.h"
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

// Each package of the tax authority, from the day on which the authority began to accept it (the production date of
// its technical note, or its publication where none is known) to the day before the next of its layout began. A
// package that was never alone in production, because the one that took it in began on the same day, shares that
// period, and the later of the two judges. The newest stays in force until a newer one is added. Beside each row, where
// its start comes from.
constexpr TPeriodoDoPacote kPeriodos[] = {
    // no dated public source found; the earlier table's start is kept
    {"pl_005a", "vm30", "2008-10-01", "2008-11-02"},
    // change log of the package's XSDs: "valida a partir de 03/11/08"
    {"pl_005b", "vm30", "2008-11-03", "2008-12-20"},
    // change log of the package's XSDs, published 21/12/08
    {"pl_005c", "vm30", "2008-12-21", "2009-08-10"},
    // change log of the package's XSDs, published 11/08/09
    {"pl_005d", "vm30", "2009-08-11", "2010-05-10"},
    // change log of the package's XSDs, published 11/05/2010; NT 2011/002: layout 1.10 accepted until 31/03/2011
    {"pl_005f", "vm30", "2010-05-11", "2011-03-31"},
    // Ato COTEPE 49/2009: manual 4.01 in production from 01/04/2010
    {"pl_006e", "vm40", "2010-04-01", "2010-05-30"},
    // change log of the package's XSDs (NT 2010/003), published 31/05/2010
    {"pl_006f", "vm40", "2010-05-31", "2010-06-23"},
    // change log of the package's XSDs, published 24/06/2010
    {"pl_006g", "vm40", "2010-06-24", "2011-07-02"},
    // change log of the package's XSDs (NT 2011/004), published 03/07/11
    {"pl_006i", "vm40", "2011-07-03", "2011-10-25"},
    // change log of the package's XSDs (NT 2011/005), published 20/10/11, emergency version 26/10/11
    {"pl_006j", "vm40", "2011-10-26", "2012-08-31"},
    // change log of the package's XSDs (NT 2012/003), published 01/09/2012
    {"pl_006m", "vm50", "2012-09-01", "2012-10-28"},
    // change log of the package's XSDs, published 01/09/2012 like pl_006m
    {"pl_006n", "vm50", "2012-09-01", "2012-10-28"},
    // change log of the package's XSDs, published 29/10/2012
    {"pl_006p", "vm50", "2012-10-29", "2012-11-19"},
    // change log of the package's XSDs (NT 2012/005), published 20/11/2012
    {"pl_006q", "vm50", "2012-11-20", "2013-07-22"},
    // change log of the package's XSDs (NT 2013/003), published 23/04/13, corrected 23/07/13
    {"pl_006r", "vm50", "2013-07-23", "2013-09-30"},
    // change log of the package's XSDs (NT 2013/006), published 01/10/2013
    {"pl_006s", "vm50", "2013-10-01", "2014-03-20"},
    // change log of later packages' XSDs: "PL_006t - 21/03/2014"
    {"pl_006t", "vm50", "2014-03-21", "2014-07-20"},
    // change log of the package's XSDs, published 06/05/14, corrected 21/07/14
    {"pl_006u", "vm50", "2014-07-21", "2015-03-31"},
    // no dated public source found; shares the start of pl_006u. The end of layout 2.00 is the earlier table's
    {"pl_006v", "vm50", "2014-07-21", "2015-03-31"},
    // change log of the package's XSDs (NT 2013/005), published 30/07/2013
    {"pl_008a", "vm50a", "2013-07-30", "2014-03-20"},
    // no dated public source found; shares the start of pl_008a
    {"pl_008b", "vm50a", "2013-07-30", "2014-03-20"},
    // change log of the package's XSDs: the country table of 21/03/2014
    {"pl_008c", "vm50a", "2014-03-21", "2014-08-12"},
    // no dated public source found; shares the start of pl_008c
    {"pl_008d", "vm50a", "2014-03-21", "2014-08-12"},
    // on the national portal by 13/08/2014 (publication alone)
    {"pl_008e", "vm50a", "2014-08-13", "2015-03-15"},
    // on the national portal by 16/03/2015 (publication alone)
    {"pl_008f", "vm50a", "2015-03-16", "2015-11-30"},
    // NT 2015/002 v1.10: production from 01/12/2015
    {"pl_008g", "vm50a", "2015-12-01", "2015-12-31"},
    // NT 2015/003 (EC 87/2015, in effect from 01/01/2016); published 17/09/2015, updated 21/10/2015
    {"pl_008h", "vm50a", "2016-01-01", "2016-03-31"},
    // NT 2015/002 v1.40: the new CFOP of this schema ("PL_008i_CFOP_Novo") may be used from 01/04/2016
    {"pl_008i", "vm50a", "2016-04-01", "2016-05-31"},
    // NT 2015/002 v1.40: every authoriser on this schema ("PL_008i1_CFOP_Externo") by 01/06/2016
    {"pl_008i1", "vm50a", "2016-06-01", "2018-08-01"},
    // its revision of "CFOP externo", published on 13/04/2016, took pl_008i1 in by the same day; NT 2016.002 v1.60:
    // layout 3.10 accepted until 01/08/2018
    {"pl_008i2", "vm50a", "2016-06-01", "2018-08-01"},
    // NT 2016.002 v1.20: production from 02/10/2017
    {"pl_009", "vm60", "2017-10-02", "2021-10-03"},
    // NT 2020.005 v1.21: package PL_009g in production from 04/10/2021
    {"pl_009g", "vm60", "2021-10-04", "2022-09-11"},
    // NT 2021.004 v1.35: the whole note in production from 12/09/2022; published 06/01/2022, first due 04/04/2022
    {"pl_009i", "vm60", "2022-09-12", "2023-03-29"},
    // never alone in production: NT 2022.003 entered it with pl_009k, on 30/03/2023; published 05/01/2023
    {"pl_009j", "vm60", "2023-03-30", "2024-05-05"},
    // NT 2023.001 v1.60: production from 30/03/2023; published 11/04/2023
    {"pl_009k", "vm60", "2023-03-30", "2024-05-05"},
    // never alone in production: postponed to 06/05/2024, the day of pl_009n; published 07/02/2024
    {"pl_009m", "vm60", "2024-05-06", "2024-09-15"},
    // NT 2023.004 v1.20 and NT 2019.001 v1.70: production from 06/05/2024
    {"pl_009n", "vm60", "2024-05-06", "2024-09-15"},
    // NT 2024.001 v1.20, published 29/08/2024: the layout in production from 16/09/2024, put off from the 02/09/2024
    // that v1.00 (12/04/2024) and v1.10 (17/06/2024) gave
    {"pl_009o", "vm60", "2024-09-16", "2025-08-31"},
    // never alone in production: NT 2024.003 v1.10 puts its schema in production with pl_010b, on 10/11/2025
    {"pl_009p", "vm60", "2025-11-10", "2026-04-05"},
    // NT 2025.001 v1.03: production by 01/09/2025; published 19/05/2025
    {"pl_009q", "vm60", "2025-09-01", "2025-11-09"},
    // never alone in production: NT 2025.002 put its schema in production with pl_010b; published 15/04/2025
    {"pl_010a", "vm60", "2025-11-10", "2026-04-05"},
    // NT 2025.002 v1.53: production from 10/11/2025; v1.10 published 09/06/2025, v1.30 07/10/2025
    {"pl_010b", "vm60", "2025-11-10", "2026-04-05"},
    // NT 2022.002 v1.30a: production by 06/04/2026
    {"pl_010c", "vm60", "2026-04-06", "9999-12-31"},
};
static_assert(std::size(kPeriodos) == nfe::kTotalVersoesEsquema);

std::string DataIso(const TqbElement& data) { return FormatDateTime("yyyy-mm-dd", StrToDateTime(data.AsString())); }

bool EmVigor(const TVigenciaDoPacote& pacote, std::string_view dia) {
  return pacote.inicio <= dia && dia <= pacote.fim;
}

}  // namespace

std::span<const TPeriodoDoPacote> PeriodosDosPacotes() { return kPeriodos; }

std::optional<TVigenciaDoPacote> PacotePrevisto(std::string_view leiaute, std::string_view emissao,
                                                const std::function<bool(const TVigenciaDoPacote&)>& instalado) {
  std::vector<TVigenciaDoPacote> tabela;
  for (const TPeriodoDoPacote& periodo : kPeriodos) {
    tabela.push_back({.pacote = std::string(periodo.pacote),
                      .manual = std::string(periodo.manual),
                      .inicio = std::string(periodo.inicio),
                      .fim = std::string(periodo.fim)});
  }
  const TVigenciaDoPacote* escolhido = EscolherPacote(tabela, leiaute, emissao, instalado);
  return escolhido ? std::optional(*escolhido) : std::nullopt;
}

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
