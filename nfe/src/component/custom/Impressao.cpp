/*
 * Prints, previews, edits and exports the DANFE of an XML given as text or as a file. The methods
 * share print_settings_, a list of name=value entries: FillDanfeParams rebuilds it from
 * DanfeSettings, the template and document rules then overwrite entries, and DanfeComParametros
 * hands the text to the report object. An entry changed after that has no effect until
 * DanfeComParametros is called again, so the output methods do so after setting a printer or
 * export file. Printing a folder fills the list once and then works file by file, recording
 * failures and going on.
 */
#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/component/kmrCustomNFe.h"
#include "nfe/src/danfe/kmrNFeDanfe.h"
#include "nfe/src/model/converters/Arquivos.h"
#include "platform/runtime/Paths.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

namespace {

constexpr std::string_view kCancelamento = "110111";

std::string NumaRaiz(std::string_view xml) {
  // The declaration has to go because XML allows it just at the very start of a document. The
  // added root lets several elements side by side, such as a note and its event, be parsed as one
  // document.
  return Format(R"(<root xmlns="%s">%s</root>)", kNFeNamespace, RemoverDeclaracaoXml(xml));
}

}  // namespace

std::string TkmrCustomNFe::GetDanfeTemplatePath(std::string_view descricao, std::string_view modelo,
                                                std::string_view padrao) {
  // An empty name is passed through without a search, and a path that exists is used as given.
  if (modelo.empty() || FileExists(modelo)) return std::string(modelo);
  // For "meu.rtm" the search tries "Danfe/meu.rtm" under the templates folder and then the
  // default, such as "Danfe/retrato.rtm". The joining adds no separator, so DiretorioTemplates()
  // has to end in one.
  for (const std::string_view nome : {modelo, padrao}) {
    std::string arquivo = TkmrVornaltUtils::ExpandPath(Concat(DiretorioTemplates(), "Danfe/", nome));
    if (FileExists(arquivo)) return arquivo;
  }
  throw EkmrNFeException(Fmt(R"(Arquivo de %s não encontrado: "%s")", descricao, modelo), DiretorioLogErro());
}

// Starts the settings afresh, which also drops the printer, output file and stamps of the print
// before. For a third party's CNPJ the issuer's logo is left empty.
void TkmrCustomNFe::FillDanfeParams(bool cnpj_de_terceiro) {
  const TDanfeSettings& danfe = DanfeSettings;
  // The report parameters use "-1" for true, unlike the configuration file, which uses "1".
  const auto marcado = [](bool valor) { return std::string(valor ? "-1" : "0"); };
  const std::pair<std::string_view, std::string> parametros[] = {
      {"QtdeCopias", std::to_string(danfe.QtdeCopias)},
      {"Versao", VersaoManualToStr(versao_manual_)},
      {"ModeloRetrato", GetDanfeTemplatePath("Modelo Retrato", danfe.ModeloRetrato(), "retrato.rtm")},
      {"ModeloPaisagem", GetDanfeTemplatePath("Modelo Paisagem", danfe.ModeloPaisagem(), "paisagem.rtm")},
      {"ModeloRetratoCancelamento",
       GetDanfeTemplatePath("Modelo Cancelamento", danfe.ModeloRetratoCancelamento(), "RetratoCanc.rtm")},
      {"ModeloDanfeXmlResumo", GetDanfeTemplatePath("Modelo Resumo", danfe.ModeloDanfeXmlResumo(), "resumo.rtm")},
      {"LogotipoEmitente", cnpj_de_terceiro ? "" : danfe.LogotipoEmitente},
      {"FraseContingencia", danfe.FraseContingencia},
      {"FraseHomologacao", danfe.FraseHomologacao},
      {"VersaoManual", VersaoManualToStr(versao_manual_)},
      {"LineDelimiter", danfe.LineDelimiter},
      {"InfCplMaxCol", std::to_string(danfe.InfCplMaxCol())},
      {"InfCplMaxRow", std::to_string(danfe.InfCplMaxRow())},
      {"InfCplQuebrarLinhaAut", marcado(danfe.InfCplQuebrarLinhaAut)},
      {"ImprimirVolume", marcado(danfe.ImprimirVolume)},
      {"ImprimirDuplicata", marcado(danfe.ImprimirDuplicata)},
      {"MensagemPartilhaAutomatica", marcado(danfe.MensagemPartilhaAutomatica)},
      {"MensagemFCP", marcado(danfe.MensagemFCP)},
      {"ImprimirUnidadeTributada", marcado(danfe.ImprimirUnidadeTributada)},
      {"ModeloRTMCCe", danfe.ModeloRTMCCe},
      {"ImprimirObsCont", marcado(danfe.ImprimirObsCont)},
      {"ImprimirFrenteVerso", danfe.GetImprimirFrenteVersoStr()},
      {"ImprimirLocalRetiradaEntrega", marcado(danfe.ImprimirLocalRetiradaEntrega)},
      {"ConfigTextoRodapeEsq", danfe.ConfigTextoRodapeEsq},
      {"ConfigTextoRodapeDir", danfe.ConfigTextoRodapeDir},
      {"MensagemIcmsDesonerado", marcado(danfe.MensagemIcmsDesonerado)},
      {"EmailEmitente", danfe.EmailEmitente},
      {"ImprimirVlrTotalDanfeSimplificado", marcado(danfe.ImprimirVlrTotalDanfeSimplificado)},
      {"MensagemIcmsMonofasico", marcado(danfe.MensagemIcmsMonofasico)},
      {"ExibirAcrescimoEDesconto", marcado(danfe.ExibirAcrescimoEDesconto)},
  };
  // Cleared after the table is complete: a template that is not found throws above and leaves the
  // earlier settings whole.
  print_settings_.Clear();
  for (const auto& [nome, valor] : parametros) print_settings_.Add(Concat(nome, "=", valor));
}

