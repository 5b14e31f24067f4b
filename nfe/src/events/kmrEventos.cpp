// Templates, checks, signing and copies. What goes over the wire is in kmrEventosEnvio.cpp.

#include "nfe/src/events/kmrEventos.h"

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeTemplates.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/events/kmrNFeEventosUtils.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;

std::string TkmrEventos::CarregarTemplate(Texto nome) const {
  if (VersaoManual >= TVersaoManual::vm50a) return TkmrNFeTemplates::LoadTemplate(VersaoManual, UF, nome);
  const bool caminho_completo = CaminhoAbsoluto(nome) || FileExists(nome);
  return TkmrEventosXMLUtils::LoadTemplate(caminho_completo ? ExpandFileName(nome)
                                                            : Concat(GetDiretorioTemplatesUF(), nome));
}

std::string TkmrEventos::GetDiretorioTemplatesUF() const {
  return WithTrailingSeparator(JoinPath(DiretorioTemplates, UF));
}

std::string TkmrEventos::GetNamespaceNFe() { return std::string(kNFeNamespace); }

std::string TkmrEventos::GetArquivoEsquema(Texto comando) const {
  const std::string mapa = JoinPath(DiretorioEsquemas, "Mapping.txt");
  if (!FileExists(mapa)) {
    throw EkmrEventoFileNotFoundException(Fmt("Arquivo %s utilizado na validação de esquema, não foi encontrado", mapa),
                                          DiretorioLogErro);
  }
  const std::string xsd = IniFile::Load(mapa)->ReadString("ValidarXML", comando);
  if (xsd.empty()) {
    throw EkmrEventoCheckParams(Fmt("Não foi encontrado mapeamento de XSD para o comando %s ", comando),
                                DiretorioLogErro);
  }
  return JoinPath(DiretorioEsquemas, xsd);
}

void TkmrEventos::ValidarEsquema(Texto xml, Texto comando) const {
  Proteger<EkmrSchemaValidationException>(
      "%s", DiretorioLogErro, [&] { utils_.ValidateSchema(xml, kNFeNamespace, GetArquivoEsquema(comando)); });
}

void TkmrEventos::VerificarCertificado() const {
  Proteger<EkmrCertStoreException>("%s", DiretorioLogErro, [&] { servico_.CheckCertificate(); });
}

void TkmrEventos::ValidarLote(Texto lote, Texto comando) const {
  ValidarEsquema(lote, comando);
  ValidarDetalhes(lote, GetArquivoEsquema(comando));
}

void TkmrEventos::ValidarDetalhes(Texto lote, Texto esquema_do_lote) const {
  // The lot's XSD has passed it, so it parses; the kind and version name a file only when they are plain numbers.
  static const Regex kTipo(R"(^\d{6}$)");
  static const Regex kVersao(R"(^\d+\.\d+$)");
  const XmlDocument documento = XmlDocument::Parse(lote);
  for (const XmlNode evento : documento.Node().Descendants("infEvento")) {
    const std::string tipo = evento.Child("tpEvento").Text();
    const XmlNode detalhe = evento.Child("detEvento");
    const std::string versao = detalhe.Attribute("versao");
    if (!detalhe || !kTipo.IsMatch(tipo) || !kVersao.IsMatch(versao)) continue;
    const std::string xsd = JoinPath(ExtractFilePath(esquema_do_lote), Concat("e", tipo, "_v", versao, ".xsd"));
    if (!FileExists(xsd)) continue;
    Proteger<EkmrSchemaValidationException>("%s", DiretorioLogErro,
                                            [&] { utils_.ValidateSchema(detalhe.Xml(), kNFeNamespace, xsd); });
  }
}

void TkmrEventos::ValidarAssinaturaEsquema(Texto xml, Texto comando) const {
  VerificarCertificado();
  ExigirAssinatura(xml);
  ValidarLote(xml, comando);
}

void TkmrEventos::ExigirAssinatura(Texto xml) const {
  if (!PossuiAssinatura(xml)) throw EkmrEventoInvalidSigner("A nota não possui assinatura", DiretorioLogErro);
}

void TkmrEventos::ExigirSemAcentos(Texto valor, Texto mensagem) const {
  if (utils_.RemoveAccents(valor) != valor) throw EkmrEventoCheckParams(Fmt(mensagem, valor), DiretorioLogErro);
}

bool TkmrEventos::CheckBatchSize(Texto xml, int limite_kb) const {
  const double tamanho_kb = static_cast<double>(Length(xml)) / 1000;
  if (tamanho_kb <= limite_kb) return true;
  throw EkmrEventoMaxSizeException(
      Fmt("O Lote do Evento possui %s KB ultrapassando o limite de %d KB.", FloatToStr(tamanho_kb), limite_kb),
      DiretorioLogErro);
}

