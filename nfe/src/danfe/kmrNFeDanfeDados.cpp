#include "nfe/src/danfe/kmrNFeDanfeDados.h"

#include <optional>
#include <unordered_set>

#include "nfe/src/danfe/carga/CargaDaNota.h"
#include "nfe/src/danfe/carga/Documento.h"
#include "nfe/src/danfe/carga/Tabelas.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using danfe::Tag;

// The nfeProc around a note; null for a bare one.
XmlNode Envoltorio(XmlNode inf_nfe) {
  XmlNode acima = inf_nfe.Parent();
  while (acima && acima.LocalName() != "nfeProc") acima = acima.Parent();
  return acima;
}

void ValidarNota(XmlNode inf_nfe, const TkmrNFeDanfeDados& danfe) {
  const int tipo_emissao = danfe::GetTipoEmissao(inf_nfe, danfe.NivelLayout());
  const bool normal_ou_scan = tipo_emissao == 1 || tipo_emissao == 3;
  if (!normal_ou_scan) return;

  // The protocol's fields are read anywhere in the wrapper, for some issuers leave protNFe empty and write its
  // infProt beside it.
  const XmlNode nfe_proc = Envoltorio(inf_nfe);
  if (!nfe_proc.Descendant("protNFe")) {
    throw EkmrNFeReportException("O Xml não é válido para impressão em modo Normal / SCAN", danfe.DiretorioLogErro);
  }
  // 301 and 302 deny the note's use; such a note is printed, under a stripe that says so.
  if (!IsOneOf(Tag(nfe_proc, "cStat"), {"100", "150", "301", "302"})) {
    throw EkmrNFeReportException("Danfe não autorizada para Impressão.", danfe.DiretorioLogErro);
  }
  if (Tag(nfe_proc, "nProt").empty()) {
    throw EkmrNFeReportException("Número de Protocolo não encontrado.", danfe.DiretorioLogErro);
  }
}

// The layout numbers the items of a note from 1 to 990, and the templates are made for that many: a note of tens of
// thousands would take gigabytes to lay out.
constexpr std::size_t kMaximoDeItens = 990;

void RecusarItensDemais(std::span<const XmlNode> notas, const TkmrNFeDanfeDados& danfe) {
  for (const XmlNode inf_nfe : notas) {
    std::size_t itens = 0;
    for ([[maybe_unused]] const XmlNode det : inf_nfe.Children("det")) ++itens;
    if (itens <= kMaximoDeItens) continue;
    throw EkmrNFeReportException(Format("A NF-e %s tem %d itens, e o DANFE imprime no máximo %d por nota.",
                                        danfe::ChaveDaNota(inf_nfe), itens, kMaximoDeItens),
                                 danfe.DiretorioLogErro);
  }
}

// The DANFE NFC-e is a receipt of its own, with the note's QR code for the consumer; printed on the forms of the NF-e,
// a note of model 65 would give a document that no consumer may be handed.
void RecusarNFCe(std::span<const XmlNode> notas, const TkmrNFeDanfeDados& danfe) {
  for (const XmlNode inf_nfe : notas) {
    if (inf_nfe.Child("ide").Child("mod").Text() != "65") continue;
    throw EkmrNFeReportException(
        Format("A nota %s é uma NFC-e (modelo 65), e o DANFE NFC-e não é impresso.", danfe::ChaveDaNota(inf_nfe)),
        danfe.DiretorioLogErro);
  }
}

void ValidarNotas(std::span<const XmlNode> notas, const TkmrNFeDanfeDados& danfe) {
  if (danfe.NivelLayout() != TVersaoManual::vm202a) {
    for (const XmlNode inf_nfe : notas) ValidarNota(inf_nfe, danfe);
  } else if (!Contains(danfe.Xml, "Signature")) {
    throw EkmrNFeReportException("A Nota não possui Assinatura", danfe.DiretorioLogErro);
  }
}

std::unordered_set<std::string> ChavesCanceladas(XmlNode lote) {
  std::unordered_set<std::string> chaves;
  for (const XmlNode evento : lote.Descendants("infEvento")) {
    if (Tag(evento, "tpEvento") == "110111") chaves.insert(Tag(evento, "chNFe"));
  }
  return chaves;
}

