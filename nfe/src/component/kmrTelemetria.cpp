#include "nfe/src/component/kmrTelemetria.h"

#include "platform/net/Http.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

constexpr std::string_view kSecao = "DIAGNOSTIC";

// Weeks start on Sunday, and the first of a month may be short.
std::string ArquivoDaSemana() {
  const DateTimeFields hoje = DecodeDateTime(Today());
  const int dias_antes = (static_cast<int>(EncodeDate(hoje.year, hoje.month, 1)) + 6) % 7;  // day 0 was a Saturday
  return Format("%4.4d-%2.2d-%d.ini", hoje.year, hoje.month, (hoje.day + dias_antes + 6) / 7);
}

std::string Acoes(const IniFile& contadores) {
  std::vector<std::string> acoes;
  for (const auto& [acao, total] : contadores.Entries(kSecao)) {
    acoes.push_back(Format(R"({ "descricao":"%s", "total":%d })", EscapeJson(acao), TryStrToInt64(total).value_or(0)));
  }
  return Join(acoes, ",");
}

// The service reads one byte a character.
std::string Corpo(std::string_view json) {
  std::string bytes;
  for (std::size_t i = 0; i < json.size();) {
    const char32_t caractere = NextCharacter(json, i);
    bytes += caractere <= 0xFF ? static_cast<char>(caractere) : '?';
  }
  return EncodeBase64(bytes);
}

}  // namespace

void TkmrTelemetria::Evento(std::string_view diretorio, std::string_view cnpj_em, std::string_view documento,
                            std::string_view acao, std::string_view versao) const {
  if (diretorio.empty()) return;
  ForceDirectories(diretorio);
  const std::string atual = JoinPath(diretorio, ArquivoDaSemana());

  static const Regex kContador(R"(^\d{4}-\d\d-[1-6]\.ini\z)");
  for (const std::string& nome : ListFiles(diretorio, "*.ini")) {
    if (Endereco.empty() || FileExists(atual)) break;
    if (!kContador.IsMatch(nome)) continue;
    const std::string arquivo = JoinPath(diretorio, nome);
    if (const std::string acoes = Acoes(IniFile(ReadTextFile(arquivo))); !acoes.empty()) {
      const std::string json = Format(R"({"componente":"%s","versao":"%s","cnpjEmitente":"%s","acoes":[%s]})",
                                      EscapeJson(documento), EscapeJson(versao), EscapeJson(cnpj_em), acoes);
      SendHttp({.method = "POST", .url = WithoutTrailingSeparator(Endereco) + "/v2/batch", .body = Corpo(json)});
    }
    DeleteFile(arquivo);
  }

  IniFile contadores = *IniFile::Load(atual);
  contadores.WriteInteger(kSecao, acao, contadores.ReadInteger(kSecao, acao, 0) + 1);
  contadores.Save(atual);
}

TkmrTelemetria& GetTelemetria() {
  static TkmrTelemetria telemetria;
  return telemetria;
}

}  // namespace kmr::nfe
