#include "service/workers/audit/Arquivos.h"

#include "platform/archive/kmrUnRar.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"
#include "service/workers/audit/PastaDeUpload.h"

namespace kmr::service {

using namespace platform;

namespace {

constexpr std::size_t kTamanhoMaximo = 10'240'000;

// Gives the path that the archive has afterwards.
std::string Descompactar(std::string_view arquivo, std::string_view pasta) {
  if (!pasta.empty() && TocaPastaDeExemplo(pasta)) {
    throw Exception(Fmt("O arquivo %s seria descompactado sobre a auditoria de exemplo.", arquivo));
  }
  const bool pasta_nova = !pasta.empty() && !DirectoryExists(pasta) && !FileExists(pasta);
  std::vector<std::string> erros;
  TkmrUnRar extrator;
  extrator.FileName = arquivo;
  extrator.Directory = pasta;
  extrator.OverrideEvent = TOverrideOptions::ooAlways;
  extrator.Mode = TkmrRarMode::rmExtract;
  extrator.OnError = [&](std::string_view mensagem, int /*codigo*/) { erros.emplace_back(mensagem); };
  extrator.Extract();
  if (erros.empty()) return extrator.FileName;

  // Half an archive must not be audited, and billed, as if it were whole.
  if (pasta_nova) TkmrKestrumNFeUtils::DeletarArquivosPastas(pasta);
  throw EkmrKestrumNFeAuditoriaDescompactarArquivoBinarioException(Join(erros, " "));
}

}  // namespace

void TkmrSalvarArquivoBinarioWorker::ExecuteWorker(TqbProduct& record) {
  using Falha = EkmrKestrumNFeAuditoriaSalvarArquivoBinarioException;
  const std::string pasta = PastaDeUpload();
  const std::string bytes = Utf8ToAnsi(record["arquivobinario"].AsString());
  const std::string arquivo = Concat(pasta, "{", NewGuid(), "}", ExtractFileExt(record["filename"].AsString()));
  record["filename"].SetAsString(arquivo);
  if (bytes.size() > kTamanhoMaximo) throw Falha("O arquivo deve ter menos de 10Mb.");
  WrapFailure<Falha>("Não foi possível salvar o arquivo binário. Erro: ", [&] {
    ForceDirectories(pasta);
    if (!bytes.empty()) WriteFile(arquivo, bytes);
  });
}

void TkmrDescompactarArquivoWorker::ExecuteWorker(TqbProduct& record) {
  std::string arquivo = record["path"].AsString();
  // Before the next test, whose answer would tell which files the machine has.
  if (!arquivo.empty()) ExigirUpload(arquivo);
  if (!FileExists(arquivo)) {
    throw EkmrKestrumNFeAuditoriaDescompactarArquivoBinarioException("Arquivo binário não existe");
  }
  const std::string pasta = PastaDoArquivo(arquivo);
  record.CreateElement("PT_String", "diretorio").SetAsString(pasta);
  if (TkmrUnRar::GetFileType(arquivo) != ArchiveKind::kUnknown) arquivo = Descompactar(arquivo, pasta);

  const std::string escapado = EscapeJson(arquivo);
  record["path"].SetAsString(escapado);
  record["Resultado"].SetAsString(TkmrKestrumNFeUtils::RetornoStatusJson("true", escapado));
  LogDetail(Format("O arquivo foi descompactado em %s.", escapado));
}

void TkmrDeletarArquivoBinarioWorker::ExecuteWorker(TqbProduct& record) {
  const std::string arquivo = record["filename"].AsString();
  if (!FileExists(arquivo) || TocaPastaDeExemplo(arquivo)) return;
  ExigirUpload(arquivo);
  DeleteFile(arquivo);
  LogDetail(Format("Deletando arquivo: %s", arquivo));

  const std::string pasta = record["diretorio"].AsString();
  if (TocaPastaDeExemplo(pasta)) return;
  ExigirUpload(pasta);
  if (!TkmrKestrumNFeUtils::DeletarArquivosPastas(pasta)) {
    // Making it writes the logs; a folder left behind is no reason to withhold the report.
    const EkmrKestrumNFeAuditoriaSalvarArquivoBinarioException registrada("Não foi possível salvar o arquivo binário.");
  }
}

}  // namespace kmr::service
