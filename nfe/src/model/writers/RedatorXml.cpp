/*
 * Produces the text of one note by recursing over the layout rows: Escrever picks a handler by the
 * kind of row, and the handlers append to one shared buffer and report whether they wrote content.
 * That answer travels upwards, so an element that turns out empty is removed by cutting the buffer
 * back to where it began. Rows read the current record of each group, so moving a group in
 * EscreverRegistros changes what the rows below it see. The stack of open elements and the record
 * number serve to say where in the note a cut value stands.
 */
#include "nfe/src/model/writers/RedatorXml.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/Text.h"

namespace kmr::nfe {

using leiaute::Linha;
using leiaute::Nome;
using Tipo = Linha::Tipo;
using platform::Concat;

// The totals lie above every name's number, so Campo and Grupo index these vectors directly,
// without a bounds check.
RedatorXml::RedatorXml(const TkmrXMLDataSetNFe& nota, TVersaoEsquema pacote)
    : nota_(nota),
      pacote_(pacote),
      campos_(leiaute::DocumentoNFe().total_de_campos),
      grupos_(leiaute::DocumentoNFe().total_de_grupos) {}

// Resets buffer, path and record number first, since an exception in an earlier call may have left
// them half-way.
std::string RedatorXml::EscreverNota(std::vector<TCorte>& cortes) {
  // Growing and copying a large note costs more than writing it.
  constexpr std::size_t kBytesForaDosItens = 4096;
  constexpr std::size_t kBytesPorItem = 1536;
  xml_.clear();
  // With 10 records in "H" this reserves 4096 + 10 * 1536 = 19456 bytes; a longer note still grows
  // the buffer.
  xml_.reserve(kBytesForaDosItens + kBytesPorItem * nota_.FindDataSet("H").RecordCount());
  cortes_ = &cortes;
  // NFe is not written here, but the reported paths begin with it, as in NFe/infNFe/ide.
  caminho_.assign(1, {"NFe"});
  registro_ = {};
  Escrever(leiaute::DocumentoNFe().inf_nfe);
  cortes_ = nullptr;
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
    // Text goes out, yet the answer is false: an element that holds nothing but markers is taken
    // back together with them.
    case Tipo::Marca: xml_.append("<").append(linha.tag).append("/>"); return false;
    case Tipo::UmDe: return EscreverAlternativa(linha);
    case Tipo::ParaCada: return EscreverRegistros(linha);
    // An earlier walk may have left the group at its end, where its fields would show no record.
    case Tipo::NoPrimeiro: Grupo(linha.grupo).First(); return EscreverFilhas(linha);
    case Tipo::Quando: return TemOCodigo(linha) && EscreverFilhas(linha);
    case Tipo::SeHouver: return AlgumPreenchido(linha) && EscreverFilhas(linha);
    case Tipo::SeFaltar: return !AlgumPreenchido(linha) && EscreverFilhas(linha);
  }
  return false;
}

bool RedatorXml::EscreverFilhas(const Linha& linha) {
  bool conteudo = false;
  // `|=` evaluates its right side each time; with `||` the rows after the first content would not
  // be written.
  for (const Linha& filha : linha.filhas) conteudo |= Escrever(filha);
  return conteudo;
}

bool RedatorXml::EscreverCampo(const Nome& nome) {
  const std::size_t inicio = xml_.size();
  const TXmlFieldNFe& campo = Campo(nome);
  campo.EscreverXml(xml_);
  if (xml_.size() == inicio) return false;
  // A field repeated without an element of its own, such as "refNFe_BB02", takes the record number
  // itself: the second of several is reported with [2].
  if (nota_.HaValoresCortados()) AnotarCorte(campo, {campo.Tag(), registro_.varios ? registro_.numero : 0});
  return true;
}

bool RedatorXml::EscreverCampos(const Linha& linha) {
  bool conteudo = false;
  for (const Nome& nome : linha.campos) conteudo |= EscreverCampo(nome);
  return conteudo;
}

bool RedatorXml::EscreverGrupoInteiro(const Linha& linha) {
  TXmlDataSetNFe& grupo = Grupo(linha.grupo);
  if (!linha.tag.empty()) grupo.TagXML = linha.tag;
  const Passo passo = Abrir(grupo.TagXML);
  const std::string texto = nota_.GerarXmlDataSet(grupo);
  xml_ += texto;
  if (texto.empty() || !nota_.HaValoresCortados()) return !texto.empty();

  // The group's text came in one piece, so its filled fields are gone through afterwards. Without
  // a tag they belong to the element already open, and no step is added.
  if (!passo.tag.empty()) caminho_.push_back(passo);
  for (const TXmlFieldNFe* campo : grupo.Campos()) {
    if (campo->Visible && !campo->IsNull()) AnotarCorte(*campo, {campo->Tag()});
  }
  if (!passo.tag.empty()) caminho_.pop_back();
  return true;
}

