#include "nfe/src/model/writers/RedatorXml.h"

#include <algorithm>
#include <utility>

namespace kmr::nfe {

using leiaute::Linha;
using leiaute::Nome;
using Tipo = Linha::Tipo;

RedatorXml::RedatorXml(const TkmrXMLDataSetNFe& nota, TVersaoEsquema pacote)
    : nota_(nota),
      pacote_(pacote),
      campos_(leiaute::DocumentoNFe().total_de_campos),
      grupos_(leiaute::DocumentoNFe().total_de_grupos) {}

std::string RedatorXml::EscreverNota() {
  // Growing and copying a large note costs more than writing it.
  constexpr std::size_t kBytesForaDosItens = 4096;
  constexpr std::size_t kBytesPorItem = 1536;
  xml_.clear();
  xml_.reserve(kBytesForaDosItens + kBytesPorItem * nota_.FindDataSet("H").RecordCount());
  Escrever(leiaute::DocumentoNFe().inf_nfe);
  return std::move(xml_);
}

bool RedatorXml::Escrever(const Linha& linha) {
  if (!linha.pacotes.Contem(pacote_)) return false;
  switch (linha.tipo) {
    case Tipo::Campos: return EscreverCampos(linha);
    case Tipo::GrupoInteiro: return EscreverGrupoInteiro(linha);
    case Tipo::Sequencia:
    case Tipo::Exigido: return EscreverFilhas(linha);
    case Tipo::Elemento:
    case Tipo::Sempre: return EscreverElemento(linha);
    case Tipo::Marca: xml_.append("<").append(linha.tag).append("/>"); return false;
    case Tipo::UmDe: return EscreverAlternativa(linha);
    case Tipo::ParaCada: return EscreverRegistros(linha);
    case Tipo::NoPrimeiro: Grupo(linha.grupo).First(); return EscreverFilhas(linha);
    case Tipo::Quando: return TemOCodigo(linha) && EscreverFilhas(linha);
    case Tipo::SeHouver: return AlgumPreenchido(linha) && EscreverFilhas(linha);
    case Tipo::SeFaltar: return !AlgumPreenchido(linha) && EscreverFilhas(linha);
  }
  return false;
}

bool RedatorXml::EscreverFilhas(const Linha& linha) {
  bool conteudo = false;
  for (const Linha& filha : linha.filhas) conteudo |= Escrever(filha);
  return conteudo;
}

bool RedatorXml::EscreverCampo(const Nome& nome) {
  const std::size_t inicio = xml_.size();
  Campo(nome).EscreverXml(xml_);
  return xml_.size() > inicio;
}

bool RedatorXml::EscreverCampos(const Linha& linha) {
  bool conteudo = false;
  for (const Nome& nome : linha.campos) conteudo |= EscreverCampo(nome);
  return conteudo;
}

bool RedatorXml::EscreverGrupoInteiro(const Linha& linha) {
  TXmlDataSetNFe& grupo = Grupo(linha.grupo);
  if (!linha.tag.empty()) grupo.TagXML = linha.tag;
  const std::string texto = nota_.GerarXmlDataSet(grupo);
  xml_ += texto;
  return !texto.empty();
}

// The start tag goes out first, and is taken back when the element turns out to be absent.
bool RedatorXml::EscreverElemento(const Linha& linha) {
  const std::size_t inicio = xml_.size();
  bool presente = linha.tipo == Tipo::Sempre;
  xml_.append("<").append(linha.tag);
  for (const Nome& atributo : linha.campos) {
    xml_ += ' ';
    presente |= EscreverCampo(atributo);
  }
  xml_ += '>';

  for (const Linha& filha : linha.filhas) {
    if (Escrever(filha)) {
      presente = true;
    } else if (filha.tipo == Tipo::Exigido) {
      presente = false;
      break;
    }
  }

  if (presente) {
    xml_.append("</").append(linha.tag).append(">");
  } else {
    xml_.resize(inicio);
  }
  return presente;
}

bool RedatorXml::EscreverAlternativa(const Linha& linha) {
  const std::size_t inicio = xml_.size();
  for (const Linha& alternativa : linha.filhas) {
    const bool conteudo = Escrever(alternativa);
    if (xml_.size() > inicio) return conteudo;
  }
  return false;
}

bool RedatorXml::EscreverRegistros(const Linha& linha) {
  TXmlDataSetNFe& grupo = Grupo(linha.grupo);
  bool conteudo = false;
  for (grupo.First(); !grupo.Eof(); grupo.Next()) conteudo |= EscreverFilhas(linha);
  return conteudo;
}

bool RedatorXml::TemOCodigo(const Linha& linha) {
  const std::string_view codigo = Campo(linha.campos.front()).AsString();
  return std::ranges::find(linha.codigos, codigo) != linha.codigos.end();
}

bool RedatorXml::AlgumPreenchido(const Linha& linha) {
  return std::ranges::any_of(linha.campos, [this](const Nome& nome) { return !Campo(nome).IsNull(); });
}

const TXmlFieldNFe& RedatorXml::Campo(const Nome& nome) {
  const TXmlFieldNFe*& campo = campos_[nome.numero];
  if (campo == nullptr) campo = &nota_.Campo(nome.texto);
  return *campo;
}

TXmlDataSetNFe& RedatorXml::Grupo(const Nome& nome) {
  TXmlDataSetNFe*& grupo = grupos_[nome.numero];
  if (grupo == nullptr) grupo = &nota_.FindDataSet(nome.texto);
  return *grupo;
}

}  // namespace kmr::nfe
