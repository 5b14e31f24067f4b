/*
 * Converts the dates and times of the XML, written year first, into a TDateTime or into text for
 * display. The parts are cut out by fixed, one-based positions, so separators are skipped without
 * being examined. The display functions turn blank input into empty text, while DataXmlToDateTime
 * throws on it. Date failures and time failures have separate exception types.
 */
#include "nfe/src/common/utils/Datas.h"

#include <optional>

#include "nfe/src/common/kmrNFeException.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

// As in "2024-05-31".
constexpr std::size_t kTamanhoData = 10;
// As in "2024-05-31T10:20:30-03:00", with the offset from UTC.
constexpr std::size_t kTamanhoDataHora = 25;

void ExigirDaData(bool condicao, std::string_view falha, std::string_view path_log) {
  if (!condicao) throw EkmrNFEConvertDateException(Concat("Erro na conversão de datas: ", falha), path_log);
}

void ExigirDaHora(bool condicao, std::string_view mensagem, std::string_view path_log) {
  if (!condicao) throw EkmrNFEConvertHoraException(mensagem, path_log);
}

// The length test catches a part cut short by the end of the text.
bool EhNumero(std::string_view parte, std::size_t tamanho) { return Length(parte) == tamanho && TryStrToInt(parte); }

// Without `tamanho` any length is accepted, and a time after the date is ignored.
std::string DataParaExibir(std::string_view data, std::optional<std::size_t> tamanho, std::string_view path_log) {
  if (TrimView(data).empty()) return {};
  ExigirDaData(!tamanho || Length(TrimView(data)) == tamanho, "data inválida", path_log);
  const std::string ano = Copy(data, 1, 4);
  const std::string mes = Copy(data, 6, 2);
  std::string dia = Copy(data, 9, 2);
  ExigirDaData(EhNumero(ano, 4), "ano inválido", path_log);
  ExigirDaData(EhNumero(mes, 2), "mês inválido", path_log);
  // Happens only when no length was demanded: "2024-05-3" becomes "03/05/2024".
  if (Length(dia) == 1) {
    ExigirDaData(IsDigits(dia), "dia inválido", path_log);
    if (dia != "0") dia.insert(0, "0");
  }
  return Concat(dia, "/", mes, "/", ano);
}

}  // namespace

TDateTime DataXmlToDateTime(std::string_view data, std::string_view path_log) {
  const std::string ano = Copy(data, 1, 4);
  const std::string mes = Copy(data, 6, 2);
  const std::string dia = Copy(data, 9, 2);
  ExigirDaData(Length(ano) == 4, "ano inválido", path_log);
  ExigirDaData(Length(mes) == 2, "mês inválido", path_log);
  ExigirDaData(Length(dia) == 2, "dia inválido", path_log);
  const auto valor = TryEncodeDateTime({.year = StrToInt(ano), .month = StrToInt(mes), .day = StrToInt(dia)});
  // The parts may each look right and still form no date, as in "2024-02-30".
  ExigirDaData(valor.has_value(), "data inválida", path_log);
  return *valor;
}

std::string DataXmlToDataStr(std::string_view data, std::string_view path_log) {
  return DataParaExibir(data, kTamanhoData, path_log);
}

std::string DataHoraXmlToDataStr(std::string_view data, std::string_view versao, std::string_view path_log) {
  // The versions are compared as exact text. Any other one, such as "4.00", sets no length.
  if (versao == "2.00") return DataParaExibir(data, kTamanhoData, path_log);
  if (versao == "3.10") return DataParaExibir(data, kTamanhoDataHora, path_log);
  return DataParaExibir(data, std::nullopt, path_log);
}

std::string DataHoraXmlToHoraStr(std::string_view data_hora, std::string_view path_log) {
  if (TrimView(data_hora).empty()) return {};
  ExigirDaHora(Length(TrimView(data_hora)) == kTamanhoDataHora, "Erro na conversão de horas: hora inválida", path_log);
  // For "2024-05-31T10:20:30-03:00" the cuts at 12, 15 and 18 give "10:20:30". The offset is
  // dropped, not applied.
  const std::string hora = Copy(data_hora, 12, 2);
  const std::string minuto = Copy(data_hora, 15, 2);
  ExigirDaHora(EhNumero(hora, 2), "Erro na conversão de horas: Hora inválida", path_log);
  ExigirDaHora(EhNumero(minuto, 2), "Erro na conversão de horas: minuto inválido", path_log);
  return Concat(hora, ":", minuto, ":", Copy(data_hora, 18, 2));
}

}  // namespace kmr::nfe
