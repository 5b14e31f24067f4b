// The one builder, sender and copier behind the named operations, driven by the tables of kinds/.

#include <algorithm>

#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/events/kinds/Tipo.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;
using namespace eventos;

// Completes a copy of the caller's data, checks it, then fills the kind's template. The author and
// the time zone are set before Conferir because rules read them, so the values checked are those
// that get written.
std::string TkmrNFeEventos::Montar(Texto codigo, Dados dados) {
  const Tipo& tipo = TipoDoEvento(codigo);
  const Montagem& montagem = tipo.montagem;
  if (!montagem.tipo_informado) dados.tp_evento = codigo;
  dados.autor = CNPJ;
  dados.fuso = OuPadrao(montagem.apara_fuso ? TrimView(dados.fuso) : dados.fuso, kFusoPadrao);
  // Kept for signing, and set before the checks, so a rejected event leaves its type here too.
  // When the caller gives tpEvento, that value is kept rather than codigo.
  tp_evento_ = dados.tp_evento;
  Conferir(montagem.regras, dados, DiretorioLogErro);

  // The template is loaded inside the lambda so that a failure to load it also falls under
  // montagem.erro. Conferir has run outside it, so a failed rule keeps its own exception class and
  // message.
  const auto preencher = [&] {
    const bool carta = tipo.envio.rota == Rota::kCartaDeCorrecao;
    return Preencher(tipo, carta ? CarregarTemplateCartaCorrecao(montagem.modelo) : CarregarTemplate(montagem.modelo),
                     dados);
  };
  return montagem.erro.empty() ? preencher()
                               : Proteger<EkmrEventosException>(montagem.erro, DiretorioLogErro, preencher);
}

std::string TkmrNFeEventos::Preencher(const Tipo& tipo, Texto modelo, Dados dados) const {
  // Read once, so that every hole tells the same "now".
  const std::string data_hora = FormatarDataHora(dados.data_hora);
  // The field views the local string, which outlives the lacunas and the finishing step that read
  // it below.
  dados.data_hora = data_hora;

  // Values go into the template by position, so its holes must come in this order, with the kind's
  // own after them.
  std::vector<std::string> valores = {Escapar(GerarIdEvento(dados.chave, dados.sequencia)),
                                      tipo.montagem.orgao_da_uf ? UFToCodigo(UF) : Escapar(dados.orgao),
                                      AmbienteToStr(Ambiente),
                                      AutorParaModelo(modelo, dados.autor),
                                      Escapar(dados.chave),
                                      Concat(data_hora, dados.fuso)};
  for (const Lacuna& lacuna : tipo.montagem.lacunas) valores.push_back(lacuna(dados));
  const std::string xml = FormatList(modelo, std::vector<FormatArg>(valores.begin(), valores.end()));
  return tipo.montagem.acabamento ? tipo.montagem.acabamento(xml, dados) : xml;
}

// codigo_padrao counts only while no type is remembered: one left by Montar or an earlier signing
// stays. AssinarComo overwrites it instead.
std::string TkmrNFeEventos::Assinar(Texto codigo_padrao, Texto xml) {
  if (tp_evento_.empty()) tp_evento_ = codigo_padrao;
  return AssinarEventos(xml);
}

std::string TkmrNFeEventos::AssinarComo(Texto codigo, Texto xml) {
  tp_evento_ = codigo;
  return AssinarEventos(xml);
}

std::string TkmrNFeEventos::Enviar(Texto codigo, const Dados& dados) {
  return EnviarAssinado(codigo, dados.id_lote, AssinarEventos(Montar(codigo, dados)));
}

