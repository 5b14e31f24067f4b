#include "backends/vornalt/kmrVornalt.h"
#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/component/kmrNFe.h"
#include "platform/crypto/XmlSignature.h"
#include "platform/runtime/Regex.h"
#include "platform/xml/TagScanner.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

namespace {

constexpr int kMaximoDeNotas = 50;
constexpr std::string_view kXmlInvalido = "XML informado está vazio ou inválido";
constexpr std::string_view kChaveInvalida =
    "Chave inválida, a chave deve conter 44 caracteres, apenas números e, no CNPJ, letras maiúsculas";

struct EmissaoDoModo {
  TModoOperacao modo;
  std::string_view nome;
  std::string_view tp_emis;
};

constexpr EmissaoDoModo kEmissoes[] = {
    {TModoOperacao::moSVCAN, "SVCAN (SVC-AN)", "6"},
    {TModoOperacao::moSVCRS, "SVCRS (SVC-RS)", "7"},
    {TModoOperacao::moEPEC, "EPEC", "4"},
};

// The fields of a note's identification by which its emission is judged, read from its tree, whatever blanks,
// attributes and line breaks its tags hold.
struct TIdentificacao {
  bool id = false;  // its infNFe has an Id, by which it is signed
  std::string tp_emis;
  std::string mod;
  std::string x_just;
  bool justificada = false;  // it has a justification or the time of its contingency
};

TIdentificacao LerIdentificacao(XmlNode nota) {
  const XmlNode inf_nfe = nota.Descendant("infNFe");
  const XmlNode ide = inf_nfe.Child("ide");
  const XmlNode x_just = ide.Child("xJust");
  return {.id = inf_nfe.FindAttribute("Id").has_value(),
          .tp_emis = ide.Child("tpEmis").Text(),
          .mod = ide.Child("mod").Text(),
          .x_just = x_just.Text(),
          .justificada = x_just || ide.Child("dhCont")};
}

// Whether the note is issued in one of the contingencies of its model, each of which is justified. The NFC-e, model 65,
// has besides those of the NF-e its own offline contingency, 9.
bool EmContingencia(const TIdentificacao& nota) {
  if (IsOneOf(nota.tp_emis, {"2", "3", "4", "5", "6", "7"})) return true;
  return nota.tp_emis == "9" && nota.mod == "65";
}

// The types of emission that a note of its model may have, as a refusal offers them.
std::string_view TiposDeEmissao(const TIdentificacao& nota) {
  return nota.mod == "65" ? "1,2,3,4,5,6,7 ou 9" : "1,2,3,4,5,6 ou 7";
}

// What is wrong with the contingency justification of a note; empty when nothing is.
std::string FalhaDaJustificativa(const TIdentificacao& nota) {
  if (nota.tp_emis == "1") {
    return nota.justificada
               ? "556 - Rejeição: Justificativa de entrada em contingência não deve ser informada para tipo de "
                 "emissão normal"
               : "";
  }
  if (!EmContingencia(nota))
    return Format("Tipo de Emissão %s é inválido. Utilize (%s)", nota.tp_emis, TiposDeEmissao(nota));
  if (!nota.justificada) return "557 - Rejeição: A Justificativa de entrada em contingência deve ser informada";
  if (Length(nota.x_just) < 15) return "A justificativa para entrada em contingência deve ter no mínimo 15 dígitos.";
  return {};
}

// A failure of one note of a lot: added to `falhas`, with the code of the tax authority's rejection apart, when they
// are given; else thrown for the whole lot.
template <class Falha>
void FalharNota(const std::string& falha, std::size_t nota, std::vector<TFalhaDaNota>* falhas,
                std::string_view log_erro) {
  static const Regex kRejeicao(R"(^(\d{3}) - Rejeição: (.*)$)");
  if (!falhas) throw Falha(falha, log_erro);
  if (const auto rejeicao = kRejeicao.Find(falha))
    falhas->push_back({nota, std::string((*rejeicao)[1]), std::string((*rejeicao)[2])});
  else
    falhas->push_back({nota, "", falha});
}

// A break inside a tag may be all that parts two attributes, so there it becomes a blank.
std::string SemQuebrasDeLinha(std::string_view xml) {
  if (xml.find_first_of(kCrLf) == kNotFound) return std::string(xml);
  static const Regex kTagPartida(R"(<[^<>!\r\n]*+[\r\n][^<>]*+>)");
  const auto emendar = [](const RegexMatch& tag) { return Join(SplitLines(tag[0]), " "); };
  return RemoveChars(kTagPartida.Replace(xml, emendar), kCrLf);
}

// The text as it is signed.
std::string Limpo(std::string_view xml) { return SemQuebrasDeLinha(RemoverDeclaracaoXml(xml)); }

bool Abre(const std::optional<XmlTag>& tag, std::string_view nome) {
  return tag && tag->kind != XmlTag::Kind::kEnd && tag->local_name == nome;
}

// Where the first infNFe of the text starts and ends, and the end of the infNFeSupl that follows it, or of the infNFe
// when none does; nothing without a whole infNFe.
struct TPartesDaNota {
  std::size_t inicio, fim, fim_do_suplemento;
};

std::optional<TPartesDaNota> PartesDaNota(std::string_view nota) {
  TagScanner tags(nota);
  const std::optional<XmlTag> inicio = tags.NextElement("infNFe");
  const std::optional<XmlTag> fim = inicio ? tags.Close(*inicio) : std::nullopt;
  if (!fim) return std::nullopt;
  TPartesDaNota partes{inicio->begin, fim->end, fim->end};
  if (const std::optional<XmlTag> seguinte = tags.Next(); Abre(seguinte, "infNFeSupl"))
    if (const std::optional<XmlTag> fim_do_suplemento = tags.Close(*seguinte))
      partes.fim_do_suplemento = fim_do_suplemento->end;
  return partes;
}

}  // namespace

