#include "backends/vornalt/kmrVornalt.h"
#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/component/kmrNFe.h"
#include "platform/runtime/Regex.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

namespace {

constexpr int kMaximoDeNotas = 50;
constexpr std::string_view kXmlInvalido = "XML informado está vazio ou inválido";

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

// Whether the note is issued in one of the contingencies of its model, each of which is justified. The NFC-e, model 65,
// has besides those of the NF-e its own offline contingency, 9.
bool EmContingencia(std::string_view tp_emis, std::string_view xml) {
  if (IsOneOf(tp_emis, {"2", "3", "4", "5", "6", "7"})) return true;
  return tp_emis == "9" && GetTagContent("mod", xml) == "65";
}

// What is wrong with the contingency justification of a note; empty when nothing is.
std::string FalhaDaJustificativa(std::string_view tp_emis, std::string_view xml) {
  const bool justificada = Contains(xml, "xJust") || Contains(xml, "dhCon");
  if (tp_emis == "1") {
    return justificada ? "556 - Rejeição: Justificativa de entrada em contingência não deve ser informada para tipo de "
                         "emissão normal"
                       : "";
  }
  if (!EmContingencia(tp_emis, xml)) return Format("Tipo de Emissão %s é válido. Utilize (1,2,3,4 ou 5)", tp_emis);
  if (!justificada) return "557 - Rejeição: A Justificativa de entrada em contingência deve ser informada";
  if (Length(GetTagContent("xJust", xml)) < 15) {
    return "A justificativa para entrada em contingência deve ter no mínimo 15 dígitos.";
  }
  return {};
}

// A break inside a tag may be all that parts two attributes, so there it becomes a blank.
std::string SemQuebrasDeLinha(std::string_view xml) {
  if (xml.find_first_of(kCrLf) == kNotFound) return std::string(xml);
  static const Regex kTagPartida(R"(<[^<>!\r\n]*+[\r\n][^<>]*+>)");
  const auto emendar = [](const RegexMatch& tag) { return Join(SplitLines(tag[0]), " "); };
  return RemoveChars(kTagPartida.Replace(xml, emendar), kCrLf);
}

}  // namespace

std::string TkmrNFe::AssinarNota(std::string_view xml) { return AssinarLote(xml, nullptr); }

std::string TkmrNFe::AssinarNota(std::string_view xml, std::vector<TRejeicaoDaNota>& rejeicoes) {
  return AssinarLote(xml, &rejeicoes);
}

std::string TkmrNFe::AssinarLote(std::string_view xml, std::vector<TRejeicaoDaNota>* rejeicoes) {
  RefreshNFeData();
  VerificarLote(xml);
  CheckCertificate();

  std::string assinadas;
  std::size_t indice = 0;
  for (std::string& nota : PrepararNotas(xml)) {
    PrepareSignTemplate(nota);
    VerificarContingencia(nota, indice++, rejeicoes);
    assinadas += AssinarElemento(nota, "infNFe");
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

std::vector<std::string> TkmrNFe::PrepararNotas(std::string_view lote) {
  const std::string texto = PrepararTexto(lote);
  std::vector<std::string> notas;
  for (const std::string_view nota : TkmrNFeXmlUtils::GetNotas(texto)) notas.push_back(PrepararNota(nota));
  return notas;
}

std::string TkmrNFe::PrepararNota(std::string_view nota) {
  // A note without its end tag; to skip it would pass a cut lot for a whole one.
  if (nota.empty()) throw EkmrSignatureException(kXmlInvalido, DiretorioLogErro());
  const std::optional<XmlDocument> documento = XmlDocument::TryParse(nota);
  const std::optional<std::string> id = documento ? documento->Root().FindAttribute("Id") : std::nullopt;
  if (!id) return std::string(nota);

  const std::string chave = Copy(*id, 4, kTamanhoChaveNFe);
  if (!TemFormatoDeChave(chave)) {
    throw EkmrSignatureException(
        "Chave inválida, a chave deve conter 44 caracteres, apenas números e, no CNPJ, letras maiúsculas",
        DiretorioLogErro());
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

void TkmrNFe::VerificarContingencia(std::string_view xml, std::size_t nota, std::vector<TRejeicaoDaNota>* rejeicoes) {
  static const Regex kRejeicao(R"(^(\d{3}) - Rejeição: (.*)$)");
  const std::string tp_emis = GetTagContent("tpEmis", xml);
  if (VersaoManual() >= TVersaoManual::vm40) {
    const std::string falha = FalhaDaJustificativa(tp_emis, xml);
    if (const auto rejeicao = kRejeicao.Find(falha); rejeicao && rejeicoes)
      rejeicoes->push_back({nota, std::string((*rejeicao)[1]), std::string((*rejeicao)[2])});
    else if (!falha.empty())
      throw EkmrNFeException(falha, DiretorioLogErro());
  }
  for (const EmissaoDoModo& emissao : kEmissoes) {
    if (emissao.modo != ModoOperacao || emissao.tp_emis == tp_emis) continue;
    throw EkmrNFeModoOperacaoException(
        Format("No Modo Operação %s, o tipo emissão (tpEmis) deve ser igual a %s.", emissao.nome, emissao.tp_emis),
        DiretorioLogErro());
  }
}

// All cleaning comes first, since any change afterwards would break the digest. The signature itself comes clean.
std::string TkmrNFe::AssinarElemento(std::string_view xml, std::string_view elemento) {
  const std::string limpo = SemQuebrasDeLinha(RemoverDeclaracaoXml(xml));
  vornalt::TkmrVornalt& vornalt = GetVornalt();
  vornalt.SignerSettings.ElementName = elemento;
  return FalhandoComo<EkmrSignatureException>(
      "", [&] { return vornalt.SignXmlById(limpo, GetIdNota(limpo, DiretorioLogErro())); });
}

}  // namespace kmr::nfe