// Works from the signed text alone, so signing and sending can be separate steps. The copy is an
// extra: if the event is not accepted, the return log is absent or the key in the response is
// malformed, it is skipped and the response is still returned.
std::string TkmrNFeEventos::EnviarAssinado(Texto codigo, Texto id_lote, Texto xml) {
  const Tipo& tipo = TipoDoEvento(codigo);
  if (tipo.envio.limita_tamanho) CheckBatchSize(xml, kLimiteDoLoteKb);
  const Troca troca = Remeter(tipo, id_lote, xml);

  const std::string logs = utils_.ExpandPath(DiretorioLog);
  const std::string log_retorno = JoinPath(logs, troca.log_retorno);
  const std::string chave = utils_.GetValueTag("chNFe", troca.resposta, "infEvento");
  if (Aceito(tipo, troca.resposta) && FileExists(log_retorno) && TemFormatoDeChave(chave)) {
    GerarXmlEventoDestinatario("ID" + ObterIdEvento(xml), JoinPath(logs, troca.log_envio), log_retorno,
                               ArquivoDaCopia(tipo, chave), tipo.copia.modelo);
  }
  return troca.resposta;
}

TkmrEventos::Troca TkmrNFeEventos::Remeter(const Tipo& tipo, Texto id_lote, Texto xml) const {
  const Envio& envio = tipo.envio;
  const auto campo = [&](Texto tag) { return utils_.GetValueTag(tag, xml, "infEvento"); };
  // With logs_com_chave and sequence 2, each suffix becomes the key, then "-2-", then the kind's
  // log name.
  const std::string prefixo = envio.logs_com_chave ? Concat(campo("chNFe"), "-", campo("nSeqEvento"), "-") : "";
  const std::string sufixo_envio = Concat(prefixo, envio.log_envio);
  const std::string sufixo_retorno = Concat(prefixo, envio.log_retorno);
  // EnviarEvento does the whole exchange on this route and reports the log names through its last
  // two arguments. The other routes build, validate and send the lot below.
  if (envio.rota == Rota::kGenerica) {
    Troca troca;
    troca.resposta = EnviarEvento(id_lote, "evento_envio.xml", envio.comando, xml, sufixo_envio, sufixo_retorno,
                                  troca.log_envio, troca.log_retorno);
    return troca;
  }

  ExigirSemAcentos(id_lote, "Numero do Lote não pode conter acentos: %s");
  const bool carta = envio.rota == Rota::kCartaDeCorrecao;
  const std::string lote = MontarLote(
      carta ? CarregarTemplateCartaCorrecao("envioCCe.xml") : CarregarTemplate("evento_envio.xml"), id_lote, xml);
  if (carta) {
    ValidarAssinaturaEsquema(lote, envio.comando);
  } else {
    ValidarLote(lote, envio.comando);
  }
  return TrocarLote(lote, {sufixo_envio, id_lote}, {sufixo_retorno, id_lote});
}

// Reads the status inside infEvento, which is the event's own and not the lot's. Unless a kind
// lists others, "135" and "136" count as accepted.
bool TkmrNFeEventos::Aceito(const Tipo& tipo, Texto resposta) const {
  return std::ranges::count(tipo.copia.aceitos, utils_.GetValueTag("cStat", resposta, "infEvento")) > 0;
}

std::string TkmrNFeEventos::ArquivoDaCopia(const Tipo& tipo, Texto chave) const {
  return JoinPath(utils_.ExpandPath(DiretorioXmlDestinatario),
                  Concat(ExigirChaveDeArquivo(chave, DiretorioLogErro), tipo.copia.sufixo));
}

// Unlike EnviarAssinado, which skips the copy, this throws when the return log shows no
// authorization.
std::string TkmrNFeEventos::Copiar(Texto codigo, Texto id_evento, Texto log_evento, Texto log_ret_evento,
                                   Texto salvar_como) const {
  const Copia& copia = TipoDoEvento(codigo).copia;
  if (!EventoAutorizado(log_ret_evento)) throw EkmrEventoXmlDestinatario(copia.nao_autorizado, DiretorioLogErro);
  return GerarXmlEventoDestinatario(id_evento, log_evento, log_ret_evento, salvar_como, copia.modelo);
}

}  // namespace kmr::nfe
