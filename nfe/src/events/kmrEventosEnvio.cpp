// Addresses, envelopes, posts and their logs.

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/events/kmrEventos.h"
#include "nfe/src/events/kmrNFeEventosUtils.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;

struct TkmrEventos::Operacao {
  Texto chave;  // of its address in the servers list
  Texto servico;
  Texto acao;  // what follows the service's namespace in the SOAP action
  Texto resultado;
};

struct TkmrEventos::Consulta {
  Texto comando;
  Texto sufixo_envio;
  Texto sufixo_retorno;
  std::string (TkmrEventos::*postar)(Texto) const;
};

namespace {

std::string NamespaceDoServico(std::string_view servico) { return Concat(kNFeNamespace, "/wsdl/", servico); }

}  // namespace

// --- Addresses

std::string TkmrEventos::ArquivoServidores() const {
  std::string arquivo =
      utils_.ExpandPath(Ambiente == TAmbienteKind::akProducao ? ArquivoServidoresProd : ArquivoServidoresHom);
  if (FileExists(arquivo)) return arquivo;
  throw EkmrFileNotFoundException(Fmt("O arquivo de servidores informado não existe: %s", arquivo), DiretorioLogErro);
}

std::string TkmrEventos::LerServico(Texto servico) const {
  const bool contingencia = ModoOperacao == TModoOperacao::moSVCAN || ModoOperacao == TModoOperacao::moSVCRS;
  return IniFile::Load(ArquivoServidores())->ReadString(contingencia ? ModoOperacaoToStr(ModoOperacao) : UFWS, servico);
}

std::string TkmrEventos::GetServerAddress(Texto servico) const {
  if (std::string endereco = LerServico(servico); !endereco.empty()) return endereco;
  throw EkmrEventosAddressException(Fmt("Servidor para %s não definido no arquivo: %s", servico, ArquivoServidores()),
                                    DiretorioLogErro);
}

bool TkmrEventos::ServicoDefinido(Texto servico) const {
  return ModoOperacao != TModoOperacao::moEPEC && !LerServico(servico).empty();
}

// --- Envelopes

std::string TkmrEventos::Envelopar(Texto modelo, Texto cuf, Texto xml) const {
  const std::string envelope = CarregarTemplate(modelo);
  return CountOccurrences(envelope, "%s") > 1 ? Format(envelope, cuf, xml) : Format(envelope, xml);
}

std::string TkmrEventos::MontarEnvelopeEvento(Texto xml) const { return Envelopar("envio.soap", UFToCodigo(UF), xml); }

std::string TkmrEventos::MontarEnvelopeConsultaNF(Texto xml) const {
  return Envelopar("pedido_consultanf.soap", LeftStr(TkmrEventosXMLUtils::GetValueTag("chNFe", xml), 2), xml);
}

std::string TkmrEventos::MontarEnvelopeConsultaDest(Texto xml) const {
  return Envelopar("consulta_dest.soap", UFToCodigo(UF), xml);
}

std::string TkmrEventos::MontarEnvelopeDistribuicaoDFe(Texto xml) const {
  return Envelopar("consulta_dfe.soap", UFToCodigo(UF), xml);
}

std::string TkmrEventos::MontarEnvelopeDownloadNFe(Texto xml) const {
  return Envelopar("evento_downloadNFe.soap", UFToCodigo(UF), xml);
}

// --- Posts

std::string TkmrEventos::PostarEvento(Texto xml, Texto servico) const {
  const std::string envelope = MontarEnvelopeEvento(xml);
  Operacao operacao{"nfeRecepcaoEvento4", "NFeRecepcaoEvento4", "/NFeRecepcaoEvento4"};
  if (VersaoManual != TVersaoManual::vm60) {
    operacao = {ServicoDefinido("nfeRecepcaoEvento3") ? "nfeRecepcaoEvento3" : servico, "RecepcaoEvento",
                "/nfeRecepcaoEvento"};
  }
  const std::string endereco = GetServerAddress(operacao.chave);
  const std::string padrao = NamespaceDoServico(operacao.servico);
  const std::string destino = IniFile::Load(ArquivoServidores())->ReadString(UFWS, "TargetNamespaceCCe", padrao);
  const auto postar = [&] {
    return servico_.PostSOAP(endereco, envelope, Concat(padrao, operacao.acao), "nfeRecepcaoEventoResult", destino);
  };
  try {
    return postar();
  } catch (const std::exception& erro) {
    if (!Contains(erro.what(), "Not Found (404)")) throw;
  }
  return postar();
}

