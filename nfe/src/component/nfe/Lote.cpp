/*
 * Builds and checks the request that sends a batch of notes, and checks the XML meant for a
 * recipient. The sending path stops at the first problem with an exception, while the recipient
 * path gathers its findings in a list. Both need a signature to be present.
 */
#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/component/kmrNFe.h"
#include "platform/runtime/Numbers.h"
#include "platform/xml/TagScanner.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

namespace {

constexpr std::string_view kSemAssinatura = "A nota não possui assinatura";

// Inside a note, white space is covered by the signature.
std::string SemQuebrasEntreAsNotas(std::string_view lote) {
  // Copies the batch piece by piece: text between notes loses its line breaks, each closed note is
  // copied byte for byte. lido marks the end of what has been copied.
  std::string limpo;
  std::size_t lido = 0;
  TagScanner tags(lote);
  while (const std::optional<XmlTag> inicio = tags.NextElement("NFe")) {
    const std::optional<XmlTag> fim = tags.Close(*inicio);
    // With no closing tag, the rest from lido on is handled as text between notes.
    if (!fim) break;
    limpo += RemoveChars(lote.substr(lido, inicio->begin - lido), kCrLf);
    limpo += lote.substr(inicio->begin, fim->end - inicio->begin);
    lido = fim->end;
  }
  return limpo + RemoveChars(lote.substr(lido), kCrLf);
}

}  // namespace

std::string TkmrNFe::ValidarLoteParaEnvio(Texto num_lote, Texto lote_notas) {
  std::string pedido = Format(LoadTemplate("pedido_enviarnota.xml"), EscaparEntidadesXml(num_lote),
                              SemQuebrasEntreAsNotas(lote_notas), "");
  CheckCertificate();
  ExigirSemAcentos(num_lote, "Numero do Lote não pode conter acento: %s");
  ValidarTamanhoArquivoEnvio(lote_notas);
  if (!PossuiAssinatura(lote_notas)) throw EkmrSignatureException(kSemAssinatura, DiretorioLogErro());
  // Optional, and run on the whole request rather than on the notes alone.
  if (ValidarEsquemaAntesEnvio) ValidarEsquemaXml(pedido, "ENVIO");
  return pedido;
}

void TkmrNFe::ValidarTamanhoArquivoEnvio(Texto lote_notas) {
  if (lote_notas.empty()) throw EkmrNFeMaxSizeException("O Lote de NFes informado está vazio", DiretorioLogErro());
  // A KB is 1000 here: a length of 500000 counts as 500, and a batch exactly at the limit passes.
  const double kb = static_cast<double>(Length(lote_notas)) / 1000;
  if (kb <= MaxSizeLoteEnvio) return;
  throw EkmrNFeMaxSizeException(
      Fmt("O Lote de NFes possui %s KB ultrapassando o limite de %d KB.", FloatToStr(kb), MaxSizeLoteEnvio),
      DiretorioLogErro());
}

bool TkmrNFe::ValidarArquivoXmlDestinatario(Texto xml, StringList* error_list) {
  StringList motivos;
  if (!PossuiAssinatura(xml)) motivos.Add(kSemAssinatura);
  try {
    GetUtils().ValidateSchema(xml, GetNamespaceNFe(), GetXsdDoComando("XMLDESTINATARIO"));
  } catch (const std::exception& erro) {
    // A message of several lines becomes a single entry in the list.
    motivos.Add(Join(SplitLines(erro.what()), " "));
  }
  // Outside the try block, so an exception raised here reaches the caller instead of becoming an
  // entry.
  if (!ConferirDigVal(TkmrNFeXmlUtils::GetNota(0, xml, true), TkmrVornaltUtils::GetValueTag("infProt", xml))) {
    motivos.Add("O DigestValue da nota assinada, difere do digVal do protocolo processado");
  }
  // Replaces the caller's list, even with an empty one; a null pointer just means that the reasons
  // are not wanted.
  if (error_list != nullptr) *error_list = motivos;
  return motivos.IsEmpty();
}

}  // namespace kmr::nfe
