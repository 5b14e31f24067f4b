#include "service/workers/audit/Envio.h"

#include <mutex>

#include "infra/kmrQuarnFactory.h"
#include "platform/net/Mail.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"
#include "service/billing/kmrBoletoDirect.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/plugin/kmrPluginManager.h"
#include "service/workers/audit/Arquivos.h"
#include "service/workers/audit/Paginas.h"

namespace kmr::service {

using namespace platform;

namespace {

constinit std::mutex trava_do_relatorio;
constinit std::mutex trava_do_boleto;

std::string IdDaLicenca() {
  const std::string configurada = GetKestrumNFeConfig().ReadString("LicencaAuditoria");
  return configurada.empty() ? "0000000040" : configurada;
}

void PreencherEmail(TqbProduct& email, const TqbProduct& auditoria, std::string_view mensagem) {
  const auto texto = [&](std::string_view nome, std::string_view valor = {}) {
    email.CreateElement("PT_String", nome).SetAsString(valor);
  };
  texto("ConfigPath");
  texto("Profile", "DEFAULT");
  texto("Result");
  texto("Enviado");
  texto("DataEnvio");
  texto("EmailDestinatario", auditoria["email"].AsString());
  texto("Anexos");
  texto("CC");
  texto("CCo");
  email.CreateElement("PT_Boolean", "isHTML").SetAsBoolean(true);
  texto("Assunto", auditoria["AssuntoEmail"].AsString());
  texto("Mensagem", mensagem);
}

// The mail plug-in's failure names the server and what it answered, which are for the log. A refusal for good is not
// one to try again.
void EnviarEmail(TqbProduct& email) {
  try {
    GetPlugin<IkmrRequestPlugin>("Email").ProcessRequest(email, "sendEmail");
  } catch (const EMailRefused& recusa) {
    LogCause(recusa);
    throw EkmrKestrumNFeException(
        "Não foi possível enviar o relatório de auditoria por e-mail: o servidor de e-mail o recusou. Confira o "
        "endereço de destino e a configuração de e-mail do servidor antes de auditar de novo.");
  } catch (const std::exception& falha) {
    LogCause(falha);
    throw EkmrKestrumNFeException(
        "Não foi possível enviar o relatório de auditoria por e-mail. Tente novamente em instantes.");
  }
}

}  // namespace

int TkmrEnviarAuditoriaViaEmail::GravarRelatorioCobranca(std::string_view id_licenca, std::string_view arquivo_html,
                                                         std::string_view colecao, std::string_view resumo,
                                                         const std::function<void(int)>& antes) {
  return WrapFailure<EkmrKestrumNFeAuditoriaGetHandleBoletoException>(
      "Não foi possível pegar o handle do boleto: ", [&] {
        const std::string relatorio = TPaginasDaAuditoria(arquivo_html).GerarRelatorioCompleto(colecao);
        const int notas = StrToInt(Json::ParseLenient(resumo)["auditoria"][0]["notas"].Text());
        TBoletoDirect cobranca;
        const std::lock_guard trava(trava_do_relatorio);
        return cobranca.GravarRelatorio(id_licenca, relatorio, notas, antes);
      });
}

void TkmrEnviarAuditoriaViaEmail::DesfazerCobranca(int handle) {
  try {
    TBoletoDirect().ExcluirRelatorio(handle);
  } catch (const std::exception& erro) {
    LogDetail(Format("Não foi possível desfazer a cobrança %d: %s", handle, erro.what()));
  }
}

void TkmrEnviarAuditoriaViaEmail::ExecuteWorker(TqbProduct& record) {
  TReservaDoUpload* const upload = TReservaDoUpload::DoRegistro(record);
  const std::string destinatario = record["email"].AsString();
  // Now, rather than by the mail once the audit has been billed.
  CheckRecipients(destinatario);
  const auto email = ComponentFactories().Items("THubService").Create<TqbProduct>("PD_HubRequest");
  const std::string modelo = record["MensagemEmail"].AsString();
  const std::string endereco = record["hostgui"].AsString();
  const std::string colecao = record["ResultadoAuditoriaCompleta"].AsString();
  const std::string resumo = record["ResultadoAuditoria"].AsString();

  // Noted before it is written: a process that dies between the two would otherwise leave a sale that the next audit
  // bills again.
  const int handle = GravarRelatorioCobranca(IdDaLicenca(), modelo, colecao, resumo, [&](int sorteado) {
    if (upload) upload->NotarCobranca(sorteado);
  });
  LogDetail(Format("O handle do boleto é: %d", handle));

  try {
    PreencherEmail(*email, record,
                   TPaginasDaAuditoria(modelo).GerarMensagemEmail(resumo, colecao, endereco, std::to_string(handle)));
    LogDetail(Format("Enviando relatório de auditoria para o e-mail: %s", destinatario));
    EnviarEmail(*email);
  } catch (...) {
    // An audit that was not delivered is not billed: the user sends the same upload again.
    DesfazerCobranca(handle);
    throw;
  }
  if (upload) upload->Concluir();
  record["Resultado"].SetAsString(resumo);
  LogDetail(Format("Relatório de auditoria enviado para o e-mail: %s", destinatario));
}

void TkmrEnviarBoletoViaEmailWorker::CheckParams(TqbProduct& record) {
  for (const std::string_view campo : {"handleUsuario", "CNPJ", "identificacao", "UsuarioEmail"}) {
    if (!record.Has(campo) || record[campo].AsString().empty()) {
      throw EkmrCheckParamsException(Concat("Campo ", campo, " não existe ou não foi informado"));
    }
  }
  // The database would refuse them, in words of its own.
  for (const auto& [campo, tamanho] : {std::pair{"CNPJ", TBoletoDirect::kTamanhoDoCpfCnpj},
                                       {"identificacao", TBoletoDirect::kTamanhoDoNome},
                                       {"UsuarioEmail", TBoletoDirect::kTamanhoDoEmail}}) {
    if (Length(record[campo].AsString()) > tamanho) {
      throw EkmrCheckParamsException(Format("Campo %s deve ter no máximo %d caracteres", campo, tamanho));
    }
  }
}

void TkmrEnviarBoletoViaEmailWorker::ExecuteWorker(TqbProduct& record) {
  const int handle = StrToInt(record["handleUsuario"].AsString());
  const std::string cnpj = record["CNPJ"].AsString();
  const std::string email = record["UsuarioEmail"].AsString();
  TBoletoDirect cobranca;
  const std::lock_guard trava(trava_do_boleto);
  const std::string pagina = cobranca.GerarBoletoHtml(handle, cnpj, record["identificacao"].AsString(), email);
  LogDetail(Format("Gerando boleto... CNPJ: %s - E-mail: %s", cnpj, email));
  record["Resultado"].SetAsString(ReplaceFirst(pagina, "charset=iso-8859-1", "charset=utf-8"));
}

void TkmrEnviarBoletoViaEmailWorker::TranslateFailure(const std::exception& failure) const {
  throw EkmrGeracaoBoletoException(Concat("Ocorreu um erro durante a geração do boleto: ", failure.what()));
}

}  // namespace kmr::service
