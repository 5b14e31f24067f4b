#include "service/billing/kmrBoletoDirect.h"

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"
#include "service/billing/kmrBoleto.h"
#include "service/kmrKestrumNFeException.h"
#include "service/plugin/kmrKestrumNFeConfig.h"

namespace kmr::service {

using namespace platform;

namespace {

constexpr int kDiasParaVencer = 15;
constexpr std::string_view kSoDoAdministrativo = "Esse método é de uso exclusivo do Administrativo";

constexpr std::string_view kAviso =
    "Relatório de Validação Fiscal número: %d. <Br>  Após o pagamento, o relatório será encaminhado para %s em até 3 "
    "dias úteis. <br>   ";
constexpr std::string_view kDemonstrativo =
    R"( <font face="tahoma" size=2> %s<b>NÃO PAGAR APÓS O VENCIMENTO.</b> <br><br> <font face="tahoma" size=1> %s)";
constexpr std::string_view kInstrucoes = " %s<b> NÃO PAGAR APÓS O VENCIMENTO. </b>";

int NovoHandle(SqlTransaction& transaction, std::string_view sequencia) {
  return StrToInt(transaction.Execute(Format("Select * from getkmrhandle(%s,1)", QuotedStr(sequencia))).Scalar());
}

template <class Action>
decltype(auto) NoBanco(const Action& action) {
  return HideFailure<EkmrKestrumNFeBancoDeCobrancaException, ESqlError>(kFalhaDaCobranca, action);
}

TBoleto BoletoDoEmitente() {
  const TbzKestrumNFeConfig& config = GetKestrumNFeConfig();
  TBoleto boleto;
  boleto.ContaCorrente.CodigoBanco = config.ReadString("BancoCedente");
  boleto.ContaCorrente.CodigoCarteira = config.ReadString("CarteiraCedente");
  boleto.ContaCorrente.NomeCedente = config.ReadString("NomeCedente");
  boleto.SetupEmitente(config.ReadString("AgenciaCedente"), config.ReadString("ContaCedente"),
                       config.ReadString("UrlLogotipoBoleto"), config.ReadString("UrlImagensBoleto"));
  return boleto;
}

}  // namespace

DatabaseAddress TBoletoDirect::EnderecoDoBanco() {
  const TbzKestrumNFeConfig& config = GetKestrumNFeConfig();
  const std::string database = config.ReadString("DatabaseCobranca");
  return {database.empty() ? "Banco/cobranca.fdb" : database, config.ReadString("UsuarioCobranca"),
          config.ReadString("SenhaCobranca")};
}

boleto::Cents TBoletoDirect::PrecoDoRelatorio(int qtde_xml) {
  const boleto::Cents notas = boleto::Cents{50} * qtde_xml;
  return notas < 10'00 ? 9'90 : notas + 2'70;
}

int TBoletoDirect::GravarRelatorio(std::string_view id_licenca, std::string_view relatorio, int qtde_xml,
                                   const std::function<void(int)>& antes) {
  int handle = 0;
  NoBanco([&] {
    database_.Transact([&](SqlTransaction& transaction) {
      // The sequence stands outside the transaction, so the number is never drawn again, even when this one is undone.
      handle = NovoHandle(transaction, "COBRANCA");
      if (antes) antes(handle);
      transaction.Execute(
          "INSERT INTO COBRANCA (HANDLE,LICENCAID,DATAREL,QTXML,RELATORIO) VALUES (?, ?, CURRENT_DATE, ?, ?)",
          {std::to_string(handle), std::string(id_licenca), std::to_string(qtde_xml), std::string(relatorio)});
    });
  });
  return handle;
}

void TBoletoDirect::ExcluirRelatorio(int id_relatorio) {
  NoBanco([&] {
    database_.Transact([&](SqlTransaction& transaction) {
      transaction.Execute("DELETE FROM COBRANCA WHERE HANDLE = ? AND NUMDOC IS NULL", {std::to_string(id_relatorio)});
    });
  });
}

std::string TBoletoDirect::GerarBoletoHtml(int id_relatorio, std::string_view sacado_cnpj, std::string_view sacado_nome,
                                           std::string_view sacado_email) {
  const std::string handle = std::to_string(id_relatorio);
  const SqlResult relatorio =
      NoBanco([&] { return database_.Query("Select QTXML from COBRANCA where handle = ?", {handle}); });
  if (relatorio.rows.empty()) return {};
  const boleto::Cents valor = PrecoDoRelatorio(StrToInt(relatorio.Scalar()));
  const std::string aviso = Format(kAviso, id_relatorio, EscapeMarkup(sacado_email));
  const TDateTime hoje = Today();

  // The page is made inside the transaction, so that no row describes a boleto that could not be issued.
  std::string html;
  NoBanco([&] {
    database_.Transact([&](SqlTransaction& transaction) {
      const std::string num_doc = Format("%7.7d", NovoHandle(transaction, "BOLETO"));
      transaction.Execute(
          "UPDATE COBRANCA SET SACADONOME = ?, SACADOCPFCNPJ = ?, SACADOEMAIL = ?, DATADOC = CURRENT_DATE, "
          "VCTODOC = CURRENT_DATE + CAST(? AS INTEGER), VALORDOC = ?, NUMDOC = ? WHERE HANDLE = ?",
          {std::string(sacado_nome), std::string(sacado_cnpj), std::string(sacado_email),
           std::to_string(kDiasParaVencer), Format("%d.%2.2d", valor / 100, valor % 100), num_doc, handle});
      TBoleto boleto = BoletoDoEmitente();
      boleto.AddCobranca(
          {.num_doc = num_doc,
           .sacado = sacado_nome,
           .cnpj_cpf = sacado_cnpj,
           .demonstrativo = Format(kDemonstrativo, aviso, GetKestrumNFeConfig().ReadString("RodapeBoleto")),
           .inst_caixa = Format(kInstrucoes, aviso),
           .tp_doc = "DS",
           .dt_doc = hoje,
           .dt_vcto = hoje + kDiasParaVencer,
           .valor = valor});
      html = boleto.GeraHTML(TBoletoType::btCarne, 0);
    });
  });
  return html;
}

bool TBoletoDirect::BaixarBoleto(std::string_view /*num_boleto*/, TDateTime /*data_baixa*/,
                                 boleto::Cents /*valor_baixa*/) {
  throw Exception(kSoDoAdministrativo);
}

bool TBoletoDirect::EnviarEmail(std::string_view /*email_dest*/, std::string_view /*assunto*/,
                                std::string_view /*mensagem*/, std::string_view /*anexo*/) {
  throw Exception(kSoDoAdministrativo);
}

}  // namespace kmr::service
