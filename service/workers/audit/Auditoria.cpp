#include "service/workers/audit/Auditoria.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/runtime/Cache.h"
#include "platform/runtime/Console.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/FolderTree.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/plugin/kmrPluginManager.h"
#include "service/utils/PreparoDaAuditoria.h"
#include "service/workers/audit/Arquivos.h"
#include "service/workers/audit/PastaDeUpload.h"
#include "service/workers/validation/Entrada.h"

namespace kmr::service {

using namespace platform;

namespace {

constexpr std::string_view kDestinatario = "EmailDestinatarioAuditoria";

// What every validation of one audit has in common: the fields of its record, and what its requests read once for all
// the files.
struct TModeloDeRequisicao {
  explicit TModeloDeRequisicao(const TqbProduct& auditoria)
      : vazia(As<TqbProduct>(GetPlugin<IkmrPlugin>(kPluginName).CreateComponent("PD_KestrumNFe", "", ""))),
        login(GetKestrumNFeConfig().ReadString("LoginAuditoria")),
        senha(GetKestrumNFeConfig().ReadString("SenhaAuditoria")),
        validar_cnpj(auditoria["validarcnpj"].AsString()) {
    if (!auditoria.Has(kDestinatario)) destinatario = auditoria["email"].AsString();
  }

  // A record serves one file only, because a validation adds to the handles and tags that it finds there. Its dozens
  // of elements are copied from `vazia` rather than each sought by its type's name.
  std::unique_ptr<TqbProduct> Criar(std::string_view documento) const {
    auto requisicao = As<TqbProduct>(vazia->Prototype());
    requisicao->Items("Login").SetAsString(login);
    requisicao->Items("Senha").SetAsString(senha);
    requisicao->Items("CodProduto").SetAsString("1");
    requisicao->Items("handleestagio").SetAsString("1");
    requisicao->Items("validarcnpj").SetAsString(validar_cnpj);
    requisicao->Items("XML").SetAsString(documento);
    if (destinatario) requisicao->CreateElement("PT_String", kDestinatario).SetAsString(*destinatario);
    preparo.Entregar(*requisicao);
    return requisicao;
  }

  TPreparoDaAuditoria preparo;