std::string TkmrEventos::Postar(const Operacao& operacao, Texto envelope) const {
  const std::string destino = NamespaceDoServico(operacao.servico);
  return servico_.PostSOAP(GetServerAddress(operacao.chave), envelope, Concat(destino, operacao.acao),
                           operacao.resultado, destino);
}

std::string TkmrEventos::PostarConsultaNF(Texto xml) const {
  return Postar({"NfeConsulta2", "NfeConsulta2", "/nfeConsultaNF2", "nfeConsultaNF2Result"},
                MontarEnvelopeConsultaNF(xml));
}

std::string TkmrEventos::PostarConsultaDestinadas(Texto xml) const {
  return Postar({"nfeConsultaNFDest", "NfeConsultaDest", "/nfeConsultaNFDest", "nfeConsultaNFDestResult"},
                MontarEnvelopeConsultaDest(xml));
}

std::string TkmrEventos::PostarDistribuicaoDFe(Texto xml) const {
  return Postar({"nfeConsultaDFe", "NFeDistribuicaoDFe", "", "nfeDistDFeInteresseResult"},
                MontarEnvelopeDistribuicaoDFe(xml));
}

std::string TkmrEventos::PostarDistDFeInteresse(Texto xml) const {
  return Postar({"nfeDistDFeInteresse", "NFeDistribuicaoDFe", "/nfeDistDFeInteresse", "nfeDistDFeInteresseResult"},
                MontarEnvelopeConsultaDest(xml));
}

std::string TkmrEventos::PostarDownloadNFe(Texto xml) const {
  return Postar({"NFeDownloadNf", "NfeDownloadNF", "/nfeDownloadNF", "nfeDownloadNFResult"},
                MontarEnvelopeDownloadNFe(TrimView(xml)));
}

// --- Logged exchanges

std::string TkmrEventos::Registrar(Texto conteudo, Registro registro) const {
  std::string nome = utils_.GetLogFileName(registro.sufixo, registro.id);
  utils_.Log(conteudo, registro.sufixo, registro.id, nome, DiretorioLog);
  return nome;
}

TkmrEventos::Troca TkmrEventos::Trocar(Texto pedido, Registro envio, Registro retorno,
                                       const std::function<std::string()>& postar) const {
  Troca troca;
  troca.log_envio = Registrar(pedido, envio);
  troca.resposta = postar();
  troca.log_retorno = Registrar(troca.resposta, retorno);
  return troca;
}

TkmrEventos::Troca TkmrEventos::TrocarLote(Texto lote, Registro envio, Registro retorno, Envelope envelope) const {
  return Trocar(lote, envio, retorno, [&] {
    const std::string resposta = EnviarLoteEventos(utils_.Escape(lote));
    return envelope == Envelope::kRetirar ? TkmrEventosXMLUtils::Eventos_DesenveloparSOAP(resposta) : resposta;
  });
}

std::string TkmrEventos::MontarLote(Texto modelo, Texto id_lote, Texto xml_eventos) {
  return TkmrEventosXMLUtils::RemoveHeaderXml(
      Format(modelo, EscaparEntidadesXml(id_lote), RemoverDeclaracaoXml(xml_eventos)));
}

std::string TkmrEventos::EnviarEvento(Texto id_lote, Texto modelo, Texto comando, Texto xml_eventos, Texto sufixo_envio,
                                      Texto sufixo_retorno) const {
  std::string log_envio;
  std::string log_retorno;
  return EnviarEvento(id_lote, modelo, comando, xml_eventos, sufixo_envio, sufixo_retorno, log_envio, log_retorno);
}

