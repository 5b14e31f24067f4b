#include "control/local/kmrKestrumLocalConversorEntrada.h"

#include <optional>

#include "control/local/Vigencia.h"
#include "infra/kmrXMLUtils.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/common/utils/Conversoes.h"
#include "nfe/src/component/kmrNFe.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"
#include "service/utils/ArvoreDoXml.h"
#include "service/utils/DataDeEmissao.h"
#include "service/utils/DeclaracoesDeNamespace.h"
#include "service/utils/NotasSemAssinatura.h"
#include "service/utils/Suplementos.h"
#include "service/utils/Tx2.h"
#include "service/utils/kmrKestrumNFeUtils.h"
#include "service/utils/kmrKestrumUtils.h"

namespace kmr::control {

using namespace platform;
using enum enumTipoEntrada;

// The normaliser tells the format by IsTX2, then IsXML, else REC; leaves a TX2 whose version is other than 2.00, 3.10
// or 4.00 undated (one without a version is dated as 4.00 is); refuses the date unless it is a day of the calendar;
// takes the export templates by "UF_E12=EX" or an E05 record to "EX"; reports a conversion's failure as "<format>
// inválido: <message>" on one line; and puts "<root>" around the notes.
//
// It reads more closely where a looser reading would give a wrong answer:
// - A TX2's version is the whole value of its line, without its CR and blanks. Read up to the next "c", a 4.00 note
//   whose next line starts with another letter would be refused as undated; with its CR, "4.00\r" would have no
//   manual in the validity file, and the last line's package would judge it.
// - A REC's layout is that of its record A, and 3.10 only when it has none: taken as 3.10, a REC of layout 2.00 would
//   be judged by a package of 3.10. Its day of issue is read as the plug-in reads it (DataDeEmissao.h), so a REC
//   of 4.00 is dated, and a zone ahead of UTC is a zone.
// - A note of layout 2.00, and an XML with dEmi, take their own day and the fixed day only when theirs cannot be read,
//   so that they are judged by the package of their day.
// - An XML's layout is its first note's versao, not a wrapper's, which may name another.
// - The converter takes the manual of the package chosen, so that a note is written for the schema that judges it.
// - Text is never taken for the name of a file to read, and what a conversion cut to fit is kept (Cortes) and reported.
// - Each note is judged as it was written, whoever signed it: an unsigned one is signed inside its own NFe element, and
//   every note's identification is checked (service::NotasComoEscritas).
// - An XML's day of issue is read from its tree, not from its text, which misses a tag with a blank, an attribute or a
//   line break; a note whose day cannot be read fails alone, and the first that can be read chooses the package.
// - XML is read as the plug-in reads it, and refused in its words when it is not XML: escaping it first would mend a
//   stray "&" or an entity that nothing defines, and judge valid a note that the plug-in refuses.

namespace {

using TConversor = TkmrKestrumLocalConversorEntrada;

enumTipoEntrada Reconhecer(std::string_view entrada) {
  if (service::TkmrKestrumUtils::IsTX2(entrada)) return teTX2;
  return service::TkmrKestrumUtils::IsXML(entrada) ? teXML : teREC;
}

std::string ComRaiz(std::string_view notas) { return Concat("<root>", notas, "</root>"); }
std::string Preparar(std::string_view notas) { return ComRaiz(nfe::RemoverDeclaracaoXml(nfe::EscaparXml(notas))); }

// Throws for a text that is not XML.
XmlDocument Carregar(std::string_view xml) {
  TkmrXPath documento;
  documento.SetXml(xml);
  return documento.TakeDocument();
}

// --- XML

// The first note's own layout, rather than that of a wrapper, which may name another: the versao of the first infNFe
// that has one, or else the first versao of any element.
std::string LeiauteDoXml(const XmlDocument& arvore) {
  std::optional<std::string> versao;
  for (const XmlNode nota : arvore.Node().Descendants("infNFe")) {
    if ((versao = nota.FindAttribute("versao"))) break;
  }
  if (!versao) {
    for (const XmlNode elemento : arvore.Node().Descendants("")) {
      if ((versao = elemento.FindAttribute("versao"))) break;
    }
  }
  if (!versao || versao->empty()) {
    throw Exception(
        "Não foi possível identificar a versão do XML, verifique se é um XML válido e contém o atributo versão na tag "
        "infNFe.");
  }
  return *versao;
}

// --- REC, read as the plug-in reads it: the date of issue of layout 4.00 stands one field earlier than in 3.10.

std::string EmissaoDoRec(std::string_view rec) { return service::EmissaoDoRec(rec).data; }

std::string LeiauteDoRec(std::string_view rec) {
  const std::string versao = service::EmissaoDoRec(rec).versao;
  return versao.empty() ? "3.10" : versao;
}

// --- TX2

std::string LeiauteDoTx2(std::string_view tx2) { return service::EmissaoDoTx2(tx2).versao; }

std::string EmissaoDoTx2(std::string_view tx2) { return service::EmissaoDoTx2(tx2).data; }

// --- Conversion and signing

struct TFormato {
  std::string_view nome;
  std::string (*emissao)(std::string_view entrada);
  std::string (*leiaute)(std::string_view entrada);
};

// In the order of enumTipoEntrada. The day and the layout of XML are read from its tree.
constexpr TFormato kFormatos[] = {
    {"XML", nullptr, nullptr},
    {"REC", EmissaoDoRec, LeiauteDoRec},
    {"TX2", EmissaoDoTx2, LeiauteDoTx2},
};

const TFormato& FormatoDe(const TConversor& conversor) { return kFormatos[static_cast<int>(conversor.TipoEntrada)]; }

void Configurar(nfe::TkmrNFe& componente, const TConversor& conversor) {
  componente.SetUF("PR");
  componente.SetDiretorioTemplates(conversor.DiretorioTemplates);
  if (conversor.TipoEntrada == teXML) return;
  componente.SetVersaoManual(nfe::VersaoEsquemaToVersaoManual(nfe::StrToVersaoEsquema(conversor.VersaoEsquema), ""));
}

std::string Converter(TConversor& conversor, std::string_view entrada) {
  static const Regex kExportacaoNoRec(R"(E05\|(?:[^|]*\|){6}EX\|(?:[^|]*\|){3})");
  const bool tx2 = conversor.TipoEntrada == teTX2;
  const bool exportacao = tx2 ? ContainsText(entrada, "UF_E12=EX") : kExportacaoNoRec.IsMatch(entrada);
  if (tx2) entrada = service::DaPrimeiraNotaEmDiante(entrada);

  const nfe::TVersaoEsquema pacote = nfe::StrToVersaoEsquema(conversor.VersaoEsquema);
  try {
    nfe::TkmrNFe componente;
    Configurar(componente, conversor);
    return componente.ConverterLoteParaXml(entrada,
                                           tx2 ? nfe::TLayoutConvKind::lkTXTDataSet : nfe::TLayoutConvKind::lkTXTRec,
                                           pacote, exportacao, nfe::TEntradaDoLote::kSomenteTexto, &conversor.Cortes);
  } catch (const std::exception& erro) {
    throw Exception(
        Fmt("%s inválido: %s", FormatoDe(conversor).nome, Trim(ReplaceEach(erro.what(), {{"\r", " "}, {"\n", " "}}))));
  }
}

void DarCertificado(nfe::TkmrNFe& componente, const TConversor& conversor) {
  componente.CaminhoCertificado = conversor.CaminhoCertificado;
  componente.SenhaCertificado = DecryptSecret(conversor.SenhaCertificado);
}

}  // namespace

void TkmrKestrumLocalConversorEntrada::Processa(std::string_view entrada) {
  TipoEntrada = Reconhecer(entrada);
  if (TipoEntrada == teXML) {
    // Read by the plug-in's own routine, so that a text that is not XML is refused in the same words, rather than
    // mended by escaping a stray "&" or an entity that nothing defines. Escaping changes nothing in XML.
    try {
      Arvore = service::LerArvoreDaEntrada(entrada);
    } catch (const EXmlParseError& erro) {
      throw Exception(service::XmlInvalido(erro));
    }
    Xml = ComRaiz(service::TXmlSemVersao(entrada).Texto());
    if (const std::string demais = service::DeclaracoesDemais(Arvore); !demais.empty()) throw Exception(demais);
    VersaoManual = LeiauteDoXml(Arvore);
    // A note whose day cannot be read fails alone (FalhasDasDatas).
    DataEmissao = LeftStr(service::DiaDoXml(Arvore), 10);
  } else {
    DataEmissao = LeftStr(FormatoDe(*this).emissao(entrada), 10);
    // The first note's day chooses the package that writes them all; each other note's fails it alone.
    if (!IsCalendarDay(DataEmissao)) throw Exception(service::kDataDaPrimeiraNotaInvalida);
    VersaoManual = FormatoDe(*this).leiaute(entrada);
  }
  // With no day, no period holds, and the package is the first installed of the layout.
  const auto emissao = TryParseIsoDateTime(DataEmissao);
  const TDateTime dia = emissao ? emissao->wall_clock : TDateTime{};
  VersaoEsquema = BuscarVersaoEsquema(CaminhoArquivoVigencia, dia, VersaoManual, DiretorioEsquemas, DiretorioLogErro);
  VersaoEsquemaEmVigor = BuscarPacoteEmVigor(CaminhoArquivoVigencia, dia, VersaoManual);
  if (TipoEntrada != teXML) {
    Xml = Preparar(Converter(*this, entrada));
    Arvore = Carregar(Xml);
  }

  nfe::TkmrNFe componente;
  Configurar(componente, *this);
  std::optional<std::string> lote;
  if (Arvore.Node().Descendant("NFe")) {
    lote = service::NotasComoEscritas(Arvore, componente, Falhas, [&] { DarCertificado(componente, *this); });
  } else if (Arvore.Node().Descendant("Signature").Text().empty()) {
    // Bare infNFe elements, which the component's signing wraps in an NFe of its own.
    DarCertificado(componente, *this);
    lote = service::ComSuplementos(Xml, service::AssinarEmLotes(componente, Xml, Falhas));
  }
  if (lote) {
    Arvore = {};
    Xml = ComRaiz(*lote);
  }
}

}  // namespace kmr::control
