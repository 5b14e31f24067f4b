#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "backends/boleto/Codes.h"
#include "platform/sql/Database.h"

namespace kmr::service {

// The sales of complete audit reports, in the table COBRANCA of the billing database. Each object has a connection of
// its own, opened by its first statement. A failure changes no row. One of the database is logged and thrown as
// EkmrKestrumNFeBancoDeCobrancaException with kFalhaDaCobranca; those of the boleto pass on.
class TBoletoDirect {
 public:
  // How many characters the payer's columns hold.
  static constexpr std::size_t kTamanhoDoNome = 255;
  static constexpr std::size_t kTamanhoDoCpfCnpj = 20;
  static constexpr std::size_t kTamanhoDoEmail = 255;

  TBoletoDirect() : database_(EnderecoDoBanco()) {}

  // From the plug-in's settings; by default Banco/cobranca.fdb on the installation's server.
  static platform::DatabaseAddress EnderecoDoBanco();

  static boleto::Cents PrecoDoRelatorio(int qtde_xml);

  // Gives the handle of the new record, which `antes` receives before the record is written, so that a caller who
  // notes it can find the record after any failure. What `antes` throws writes nothing.
  int GravarRelatorio(std::string_view id_licenca, std::string_view relatorio, int qtde_xml,
                      const std::function<void(int)>& antes = {});

  // Takes back a record for which no boleto has been issued, as when the report could not be sent.
  void ExcluirRelatorio(int id_relatorio);

  // Records the payer under a new boleto number and gives the page; empty when there is no such report.
  std::string GerarBoletoHtml(int id_relatorio, std::string_view sacado_cnpj, std::string_view sacado_nome,
                              std::string_view sacado_email);

  // These belong to the back office, and always throw.
  static bool BaixarBoleto(std::string_view num_boleto, platform::TDateTime data_baixa, boleto::Cents valor_baixa);
  static bool EnviarEmail(std::string_view email_dest, std::string_view assunto, std::string_view mensagem,
                          std::string_view anexo);

 private:
  platform::Database database_;
};

}  // namespace kmr::service