  const std::unique_ptr<const TqbProduct> vazia;  // a record as the factory makes it
  std::string login;
  std::string senha;
  std::string validar_cnpj;
  std::optional<std::string> destinatario;
};

std::string PastaAuditada(std::string_view arquivo) {
  return arquivo.empty() || EhPastaDeExemplo(arquivo) ? PastaDeExemplo() : PastaDoArquivo(arquivo);
}

// By descriptors of the folders on the way, so that a note at any depth of an archive is audited.
std::vector<std::string> ListarDocumentos(const FolderTree& pasta) {
  std::vector<std::string> arquivos;
  for (const std::string_view mascara : {"*.xml", "*.tx2", "*.rec"})
    std::ranges::move(pasta.Files(mascara), std::back_inserter(arquivos));
  return arquivos;
}

// Why a file of `tamanho` bytes passes the input's bound, naming it without its folder; nothing when it does not.
// By its size, whatever it holds.
std::optional<std::string> PassaDoLimite(const std::string& arquivo, std::int64_t tamanho) {
  try {
    CheckInputSize(Concat("O arquivo ", ExtractFileName(arquivo)), static_cast<std::size_t>(tamanho));
    return std::nullopt;
  } catch (const ETooLargeError& erro) {
    return erro.what();
  }
}

}  // namespace

std::string TkmrAuditarArquivosWorker::ValidarArquivo(TqbProduct& requisicao) {
  return WrapFailure<EkmrKestrumNFeAuditoriaValidarXMLException>("Não foi possível validar o XML: ", [&] {
    requisicao["Resultado"].SetAsString("");
    ProcessNestedRequest(requisicao, "kmrValidacaoPersonalizada");
    return requisicao["Resultado"].AsString();
  });
}

void TkmrAuditarArquivosWorker::ExecuteWorker(TqbProduct& record) {
  const std::string arquivo = record["filename"].AsString();
  const std::string pasta = PastaAuditada(arquivo);
  // Before the folder is looked for: the claim puts back what an audit that died had set aside.
  if (!arquivo.empty() && !EhPastaDeExemplo(arquivo)) {
    const TReservaDoUpload* const reserva = TReservaDoUpload::Reservar(record, arquivo);
    if (reserva && reserva->DescompactacaoInterrompida()) {
      throw EkmrAuditarArquivosWorkerException(
          "O arquivo não foi descompactado por inteiro, pois a requisição que o descompactava foi interrompida. "
          "Descompacte-o de novo antes de auditá-lo.");
    }
  }
  record.CreateElement("PT_String", "diretorio").SetAsString(pasta);
  // A folder that is not there was never unpacked, or an audit has already taken it away: it holds no notes, but
  // saying so, and billing that, would be false.
  if (pasta.empty() || !DirectoryExists(pasta)) {
    throw EkmrAuditarArquivosWorkerException("Não existe nenhum diretório a ser validado");
  }

  const TModeloDeRequisicao modelo(record);
  // The settings, schemas and scripts that the files' requests read are looked at once for the whole audit.
  const CacheHold arquivos_de_uma_vez;
  TqbElement& resultado = record.CreateElement("PT_String", "ResultadoAuditoria");
  record.CreateElement("PT_String", "ResultadoAuditoriaCompleta");

  std::string colecao;
  bool julgou = false;
  std::optional<std::string> primeira_falha;
  const FolderTree arvore(pasta);
  const std::vector<std::string> documentos = ListarDocumentos(arvore);
  std::size_t auditados = 0;
  for (const std::string& relativo : documentos) {
    ReportProgress(auditados++, documentos.size(), "arquivos auditados");
    const std::string arquivo_da_pasta = JoinPath(pasta, relativo);
    LogDetail(Format("AUDITORIA: Validando o arquivo XML: %s", arquivo_da_pasta));
    // A file that was unpacked but cannot be read is no fault of the upload's: the others would be billed as a whole
    // audit, so the audit fails, naming it. One past the input's bound is left out unread, as one that is no document.
    std::optional<std::string> grande;
    const auto cabe = [&](std::int64_t tamanho) {
      grande = PassaDoLimite(relativo, tamanho);
      return !grande;
    };
    std::optional<std::string> documento;
    try {
      if (std::optional<std::string> bytes = arvore.Read(relativo, cabe)) documento = DecodeDocument(std::move(*bytes));
    } catch (const EInOutError& erro) {
      TkmrKestrumNFeUtils::Log(Format("AUDITORIA: O arquivo %s não pôde ser lido: %s", arquivo_da_pasta, erro.what()),
                               kLogExceptions);
      throw EkmrAuditarArquivosWorkerException(Fmt("O arquivo %s não pôde ser lido: %s", relativo, erro.what()));
    }
    if (grande) {
      TkmrKestrumNFeUtils::Log(Format("AUDITORIA: O arquivo %s ficou fora do resultado: %s", arquivo_da_pasta, *grande),
                               kLogExceptions);
      if (!primeira_falha) primeira_falha = grande;
      continue;
    }
    const auto requisicao = modelo.Criar(*documento);
    const std::string resposta = ValidarArquivo(*requisicao);
    // By its start, since a rejection may quote any text of the document.
    const bool falhou = TkmrKestrumNFeUtils::IsFailureAnswer(resposta);
    if (falhou && !TkmrIdentificaFormatoDeEntradaWorker::EhIlegivel(*requisicao)) {
      // The file was not at fault, but the system, such as a rules database that does not answer: what was left would
      // be billed as a whole audit. A stored rule that cannot run fails alone, as an alert of the note.
      TkmrKestrumNFeUtils::Log(
          Format("AUDITORIA: O arquivo %s não pôde ser validado: %s", arquivo_da_pasta, Trim(resposta)),
          kLogExceptions);
      throw EkmrKestrumNFeAuditoriaValidarXMLException(Fmt("Não foi possível validar o XML %s: %s", relativo,
                                                           Trim(TkmrKestrumNFeUtils::MensagemDoStatus(resposta))));
    }
    julgou = julgou || !falhou;
    if (falhou && !primeira_falha) primeira_falha = TkmrKestrumNFeUtils::MensagemDoStatus(resposta);
    if (falhou || resposta.empty()) {
      TkmrKestrumNFeUtils::Log(Format("AUDITORIA: O arquivo %s ficou fora do resultado: %s", arquivo_da_pasta,
                                      resposta.empty() ? "nenhuma nota foi encontrada" : Trim(resposta)),
                               kLogExceptions);
    } else {
      colecao.append(ReplaceAll(resposta, kMarcadorAuditoria, " ")).append(kMarcadorAuditoria);
    }
  }
  // Of files none of which is a document, an audit would judge nothing.
  if (!julgou && primeira_falha) {
    throw EkmrAuditarArquivosWorkerException(Concat("Nenhum arquivo pôde ser validado: ", Trim(*primeira_falha)));
  }
  resultado.SetAsString(colecao);
}

}  // namespace kmr::service
