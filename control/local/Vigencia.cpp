#include "control/local/Vigencia.h"

#include "platform/runtime/Cache.h"
#include "platform/runtime/CommaText.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"

namespace kmr::control {

using namespace platform;

namespace {

enum Coluna { kInicio, kFim, kPacote, kManual };
using TLinhas = std::vector<StringList>;

std::shared_ptr<const TLinhas> Interpretar(const SourceFile& arquivo) {
  auto linhas = std::make_shared<TLinhas>();
  const std::string texto = TrimRight(DecodeMarkedOrAnsi(arquivo.content));
  for (const std::string_view linha : SplitLines(texto)) linhas->push_back(ParseCommaText(linha, Blanks::kSeparate));
  return linhas;
}

std::vector<service::TVigenciaDoPacote> Tabela(const TLinhas& linhas) {
  if (linhas.empty()) throw Exception("Não foi possível identificar a versão esquema do XML.");
  std::vector<service::TVigenciaDoPacote> tabela;
  for (const StringList& linha : std::span(linhas).subspan(1)) {
    const auto dia = [&](Coluna coluna) { return FormatDateTime("yyyy-mm-dd", LerData(linha[coluna])); };
    std::string inicio = dia(kInicio), fim = dia(kFim);
    tabela.push_back({linha[kPacote], linha[kManual], std::move(inicio), std::move(fim)});
  }
  return tabela;
}

std::string Pacote(const TLinhas& linhas, TDateTime emissao, std::string_view leiaute,
                   std::string_view diretorio_esquemas) {
  const auto tabela = Tabela(linhas);
  const service::TVigenciaDoPacote* escolhido =
      service::EscolherPacote(tabela, leiaute, FormatDateTime("yyyy-mm-dd", emissao),
                              [&](const auto& pacote) { return service::PacoteInstalado(diretorio_esquemas, pacote); });
  return escolhido ? escolhido->pacote : linhas.back()[kPacote];
}

std::shared_ptr<const TLinhas> Carregar(std::string_view arquivo, std::string_view diretorio_log_erro) {
  if (!FileExists(arquivo)) {
    throw EkmrCarregarArquivoVigenciaException("Arquivo de vigencia informado não existe: " + QuotedStr(arquivo),
                                               diretorio_log_erro);
  }
  return CachedFromFile<TLinhas>(arquivo, Interpretar);
}

}  // namespace

std::string BuscarVersaoEsquema(std::string_view arquivo, TDateTime emissao, std::string_view leiaute,
                                std::string_view diretorio_esquemas, std::string_view diretorio_log_erro) {
  const auto linhas = Carregar(arquivo, diretorio_log_erro);
  try {
    return Pacote(*linhas, emissao, leiaute, diretorio_esquemas);
  } catch (const Exception& erro) {
    throw EkmrVersaoEsquemaInvalidaException(
        Concat("Não foi possível identificar a versão esquema do XML: ", erro.Message()), diretorio_log_erro);
  }
}

service::TPacotesPorNota BuscarPacotesDasNotas(std::string_view arquivo,
                                               std::span<const service::TNotaParaPacote> notas,
                                               std::string_view diretorio_esquemas, const service::TPacoteDaNota& lote,
                                               std::string_view diretorio_log_erro) {
  const auto linhas = Carregar(arquivo, diretorio_log_erro);
  try {
    return service::EscolherPacotesDasNotas(
        Tabela(*linhas), notas,
        [&](const auto& pacote) { return service::PacoteInstalado(diretorio_esquemas, pacote); }, lote);
  } catch (const Exception& erro) {
    throw EkmrVersaoEsquemaInvalidaException(
        Concat("Não foi possível identificar a versão esquema do XML: ", erro.Message()), diretorio_log_erro);
  }
}

std::string BuscarPacoteEmVigor(std::string_view arquivo, TDateTime emissao, std::string_view leiaute) {
  try {
    const auto tabela = Tabela(*Carregar(arquivo, ""));
    const auto* pacote = service::PacoteEmVigor(tabela, leiaute, FormatDateTime("yyyy-mm-dd", emissao));
    return pacote ? pacote->pacote : "";
  } catch (const Exception&) {
    return "";  // the choice of the package reports what is wrong with the file
  }
}

TDateTime LerData(std::string_view texto) {
  const auto data = TryParseIsoDateTime(texto);
  if (!data) throw EConvertError(Fmt("\"%s\" não é uma data válida.", Excerpt(texto)));
  return DateOf(data->wall_clock);
}

}  // namespace kmr::control
