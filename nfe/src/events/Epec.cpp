// EPEC declares notes issued in contingency. Its fields are copied from each note as they are written there.

#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/events/kinds/Tipo.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;
using namespace eventos;

namespace {

// An EPEC lot passes through three public steps, each taking the text the one before returned:
// MontarXmlEPEC builds it from the notes, AssinarEPEC signs its events and EnviarEPEC sends it.
// This lookup gives all three the same kind, with its templates, messages and log names.
const Tipo& Epec() { return TipoDoEvento("110140"); }

}  // namespace

std::string TkmrNFeEventos::MontarXmlEPEC(Texto id_lote, Texto xml_envio, Texto data_hora, Texto fuso) {
  const Montagem& montagem = Epec().montagem;
  Conferir(montagem.regras, {.id_lote = id_lote, .data_hora = data_hora, .fuso = fuso, .autor = CNPJ},
           DiretorioLogErro);
  VerificarParametro(TrimView(xml_envio).empty(), "Favor preencher XmlEnvio.");
  tp_evento_ = Epec().codigo;

  // Reports a template that fails to load with the kind's own message. Both templates are loaded
  // before the loop and reused for each note.
  const auto carregar = [&](Texto nome) {
    return Proteger<EkmrEventosException>(montagem.erro, DiretorioLogErro,
                                          [&] { return CarregarTemplateEvento(nome); });
  };
  const std::string modelo_do_lote = carregar("evento_envio.xml");
  const std::string modelo = carregar(montagem.modelo);
  const std::string momento = FormatarDataHora(data_hora);

  const XmlDocument documento = DocumentoOuVazio(xml_envio);
  std::string chave;
  std::string eventos;
  for (const XmlNode nota : documento.Node().Descendants("infNFe")) {
    // The Id is "NFe" followed by the key, and the event needs the bare key. chave outlives the
    // loop because the log below is named after the last note's key.
    chave = ReplaceAll(nota.Attribute("Id"), "NFe", "");
    eventos += Proteger<EkmrEventoCheckParams>(
        "Não foi possível montar o EPEC da nota porque o xml de entrada é inválido. Erro: %s", DiretorioLogErro,
        [&] { return MontarEventoEPEC(modelo, nota.Xml(), chave, momento, fuso); });
  }
  utils_.Log(xml_envio, "epec-lot", id_lote, utils_.GetLogFileName("epec-lot", chave), DiretorioLog);
  return Format(modelo_do_lote, id_lote, eventos);
}

std::string TkmrNFeEventos::MontarEventoEPEC(Texto modelo, Texto nota, Texto chave, Texto data_hora, Texto fuso) const {
  const auto valor = [&](Texto tag, Texto grupo = {}) { return utils_.GetValueTag(tag, nota, grupo); };
  // Takes the CNPJ of the group, or its CPF when there is none, and accepts 14 or 11 characters.
  const auto documento = [&](Texto grupo, Texto mensagem) {
    const std::string numero(OuPadrao(valor("CNPJ", grupo), valor("CPF", grupo)));
    VerificarParametro(Length(numero) != 11 && Length(numero) != 14, mensagem);
    return DocumentoToTag(true, numero);
  };

  const std::string uf_destino = valor("UF", "enderDest");
  const bool exterior = SameText(uf_destino, "EX");
  // A recipient abroad has no CNPJ or CPF, so the length check is run just for the others.
  const std::string destinatario = exterior ? MontarTag("idEstrangeiro", valor("idEstrangeiro", "dest"))
                                            : documento("dest", "CNPJ/CPF do destinatário é inválido");
  const std::string ie_destino = valor("IE", "dest");
  // The IE tag is left out altogether for recipients abroad, and for an empty or "ISENTO" value.
  const bool com_ie = !exterior && !ie_destino.empty() && !SameText(ie_destino, "ISENTO");

  std::string emissao = valor("dhEmi");
  // A note with dEmi has a date but no time, so the event's time is borrowed. Date and "T" fill 11
  // characters of data_hora; the 8 from position 12 are the time, such as 10:20:30.
  if (emissao.empty()) emissao = Concat(valor("dEmi"), "T", Copy(data_hora, 12, 8), fuso);
  const std::string autor = documento("emit", "CNPJ/CPF do emitente é inválido");
  Conferir(Chave(), {.chave = chave}, DiretorioLogErro);

  // The template is filled by position, so this order must match its placeholders. vICMS is read
  // within ICMSTot because the note's items have a tag of that name too.
  return Format(modelo, GerarIdEvento(chave, 1), AmbienteToStr(Ambiente), autor, chave, Concat(data_hora, fuso),
                UFToCodigo(valor("UF", "enderEmit")), emissao, valor("tpNF"), valor("IE", "emit"), uf_destino,
                destinatario, com_ie ? MontarTag("IE", ie_destino) : "", valor("vNF"), valor("vICMS", "ICMSTot"),
                valor("vST"));
}

// Signing yields the events alone, so the lot is wrapped again under its old idLote, or "1" when
// it had none.
std::string TkmrNFeEventos::AssinarEPEC(Texto xml_epec) {
  const std::string assinados = AssinarEventos(xml_epec);
  const std::string id_lote = utils_.GetValueTag("idLote", xml_epec);
  return Proteger<EkmrEventosException>(Epec().montagem.erro, DiretorioLogErro, [&] {
    return Format(CarregarTemplateEvento("evento_envio.xml"), OuPadrao(id_lote, "1"), assinados);
  });
}

// Size, signature and, if switched on, schema are checked before anything is sent.
std::string TkmrNFeEventos::EnviarEPEC(Texto xml_epec_assinado) {
  const Tipo& tipo = Epec();
  CheckBatchSize(xml_epec_assinado, kLimiteDoLoteKb);
  ExigirAssinatura(xml_epec_assinado);
  if (ValidarEsquemaAntesEnvio) {
    // As the other lots: that of EPEC wants a key of digits.
    const std::string esquema = GetCaminhoEsquema("epec/envEvento_v1.00.xsd");
    Proteger<EkmrSchemaValidationException>("%s", DiretorioLogErro,
                                            [&] { utils_.ValidateSchema(xml_epec_assinado, kNFeNamespace, esquema); });
    ValidarDetalhes(xml_epec_assinado, esquema);
  }
  const std::string id_lote = utils_.GetValueTag("idLote", xml_epec_assinado);
  // An XML declaration may stand only at the start of a document, so it is removed before the
  // exchange.
  std::string resposta = TrocarLote(RemoverDeclaracaoXml(xml_epec_assinado), {tipo.envio.log_envio, id_lote},
                                    {tipo.envio.log_retorno, id_lote}, Envelope::kManter)
                             .resposta;
  const std::string chave = GetTagContent("chNFe", resposta);
  // The key becomes part of the file name, hence the check of its format. A refused event leaves
  // no copy, but its answer is still returned.
  if (Aceito(tipo, resposta) && SalvarLogsEmDisco && TemFormatoDeChave(chave)) {
    GerarXmlEventoDestinatario(chave, xml_epec_assinado, resposta, ArquivoDaCopia(tipo, chave), tipo.copia.modelo);
  }
  return resposta;
}

}  // namespace kmr::nfe