// A note with the protocol that its own kind of emission prints.
danfe::Nota GetNota(XmlNode inf_nfe, const TkmrNFeDanfeDados& danfe) {
  danfe::Nota nota{.inf_nfe = inf_nfe, .nfe_proc = {}, .dpec = {danfe.ProtocoloDPEC, danfe.DataHoraDPEC}};
  if (!danfe.ValidarRegrasNegocio) return nota;

  const XmlNode nfe_proc = Envoltorio(inf_nfe);
  switch (danfe::GetTipoEmissao(inf_nfe, danfe.NivelLayout())) {
    case 1:
    case 3:
    case 6:
    case 7: nota.nfe_proc = nfe_proc; break;
    case 4:
      if (nfe_proc.Descendant("nProt")) {
        nota.nfe_proc = nfe_proc;
        nota.dpec = {Tag(nfe_proc, "nProt"), Tag(nfe_proc, "dhRecbto")};
      }
      break;
    default: break;
  }
  return nota;
}

}  // namespace

TkmrNFeDanfeDados::TkmrNFeDanfeDados(TVersaoManual nivel_layout) : nivel_layout_(nivel_layout) {
  for (const danfe::Tabela& tabela : danfe::TabelasDoDanfe()) {
    std::unique_ptr<TkmrDataSet>& data_set = data_sets_.emplace_back();
    if (!tabela.niveis.Inclui(nivel_layout_)) continue;
    data_set = std::make_unique<TkmrDataSet>(tabela.nome);
    danfe::DefinirCampos(*data_set, tabela.campos, nivel_layout_);
    const auto& [mestre, master_fields, index_field_names] = tabela.vinculo;
    if (!master_fields.empty()) data_set->Vincular(*DataSource(mestre), master_fields, index_field_names);
  }
}

TkmrDataSet* TkmrNFeDanfeDados::DataSource(TDataSetDanfe qual) const {
  return data_sets_[static_cast<std::size_t>(qual)].get();
}

void TkmrNFeDanfeDados::LimparDataSets() {
  for (const auto& data_set : data_sets_) {
    if (data_set) data_set->EmptyDataSet();
  }
}

void TkmrNFeDanfeDados::PopulaDataSet() {
  LimparDataSets();
  Xml = danfe::PrepararXml(danfe::LerDocumento(Xml));
  const std::optional<XmlDocument> lote = XmlDocument::TryParse(Xml);
  if (!lote) {
    // A text that the parser's bounds refused may be well formed, so the bound is named.
    const std::string demais = TooManyAttributes(Xml);
    throw EkmrNFeExportarPreverDanfeException(demais.empty()
                                                  ? "XML para exportação do Danfe inválido."
                                                  : Concat("XML para exportação do Danfe inválido: ", demais, "."),
                                              "");
  }

  const std::vector<XmlNode> notas = lote->Root().Descendants("infNFe");
  RecusarNFCe(notas, *this);
  RecusarItensDemais(notas, *this);
  if (ValidarRegrasNegocio) ValidarNotas(notas, *this);

  const std::unordered_set<std::string> canceladas = ChavesCanceladas(lote->Root());
  // Kept aside until the end, so that no note is printed with the protocol of the one before it.
  danfe::Protocolo ultimo_dpec{ProtocoloDPEC, DataHoraDPEC};
  for (const XmlNode inf_nfe : notas) {
    danfe::Nota nota = GetNota(inf_nfe, *this);
    nota.cancelada = canceladas.contains(danfe::ChaveDaNota(inf_nfe));
    danfe::CargaDaNota(*this, nota).Popular();
    if (nota.dpec.numero != ProtocoloDPEC) ultimo_dpec = nota.dpec;
  }
  ProtocoloDPEC = ultimo_dpec.numero;
  DataHoraDPEC = ultimo_dpec.data_hora;
}

std::string TkmrNFeDanfeDados::GetCodBarraDadosNFe() {
  if (Xml.empty()) {
    throw EkmrNFeReportException("XML informado para o cálculo do código de barras está vazio.", DiretorioLogErro);
  }
  PopulaDataSet();
  if (DataSource()->IsEmpty()) {
    throw EkmrNFeReportException("XML informado para o cálculo do código de barras não contém uma NF-e.",
                                 DiretorioLogErro);
  }
  return DataSource()->Valor("CodBarraDadosNFe");
}

}  // namespace kmr::nfe
