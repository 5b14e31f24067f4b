#include "service/workers/audit/Auditoria.h"

#include <optional>

#include "nfe/src/common/utils/Pastas.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/plugin/kmrPluginManager.h"
#include "service/repository/kmrKestrumNFeRepositorio.h"
#include "service/workers/audit/PastaDeUpload.h"

namespace kmr::service {

using namespace platform;

namespace {

constexpr std::string_view kDestinatario = "EmailDestinatarioAuditoria";

// What every validation of one audit has in common.
struct TModeloDeRequisicao {
  explicit TModeloDeRequisicao(const TqbProduct& auditoria)
      : login(GetKestrumNFeConfig().ReadString("LoginAuditoria")),
        senha(GetKestrumNFeConfig().ReadString("SenhaAuditoria")),
        validar_cnpj(auditoria["validarcnpj"].AsString()) {
    if (!auditoria.Has(kDestinatario)) destinatario = auditoria["email"].AsString();
  }

  // A record serves one file only, because a validation adds to the handles and tags that it finds there.
  std::unique_ptr<TqbProduct> Criar(std::string_view documento) const {
    auto requisicao = As<TqbProduct>(GetPlugin<IkmrPlugin>(kPluginName).CreateComponent("PD_KestrumNFe", "", ""));
    requisicao->Items("Login").SetAsString(login);
    requisicao->Items("Senha").SetAsString(senha);
    requisicao->Items("CodProduto").SetAsString("1");
    requisicao->Items("handleestagio").SetAsString("1");
    requisicao->Items("validarcnpj").SetAsString(validar_cnpj);
    requisicao->Items("XML").SetAsString(documento);
    if (destinatario) requisicao->CreateElement("PT_String", kDestinatario).SetAsString(*destinatario);
    return requisicao;
  }

  std::string login;
  std::string senha;
  std::string validar_cnpj;
  std::optional<std::string> destinatario;
};

std::string PastaAuditada(std::string_view arquivo) {
  return arquivo.empty() || EhPastaDeExemplo(arquivo) ? PastaDeExemplo() : PastaDoArquivo(arquivo);
}

StringList ListarDocumentos(std::string_view pasta) {
  StringList arquivos;
  for (const std::string_view mascara : {"*.xml", "*.tx2", "*.rec"})
    nfe::PercorrerPastas(pasta, mascara, true, arquivos);
  return arquivos;
}

}  // namespace

std::string TkmrAuditarArquivosWorker::ValidarArquivo(TqbProduct& requisicao) {
  return WrapFailure<EkmrKestrumNFeAuditoriaValidarXMLException>("Não foi possível validar o XML: ", [&] {
    requisicao["Resultado"].SetAsString("");
    ProcessNestedRequest(requisicao, "kmrValidacaoPersonalizada");
    return requisicao["Resultado"].AsString();
  });
}

void TkmrAuditarArquivosWorker::ExigirBancoDeRegras() const {
  // Every validation reads the schema versions, a table of a few rows.
  WrapFailure<EkmrKestrumNFeAuditoriaValidarXMLException>(
      "Não foi possível validar o XML: ", [this] { GetRepositorio().LoadTkmrVersao({.campos = "versao"}); });
}

void TkmrAuditarArquivosWorker::ExecuteWorker(TqbProduct& record) {
  const std::string pasta = PastaAuditada(record["filename"].AsString());
  record.CreateElement("PT_String", "diretorio").SetAsString(pasta);
  // A folder that is not there was never unpacked, or an audit has already taken it away: it holds no notes, but
  // saying so, and billing that, would be false.
  if (pasta.empty() || !DirectoryExists(pasta)) {
    throw EkmrAuditarArquivosWorkerException("Não existe nenhum diretório a ser validado");
  }

  const TModeloDeRequisicao modelo(record);
  TqbElement& resultado = record.CreateElement("PT_String", "ResultadoAuditoria");
  record.CreateElement("PT_String", "ResultadoAuditoriaCompleta");

  std::string colecao;
  bool julgou = false;
  std::optional<std::string> primeira_falha;
  for (const std::string& arquivo : ListarDocumentos(pasta)) {
    LogDetail(Format("AUDITORIA: Validando o arquivo XML: %s", arquivo));
    if (!FileExists(arquivo)) continue;
    const std::string resposta = ValidarArquivo(*modelo.Criar(ReadTextFile(arquivo)));
    // By its start, since a rejection may quote any text of the document.
    const bool falhou = TkmrKestrumNFeUtils::IsFailureAnswer(resposta);
    // A file is left out for a fault of its own. Without the rules database none could be judged, and what was left
    // would be billed as a whole audit.
    if (falhou) ExigirBancoDeRegras();
    julgou = julgou || !falhou;
    if (falhou && !primeira_falha) primeira_falha = TkmrKestrumNFeUtils::MensagemDoStatus(resposta);
    if (falhou || resposta.empty()) {
      TkmrKestrumNFeUtils::Log(Format("AUDITORIA: O arquivo %s ficou fora do resultado: %s", arquivo,
                                      resposta.empty() ? "nenhuma nota foi encontrada" : Trim(resposta)),
                               kLogExceptions);
    } else {
      colecao.append(ReplaceAll(resposta, kMarcadorAuditoria, " ")).append(kMarcadorAuditoria);
    }
  }
  // Whatever made every file fail, such as a rule that cannot run, an audit of them would judge nothing.
  if (!julgou && primeira_falha) {
    throw EkmrAuditarArquivosWorkerException(Concat("Nenhum arquivo pôde ser validado: ", Trim(*primeira_falha)));
  }
  resultado.SetAsString(colecao);
}

}  // namespace kmr::service
