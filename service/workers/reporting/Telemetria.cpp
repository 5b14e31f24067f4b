/*
 * Reduces the result of a validation to categories and labels and posts them as one JSON document.
 * Each message line is classified by its wording, then matched against the lines of "TagMensagem"
 * to find the tags of the rule behind it, so TkmrPesquisarTagsWorker must have filled that element
 * earlier. The settings are resolved into the record first, and the rest of the work reads them
 * from there.
 */
#include "service/workers/reporting/Telemetria.h"

#include "platform/net/Http.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Regex.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/utils/PreparoDaAuditoria.h"
#include "service/utils/ResultadoDoLote.h"
#include "service/workers/reporting/Tags.h"

namespace kmr::service {

using namespace platform;

namespace {

using TWorker = TkmrArmazenarDadosTelemetriaWorker;

// The verdict waits for the post.
constexpr std::chrono::seconds kTempoLimite(5);

// The closing comma is right even for the last message, because kDocumento always puts its two
// fixed entries after these.
constexpr std::string_view kEntrada = R"({"main_category" : "KestrumNFe","subcategory" : "%s", "value" : "%s"%s},)";
constexpr std::string_view kDocumento =
    R"({"data": [%s{"main_category" : "KestrumNFe", "subcategory" : "Kestrum", "value" : "Quantidade de Validação"}, )"
    R"({"main_category" : "KestrumNFe", "subcategory" : "Usuarios", "value" : "%s"}]})";

// The first "<tipo>[...]" of the line.
std::string Rotulo(std::string_view linha, std::string_view tipo) {
  const std::size_t inicio = linha.find(Concat(tipo, "["));
  // When the kind is missing, the search starts at the not-found position and fails too, so the
  // one test below covers both cases. "Alerta[7]: texto" gives "Alerta[7]".
  const std::size_t fim = linha.find(']', inicio);
  return fim == kNotFound ? "" : std::string(linha.substr(inicio, fim + 1 - inicio));
}

// As the verdict tells them: a message may quote any text, so a rejection is known by its start alone.
TWorker::TSubCategoria Classificar(std::string_view linha) {
  if (!LinhaDeErro(linha)) {
    // The order decides for a line that holds both words: it counts as "Regra de Validação".
    for (const char* tipo : {"Regra de Validação", "Alerta"}) {
      if (Contains(linha, tipo)) return {tipo, Rotulo(linha, tipo)};
    }
  }
  if (linha.starts_with("Assinatura inválida")) return {"Rejeição", "Assinatura Inválida"};
  // Also takes the lines that passed the loop above without a match. "Rejeição[12]: texto" gives
  // the label "Rejeição[12]"; a line with any other start gets the fixed one.
  return {"Rejeição", linha.starts_with("Rejeição[") ? Rotulo(linha, "Rejeição") : "Falha de esquema"};
}

// A note's label and the mark of a valid one, which are no messages.
bool SemMensagem(std::string_view linha) {
  const std::string_view texto = TrimView(linha);
  // The bare mark is accepted in any case, the one behind the validity prefix only letter for
  // letter.
  return LinhaDeRotulo(texto) || AnsiSameText(texto, kXmlValido) ||
         texto == Concat(kMarcaDeValidade, kDelimitador, kXmlValido);
}

// A message that was stored without a label has one by now.
bool VeioDaRegra(std::string_view linha, std::string_view linha_de_tags) {
  static const Regex kSemRotulo(R"(^(?:Rejeição|Alerta)\[\d+\]: (.+))");
  // An empty line is ruled out first, since every text contains the empty one.
  if (!linha.empty() && Contains(linha_de_tags, linha)) return true;
  // "Alerta[7]: Valor alto" matches a stored line that ends in the marker and "Valor alto".
  // Including the marker makes the whole stored message count, not just its last words.
  return kSemRotulo.IsMatch(linha) && linha_de_tags.ends_with(Concat(kMarcadorTagMensagem, kSemRotulo.Extract(linha)));
}

// The stored form of the tags; empty when no rule is found.
std::string_view TagsDaLinha(std::string_view linha, std::string_view tag_mensagem) {
  static const Regex kExplicacao(R"(Regra de Validação\[.*\])");
  // These rules word their messages as they run, so they are known by a reference instead.
  static const Regex kReferencia(
      "#;kmr%ReferenciaTag;#Regra que valida (CST por CFOP|CEP com estado)#;kmr%ReferenciaTag;#");
  // The result is a view into `tag_mensagem`, which must outlive it; GetTags turns it into JSON
  // before returning.
  for (const std::string_view linha_de_tags : SplitLines(tag_mensagem)) {
    const std::size_t marcador = linha_de_tags.rfind(kMarcadorTagMensagem);
    // A line without the marker yields no tags instead of passing its whole text off as tags.
    const std::string_view tags = linha_de_tags.substr(0, marcador == kNotFound ? 0 : marcador);
    if (VeioDaRegra(linha, linha_de_tags)) return tags;
    if (kExplicacao.IsMatch(linha)) break;
    if (kReferencia.IsMatch(linha_de_tags)) return tags;
  }
  return {};
}

std::string Entrada(std::string_view linha, std::string_view tag_mensagem) {
  const auto [categoria, valor] = TWorker::GetSubCategoria(linha);
  const std::string tags = TWorker::GetTags(linha, tag_mensagem);
  // The category is one of the fixed words above and needs no escaping, while the label is cut
  // from the message and does. The tags are JSON already; without them the key is left out.
  return Format(kEntrada, categoria, EscapeJson(valor), tags.empty() ? "" : R"(, "tags" : )" + tags);
}

void Enviar(const std::string& url, const std::string& documento) {
  const TbzKestrumNFeConfig& config = GetKestrumNFeConfig();
  SendHttp({.method = "POST",
            .url = url,
            .content_type = "application/json; charset=utf-8",
            .body = documento,
            .basic_login = Credentials{config.ReadString("UsuarioTelemetria"), config.ReadString("TokenTelemetria")},
            .time_out = kTempoLimite});
}

}  // namespace

std::string TWorker::GerarJsonTelemetria(std::string_view resultado, std::string_view tag_mensagem,
                                         std::string_view login) {
  return WrapFailure<EkmrKestrumNFeGeracaoJSONTelemetriaException>(
      "Ocorreu um erro durante a geração do Json de comunicação: ", [&] {
        std::string entradas;
        for (const std::string_view linha : SplitLines(resultado)) {
          if (!SemMensagem(linha)) entradas += Entrada(linha, tag_mensagem);
        }
        // A result with one message line gives three entries: that message, the validation count
        // and the user.
        return Format(kDocumento, entradas, EscapeJson(login));
      });
}

TWorker::TSubCategoria TWorker::GetSubCategoria(std::string_view linha) {
  return WrapFailure<EkmrKestrumNFeGetSubCategoriaTelemetriaException>(
      "Ocorreu um erro consultando a sub-categoria para a geração do JSON: ", [&] { return Classificar(linha); });
}

std::string TWorker::GetTags(std::string_view linha, std::string_view tag_mensagem) {
  const std::string tags = WrapFailure<EkmrKestrumNFeGetTagsTelemetriaException>(
      "Ocorreu um erro na pesquisa de tags para a geração do JSON: ",
      [&] { return TagsEmJson(TagsDaLinha(linha, tag_mensagem)); });
  // Stays empty instead of becoming "[]", which is how Entrada knows to omit the key.
  return tags.empty() ? "" : Concat("[", tags, "]");
}

void TWorker::ExecuteWorker(TqbProduct& record) {
  // Stands outside the try, so a missing address reaches DoExecute and becomes the answer. It also
  // has to precede the test below, which reads the switch it sets.
  ConfigurarTelemetria(record);
  const std::string resultado = record["Resultado"].AsString();
  if (resultado.empty() || !record["UtilizarTelemetria"].AsBoolean()) return;
  try {
    const std::string documento =
        GerarJsonTelemetria(resultado, record["TagMensagem"].AsString(), record["Login"].AsString());
    // Gives a failed post its own class and prefix; a failure to build the document already has
    // another.
    WrapFailure<EkmrKestrumNFeComunicacaoTelemetriaException>(
        "Ocorreu um erro durante a comunicação com o Telemetria: ",
        [&] { Enviar(record["UrlTelemetria"].AsString(), documento); });
    LogDetail("Armazenado os dados na Telemtria.");
  } catch (const std::exception& falha) {
    // The exception ends here, so "Resultado" keeps the verdict of the validation.
    TkmrKestrumNFeUtils::Log(falha.what(), kLogExceptions);
  }
}

void TWorker::ConfigurarTelemetria(TqbProduct& record) {
  for (const char* chave : {"UrlTelemetria", "UtilizarTelemetria"}) {
    record.EnsureElement("PT_String", chave).SetAsString(Configuracao(record, chave));
  }
  // The address is required only while the switch is on.
  if (record["UtilizarTelemetria"].AsBoolean() && record["UrlTelemetria"].AsString().empty()) {
    throw EkmrKestrumNFeConfigTelemetriaException("URL da Telemetria não configurada");
  }
}

}  // namespace kmr::service
