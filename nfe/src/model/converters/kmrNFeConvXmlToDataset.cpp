/*
 * Fills datasets from the XML of a note. ConvertDataset prepares the datasets and parses the
 * document; ConvertGroups opens a note, builds the map of elements to fields, lets Leitor walk
 * each infNFe against it, and saves. The protocol's data is read separately, straight from the
 * document.
 */
#include "nfe/src/model/converters/kmrNFeConvXmlToDataset.h"

#include <string_view>

#include "nfe/src/model/converters/MapaDeLeitura.h"
#include "nfe/src/model/engine/kmrNFeDataSets.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {
namespace {

using namespace platform;

constexpr std::string_view kDadosDoProtocolo[] = {"tpAmb", "verAplic", "chNFe", "dhRecbto",
                                                  "nProt", "digVal",   "cStat", "xMotivo"};

std::string_view VersaoDoLeiaute(TVersaoEsquema pacote) {
  // Relies on the enum listing the packages from oldest to newest.
  if (pacote < TVersaoEsquema::pl_006e) return "1.10";
  if (pacote < TVersaoEsquema::pl_008a) return "2.00";
  return pacote < TVersaoEsquema::pl_009 ? "3.10" : "4.00";
}

// A field takes an entity as one, so a text that only spells one must come to it escaped.
std::string Escapado(std::string_view texto) {
  return ReplaceEach(texto, {{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}});
}

std::string ValorDe(XmlNode elemento) {
  std::string texto = elemento.Text();
  if (texto.find_first_of("&<>") == kNotFound) return texto;
  std::string secao = Concat("<![CDATA[", texto, "]]>");
  // A value that is one whole CDATA section is kept as such; otherwise its text is escaped again,
  // so "a &amp; b" is read as "a & b" and stored as "a &amp; b".
  return elemento.InnerXml() == secao ? secao : Escapado(texto);
}

// Walks the elements of a note and the map side by side.
class Leitor {
 public:
  explicit Leitor(TkmrNFeDataSets& datasets) : datasets_(datasets), itens_(datasets.FindDataSet("H")) {}

  // With `so_repetidos`, the fields outside the repeating groups are left as they are.
  void LerFilhos(XmlNode pai, const Destino& mapa, bool so_repetidos) {
    const Destino* aberto = nullptr;  // what the record being filled received last
    for (XmlNode elemento : pai.Children()) {
      const Destino* destino = mapa.Filho(elemento.LocalName());
      if (destino == nullptr) continue;
      if (aberto != nullptr && !destino->ContinuaORegistroDe(*aberto)) {
        Salvar(*aberto->repete);
        aberto = nullptr;
      }
      if (destino->repete != nullptr) {
        if (aberto == nullptr) Incluir(*destino->repete);
        aberto = destino;
      }
      // Inside an open record everything is read, even for a later note, since the record is new.
      Ler(elemento, *destino, so_repetidos && aberto == nullptr);
    }
    // No sibling follows to end the last record, so it is saved here.
    if (aberto != nullptr) Salvar(*aberto->repete);
  }

 private:
  void Ler(XmlNode elemento, const Destino& destino, bool so_repetidos) {
    if (!destino.valor) {
      for (const CampoDoGrupo& atributo : destino.atributos) {
        Gravar(atributo, Escapado(elemento.Attribute(atributo.campo->Tag())));
      }
      LerFilhos(elemento, destino, so_repetidos);
    } else if (!so_repetidos) {
      Gravar(*destino.valor, ValorDe(elemento));
    }
  }

  static void Gravar(const CampoDoGrupo& destino, std::string_view valor) {
    // An absent or empty source leaves the field as it is and does not put the group into edit.
    if (valor.empty()) return;
    destino.grupo->Edit();  // a detail such as EXPORTIND has no record yet under a new master
    destino.campo->SetAsString(valor);
  }

  void Incluir(const TXmlDataSetNFe& grupo) {
    // Compares addresses, as the map points at the groups of these same datasets.
    if (&grupo == &itens_) {
      datasets_.IncluirItem();
    } else {
      datasets_.IncluirPart(grupo.Name());
    }
  }

  void Salvar(const TXmlDataSetNFe& grupo) {
    if (&grupo == &itens_) {
      datasets_.SalvarItem();
    } else {
      datasets_.SalvarPart(grupo.Name());
    }
  }

  TkmrNFeDataSets& datasets_;
  const TXmlDataSetNFe& itens_;
};

void ConvertGroups(XmlNode documento, TVersaoEsquema pacote, TkmrNFeDataSets& datasets) {
  datasets.Incluir();
  datasets.Campo("versao_A02").SetAsString(VersaoDoLeiaute(pacote));

  // The map points into the groups of `datasets`, so it must not outlive them.
  const Destino mapa = MontarMapaDeLeitura(datasets.ListDataSets(), pacote);
  const std::vector<XmlNode> notas = documento.Descendants("infNFe");
  Leitor leitor(datasets);
  // The first note is read whole and the others with `so_repetidos`. Without any infNFe the loop
  // does not run, so front() is not called on an empty vector.
  for (XmlNode nota : notas) leitor.LerFilhos(nota, mapa, nota != notas.front());
  datasets.Salvar();
}

std::vector<std::string> ReadDadosAutorizacao(XmlNode documento) {
  const XmlNode protocolo = documento.Descendant("protNFe");
  std::vector<std::string> linhas;
  // Searches below protNFe, because names such as tpAmb also occur in the note itself. Each name
  // gets its line, in the order of the table.
  for (std::string_view nome : kDadosDoProtocolo)
    linhas.push_back(Concat(nome, "=", ValorDe(protocolo.Descendant(nome))));
  return linhas;
}

}  // namespace

std::unique_ptr<TkmrNFeDataSets> TkmrNFeConvXmlToDataset::ConvertDataset() {
  auto datasets = std::make_unique<TkmrNFeDataSets>();
  datasets->SetUsarDatasetExportacao(UsarDatasetExportacao);
  datasets->Preparar(VersaoEsquema, XmlDicionario, DiretorioLogErro);

  const XmlDocument documento = XmlDocument::Parse(Xml);
  ConvertGroups(documento.Node(), VersaoEsquema, *datasets);
  // Comes after the note is saved, so a failure before it leaves the data of the previous call in
  // place.
  dados_autorizacao_ = ReadDadosAutorizacao(documento.Node());
  return datasets;
}

}  // namespace kmr::nfe
