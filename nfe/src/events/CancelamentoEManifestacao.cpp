// The kinds whose sending and copying do not follow the common road of Motor.cpp.

#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/events/kinds/Tipo.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;
using namespace eventos;

std::string TkmrNFeEventos::AssinarCancelamento(Texto codigo, const Dados& dados) {
  const std::string evento = Montar(codigo, dados);
  if (!DiretorioLogErro.empty()) ForceDirectories(DiretorioLogErro);
  return AssinarEventos(evento);
}

std::string TkmrNFeEventos::CancelarNFeEvento(Texto id_lote, Texto chave, Texto protocolo, Texto justificativa,
                                              Texto data_hora, int sequencia, Texto fuso) {
  const Tipo& tipo = TipoDoEvento("110111");
  const std::string evento = AssinarCancelamento(tipo.codigo, {.chave = chave,
                                                               .data_hora = data_hora,
                                                               .fuso = fuso,
                                                               .sequencia = sequencia,
                                                               .protocolo = protocolo,
                                                               .texto = justificativa});
  std::string resposta = EnviarCancelamentoEvento(OuPadrao(id_lote, "1"), chave, evento);
  if (!Aceito(tipo, resposta) || !utils_.SaveLogToFile) return resposta;

  TkmrNFeEventoXmlCancelamentoDestinatario copia;
  copia.SetLogPedCanc(evento);
  copia.SetLogRetCanc(resposta);
  copia.Template = CarregarTemplate(tipo.copia.modelo);
  copia.IdNFe = GerarIdEvento(chave, sequencia);
  const std::string arquivo = ArquivoDaCopia(tipo, chave);
  SalvarLinhas(arquivo, copia.GerarXmlCancelamentoDestinatario(), TCodificacao::TUTF8Encoding);
  DispararXmlCanDestinatario(arquivo);
  return resposta;
}

std::string TkmrNFeEventos::CancelarPedidoProrrogacao(Texto id_lote, Texto chave, Texto protocolo, Texto data_hora,
                                                      Texto tp_evento, int sequencia, Texto fuso) {
  const Dados dados{.chave = chave,
                    .data_hora = data_hora,
                    .fuso = fuso,
                    .sequencia = sequencia,
                    .protocolo = protocolo,
                    .tp_evento = tp_evento};
  return CancelarPedidoProrrogacao(OuPadrao(id_lote, "1"), AssinarCancelamento("111502", dados));
}

std::string TkmrNFeEventos::CancelarPedidoProrrogacao(Texto lote, Texto xml) {
  ExigirSemAcentos(lote);
  const Envio& envio = TipoDoEvento("111502").envio;
  return Proteger<EkmrNFeException>("Erro ao cancelar Pedido de prorrogação: %s", DiretorioLogErro, [&] {
    return TrocarLote(MontarLote(CarregarTemplate("evento_enviocancelar.xml"), lote, xml), {envio.log_envio, lote},
                      {envio.log_retorno, lote}, Envelope::kManter)
        .resposta;
  });
}

std::string TkmrNFeEventos::ManifestacaoDestinatario(int tipo, Texto chave, Texto cnpj_cpf, Texto justificativa,
                                                     Texto data_hora, Texto fuso, int sequencia) {
  constexpr Texto kCodigos[] = {"210200", "210210", "210220", "210240"};
  if (tipo < 1 || tipo > std::ssize(kCodigos)) {
    throw EkmrNFeEventosTipoEventoException("Tipo do evento inválido.Apenas 1,2,3 e 4 são aceitos", DiretorioLogErro);
  }
  const Tipo& manifestacao = TipoDoEvento(kCodigos[tipo - 1]);
  const Dados dados{.chave = chave,
                    .data_hora = data_hora,
                    .fuso = OuPadrao(fuso, kFusoPadrao),
                    .sequencia = sequencia,
                    .texto = justificativa,
                    .tp_evento = manifestacao.codigo,
                    .autor = cnpj_cpf};
  Conferir(manifestacao.montagem.regras, dados, DiretorioLogErro);
  return Proteger<EkmrNFeEventosException>(
      R"(Um problema foi encontrado durante o Envio de Manifestação do Destinatário: "%s")", DiretorioLogErro,
      [&] { return Manifestar(manifestacao, dados); });
}

std::string TkmrNFeEventos::TemplateDaManifestacao(Texto cnpj_cpf) const {
  if (cnpj_cpf.size() == 14) {
    if (!ValidarCNPJAlfanumerico(cnpj_cpf)) {
      throw EkmrNFeEventosCNPJInvalidException("CNPJ é inválido.", DiretorioLogErro);
    }
    return CarregarTemplate("evento_manifestacaodestinatariocnpj.xml");
  }
  if (IsDigits(cnpj_cpf) && cnpj_cpf.size() == 11) {
    if (!utils_.ValidateCPF(cnpj_cpf)) throw EkmrNFeEventosCPFInvalidException("CPF é inválido.", DiretorioLogErro);
    return CarregarTemplate("evento_manifestacaodestinatariocpf.xml");
  }
  throw EkmrNFeEventosCNPJCPFInvalidException("Campo CNPJ/CPF é inválido.", DiretorioLogErro);
}

std::string TkmrNFeEventos::Manifestar(const Tipo& tipo, const Dados& dados) {
  tp_evento_ = tipo.codigo;
  const std::string evento = AssinarEventos(Preencher(tipo, TemplateDaManifestacao(dados.autor), dados));
  std::string resposta = EnviarEvento("1", "envio_manifestacaodestinatario.xml", tipo.envio.comando, evento,
                                      tipo.envio.log_envio, tipo.envio.log_retorno);
  if (!Aceito(tipo, resposta) || !utils_.SaveLogToFile) return resposta;

  TkmrNFeEventoXmlManifestacaoDestinatario copia;
  copia.TipoEvento = tipo.codigo;
  copia.SetLogPedMan(evento);
  copia.SetLogRetMan(resposta);
  copia.Template = CarregarTemplate(tipo.copia.modelo);
  SalvarLinhas(ArquivoDaCopia(tipo, dados.chave), copia.GerarXmlManifestacaoDestinatario(DiretorioLogErro),
               TCodificacao::TUTF8Encoding);
  return resposta;
}

}  // namespace kmr::nfe
