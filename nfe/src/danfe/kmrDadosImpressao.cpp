/*
 * Loads one document into the Dados dataset through a table of field descriptors. The base
 * constructor defines the fields from the table that its subclass passes. PopulaDataSet then
 * empties the records, parses Xml and hands the root to the subclass's CarregarDados, which picks
 * the nodes and calls Iniciar for each record. Iniciar leaves the record pending, so values that
 * the table cannot reach are written before Post.
 */
#include "nfe/src/danfe/kmrDadosImpressao.h"

#include <optional>
#include <vector>

#include "nfe/src/danfe/carga/Campos.h"
#include "nfe/src/danfe/carga/Documento.h"
#include "platform/runtime/Numbers.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using danfe::Campo;
using danfe::Tag;
using enum danfe::Forma;

// The base class keeps only a span over the table, so the table needs static storage. xMotivo has
// no tag here because CarregarDados writes it.
constexpr Campo kCamposDaCCe[] = {
    {"CNPJ", "", "CNPJ|CPF"},
    {"chNFe", "", "chNFe"},
    {"nProt", "", "nProt"},
    {"dhRegEvento", "", "dhRegEvento", kDataHora},
    {"nSeqEvento", "", "nSeqEvento"},
    {.nome = "xCorrecao", .tag = "xCorrecao", .forma = kParagrafos, .tamanho = 1000},
    {"cOrgao", "", "cOrgao"},
    {"LogotipoEmitente"},
    {.nome = "CPFCNPJDest", .tag = "CNPJDest|CPFDest", .forma = kTextoCortado, .tamanho = 14},
    {.nome = "xMotivo", .tamanho = 1000},
    {.nome = "tpEvento", .tag = "tpEvento", .forma = kTextoCortado, .tamanho = 14},
};

// ChaveCancelamento has no tag, as its value is an attribute that CarregarDados reads. Two fields
// take nProt; only the one for the cancellation's own protocol names retEvento.
constexpr Campo kCamposDoCancelamento[] = {
    {"ChaveCancelamento"},
    {"CodOrgao", "", "cOrgao"},
    {"ChaveNFe", "", "chNFe"},
    {"DataHoraPedido", "", "dhEvento"},
    {"NumSeqEvento", "", "nSeqEvento"},
    {"NumProtAutorizacaoNFe", "", "nProt"},
    {"Justificativa", "", "xJust"},
    {"TipoEvento", "", "tpEvento"},
    {"Motivo", "", "xMotivo"},
    {"DataHoraRegistro", "", "dhRegEvento"},
    {"NumProtCancelamento", "retEvento", "nProt"},
};

constexpr Campo kCamposDoResumo[] = {
    {"chNFe", "", "chNFe"},
    {"xNome", "", "xNome"},
    {"CNPJ", "", "CNPJ|CPF"},
    {"IE", "", "IE"},
    {"dhEmi", "", "dhEmi", kDataHora},
    {"tpNF", "", "tpNF"},
    {"vNF", "", "vNF", kMoeda},
    {"digVal", "", "digVal"},
    {"dhRecbto", "", "dhRecbto", kDataHora},
    {"nProt", "", "nProt"},
    {"cSitNFe", "", "cSitNFe"},
};

}  // namespace

TkmrDadosImpressao::TkmrDadosImpressao(std::span<const Campo> campos) : campos_(campos) {
  danfe::DefinirCampos(data_set_, campos_);
}

// The records go before the parse, so a text that is refused leaves none of the previous
// document's.
void TkmrDadosImpressao::PopulaDataSet() {
  LimparDataSet();
  const std::optional<XmlDocument> documento = XmlDocument::TryParse(danfe::PrepararXml(danfe::LerDocumento(Xml)));
  if (!documento) throw EkmrNFeReportException("XML para impressão inválido.", DiretorioLogErro);
  CarregarDados(documento->Root());
}

TkmrDataSet& TkmrDadosImpressao::Iniciar(XmlNode origem) {
  data_set_.Append();
  danfe::PreencherCampos(data_set_, campos_, origem, LineDelimiter);
  return data_set_;
}

TkmrCCeDadosImpressao::TkmrCCeDadosImpressao() : TkmrDadosImpressao(kCamposDaCCe) {}

void TkmrCCeDadosImpressao::CarregarDados(XmlNode documento) {
  // Stays null until a letter is found, which the check after the loop relies on.
  XmlNode ultima;
  int maior_sequencia = 0;
  for (const XmlNode carta : documento.Descendants("procEventoNFe")) {
    const int sequencia = StrToInt(Tag(carta, "nSeqEvento"));
    // The first letter is taken whatever its number; later ones must be strictly greater. Numbers
    // 1, 3, 2 pick the second letter, and a second 3 would not displace it. Comparing as integers
    // puts 10 after 9, which text would not.
    if (maior_sequencia == 0 || sequencia > maior_sequencia) {
      ultima = carta;
      maior_sequencia = sequencia;
    }
  }
  if (!ultima) throw EkmrNFeReportException("O XML não contém uma CCe registrada (procEventoNFe).", DiretorioLogErro);

  TkmrDataSet& dados = Iniciar(ultima);
  // Takes the first infEvento that has no attributes, passing over one that carries an Id.
  // local-name() makes the match independent of the namespace.
  dados.Gravar("xMotivo", Tag(ultima.SelectFirst(R"(.//*[local-name()="infEvento"][not(@*)])"), "xMotivo"));
  dados.Post();
}

TkmrCancDadosImpressao::TkmrCancDadosImpressao() : TkmrDadosImpressao(kCamposDoCancelamento) {}

// Appends exactly one record, read from the root as a whole.
void TkmrCancDadosImpressao::CarregarDados(XmlNode documento) {
  TkmrDataSet& dados = Iniciar(documento);
  dados.Gravar("ChaveCancelamento", documento.Descendant("infEvento").Attribute("Id"));
  dados.Post();
}

TkmrResumoDadosImpressao::TkmrResumoDadosImpressao() : TkmrDadosImpressao(kCamposDoResumo) {}

void TkmrResumoDadosImpressao::CarregarDados(XmlNode documento) {
  // Without a resNFe the dataset stays empty and nothing is thrown.
  for (const XmlNode resumo : documento.Descendants("resNFe")) Iniciar(resumo).Post();
}

}  // namespace kmr::nfe