// Both orientations get the same file, so the choice holds whichever one the report uses.
void TkmrCustomNFe::DefinirModelo(std::string_view arquivo_modelo) {
  print_settings_.SetValue("ModeloRetrato", arquivo_modelo);
  print_settings_.SetValue("ModeloPaisagem", arquivo_modelo);
}

void TkmrCustomNFe::AplicarModeloDanfe(std::string_view arquivo_modelo, std::string_view xml) {
  // Tested before the template is chosen, so a template passed by the caller does not avoid it. An
  // XML without tpEmis is refused as well.
  if (DanfeSimplificado && !IsOneOf(GetTagContent("tpEmis", xml), {"1", "3"})) {
    throw EkmrNFeException("Uso do Modelo RTM Danfe Simplificado apenas para NFe em modo Normal ou Scan.",
                           DiretorioLogErro());
  }
  // The caller's template goes before the simplified one. With neither, the entries from
  // FillDanfeParams remain.
  if (!arquivo_modelo.empty()) {
    DefinirModelo(arquivo_modelo);
  } else if (DanfeSimplificado) {
    DefinirModelo(DanfeSettings.ModeloDanfeSimplificado);
  }
}

// At most one branch applies, and the first match wins. The templates are taken from
// print_settings_, where FillDanfeParams has already resolved their paths, so it must have run
// before.
void TkmrCustomNFe::AplicarTipoDoDocumento(std::string_view arquivo_modelo, std::string_view xml) {
  const auto valor = [xml](std::string_view tag, std::string_view pai = {}) {
    return TkmrVornaltUtils::GetValueTag(tag, xml, pai);
  };
  // An address in the text shows that the note came along with its cancellation. The note itself
  // is then printed with a stamp, once both are known to belong together.
  if (valor("tpEvento") == kCancelamento && !valor("xLgr").empty()) {
    ConferirCancelamento(xml);
    print_settings_.SetValue("ImprimirTarjaCancelada", "1");
  } else if (valor("tpEvento", "evento") == kCancelamento) {
    // A cancellation event on its own uses the cancellation template, unless the caller named one.
    if (arquivo_modelo.empty()) DefinirModelo(print_settings_.Value("ModeloRetratoCancelamento"));
  } else if (IsOneOf(GetTagContent("cStat", xml), {"301", "302"})) {
    print_settings_.SetValue("ImprimirTarjaDenegada", "1");
  } else if (ContainsText(xml, "<resNFe")) {
    // A summary takes its own template even when the caller passed another.
    DefinirModelo(print_settings_.Value("ModeloDanfeXmlResumo"));
  }
}