std::string TkmrEventos::EnviarEvento(Texto id_lote, Texto modelo, Texto comando, Texto xml_eventos, Texto sufixo_envio,
                                      Texto sufixo_retorno, std::string& log_envio, std::string& log_retorno) const {
  ExigirSemAcentos(id_lote);
  const std::string lote = MontarLote(CarregarTemplate(modelo), id_lote, xml_eventos);
  ValidarAssinaturaEsquema(lote, comando);
  const Troca troca =
      TrocarLote(lote, {OuPadrao(sufixo_envio, "env-lot"), id_lote}, {OuPadrao(sufixo_retorno, "rec"), id_lote});
  log_envio = troca.log_envio;
  log_retorno = troca.log_retorno;
  return troca.resposta;
}

std::string TkmrEventos::EnviarCancelamentoEvento(Texto id_lote, Texto chave, Texto xml_eventos, Texto sufixo_envio,
                                                  Texto sufixo_retorno) const {
  ExigirSemAcentos(chave);
  return Proteger<EkmrNFeException>("Erro ao cancelar NF-e por evento: %s", DiretorioLogErro, [&] {
    const std::string lote = MontarLote(CarregarTemplate("evento_enviocancelar.xml"), id_lote, xml_eventos);
    ValidarAssinaturaEsquema(lote, "ENVIOCANCEVENTO");
    return TrocarLote(lote, {OuPadrao(sufixo_envio, "caneve-env"), chave},
                      {OuPadrao(sufixo_retorno, "caneve-ret"), chave})
        .resposta;
  });
}

std::string TkmrEventos::Consultar(const Consulta& consulta, Texto xml, Texto sufixo_envio,
                                   Texto sufixo_retorno) const {
  VerificarCertificado();
  ValidarEsquema(xml, consulta.comando);
  return Trocar(xml, {OuPadrao(sufixo_envio, consulta.sufixo_envio), "1"},
                {OuPadrao(sufixo_retorno, consulta.sufixo_retorno), ""}, [&] { return (this->*consulta.postar)(xml); })
      .resposta;
}

std::string TkmrEventos::EnviarConsultaDFe(Texto xml, Texto sufixo_envio, Texto sufixo_retorno) const {
  constexpr Consulta kDFe{"DISTRIBUICAODFE", "env-dfe", "ret-dfe", &TkmrEventos::PostarDistribuicaoDFe};
  return Consultar(kDFe, xml, sufixo_envio, sufixo_retorno);
}

std::string TkmrEventos::EnviarConsultaDestinadas(Texto xml, Texto sufixo_envio, Texto sufixo_retorno) const {
  constexpr Consulta kDestinadas{"CONSULTADESTINADAS", "cons-env", "cons-ret", &TkmrEventos::PostarConsultaDestinadas};
  return Consultar(kDestinadas, xml, sufixo_envio, sufixo_retorno);
}

std::string TkmrEventos::EnviarDownloadNFe(Texto xml, Texto sufixo_envio, Texto sufixo_retorno) const {
  constexpr Consulta kDownload{"DOWNLOADNFE", "down-env", "down-ret", &TkmrEventos::PostarDownloadNFe};
  return Consultar(kDownload, xml, sufixo_envio, sufixo_retorno);
}

std::string TkmrEventos::ConsultarSituacaoNFe(Texto chave) const {
  ExigirSemAcentos(chave, "ID da Nota não pode conter acentos: %s");
  if (TrimView(chave).empty()) throw EkmrEventoCheckParams("Favor Informar Chave da NFe.", DiretorioLogErro);
  const std::string pedido = TkmrEventosXMLUtils::RemoveHeaderXml(
      Format(CarregarTemplate("pedido_consultanf.xml"), AmbienteToStr(Ambiente), EscaparEntidadesXml(chave)));
  ValidarEsquema(pedido, "CONSULTANF");
  return Trocar(pedido, {"ped-sit", chave}, {"sit", chave}, [&] { return PostarConsultaNF(pedido); }).resposta;
}

}  // namespace kmr::nfe
