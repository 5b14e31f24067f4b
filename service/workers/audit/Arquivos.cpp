#include "service/workers/audit/Arquivos.h"

#include <utility>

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

constexpr std::string_view kUploadAfastado = "UploadAfastado";
// Between the paths in that element: no path of an upload holds it.
constexpr std::string_view kSeparador{"\0", 1};

std::string Afastado(std::string_view caminho) {
  return Concat(ExtractFilePath(caminho), ".", ExtractFileName(caminho), ".removido");
}

// In reverse order; what cannot be put back is logged with where it lies.
void Devolver(const std::vector<std::string>& caminhos) {
  for (auto caminho = caminhos.rbegin(); caminho != caminhos.rend(); ++caminho) {
    try {
      RenameFile(Afastado(*caminho), *caminho);
    } catch (const EInOutError& erro) {
      TkmrKestrumNFeUtils::Log(
          Format("O arquivo enviado %s ficou em %s: %s", *caminho, Afastado(*caminho), erro.what()), kLogExceptions);
    }
  }
}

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
  std::vector<std::string> caminhos = {arquivo};
  if (const std::string pasta = record["diretorio"].AsString(); !TocaPastaDeExemplo(pasta)) {
    ExigirUpload(pasta);
    if (DirectoryExists(pasta)) caminhos.push_back(pasta);
  }
  TUploadAfastado::Afastar(record, caminhos);
  LogDetail(Format("Deletando arquivo: %s", arquivo));
}

TUploadAfastado::TUploadAfastado(const TqbProduct& auditoria) {
  if (!auditoria.Has(kUploadAfastado)) return;
  const std::string anotados = auditoria[kUploadAfastado].AsString();
  for (const std::string_view caminho : Split(anotados, kSeparador)) {
    if (!caminho.empty()) caminhos_.emplace_back(caminho);
  }
}

TUploadAfastado::~TUploadAfastado() { Devolver(caminhos_); }

void TUploadAfastado::Afastar(TqbProduct& auditoria, const std::vector<std::string>& caminhos) {
  std::vector<std::string> afastados;
  try {
    for (const std::string& caminho : caminhos) {
      RenameFile(caminho, Afastado(caminho));
      afastados.push_back(caminho);
    }
  } catch (const EInOutError&) {
    Devolver(afastados);
    throw;
  }
  auditoria.CreateElement("PT_String", kUploadAfastado).SetAsString(Join(caminhos, kSeparador));
}

void TUploadAfastado::Remover() {
  for (const std::string& caminho : std::exchange(caminhos_, {})) {
    const std::string afastado = Afastado(caminho);
    if (FileExists(afastado)) {
      DeleteFile(afastado);
    } else if (!TkmrKestrumNFeUtils::DeletarArquivosPastas(afastado)) {
      // Making it writes the logs; a folder left behind is no reason to withhold the report.
      const EkmrKestrumNFeAuditoriaSalvarArquivoBinarioException registrada(
          "Não foi possível salvar o arquivo binário.");
    }
  }
}

}  // namespace kmr::service