std::string TkmrEventos::GerarIdEvento(Texto chave, int sequencia) const {
  return Format("ID%s%s%2.2d", GetTipoEvento(), chave, sequencia);
}

std::string TkmrEventos::ObterIdEvento(Texto xml) const {
  constexpr Texto kAbertura = "<infEvento Id=\"";
  constexpr int kTamanhoId = 54;
  const std::size_t inicio = xml.find(kAbertura);
  if (inicio == kNotFound) throw EkmrEventosException("Campo \"Id\" não encontrado para nota fiscal", DiretorioLogErro);
  return "#" + LeftStr(xml.substr(inicio + kAbertura.size()), kTamanhoId);
}

int TkmrEventos::ObterNumEventos(Texto lote) { return TkmrEventosXMLUtils::ObterNumEventos(lote); }

std::string TkmrEventos::ObterEvento(int index, Texto lote) { return TkmrEventosXMLUtils::ObterEvento(index, lote); }

std::string TkmrEventos::AssinarEventos(Texto xml) {
  VerificarCertificado();
  if (xml.empty()) {
    throw EkmrEventoCheckParams("Não foi possível Assinar o evento, o arquivo informado está vazio", DiretorioLogErro);
  }
  const std::optional<XmlDocument> lote = XmlDocument::TryParse(xml);
  if (!lote) throw EkmrEventoCheckParams("Não foi possível Assinar o evento, o arquivo ou seu conteúdo está inválido.");
  std::string assinados;
  for (const XmlNode evento : lote->Node().Descendants("infEvento")) assinados += AssinarEvento(evento.Xml());
  return assinados;
}

std::string TkmrEventos::AssinarEvento(Texto inf_evento) {
  // The frame declares the namespace, and ObterIdEvento wants the Id right after the name.
  const std::string evento =
      MontarXmlAssinatura(ReplaceFirst(inf_evento, Concat("<infEvento xmlns=\"", kNFeNamespace, "\""), "<infEvento"));
  servico_.SignerSettings.ElementName = "infEvento";
  return LimparXmlAssinado(Proteger<EkmrSignatureException>(
      "%s", DiretorioLogErro, [&] { return servico_.SignXmlById(evento, GetIdNota(evento, DiretorioLogErro)); }));
}

std::string TkmrEventos::MontarXmlAssinatura(Texto xml) const {
  // U+2010 is the hyphen that stands for a letter's en dash; the schemas take nothing beyond Latin-1.
  return Format(CarregarTemplate("assinarEvento.xml"), ReplaceEach(xml, {{"º", "o"}, {"\u2010", "-"}}), "");
}

std::string TkmrEventos::LimparXmlAssinado(Texto xml) {
  return ReplaceAll(RemoverDeclaracaoXml(RemoverEspacosAssinatura(xml)), kCrLf, "");
}

std::string TkmrEventos::RemoverEspacosAssinatura(Texto xml) {
  std::string limpo(xml);
  for (const Texto tag : {"KeyInfo", "SignatureValue"}) {
    const std::string valor = TkmrEventosXMLUtils::GetValueTag(tag, limpo);
    if (Contains(valor, "  ")) limpo = ReplaceAllText(limpo, valor, ReplaceAll(valor, "  ", ""));
  }
  return limpo;
}

std::string TkmrEventos::GerarXmlEventoDestinatario(Texto id_evento, Texto log_evento, Texto log_ret_evento,
                                                    Texto salvar_como, Texto modelo) const {
  if (log_ret_evento.empty()) throw EkmrEventoCheckParams("Log de consulta não informado", DiretorioLogErro);
  if (log_evento.empty()) throw EkmrEventoCheckParams("Log de envio do evento não informado", DiretorioLogErro);
  TkmrEventosXmlDestinatario copia;
  copia.Template = CarregarTemplate(modelo.empty() ? "envioxml_dest.xml" : modelo);
  copia.IdEvento = id_evento;
  copia.LogEnvio = TkmrEventosXMLLogs::LoadLog(log_evento, DiretorioLog);
  copia.LogConsRec = TkmrEventosXMLLogs::LoadLog(log_ret_evento, DiretorioLog);
  copia.SalvarComo = salvar_como;
  if (!utils_.IsValidXml(copia.LogEnvio)) {
    throw EkmrEventoRetException("O log de envio do evento está inválido ou não foi possível encontrá-lo");
  }
  return copia.GerarXmlDestinatario();
}

}  // namespace kmr::nfe
