#include "service/workers/validation/Validacao.h"

#include <utility>

#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "service/kmrKestrumNFe.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/utils/ArvoreDoXml.h"
#include "service/utils/ResultadoDoLote.h"
#include "service/workers/validation/ScriptPersonalizado.h"

namespace kmr::service {

using namespace platform;

namespace {

StringList ParametrosDoMotor(const TqbProduct& record) {
  StringList params;
  params.Add("Versao=" + record["VersaoEsquema"].AsString());
  params.Add("VersaoManual=" + record["VersaoManual"].AsString());
  params.Add(
      Concat("XsdFile=\\", engine::XsdNameOfLayout(TkmrKestrumNFeUtils::CheckVersao(record["Versao"].AsString()))));
  params.Add("TabelaAliquotaPorEstado=" + record["TabelaAliquotaPorEstado"].AsString());
  params.Add("PathDicionarioPattern=" + GetKestrumNFeConfig().ReadString("PathDicionarioPattern"));
  if (record.Has("Identificador") && !record["Identificador"].AsString().empty()) params.Add("ValidarAssinatura=false");
  return params;
}

std::string NomeDoScript(std::string_view arquivo) {
  static const Regex kGuid(R"(\{.*?\})");
  return arquivo.empty() ? "ExecutaRegras" : kGuid.Extract(ExtractFileName(arquivo), 0);
}

// Sets "versao", puts the notes of "xml" in a batch envelope when it has any, and gives their Ids. The tree, when it
// cannot stand for the envelope, is dropped. The text is copied no more than it must be, for a batch may be large.
std::vector<std::string> EnvelopeEIds(TqbProduct& record, std::unique_ptr<TArvoreDoXml>& arvore) {
  const std::string notas = TkmrKestrumNFeUtils::GetXmlSemXmlVersion(record["xml"].AsString());
  const std::string versao = TkmrKestrumNFeUtils::GetVersaoXml(notas);
  record.EnsureElement("PT_String", "versao").SetAsString(versao);
  // Whichever reads the notes, the engine judges in the tree the notes that it would judge in the envelope.
  auto ids_da_arvore = arvore ? TkmrKestrumNFeUtils::GetIDsNotas(arvore->Documento, notas) : std::nullopt;
  if (!ids_da_arvore) arvore.reset();
  // Counted outside the envelope, whose namespace would otherwise be taken for that of a note that has none.
  std::vector<std::string> ids =
      arvore ? std::move(*ids_da_arvore) : TkmrKestrumNFeUtils::GetIDsNotasXPath(Concat("<root>", notas, "</root>"));
  if (!ids.empty())
    record["xml"].SetAsString(TkmrKestrumNFeUtils::InsereCabecalhoDeEnvioDeLote(TrimView(notas), versao));
  return ids;
}

}  // namespace

void TkmrKestrumNFeWorker::ExecuteWorker(TqbProduct& record) {
  TkmrKestrumNFe motor;
  motor.PathXsd = record["PathXsd"].AsString();
  motor.PathScript = record["PathScript"].AsString();
  motor.MappingXsdFileName =
      Format("%s%s\\MappingKestrum.txt", record["MappingFileName"].AsString(), record["VersaoManual"].AsString());
  motor.ScriptIn = "LoadXML";
  motor.ScriptOut = NomeDoScript(record["ScriptFileName"].AsString());
  const StringList params = ParametrosDoMotor(record);

  LogDetail("Iniciando validação de scripts");
  WrapFailure<EkmrKestrumNFeValidarNotaException>("Erro ao validar nota: ", [&] {
    const std::unique_ptr<TArvoreDoXml> arvore = TomarArvore(record);
    const std::string resposta = arvore ? motor.executarConverter(std::move(arvore->Documento), params)
                                        : motor.executarConverter(record["XML"].AsString(), params);
    const std::string falhas = record.Has("FalhasDaConversao") ? record["FalhasDaConversao"].AsString() : "";
    record["Resultado"].SetAsString(ComFalhasDaConversao(resposta, falhas));
  });
  LogDetail("Finalizando validação de scripts");
}

void TkmrKestrumNFeWorker::TranslateFailure(const std::exception& failure) const {
  throw EkmrKestrumNFeValidarNotaException(Concat("Ocorreu um erro durante a validacao: ", failure.what()));
}

void TkmrKestrumNFeLoteWorker::ExecuteWorker(TqbProduct& record) {
  const TDateTime inicio = Now();
  TqbElement& tempo = record.EnsureElement("PT_String", "TempoExecucao");
  tempo.SetAsDateTime(inicio);

  std::unique_ptr<TArvoreDoXml> arvore = TomarArvore(record);
  const std::vector<std::string> ids = EnvelopeEIds(record, arvore);
  LogDetail(
      Format("XML contendo %d nota(s) para validar. Horário de ínicio da validação: %s", ids.size(), tempo.AsString()));
  record.EnsureElement("PT_Integer", "qtdeNotas").SetAsInteger(static_cast<int>(ids.size()));

  GuardarArvore(record, std::move(arvore));
  ProcessNestedRequest(record, "kmrKestrum");
  GuardarArvore(record, nullptr);
  if (!TkmrKestrumNFeUtils::IsFailureAnswer(record["Resultado"].AsString())) RotularResposta(record, ids);

  tempo.SetAsDateTime(Now() - inicio);
  LogDetail("Finalizado o validação do XML. Tempo de validação: " + tempo.AsString());
}

void TkmrKestrumNFeLoteWorker::RotularResposta(TqbProduct& record, const std::vector<std::string>& ids) {
  const std::string resposta = record["Resultado"].AsString();
  std::vector<std::string_view> pedacos = Split(resposta, kDelimitador);
  if (TrimView(pedacos.back()).empty()) pedacos.pop_back();
  // Pieces and Ids pair by position, so any difference would put a verdict under another note's name.
  if (!ids.empty() && pedacos.size() != ids.size()) {
    throw EListError(Fmt("O lote tem %d nota(s), mas a validação respondeu por %d.", ids.size(), pedacos.size()));
  }

  std::string resultado;
  std::string handles = record["Handles"].AsString();
  for (std::size_t k = 0; k < ids.size(); ++k) {
    LogDetail("Tratando o resultado da Nota: " + ids[k]);
    const auto partes = Split(pedacos[k], kDelimitadorHandle);
    if (partes.size() > 1 && !partes[1].empty()) handles += Concat(partes[1], kDelimitadorLote);
    WrapFailure<EkmrKestrumNFeSepararRegrasDeValidacaoException>(
        "", [&] { AcrescentarNota(resultado, ids[k], partes[0]); });
  }
  record["Handles"].SetAsString(handles);
  record["Resultado"].SetAsString(resultado);
}

}  // namespace kmr::service
