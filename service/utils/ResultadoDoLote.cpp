/*
 * Writes a batch's result note by note, reads it back, and carries the failures found before the
 * engine into the engine's answer. AcrescentarNota sorts a note's lines and ends a valid one with
 * the validity line that LerResultado looks for. The failure functions write a note's place, a tab
 * and a text on each line, which ComFalhasDaConversao parses again, so both ends must keep that
 * form.
 */
#include "service/utils/ResultadoDoLote.h"

#include <algorithm>
#include <unordered_set>

#include "backends/engine/Verdict.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "service/utils/DataDeEmissao.h"

namespace kmr::service {

using namespace platform;

namespace {

constexpr std::string_view kRejeicao = "Rejeição[";

}  // namespace

bool LinhaDeRotulo(std::string_view linha) {
  // The marker goes into the pattern unescaped, which works because none of its characters has a
  // special meaning in a regex.
  static const Regex kRotulo(Concat("^(?:", kDelimitadorLote, ")?Nota .*", kDelimitadorLote, "$"));
  return kRotulo.IsMatch(linha);
}

bool LinhaDeErro(std::string_view linha) {
  return linha.starts_with(kRejeicao) || linha.starts_with("Falha de Esquema:");
}

bool LinhaDeRegra(std::string_view linha) { return !LinhaDeErro(linha) && ContainsText(linha, "regra de validação"); }
bool LinhaDeAlerta(std::string_view linha) { return !LinhaDeErro(linha) && ContainsText(linha, "alerta"); }

bool NotaValida(std::string_view mensagens) {
  const auto linhas = SplitLines(mensagens);
  return std::ranges::none_of(linhas, LinhaDeErro) &&
         std::ranges::any_of(linhas, [](std::string_view linha) { return AnsiSameText(TrimView(linha), kXmlValido); });
}

std::string SepararRegrasDeValidacao(std::string_view mensagens) {
  std::string corpo;
  std::string regras;
  // A line is left out only when the same line came before: one that an earlier line holds in part is another rule's
  // or says more, and a set keeps the cost of a note in proportion to its lines.
  std::unordered_set<std::string_view> vistas;
  for (const std::string_view linha : SplitLines(mensagens)) {
    const bool regra = LinhaDeRegra(linha);
    // The first line keeps its place even when it is a rule.
    if (!regra || corpo.empty()) corpo.append(linha).append(kCrLf);
    // Rules keep the order in which each first came: after a first line A, the lines R, B, R give
    // A, B, R. The set holds views into `mensagens`, which outlives it.
    if (regra && vistas.insert(linha).second) regras.append(linha).append(kCrLf);
  }
  return Trim(Concat(TrimView(corpo), kCrLf, TrimView(regras)));
}

void AcrescentarNota(std::string& resultado, std::string_view id, std::string_view mensagens) {
  if (!resultado.empty()) resultado += kDelimitadorLote;
  // Each marker holds an "&", so an Id stripped of it cannot form one, and without line breaks the
  // label stays on one line.
  resultado += Concat("Nota ", RemoveChars(id, "&\r\n"), kDelimitadorLote, kCrLf);
  resultado += Concat(ReplaceAll(SepararRegrasDeValidacao(mensagens), kMarcadorPipe, "|"), kCrLf);
  if (NotaValida(mensagens)) resultado += Concat(kMarcaDeValidade, kDelimitador, kXmlValido, kCrLf);
}

namespace {

void LerTexto(TNotaDoResultado& nota, std::string_view texto, std::string_view resultado) {
  const std::vector<std::string_view> partes = Split(texto, kDelimitador);
  // The size is tested too because a text that ends in "VALID" with no marker after it has no
  // second piece to read.
  nota.valida = partes.size() > 1 && partes[0].ends_with(kMarcaDeValidade);
  if (nota.valida) {
    nota.mensagens = partes[0];
    nota.validade = ReplaceAll(partes[1], kCrLf, "");
  } else {
    nota.mensagens = partes.size() == 1 ? partes[0] : partes.size() == 3 ? partes[2] : resultado;
  }
}

}  // namespace

std::vector<TNotaDoResultado> LerResultado(std::string_view resultado) {
  const std::vector<std::string_view> pedacos = Split(resultado, kDelimitadorLote);
  std::vector<TNotaDoResultado> notas;
  // Cut at the label's markers, a result alternates labels and the texts of their notes.
  for (std::size_t rotulo = 0, texto = 1; rotulo < pedacos.size(); rotulo += 2, texto += 2) {
    TNotaDoResultado& nota = notas.emplace_back(TNotaDoResultado{.rotulo = pedacos[rotulo]});
    // With three pieces, the label at 2 would have its text at 3, past the end, so that note keeps
    // its empty defaults.
    if (texto < pedacos.size()) LerTexto(nota, pedacos[texto], resultado);
  }
  return notas;
}

std::string FalhasDasNotas(std::span<const nfe::TFalhaDaNota> falhas) {
  std::string texto;
  for (const auto& [nota, codigo, falha] : falhas) {
    // Places count from zero: code 402 on the second note gives "1", a tab and "Rejeição[402]: "
    // before the text.
    texto += Concat(std::to_string(nota), "\t");
    if (!codigo.empty()) texto += Concat(kRejeicao, codigo, "]: ");
    texto += Concat(falha, kCrLf);
  }
  return texto;
}

std::string FalhasDosCortes(std::span<const nfe::TCorte> cortes) {
  std::vector<nfe::TFalhaDaNota> falhas;
  for (const nfe::TCorte& corte : cortes) falhas.push_back({corte.nota, "", nfe::DescreverCorte(corte)});
  return FalhasDasNotas(falhas);
}

std::string FalhasDasDatas(std::span<const TNotaParaPacote> notas) {
  std::vector<nfe::TFalhaDaNota> falhas;
  for (std::size_t k = 0; k < notas.size(); ++k)
    if (!IsCalendarDay(notas[k].dia)) falhas.push_back({k, "", std::string(kDataDeEmissaoInvalida)});
  return FalhasDasNotas(falhas);
}

std::string FalhasForaDoUtf8(std::size_t notas) {
  std::string falhas;
  // The constant already starts with its rejection code, so no prefix is added here.
  for (std::size_t nota = 0; nota < notas; ++nota) falhas += Concat(std::to_string(nota), "\t", kForaDoUtf8, kCrLf);
  return falhas;
}

std::string ComFalhasDaConversao(std::string_view resposta, std::string_view falhas) {
  std::vector<engine::NoteFailure> notas;
  for (const std::string_view linha : SplitLines(falhas)) {
    const std::size_t tab = linha.find('\t');
    const auto nota = TryStrToInt(linha.substr(0, tab));
    // Without a tab, `tab + 1` wraps round to zero and this takes the whole line, which the test
    // below then drops.
    const std::string_view texto = linha.substr(tab + 1);
    if (tab != kNotFound && nota)
      notas.push_back({static_cast<std::size_t>(*nota), std::string(texto), texto.starts_with(kRejeicao)});
  }
  return engine::AddSchemaFailures(resposta, notas);
}

}  // namespace kmr::service
