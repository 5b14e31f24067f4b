// The recipient's copies. A lot leaves, in DiretorioXmlDestinatario, a reference file for each key and for its receipt,
// which names the log of the request; the copy of a note is later made from that log.

#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Paths.h"

namespace kmr::nfe {

using namespace platform;

void TkmrNFe::GravarReferenciaEnvioLote(Texto nome, Texto log_envio) {
  if (!TemFormatoDeChave(nome) && !TemFormatoDeRecibo(nome)) {
    RegistrarFalha(Format("A referência do lote não foi gravada: %s não é uma chave nem um recibo.", nome));
    return;
  }
  WriteFile(JoinPath(CriarPasta(DiretorioXmlDestinatario()), nome), Concat("env-lot=", log_envio));
}

void TkmrNFe::GravarReferenciasEnvioLote(Texto log_envio) {
  if (!SalvarLogsEmDisco) return;
  StringList chaves;
  TkmrNFeXMLLogs::ListaChavesLogEnv(log_envio, &chaves, DiretorioLog(), DiretorioLogErro());
  for (const std::string& chave : chaves) GravarReferenciaEnvioLote(chave, log_envio);
}

TkmrNFeXmlDestinatario TkmrNFe::CriarCopiador() {
  TkmrNFeXmlDestinatario copiador;
  copiador.Template = LoadTemplate("envioxml_dest.xml");
  copiador.DiretorioXmlDestinatario = DiretorioXmlDestinatario();
  copiador.DiretorioLog = DiretorioLog();
  copiador.SalvarLogsEmDisco = SalvarLogsEmDisco;
  return copiador;
}

void TkmrNFe::GerarXmlDestinatarioRecibo(Texto num_recibo, Texto log_cons_rec) {
  CheckConfig();
  TkmrNFeXmlDestinatario copiador = CriarCopiador();
  copiador.OnXmlDestinatario = PorReferencia(OnXmlDestinatario);
  copiador.LogConsRec = JoinPath(DiretorioLog(), log_cons_rec);
  copiador.GerarXmlDestinatario(num_recibo, DiretorioLogErro());
}

void TkmrNFe::GerarXmlDestinatarioNota(Texto chave, Texto log) {
  if (!TemFormatoDeChave(chave) || !FileExists(JoinPath(DiretorioXmlDestinatario(), chave))) return;
  TkmrNFeXmlDestinatario copiador = CriarCopiador();
  copiador.OnXmlDestinatario = PorReferencia(OnXmlDestinatario);
  copiador.LogConsChave = JoinPath(DiretorioLog(), log);
  copiador.GerarXmlDestinatario(chave, DiretorioLogErro());
}

// The numbers are void by now, so a copy that fails must not cost the caller the reply.
void TkmrNFe::MontarProcInutNFe(Texto id, Texto pedido, Texto retorno) {
  try {
    WriteFile(JoinPath(CriarPasta(DiretorioXmlDestinatario()), Concat(id, "-inut.xml")),
              Format(LoadTemplate("inutxml_dest.xml"), pedido, retorno));
  } catch (const Exception& erro) {
    RegistrarFalha(Format("A cópia da inutilização %s não foi gravada: %s", id, erro.what()));
  }
}

std::string TkmrNFe::GerarXMLEnvioDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como) {
  RefreshNFeData();
  if (log_retorno.empty()) throw EkmrCheckParams("Log de consulta de Recibo não informado", DiretorioLogErro());
  TkmrNFeXmlDestinatario copiador = CriarCopiador();
  copiador.ChaveNFe = id;
  copiador.SalvarComo = salvar_como;
  copiador.LogEnvio = TkmrNFeXMLLogs::LoadLog(log_envio, DiretorioLog());
  const std::string retorno = TkmrNFeXMLLogs::LoadLog(log_retorno, DiretorioLog());
  if (ContainsText(retorno, "retConsReciNFe")) {
    copiador.LogConsRec = log_retorno;
  } else if (ContainsText(retorno, "retConsSitNFe") || ContainsText(retorno, "retEnviNFe")) {
    copiador.LogConsChave = log_retorno;
  }
  return copiador.GerarXmlDestinatario();
}

std::string TkmrNFe::GerarXMLCancelamentoDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como) {
  return MontarXmlCancelamentoDestinatario(id, log_envio, log_retorno, DiretorioLog(), DiretorioTemplates(), UF(),
                                           DiretorioXmlDestinatario(), salvar_como, VersaoManual(), DiretorioLogErro());
}

std::string TkmrNFe::GerarXMLInutilizacaoDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como) {
  return MontarXmlInutilizacaoDestinatario(id, log_envio, log_retorno, DiretorioLog(), DiretorioTemplates(), UF(),
                                           DiretorioXmlDestinatario(), salvar_como, VersaoManual(), DiretorioLogErro());
}

std::string TkmrNFe::GerarXMLAtorInteressadoDestinatario(Texto id, Texto log_envio, Texto log_retorno,
                                                         Texto salvar_como) {
  return Eventos().GerarXMLDestinatarioAtorInteressado(id, log_envio, log_retorno, salvar_como);
}

std::string TkmrNFe::GerarXMLCancelamentoComprovanteEntregaDestinatario(Texto id, Texto log_envio, Texto log_retorno,
                                                                        Texto salvar_como) {
  return Eventos().GerarXMLDestinatarioCancelamentoComprovanteEntrega(id, log_envio, log_retorno, salvar_como);
}

std::string TkmrNFe::GerarXMLCancelamentoConciliacaoFinanceiraDestinatario(Texto id, Texto log_envio, Texto log_retorno,
                                                                           Texto salvar_como) {
  return Eventos().GerarXMLDestinatarioCancelamentoConciliacaoFinanceira(id, log_envio, log_retorno, salvar_como);
}

std::string TkmrNFe::GerarXMLCancelamentoInsucessoEntregaDestinatario(Texto id, Texto log_envio, Texto log_retorno,
                                                                      Texto salvar_como) {
  return Eventos().GerarXMLDestinatarioCancelamentoInsucessoEntrega(id, log_envio, log_retorno, salvar_como);
}

std::string TkmrNFe::GerarXMLCCeDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como) {
  return Eventos().GerarXMLCCeDestinatario(id, log_envio, log_retorno, salvar_como);
}

std::string TkmrNFe::GerarXMLComprovanteEntregaDestinatario(Texto id, Texto log_envio, Texto log_retorno,
                                                            Texto salvar_como) {
  return Eventos().GerarXMLDestinatarioComprovanteEntrega(id, log_envio, log_retorno, salvar_como);
}

std::string TkmrNFe::GerarXMLConciliacaoFinanceiraDestinatario(Texto id, Texto log_envio, Texto log_retorno,
                                                               Texto salvar_como) {
  return Eventos().GerarXMLDestinatarioConciliacaoFinanceira(id, log_envio, log_retorno, salvar_como);
}

std::string TkmrNFe::GerarXMLEPECDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como) {
  return Eventos().GerarXMLEPECDestinatario(id, log_envio, log_retorno, salvar_como);
}

std::string TkmrNFe::GerarXMLInsucessoEntregaDestinatario(Texto id, Texto log_envio, Texto log_retorno,
                                                          Texto salvar_como) {
  return Eventos().GerarXMLDestinatarioInsucessoEntrega(id, log_envio, log_retorno, salvar_como);
}

std::string TkmrNFe::GerarXMLManifestoDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como) {
  return Eventos().GerarXMLManifestoDestinatario(id, log_envio, log_retorno, salvar_como);
}

}  // namespace kmr::nfe