// The start tag goes out first, and is taken back when the element turns out to be absent.
bool RedatorXml::EscreverElemento(const Linha& linha) {
  const std::size_t inicio = xml_.size();
  // Cuts noted inside an element that is taken back must go with it, or they would point to text
  // that the note lacks.
  const std::size_t cortes_antes = cortes_->size();
  caminho_.push_back(Abrir(linha.tag));
  bool presente = linha.tipo == Tipo::Sempre;
  xml_.append("<").append(linha.tag);
  for (const Nome& atributo : linha.campos) {
    xml_ += ' ';
    presente |= EscreverCampo(atributo);
  }
  xml_ += '>';

  for (const Linha& filha : linha.filhas) {
    if (Escrever(filha)) {
      // Stopping here drops the element even if an attribute or an earlier child had content: a
      // forDia with its day but no quantity disappears. An Exigido row outside the package counts
      // as empty too.
      presente = true;
    } else if (filha.tipo == Tipo::Exigido) {
      presente = false;
      break;
    }
  }

  caminho_.pop_back();
  if (presente) {
    xml_.append("</").append(linha.tag).append(">");
  } else {
    xml_.resize(inicio);
    cortes_->resize(cortes_antes);
  }
  return presente;
}

bool RedatorXml::EscreverAlternativa(const Linha& linha) {
  const std::size_t inicio = xml_.size();
  for (const Linha& alternativa : linha.filhas) {
    const bool conteudo = Escrever(alternativa);
    // Judged by the growth of the buffer and not by the answer, so that a Marca, which answers
    // false, still ends the search.
    if (xml_.size() > inicio) return conteudo;
  }
  return false;
}

bool RedatorXml::EscreverRegistros(const Linha& linha) {
  TXmlDataSetNFe& grupo = Grupo(linha.grupo);
  bool conteudo = false;
  // Counting the records of a detail costs a walk of them, which only a cut value needs.
  const bool varios = nota_.HaValoresCortados() && grupo.RecordCount() > 1;
  int numero = 0;
  for (grupo.First(); !grupo.Eof(); grupo.Next()) {
    ++numero;
    for (const Linha& filha : linha.filhas) {
      // Set again for each child, because Abrir uses it up: both defensivo and guiaTransito of one
      // "ZF" record need the number.
      registro_ = {numero, varios};
      conteudo |= Escrever(filha);
    }
  }
  registro_ = {};
  return conteudo;
}

auto RedatorXml::Abrir(std::string_view tag) -> Passo {
  // Taking the number away keeps it off the elements nested deeper. A det is numbered even when it
  // is alone; a single vol is not.
  const Registro registro = std::exchange(registro_, {});
  return {tag, registro.varios || tag == "det" ? registro.numero : 0};
}

void RedatorXml::AnotarCorte(const TXmlFieldNFe& campo, const Passo& passo) {
  const std::size_t caracteres = nota_.CaracteresCortados(campo);
  if (caracteres == 0) return;
  std::string elemento;
  // Gives, for instance, NFe/infNFe/cana/forDia[2]/@dia. The note's place in the batch is left for
  // Salvar to fill in.
  for (const Passo& aberto : caminho_) elemento.append(Texto(aberto)).append("/");
  if (campo.TpNode != "elemento") elemento.append("@");
  elemento.append(Texto(passo));
  cortes_->push_back(
      {.elemento = std::move(elemento), .caracteres = caracteres, .maximo = campo.TamanhoMapeadoDataSet});
}

std::string RedatorXml::Texto(const Passo& passo) {
  return passo.numero == 0 ? std::string(passo.tag) : Concat(passo.tag, "[", std::to_string(passo.numero), "]");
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
  // A lookup that throws leaves the slot null, so the next use tries again.
  if (campo == nullptr) campo = &nota_.Campo(nome.texto);
  return *campo;
}

TXmlDataSetNFe& RedatorXml::Grupo(const Nome& nome) {
  TXmlDataSetNFe*& grupo = grupos_[nome.numero];
  if (grupo == nullptr) grupo = &nota_.FindDataSet(nome.texto);
  return *grupo;
}

}  // namespace kmr::nfe
