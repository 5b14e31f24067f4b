#include "service/workers/validation/Validacao.h"

#include <optional>
#include <utility>

#include "nfe/src/common/utils/Pastas.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "service/kmrKestrumNFe.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/repository/kmrKestrumNFeRepositorio.h"
#include "service/utils/ArvoreDoXml.h"
#include "service/utils/DataDeEmissao.h"
#include "service/utils/PacoteDaNota.h"
#include "service/utils/PreparoDaAuditoria.h"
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
  params.Add("PathDicionarioPattern=" + Configuracao(record, "PathDicionarioPattern"));
  // A note that came unsigned and that the validator could not sign, for want of an Id that names what it signs, has
  // its finding for that, and none for a signature that it never had, as at every other door.
  const bool sem_assinatura = record.Has("Identificador") && !record["Identificador"].AsString().empty();
  params.Add(Concat("ValidarAssinatura=", sem_assinatura ? "false" : "assinadas"));
  if (record.Has(kPacotesDasNotas)) {
    const std::string pacotes =
        PacotesParaOMotor(LerPacotesDoLote(record[kPacotesDasNotas].AsString()), record["VersaoEsquema"].AsString());
    if (!pacotes.empty()) params.Add("PacotesDasNotas=" + pacotes);
  }
  return params;
}

std::string NomeDoScript(std::string_view arquivo) {
  static const Regex kGuid(R"(\{.*?\})");
  return arquivo.empty() ? "ExecutaRegras" : kGuid.Extract(ExtractFileName(arquivo), 0);
}

// Room for the envelope around a text.
constexpr std::size_t kFolgaDoEnvelope = 256;

// Sets "versao", puts the notes of "xml" in a batch envelope when it has any, and gives their Ids, and each note's
// layout and day in `datas`. The tree, when it cannot stand for the envelope, is dropped. The text is copied no more
// than it must be, for a batch may be large: read in place, or once without its declarations, with room for the
// envelope that then takes its place.
std::vector<std::string> EnvelopeEIds(TqbProduct& record, std::unique_ptr<TArvoreDoXml>& arvore,
                                      std::vector<TNotaParaPacote>& datas) {
  const std::vector<std::string_view> partes = TXmlSemVersao::Partes(record["xml"].AsStringView());
  std::optional<std::string> sem_declaracoes;
  if (partes.size() > 1) {
    std::size_t tamanho = kFolgaDoEnvelope;
    for (const std::string_view parte : partes) tamanho += parte.size();
    sem_declaracoes.emplace().reserve(tamanho);
    for (const std::string_view parte : partes) sem_declaracoes->append(parte);
  }
  const std::string_view notas = sem_declaracoes ? std::string_view(*sem_declaracoes) : partes.front();
  const std::string versao = TkmrKestrumNFeUtils::GetVersaoXml(notas);
  record.EnsureElement("PT_String", "versao").SetAsString(versao);
  const auto datar = [&](XmlNode nota) { datas.push_back(NotaParaPacote(nota)); };
  // Whichever reads the notes, the engine judges in the tree the notes that it would judge in the envelope.
  auto ids_da_arvore = arvore ? TkmrKestrumNFeUtils::GetIDsNotas(arvore->Documento, notas, datar) : std::nullopt;
  if (!ids_da_arvore) {
    arvore.reset();
    datas.clear();
  }
  // Counted outside the envelope, whose namespace would otherwise be taken for that of a note that has none.
  std::vector<std::string> ids = arvore
                                     ? std::move(*ids_da_arvore)
                                     : TkmrKestrumNFeUtils::GetIDsNotasXPath(Concat("<root>", notas, "</root>"), datar);
  if (ids.empty()) return ids;
  record["xml"].TakeString(sem_declaracoes
                               ? TkmrKestrumNFeUtils::EnvolverEmLote(std::move(*sem_declaracoes), versao)
                               : TkmrKestrumNFeUtils::InsereCabecalhoDeEnvioDeLote(TrimView(notas), versao));
  return ids;
}

// Each note is judged by the package of its own layout and day, which the batch's first note chose for itself. The
// notes of a text were all written by the package of the first, which judges them all.
void EscolherPacotesDasNotas(TqbProduct& record, std::span<const TNotaParaPacote> notas,
                             const TkmrKestrumNFeRepositorio& repositorio) {
  if (notas.size() < 2 || (record.Has(kNotasDeUmPacote) && record[kNotasDeUmPacote].AsBoolean())) return;
  const std::vector<TVigenciaDoPacote> tabela = Lembrado(record, "pacotes", [&] {
    const auto linhas = ReplaceFailure<EkmrKestrumNFeLoadTkmrVersaoBDException>(
        "Erro ao identificar versão de esquema, verifique a data de emissão do xml",
        [&] { return repositorio.LoadTkmrVersao({.campos = "versao,versaomanual,datavigor,datavigenciafinal"}); });
    std::vector<TVigenciaDoPacote> lidas;
    for (int i = 0; i < linhas->Count(); ++i) lidas.push_back(LerVigencia(linhas->Items(i)));
    return lidas;
  });
  const std::string esquemas = nfe::ResolverCaminho(Configuracao(record, "PathXsd"));
  const TPacoteDaNota lote{
      .manual = record["VersaoManual"].AsString(),
      .pacotes = {.julgador = record["VersaoEsquema"].AsString(),
                  .em_vigor = record.Has("VersaoEsquemaEmVigor") ? record["VersaoEsquemaEmVigor"].AsString() : ""}};
  const TPacotesPorNota pacotes = service::EscolherPacotesDasNotas(
      tabela, notas, [&](const TVigenciaDoPacote& pacote) { return PacoteInstalado(esquemas, pacote); }, lote);
  record.EnsureElement("PT_String", kPacotesDasNotas).SetAsString(PacotesDoLoteEmTexto(pacotes));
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
                                        : motor.executarConverter(record["XML"].AsStringView(), params);
    const std::string falhas = record.Has(kFalhasAntesDoMotor) ? record[kFalhasAntesDoMotor].AsString() : "";
    record["Resultado"].SetAsString(ComFalhasDaConversao(resposta, falhas));
  });
  LogDetail("Finalizando validação de scripts");
}

void TkmrKestrumNFeWorker::TranslateFailure(const std::exception& failure) const {
  throw EkmrKestrumNFeValidarNotaException(
      Concat("Ocorreu um erro durante a validacao: ", platform::UserMessage(failure)));
}

void TkmrKestrumNFeLoteWorker::ExecuteWorker(TqbProduct& record) {
  const TDateTime inicio = Now();
  TqbElement& tempo = record.EnsureElement("PT_String", "TempoExecucao");
  tempo.SetAsDateTime(inicio);

  std::unique_ptr<TArvoreDoXml> arvore = TomarArvore(record);
  std::vector<TNotaParaPacote> datas;
  const std::vector<std::string> ids = EnvelopeEIds(record, arvore, datas);
  EscolherPacotesDasNotas(record, datas, GetRepositorio());
  TqbElement& falhas = record.EnsureElement("PT_String", kFalhasAntesDoMotor);
  std::string das_notas = falhas.AsString() + FalhasDasDatas(datas);
  if (record.Has(kForaDoUtf8Declarado) && record[kForaDoUtf8Declarado].AsBoolean())
    das_notas += FalhasForaDoUtf8(ids.size());
  falhas.SetAsString(das_notas);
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