std::string TkmrNFe::AssinarNota(std::string_view xml) { return AssinarLote(xml, nullptr); }

std::string TkmrNFe::AssinarNota(std::string_view xml, std::vector<TFalhaDaNota>& falhas) {
  return AssinarLote(xml, &falhas);
}

std::string TkmrNFe::AssinarLote(std::string_view xml, std::vector<TFalhaDaNota>* falhas) {
  RefreshNFeData();
  VerificarLote(xml);
  CheckCertificate();

  std::string assinadas;
  std::size_t indice = 0;
  for (std::string& nota : PrepararNotas(xml, falhas)) {
    PrepareSignTemplate(nota);
    assinadas += VerificarIdentificacao(nota, indice++, falhas) ? AssinarElemento(nota, "infNFe") : Limpo(nota);
  }
  return assinadas;
}

void TkmrNFe::VerificarLote(std::string_view lote) {
  if (lote.empty()) throw EkmrSignatureException(kXmlInvalido, DiretorioLogErro());
  const int notas = TkmrNFeXmlUtils::GetNumNotas(lote);
  if (notas == 0) throw EkmrNFeException("Não foi possível encontrar notas fiscais no arquivo", DiretorioLogErro());
  if (notas > kMaximoDeNotas) {
    throw EkmrNFeMaxSizeException("O Lote não pode possuir mais de 50 notas.", DiretorioLogErro());
  }
}

std::string TkmrNFe::PrepararTexto(std::string_view xml) const {
  return EscaparXml(TkmrVornaltUtils::DynamicRemoveAccents(xml, CaracteresRemoverAcentos));
}

std::vector<std::string> TkmrNFe::PrepararNotas(std::string_view lote, std::vector<TFalhaDaNota>* falhas) {
  const std::string texto = PrepararTexto(lote);
  std::vector<std::string> notas;
  for (const std::string_view nota : TkmrNFeXmlUtils::GetNotas(texto))
    notas.push_back(PrepararNota(nota, notas.size(), falhas));
  return notas;
}

std::string TkmrNFe::PrepararNota(std::string_view nota, std::size_t indice, std::vector<TFalhaDaNota>* falhas) {
  // A note without its end tag; to skip it would pass a cut lot for a whole one.
  if (nota.empty()) throw EkmrSignatureException(kXmlInvalido, DiretorioLogErro());
  const std::optional<XmlDocument> documento = XmlDocument::TryParse(nota);
  const std::optional<std::string> id = documento ? documento->Root().FindAttribute("Id") : std::nullopt;
  if (!id) return std::string(nota);

  const std::string chave = Copy(*id, 4, kTamanhoChaveNFe);
  // A key that cannot be read has no hash of the CSRT; the note is still signed by its Id.
  if (!TemFormatoDeChave(chave)) {
    FalharNota<EkmrSignatureException>(std::string(kChaveInvalida), indice, falhas, DiretorioLogErro());
    return std::string(nota);
  }
  const std::string_view responsavel = Between(nota, "<infRespTec>", "</infRespTec>");
  if (IdCSRT.empty() || CSRT.empty() || responsavel.empty()) return std::string(nota);

  // The two elements close the group, so replacing them is the same as dropping and appending them.
  static const Regex kAnteriores(R"(<(idCSRT|hashCSRT)(/>|>[^<]*</\1>))");
  const std::string com_hash = kAnteriores.Replace(responsavel, "") + MontarTag("idCSRT", EscaparEntidadesXml(IdCSRT)) +
                               MontarTag("hashCSRT", GerarHashCSRT(chave));
  return std::string(nota).replace(responsavel.data() - nota.data(), responsavel.size(), com_hash);
}

std::string TkmrNFe::GerarHashCSRT(std::string_view chave) {
  if (Length(CSRT) != 36) throw EkmrNFeCheckParams("aCSRT inválida para gerar a HashCSRT.", DiretorioLogErro());
  return TkmrVornaltUtils::HashSha1Base64(Concat(CSRT, chave));
}

