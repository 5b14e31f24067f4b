#include "service/workers/audit/Arquivos.h"

#include <optional>
#include <utility>

#include "platform/archive/kmrUnRar.h"
#include "platform/crypto/Hash.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"
#include "service/workers/audit/Envio.h"
#include "service/workers/audit/PastaDeUpload.h"

namespace kmr::service {

using namespace platform;

namespace {

constexpr std::size_t kTamanhoMaximo = 10'240'000;

constexpr std::string_view kReserva = "ReservaDoUpload";
// Between the notes of a claim: no path of an upload holds it.
constexpr std::string_view kSeparador{"\0", 1};
// Each note starts with one of these.
constexpr char kNotaAfastado = 'A';
constexpr char kNotaCobranca = 'C';
constexpr char kNotaDescompactando = 'D';
constexpr char kNotaEnvio = 'E';

constexpr std::string_view kReservaDanificada =
    "A reserva deste arquivo não é a que o sistema gravou, e nada do que ela diz foi feito. O arquivo não pode ser "
    "descompactado ou auditado até que o administrador a examine; os outros arquivos não são afetados.";

// Where no upload reaches: an archive could otherwise carry a claim of its own making.
std::string ArquivoDaReserva(std::string_view pasta_real) {
  return Concat(HostFolder(), "Reservas/", EncodeHex(Sha256(pasta_real)), ".reserva");
}

// Beside the path, with a leading dot, which no request may give.
std::string AoLado(std::string_view caminho, std::string_view extensao) {
  return Concat(ExtractFilePath(caminho), ".", ExtractFileName(caminho), extensao);
}

std::string Afastado(std::string_view caminho) { return AoLado(caminho, ".removido"); }

bool Existe(std::string_view caminho) { return FileExists(caminho) || DirectoryExists(caminho); }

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
  // Only the later one is audited: the log says which one the archive's own order left out.
  extrator.OnReplaced = [&](std::string_view substituido, std::string_view por) {
    TkmrKestrumNFeUtils::Log(
        Format("O item \"%s\" de %s foi substituído pelo item \"%s\", de mesmo caminho.", substituido, arquivo, por),
        kLogExceptions);
  };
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
  TReservaDoUpload* reserva = nullptr;
  if (!arquivo.empty()) {
    ExigirUpload(arquivo);
    // Also to put back what a request that died had set aside or half unpacked.
    reserva = TReservaDoUpload::Reservar(record, arquivo);
  }
  if (!FileExists(arquivo)) {
    throw EkmrKestrumNFeAuditoriaDescompactarArquivoBinarioException("Arquivo binário não existe");
  }
  const std::string pasta = PastaDoArquivo(arquivo);
  record.CreateElement("PT_String", "diretorio").SetAsString(pasta);
  if (TkmrUnRar::GetFileType(arquivo) != ArchiveKind::kUnknown) {
    const auto descompactar = [&] { arquivo = Descompactar(arquivo, pasta); };
    reserva ? reserva->Descompactar(descompactar) : descompactar();
  }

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
  // Without a dot, the name has no folder, and no audit could have claimed it.
  if (TReservaDoUpload* reserva = TReservaDoUpload::Reservar(record, arquivo)) reserva->Afastar(caminhos);
  LogDetail(Format("Deletando arquivo: %s", arquivo));
}

TReservaDoUpload* TReservaDoUpload::Reservar(TqbProduct& record, std::string_view arquivo) {
  if (TReservaDoUpload* reserva = DoRegistro(record)) return reserva;
  const std::string pasta = PastaDoArquivo(arquivo);
  if (pasta.empty()) return nullptr;
  std::string real = RealPath(pasta);
  const std::string reserva = ArquivoDaReserva(real);
  std::optional<FileLock> trava = [&] {
    try {
      ForceDirectories(ExtractFilePath(reserva));
      return FileLock::TryLock(reserva);
    } catch (const EInOutError& erro) {
      TkmrKestrumNFeUtils::Log(Format("A reserva do upload %s não pôde ser feita: %s", real, erro.what()),
                               kLogExceptions);
      throw EkmrKestrumNFeUploadReservadoException(
          "Não foi possível reservar este arquivo para a requisição, pois o servidor não pôde gravar a reserva. "
          "Tente novamente em instantes.");
    }
  }();
  if (!trava) {
    throw EkmrKestrumNFeUploadReservadoException(
        "Este arquivo já está sendo descompactado ou auditado por outra requisição. Tente novamente quando ela "
        "terminar.");
  }
  auto reservado = std::make_unique<TReservaDoUpload>(std::move(real), std::move(*trava));
  TReservaDoUpload* const resultado = reservado.get();
  record.CreateElement("PT_Object", kReserva).SetAsObject(std::move(reservado));
  return resultado;
}

TReservaDoUpload* TReservaDoUpload::DoRegistro(const TqbProduct& record) {
  return record.Has(kReserva) ? &As<TReservaDoUpload>(*record[kReserva].AsObject()) : nullptr;
}

TReservaDoUpload::TReservaDoUpload(std::string pasta, FileLock trava)
    : pasta_(std::move(pasta)), trava_(std::move(trava)) {
  const std::string notas = trava_.Read();
  if (notas.empty()) return;
  try {
    notas_ = Ler(notas);
  } catch (const Exception& erro) {
    TkmrKestrumNFeUtils::Log(Format("A reserva %s do upload %s foi recusada: %s", trava_.Path(), pasta_, erro.what()),
                             kLogExceptions);
    throw EkmrKestrumNFeUploadReservadoException(kReservaDanificada);
  }
  Recuperar();
}

TReservaDoUpload::TNotas TReservaDoUpload::Ler(std::string_view texto) const {
  TNotas notas;
  for (const std::string_view nota : Split(texto, kSeparador)) {
    if (nota.empty()) continue;
    const std::string_view valor = nota.substr(1);
    const bool vazia = valor.empty();
    switch (nota.front()) {
      case kNotaAfastado:
        if (!EhDoUpload(valor)) throw Exception(Fmt("o caminho %s não é deste upload", valor));
        notas.afastados.emplace_back(valor);
        break;
      case kNotaCobranca:
        notas.cobranca =
            vazia || valor.find_first_not_of("0123456789") != kNotFound || valor.size() > 9 ? 0 : StrToInt(valor);
        if (notas.cobranca == 0) throw Exception(Fmt("a cobrança %s não é um número", valor));
        break;
      case kNotaDescompactando:
      case kNotaEnvio:
        if (!vazia) throw Exception(Fmt("a nota %s tem texto a mais", nota));
        (nota.front() == kNotaEnvio ? notas.enviado : notas.descompactando) = true;
        break;
      default: throw Exception(Fmt("a nota %s é desconhecida", nota));
    }
  }
  return notas;
}

// The folder itself, or an archive beside it that is named after it, as the claim's own paths are written.
bool TReservaDoUpload::EhDoUpload(std::string_view caminho) const {
  if (caminho == pasta_) return true;
  const std::string nome = ExtractFileName(caminho);
  const std::string da_pasta = ExtractFileName(pasta_);
  return ExtractFilePath(caminho) == ExtractFilePath(pasta_) && nome.size() > da_pasta.size() &&
         nome.starts_with(da_pasta) && nome[da_pasta.size()] == '.' && RealPath(caminho) == caminho;
}

TReservaDoUpload::~TReservaDoUpload() {
  try {
    Devolver();
    if (notas_.afastados.empty()) trava_.DeleteWhenReleased();
  } catch (const std::exception& erro) {
    TkmrKestrumNFeUtils::Log(Format("A reserva do upload %s ficou como estava: %s", pasta_, erro.what()),
                             kLogExceptions);
  }
}

void TReservaDoUpload::Recuperar() {
  TkmrKestrumNFeUtils::Log(Format("Retomando o upload %s, deixado por uma requisição interrompida.", pasta_),
                           kLogExceptions);
  if (notas_.descompactando) {
    // What it holds is part of an archive, which must not be audited, and billed, as if it were whole.
    if (DirectoryExists(pasta_) && !TocaPastaDeExemplo(pasta_)) DeleteTree(pasta_);
    notas_.descompactando = false;
    descompactacao_interrompida_ = true;
  }
  if (notas_.enviado) {
    ApagarAfastados();
    return;
  }
  // The report was billed, but perhaps never mailed: the next audit bills it again.
  if (notas_.cobranca != 0) TkmrEnviarAuditoriaViaEmail::DesfazerCobranca(notas_.cobranca);
  notas_.cobranca = 0;
  Devolver();
  Gravar();
}

void TReservaDoUpload::Gravar() const {
  std::string notas;
  for (const std::string& caminho : notas_.afastados) notas.append(1, kNotaAfastado).append(caminho).append(kSeparador);
  if (notas_.cobranca != 0) notas.append(1, kNotaCobranca).append(std::to_string(notas_.cobranca)).append(kSeparador);
  if (notas_.descompactando) notas.append(1, kNotaDescompactando).append(kSeparador);
  if (notas_.enviado) notas.append(1, kNotaEnvio);
  trava_.Write(notas);
}

void TReservaDoUpload::Descompactar(const std::function<void()>& descompactar) {
  notas_.descompactando = true;
  Gravar();
  // A failure has removed what it unpacked, or kept the folder that was there: neither is half an archive.
  const auto concluir = [&] {
    notas_.descompactando = false;
    Gravar();
  };
  try {
    descompactar();
  } catch (...) {
    concluir();
    throw;
  }
  concluir();
}

void TReservaDoUpload::Afastar(const std::vector<std::string>& caminhos) {
  std::vector<std::string> reais;
  for (const std::string& caminho : caminhos) {
    reais.push_back(RealPath(caminho));
    if (!EhDoUpload(reais.back())) throw EInOutError(Fmt("O caminho %s não é deste upload.", caminho));
  }
  // Noted first, so that what a dying process moved is found.
  notas_.afastados.insert(notas_.afastados.end(), reais.begin(), reais.end());
  Gravar();
  try {
    for (const std::string& caminho : reais) {
      // Such a name in the upload's own folder came with an outer archive, and is no part of this upload.
      if (Existe(Afastado(caminho))) DeleteTree(Afastado(caminho));
      RenameFile(caminho, Afastado(caminho));
    }
  } catch (const EInOutError&) {
    Devolver();
    throw;
  }
}

// In reverse order; what cannot be put back is logged with where it lies, and stays noted for the next claim.
void TReservaDoUpload::Devolver() {
  if (notas_.afastados.empty()) return;
  std::vector<std::string> ficaram;
  for (auto caminho = notas_.afastados.rbegin(); caminho != notas_.afastados.rend(); ++caminho) {
    if (!Existe(Afastado(*caminho))) continue;
    try {
      RenameFile(Afastado(*caminho), *caminho);
    } catch (const EInOutError& erro) {
      TkmrKestrumNFeUtils::Log(
          Format("O arquivo enviado %s ficou em %s: %s", *caminho, Afastado(*caminho), erro.what()), kLogExceptions);
      ficaram.insert(ficaram.begin(), *caminho);
    }
  }
  notas_.afastados = std::move(ficaram);
  Gravar();
}

void TReservaDoUpload::NotarCobranca(int handle) {
  notas_.cobranca = handle;
  Gravar();
}

void TReservaDoUpload::GravarSePuder() const {
  try {
    Gravar();
  } catch (const EInOutError& erro) {
    TkmrKestrumNFeUtils::Log(erro.what(), kLogExceptions);
  }
}

void TReservaDoUpload::Concluir() {
  notas_.enviado = true;
  GravarSePuder();
  ApagarAfastados();
}

void TReservaDoUpload::ApagarAfastados() {
  for (const std::string& caminho : notas_.afastados) {
    const std::string afastado = Afastado(caminho);
    if (FileExists(afastado)) {
      DeleteFile(afastado);
    } else if (DirectoryExists(afastado) && !TkmrKestrumNFeUtils::DeletarArquivosPastas(afastado)) {
      // Making it writes the logs; a folder left behind is no reason to withhold the report.
      const EkmrKestrumNFeAuditoriaSalvarArquivoBinarioException registrada(
          "Não foi possível salvar o arquivo binário.");
    }
  }
  notas_ = {};
  GravarSePuder();
}

}  // namespace kmr::service