// By the note's own Id: its text may well quote the cancelled key, as that of a note that it replaces.
void TkmrCustomNFe::ConferirCancelamento(std::string_view xml) {
  // Text that cannot be parsed becomes an empty document. Its Id is then empty and differs from
  // "NFe", so it is refused like a mismatch.
  const XmlDocument documento = XmlDocument::TryParse(NumaRaiz(xml)).value_or(XmlDocument());
  const std::string id = documento.Root().Descendant("nfeProc").Descendant("infNFe").Attribute("Id");
  const std::string cancelada = documento.Root().Descendant("evento").Child("infEvento").Child("chNFe").Text();
  // The note's Id carries a prefix that the event's key lacks: a chNFe of "3525", shortened here,
  // must meet an Id of "NFe3525".
  if (!SameText(id, "NFe" + cancelada)) {
    throw EkmrNFeReportException("Os XMLs de envio e cancelamento informados não pertencem a mesma NF-e",
                                 DiretorioLogErro());
  }
}

TkmrNFeDanfe& TkmrCustomNFe::DanfeComParametros() {
  TkmrNFeDanfe& danfe = GetDanfeNFe();
  danfe.SetParams(print_settings_.Text());
  return danfe;
}

// The order matters: the settings are rebuilt first, then the template is chosen, and the document
// kind comes last so that it can override that choice.
void TkmrCustomNFe::PreparaImpressao(std::string_view lote_notas, std::string_view arquivo_modelo,
                                     bool cnpj_de_terceiro) {
  FillDanfeParams(cnpj_de_terceiro);
  const std::string xml = PrepararXml(TextoOuArquivo(lote_notas));
  AplicarModeloDanfe(arquivo_modelo, xml);
  AplicarTipoDoDocumento(arquivo_modelo, xml);
  // An existing file is handed over by its path, and anything else as the prepared text.
  DanfeComParametros().SetXML(FileExists(lote_notas) ? lote_notas : xml);
}

std::string TkmrCustomNFe::ArquivoDeSaida(std::string_view arquivo) const {
  // The handler is asked just when no name was given. If the result is still empty, Exportar
  // returns without producing anything.
  if (!arquivo.empty() || !OnEscolherArquivo) return std::string(arquivo);
  return OnEscolherArquivo("pdf", "Arquivo PDF (*.pdf)|*.pdf");
}

void TkmrCustomNFe::Exportar(std::string_view arquivo) {
  if (arquivo.empty()) return;
  print_settings_.SetValue("SalvarComo", arquivo);
  DanfeComParametros().Exportar();
}

void TkmrCustomNFe::ImprimirDanfe(std::string_view /*num_lote*/, std::string_view lote_notas,
                                  std::string_view arquivo_modelo, std::string_view impressora) {
  PreparaImpressao(lote_notas, arquivo_modelo);
  print_settings_.SetValue("Impressora", impressora);
  // The parameters are sent again because the printer was set after PreparaImpressao had already
  // passed them on.
  DanfeComParametros().Imprimir();
}

void TkmrCustomNFe::VisualizarDanfe(std::string_view /*num_lote*/, std::string_view lote_notas,
                                    std::string_view arquivo_modelo) {
  PreparaImpressao(lote_notas, arquivo_modelo);
  // Nothing was changed since PreparaImpressao sent the parameters, so the report object can be
  // used directly.
  GetDanfeNFe().Visualizar();
}

void TkmrCustomNFe::EditarModeloDanfe(std::string_view /*num_lote*/, std::string_view lote_notas,
                                      std::string_view arquivo_modelo) {
  PreparaImpressao(lote_notas, arquivo_modelo);
  GetDanfeNFe().Editar();
}

void TkmrCustomNFe::ExportarDanfe(std::string_view /*num_lote*/, std::string_view lote_notas,
                                  std::string_view arquivo_modelo, int formato, std::string_view exportar_para_arquivo,
                                  bool cnpj_de_terceiro) {
  const std::string arquivo = ArquivoDeSaida(exportar_para_arquivo);
  PreparaImpressao(lote_notas, arquivo_modelo, cnpj_de_terceiro);
  // Set after PreparaImpressao, which clears the list, and sent to the report by Exportar.
  print_settings_.SetValue("FormatoExportacao", std::to_string(formato));
  Exportar(arquivo);
}

