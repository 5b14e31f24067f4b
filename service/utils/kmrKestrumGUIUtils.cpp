#include "service/utils/kmrKestrumGUIUtils.h"

#include <cmath>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "service/utils/ResultadoDoLote.h"
#include "service/utils/kmrKestrumNFeUtils.h"
#include "service/utils/kmrKestrumUtils.h"

namespace kmr::service {

using namespace platform;

namespace {

// The result that these answers show is written and read back in ResultadoDoLote.h, whose line classes sort a note's
// lines here too: an error line never goes to the rule or alert lists, and a note is valid only by its own validity
// line, never by a message that quotes "VALID" or "XML Válido".

constexpr int kMinutesToKeepFiles = 10;

// Quotes and backslashes are dealt with already; JSON would refuse a control character too.
std::string EntreAspas(std::string_view linha) {
  static const Regex kControl(R"([\x00-\x1F])");
  return Concat("\"", kControl.Replace(RemoveChars(linha, kCrLf), " "), "\"");
}

std::string Lista(std::string_view linhas) { return TkmrKestrumUtils::RemoveUltimaVirgula(linhas); }

std::string NotaEmJson(const TNotaDoResultado& nota) {
  const std::string inicio = R"({"ID":)" + EntreAspas(nota.rotulo);
  if (nota.valida) {
    const std::string avisos = ContainsText(nota.mensagens, "alerta")
                                   ? "," + TkmrKestrumGUIUtils::getAlertasERegrasDeValidacao(nota.mensagens, true)
                                   : "";
    return Format(R"(%s,"valido":%s%s},)", inicio, EntreAspas(nota.validade), avisos);
  }
  std::string erros, regras, alertas;
  for (const std::string_view linha : Split(nota.mensagens, kCrLf)) {
    if (linha.empty()) continue;
    // Rule first: see LinhaDeAlerta.
    std::string& lista = LinhaDeRegra(linha) ? regras : LinhaDeAlerta(linha) ? alertas : erros;
    lista += EntreAspas(linha) + ",";
  }
  return TkmrKestrumGUIUtils::MontarJsonFinal(inicio, erros, regras, alertas);
}

// Whether the result is an answer already: a status object, or a batch result, whose labels start "Nota ". Either may
// quote "EXCEPTION", since a message may, and a note's label holds whatever Id the document has.
bool JaERespostaFinal(std::string_view resultado) {
  return resultado.starts_with('{') || resultado.starts_with("Nota ");
}

std::string NotaEmTexto(const TNotaDoResultado& nota) {
  if (!nota.valida) return Trim(Concat(TrimView(nota.rotulo), nota.mensagens));
  const std::string avisos = Contains(nota.mensagens, "Alerta")
                                 ? TkmrKestrumGUIUtils::getAlertasERegrasDeValidacao(nota.mensagens, false)
                                 : "";
  return Trim(Concat(TrimView(nota.rotulo), kCrLf, nota.validade, kCrLf, avisos));
}

}  // namespace

std::string TkmrKestrumGUIUtils::FormatKestrumGUIResponse(const TqbProduct& record, bool use_json) {
  std::string resultado = record["Resultado"].AsString();
  // "EXCEPTION" anywhere makes the record a failure, unless its result is already an answer. The other two tests of a
  // failure decide other things: TkmrKestrumBaseWorker::StopsTheWorkflow and TkmrKestrumNFeUtils::IsFailureAnswer.
  if (OcorreuException(record) && !JaERespostaFinal(resultado)) return FormatException(resultado, use_json);
  if (resultado.empty() || ContainsText(resultado, R"("result":"false")")) {
    return use_json ? resultado : TkmrKestrumNFeUtils::MensagemDoStatus(resultado);
  }
  if (!use_json) return MontarRespostaDownload(resultado);
  return TkmrKestrumUtils::RemoveQuebradeLinha(
      MontarJSON(resultado, record["Tags"].AsString(), record["DadosHelper"].AsString()));
}

bool TkmrKestrumGUIUtils::OcorreuException(const TqbProduct& record) {
  return Contains(record["Resultado"].AsString(), "EXCEPTION");
}

std::string TkmrKestrumGUIUtils::FormatException(std::string_view message, bool use_json) {
  std::string linha = ReplaceAll(message, kCrLf, "");
  if (!use_json) return linha;
  return Json::Object().Add("result", "false").Add("mensagem", ReplaceFirst(linha, "EXCEPTION,", "")).Dump();
}

std::string TkmrKestrumGUIUtils::MontarJSON(std::string_view resultado, std::string_view tags,
                                            std::string_view dados_helper) {
  const std::string limpo = ReplaceSpecialCharsKestrumGUI(resultado);
  std::string notas;
  for (const TNotaDoResultado& nota : LerResultado(limpo)) notas += NotaEmJson(nota);
  return Format(R"({"notas":[%s],"tags":[%s],"helper":[%s]})", Lista(notas), tags, dados_helper);
}

std::string TkmrKestrumGUIUtils::MontarJsonFinal(std::string_view inicio, std::string_view erros,
                                                 std::string_view regras, std::string_view alertas) {
  return Format(R"(%s,"erros":[%s],"validacao":[%s],"alertas":[%s]},)", inicio, Lista(erros), Lista(regras),
                Lista(alertas));
}

std::string TkmrKestrumGUIUtils::MontarRespostaDownload(std::string_view resultado) {
  std::string texto;
  for (const TNotaDoResultado& nota : LerResultado(resultado)) texto += Concat(NotaEmTexto(nota), kCrLf, kCrLf);
  return Trim(texto);
}

std::string TkmrKestrumGUIUtils::getAlertasERegrasDeValidacao(std::string_view resposta, bool json) {
  std::string alertas, regras;
  for (const std::string_view linha : SplitLines(resposta)) {
    const bool alerta = LinhaDeAlerta(linha);
    if (!alerta && !LinhaDeRegra(linha)) continue;
    (alerta ? alertas : regras) += json ? EntreAspas(linha) + "," : Concat(kCrLf, linha);
  }
  if (!json) return Trim(Concat(alertas, kCrLf, regras));
  return Format(R"("alertas":[%s],"validacao":[%s])", Lista(alertas), Lista(regras));
}

std::string TkmrKestrumGUIUtils::ReplaceSpecialCharsKestrumGUI(std::string_view text) {
  if (text.ends_with(kCrLf)) text.remove_suffix(kCrLf.size());
  return ReplaceEach(text, {{"\"", "'"}, {"\\", "\\\\"}});
}

std::string TkmrKestrumGUIUtils::DecodeParametro(std::string_view xml, bool retirar_quebras_de_linha,
                                                 TTipoDecode tipo) {
  std::string texto = tipo == TTipoDecode::tdUTF8 ? DecodeUrl(xml) : "";
  if (texto.empty() || !IsValidUtf8(texto)) texto = AnsiToUtf8(DecodeUrl(Utf8ToAnsi(xml)));
  return RemoveChars(texto, retirar_quebras_de_linha ? "\t\r\n" : "\t");
}

std::string TkmrKestrumGUIUtils::RemoveArquivosKestrumGUI(std::string_view path) {
  std::string falha;
  try {
    for (const std::string& nome : ListFiles(path)) {
      const std::string arquivo = JoinPath(path, nome);
      const double minutos = std::floor((Now() - FileModified(arquivo)) * kSecondsPerDay / 60);
      if (minutos > kMinutesToKeepFiles && !DeleteFile(arquivo))
        falha = "Não foi possível excluir o arquivo " + arquivo;
    }
  } catch (const EInOutError&) {
    return falha;  // what cannot be listed is not ours to clean
  }
  return falha;
}

}  // namespace kmr::service