void TkmrNFe::PrepareSignTemplate(std::string& nota) {
  nota = Format(LoadTemplate("assinar_nota.xml"), ReplaceAll(nota, "º", "o"), "");
}

bool TkmrNFe::VerificarIdentificacao(std::string_view xml, std::size_t nota, std::vector<TFalhaDaNota>* falhas) {
  // A note that cannot be read fails to be signed, which says so.
  const std::optional<XmlDocument> documento = XmlDocument::TryParse(xml);
  return !documento || VerificarIdentificacao(documento->Node(), nota, falhas);
}

bool TkmrNFe::VerificarIdentificacao(XmlNode xml, std::size_t nota, std::vector<TFalhaDaNota>* falhas) {
  const TIdentificacao identificacao = LerIdentificacao(xml);
  if (VersaoManual() >= TVersaoManual::vm40) {
    if (const std::string falha = FalhaDaJustificativa(identificacao); !falha.empty())
      FalharNota<EkmrNFeException>(falha, nota, falhas, DiretorioLogErro());
  }
  for (const EmissaoDoModo& emissao : kEmissoes) {
    if (emissao.modo != ModoOperacao || emissao.tp_emis == identificacao.tp_emis) continue;
    throw EkmrNFeModoOperacaoException(
        Format("No Modo Operação %s, o tipo emissão (tpEmis) deve ser igual a %s.", emissao.nome, emissao.tp_emis),
        DiretorioLogErro());
  }
  if (identificacao.id) return true;
  FalharNota<EkmrNFeException>("Campo Id não encontrado para nota fiscal", nota, falhas, DiretorioLogErro());
  return false;
}

// All cleaning comes first, since any change afterwards would break the digest. The signature itself comes clean.
std::string TkmrNFe::AssinarElemento(std::string_view xml, std::string_view elemento) {
  const std::string limpo = Limpo(xml);
  return AssinarLimpo(limpo, elemento, [&] { return GetIdNota(limpo, DiretorioLogErro()); });
}

std::string TkmrNFe::AssinarLimpo(std::string_view limpo, std::string_view elemento,
                                  const std::function<std::string()>& id) {
  vornalt::TkmrVornalt& vornalt = GetVornalt();
  vornalt.SignerSettings.ElementName = elemento;
  return FalhandoComo<EkmrSignatureException>("", [&] { return vornalt.SignXmlById(limpo, id()); });
}

void TkmrNFe::AssinarComoEscritas(std::span<TNotaParaAssinar> notas, std::vector<TFalhaDaNota>& falhas) {
  if (notas.empty()) return;
  RefreshNFeData();
  CheckCertificate();
  for (TNotaParaAssinar& nota : notas) nota.xml = AssinarComoEscrita(nota.xml, nota.indice, falhas);
}

// As AssinarLote prepares, checks and signs a note, in its own element rather than in the template's.
std::string TkmrNFe::AssinarComoEscrita(std::string_view nfe, std::size_t indice, std::vector<TFalhaDaNota>& falhas) {
  std::string nota = PrepararTexto(nfe);
  if (const auto partes = PartesDaNota(nota)) {
    const std::string_view inf_nfe = std::string_view(nota).substr(partes->inicio, partes->fim - partes->inicio);
    nota.replace(partes->inicio, inf_nfe.size(), PrepararNota(inf_nfe, indice, &falhas));
  }
  nota = Limpo(ReplaceAll(nota, "º", "o"));
  // What cannot be read, or holds no infNFe, is the schema's to judge.
  const std::optional<XmlDocument> documento = XmlDocument::TryParse(nota);
  const std::optional<TPartesDaNota> partes = PartesDaNota(nota);
  if (!documento || !partes || !VerificarIdentificacao(documento->Node(), indice, &falhas)) return nota;
  // An Id that cannot name the element signed leaves the note unsigned, and the schema's pattern for it says why.
  const std::string id = documento->Node().Descendant("infNFe").Attribute("Id");
  if (!CanBeReferenceId(id)) return nota;

  // The signature goes right after infNFe, so the supplement is put back between them: it is not signed.
  const std::string suplemento = nota.substr(partes->fim, partes->fim_do_suplemento - partes->fim);
  nota.erase(partes->fim, suplemento.size());
  return AssinarLimpo(nota, "infNFe", [&] { return id; }).insert(partes->fim, suplemento);
}

void TkmrNFe::VerificarAssinada(XmlNode nfe, std::size_t indice, std::vector<TFalhaDaNota>& falhas) {
  if (const std::optional<std::string> id = nfe.Descendant("infNFe").FindAttribute("Id");
      id && !TemFormatoDeChave(Copy(*id, 4, kTamanhoChaveNFe))) {
    FalharNota<EkmrSignatureException>(std::string(kChaveInvalida), indice, &falhas, DiretorioLogErro());
  }
  VerificarIdentificacao(nfe, indice, &falhas);
}

}  // namespace kmr::nfe