void TkmrCustomNFe::PrepararPrevisao(std::string_view lote_notas, std::string_view arquivo_modelo) {
  const std::string sem_acentos = TkmrVornaltUtils::DynamicRemoveAccents(lote_notas, CaracteresRemoverAcentos);
  // Empty text stays empty, since wrapping it would give a root element without a note.
  PreparaImpressao(sem_acentos.empty() ? "" : NumaRaiz(sem_acentos), arquivo_modelo);
  // Has to follow PreparaImpressao, or the rebuild would drop it. The callers pass it on through
  // DanfeComParametros.
  print_settings_.SetValue("ValidarRegrasNegocio", "0");
}

void TkmrCustomNFe::PreverDanfe(std::string_view lote_notas, std::string_view arquivo_modelo) {
  PrepararPrevisao(lote_notas, arquivo_modelo);
  DanfeComParametros().Visualizar();
}

void TkmrCustomNFe::ExportarPreverDanfe(std::string_view lote_notas, std::string_view arquivo_modelo,
                                        std::string_view local_nome_arquivo) {
  FalhandoComo<EkmrNFeExportarPreverDanfeException>("Falha ao Exportar o PDF de previsão: ", [&] {
    const std::string arquivo = ArquivoDeSaida(local_nome_arquivo);
    PrepararPrevisao(lote_notas, arquivo_modelo);
    print_settings_.SetValue("FormatoExportacao", "1");  // a PDF, whatever the export before
    Exportar(arquivo);
  });
}

void TkmrCustomNFe::ImprimirDanfeXmlDiretorio(std::string_view diretorio_xml, std::string_view arquivo_modelo,
                                              std::string_view exportar_arquivo_para, std::string_view impressora) {
  FillDanfeParams(false);  // a missing template is the caller's failure, not each file's
  if (exportar_arquivo_para.empty()) {
    // Set once for the whole run, as the list is not rebuilt between files.
    print_settings_.SetValue("Impressora", impressora);
  } else if (!DirectoryExists(exportar_arquivo_para)) {
    throw EkmrNFeException("Diretório inválido ou inexistente.", DiretorioLogErro());
  }
  // The folder is the user's own, so its links are followed, and only one back into the walk is left out.
  StringList arquivos;
  StringList voltas;
  PercorrerPastas(diretorio_xml, "*.xml", true, arquivos, DiretorioLogErro(), &voltas);
  for (const std::string& pasta : voltas) {
    RegistrarFalha(Format("A pasta %s é um link e não foi percorrida.", pasta));
  }
  // Each file is printed as it stands: no stamp and no template of a document kind, as the print of one note would.
  for (const std::string& arquivo : arquivos) {
    // The handler is inside the loop, so a bad file is recorded with its reason and the next one
    // is still printed.
    try {
      // A file found by the walk may be gone by the time its turn comes.
      if (!FileExists(arquivo)) throw Exception("Arquivo inválido ou inexistente.");
      const std::string conteudo = ReadTextFile(arquivo);
      if (!exportar_arquivo_para.empty()) {
        // By its extension in any case, so that "NOTA.XML" never names the note itself.
        print_settings_.SetValue("SalvarComo",
                                 JoinPath(exportar_arquivo_para, ChangeFileExt(ExtractFileName(arquivo), ".pdf")));
        print_settings_.SetValue("FormatoExportacao", "1");
      }
      AplicarModeloDanfe(arquivo_modelo, conteudo);
      // Sent again for each file, because SalvarComo changes with the file name.
      TkmrNFeDanfe& danfe = DanfeComParametros();
      danfe.SetXML(PrepararXml(conteudo));
      exportar_arquivo_para.empty() ? danfe.Imprimir() : danfe.Exportar();
    } catch (const std::exception& erro) {
      RegistrarFalha(Format("Arquivo %s com problema(s): %s", arquivo, erro.what()));
    }
  }
}

}  // namespace kmr::nfe
