/*
 * Turns the words of a script line into calls on a note writer and records the values the saved
 * note should show. Preencher works recursively: it drops lines out of range, splits alternatives,
 * and hands plain words to Executar, which sends the lines of a named piece back to Preencher.
 * Assignments end in Atribuir, where escreve_ decides whether a field may be skipped and whether
 * its value is expected. The constructor opens the note, so filling follows it and Salvar comes
 * last.
 */
#include "tests/nfe/model/writers/Roteiro.h"

#include <algorithm>
#include <map>
#include <utility>

#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/model/writers/kmrNFeEscritores.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"
#include "tests/support/Judges.h"
#include "tests/support/Keys.h"

namespace kmr::test {
namespace {

using namespace platform;
using namespace nfe;

struct Trecho {
  std::string faixa;
  std::vector<std::string> linhas;
};

std::map<std::string, Trecho, std::less<>> LerTrechos() {
  const std::string texto = ReadFile(SourcePath("tests/nfe/model/writers/nota-completa.txt"));
  std::map<std::string, Trecho, std::less<>> trechos;
  // Stays valid while pieces are added, because a std::map doesn't move its elements. It is null
  // until the first heading, so the file must have a heading before any indented line.
  Trecho* atual = nullptr;
  for (std::string_view linha : SplitLines(texto)) {
    if (TrimView(linha).empty() || TrimView(linha).starts_with('#')) continue;
    if (!linha.starts_with(' ')) {
      const std::vector<std::string_view> titulo = Split(linha.substr(0, linha.find(':')), " ");
      atual = &trechos[std::string(titulo.back())];
      // "[006e-] produto: x" gives the range "[006e-]" and the name "produto". A heading without a
      // range gets "[-]", open at both ends.
      atual->faixa = titulo.size() > 1 ? titulo.front() : "[-]";
      linha.remove_prefix(linha.find(':') + 1);
    }
    atual->linhas.push_back(Trim(linha));
  }
  return trechos;
}

// The file is parsed once, on the first call, and the reference stays valid from then on. An
// unknown name makes at() throw.
const Trecho& TrechoChamado(std::string_view nome) {
  static const auto trechos = LerTrechos();
  return trechos.at(std::string(nome));
}

void AnotarValores(XmlNode elemento, std::vector<std::string>& valores) {
  for (const auto& [nome, valor] : elemento.Attributes()) valores.push_back(Concat(nome, "=", valor));
  // The text of an element with children is left out, so containers add just their attributes.
  if (!elemento.Child() && !elemento.Text().empty()) {
    valores.push_back(Concat(elemento.LocalName(), "=", elemento.Text()));
  }
  for (XmlNode filho : elemento.Children()) AnotarValores(filho, valores);
}

// That of the nearest later package with one for this layout, or else of the nearest earlier.
std::string EsquemaDe(TVersaoEsquema pacote, std::string_view leiaute) {
  std::string esquema;
  for (TVersaoEsquema vizinho : TodosOsPacotes()) {
    const std::string caminho = CorpusPath(Concat("schemas/", VersaoEsquemaToStr(vizinho), "/nfe_v", leiaute, ".xsd"));
    if (VersaoEsquemaToVersaoManual(vizinho) != VersaoEsquemaToVersaoManual(pacote) || !FileExists(caminho)) continue;
    // Packages come in ascending order, so each earlier match replaces the one before, until one
    // at or after pacote ends the search. With schemas for ordinals 3 and 5 of one manual, 4 gets
    // 5, and so does 6. Without a match the path stays empty.
    esquema = caminho;
    if (vizinho >= pacote) break;
  }
  return esquema;
}

}  // namespace

std::vector<TVersaoEsquema> TodosOsPacotes() {
  std::vector<TVersaoEsquema> pacotes;
  pacotes.reserve(kTotalVersoesEsquema);
  for (int ordinal = 0; ordinal < kTotalVersoesEsquema; ++ordinal)
    pacotes.push_back(static_cast<TVersaoEsquema>(ordinal));
  return pacotes;
}

testing::AssertionResult AssinadaPassaNoEsquema(std::string_view inf_nfe, TVersaoEsquema pacote) {
  const std::string nota = Concat("<NFe xmlns=\"", kNFeNamespace, "\">", inf_nfe, "</NFe>");
  return XmllintValidates(Signed(nota, Between(nota, "Id=\"", "\"")),
                          EsquemaDe(pacote, Between(nota, "versao=\"", "\"")));
}

std::string DicionarioDe(TVersaoEsquema pacote) {
  constexpr std::string_view kPastas[] = {"vm202a", "vm30", "vm40", "vm50", "vm50a", "vm60"};
  // The manual's ordinal is the index, so the folders must keep the order of TVersaoManual.
  const std::string_view pasta = kPastas[static_cast<int>(VersaoEsquemaToVersaoManual(pacote))];
  return StagePath(Concat("Templates/", pasta, "/Conversor/NFeDataSets.xml"));
}

std::vector<std::string> ValoresDe(XmlNode elemento) {
  std::vector<std::string> valores;
  AnotarValores(elemento, valores);
  return valores;
}

Roteiro::Roteiro(TVersaoEsquema pacote) : escritor_(CriarEscritor(pacote)) {
  escritor_->SetXMLDicionario(DicionarioDe(pacote));
  escritor_->Incluir();
}

Roteiro& Roteiro::Preencher(std::string_view linha) {
  if (linha.starts_with('[') && !Abrange(linha)) return *this;
  if (linha.starts_with('{')) {
    // Ranges nest by narrowing: inside a line that isn't expected, an inner range can't turn
    // escreve_ back on. The old value returns after the recursive call.
    const bool escreve = std::exchange(escreve_, escreve_ && Abrange(linha));
    Preencher(linha.substr(linha.find(' ') + 1));
    escreve_ = escreve;
    return *this;
  }
  const std::vector<std::string_view> palavras = Split(linha, " ");
  for (std::string_view palavra : palavras) {
    if (!Contains(palavra, "|")) continue;
    const std::string_view atribuicao = palavra.substr(0, palavra.find('=') + 1);
    // The first word with alternatives is expanded here and the recursion expands the next: "a=1|2
    // b=3|4" fills 1 3, 1 4, 2 3 and 2 4. A word without "=" is replaced whole.
    for (std::string_view valor : Split(palavra.substr(atribuicao.size()), "|")) {
      Preencher(ReplaceFirst(linha, palavra, Concat(atribuicao, valor)));
    }
    return *this;
  }
  for (std::string_view palavra : palavras) {
    if (!palavra.empty() && !palavra.starts_with('[')) Executar(palavra);
  }
  return *this;
}

std::string Roteiro::Salvar() {
  escritor_->Salvar();
  return escritor_->LoteNFe.back();
}

void Roteiro::Executar(std::string_view palavra) {
  if (palavra == "+item") {
    escritor_->IncluirItem();
    Atribuir("nItem_H02", std::to_string(++itens_));
  } else if (palavra.starts_with('+')) {
    if (!escreve_ && !TemOGrupo(palavra.substr(1))) return;
    escritor_->IncluirPart(palavra.substr(1));
  } else if (palavra.starts_with('$')) {
    const Trecho& trecho = TrechoChamado(palavra.substr(1));
    if (!Abrange(trecho.faixa)) return;
    for (const std::string& linha : trecho.linhas) Preencher(linha);
  } else if (const std::size_t igual = palavra.find('='); igual != kNotFound) {
    Atribuir(palavra.substr(0, igual), palavra.substr(igual + 1));
  } else {
    // Counts 1 to 99 and then starts at 1 again, never giving 0. A number is used up even if
    // Atribuir skips the field.
    numero_ = numero_ % 99 + 1;
    Atribuir(palavra, std::to_string(numero_));
  }
}

void Roteiro::Atribuir(std::string_view campo, std::string_view valor) {
  if (!escreve_ && !NoDicionario(campo)) return;
  escritor_->Campo(campo).SetAsString(valor);
  // "cUF_B02" set to 41 is recorded as "cUF=41", the form ValoresDe gives for the saved XML.
  if (escreve_) valores_.push_back(Concat(campo.substr(0, campo.find('_')), "=", valor));
}

bool Roteiro::TemOGrupo(std::string_view grupo) const {
  return std::ranges::any_of(escritor_->ListDataSets(), [&](const auto& dataset) { return dataset->Name() == grupo; });
}

bool Roteiro::NoDicionario(std::string_view campo) const {
  return std::ranges::any_of(escritor_->ListDataSets(),
                             [&](const auto& grupo) { return grupo->FindField(campo) != nullptr; });
}

bool Roteiro::Abrange(std::string_view faixa) const {
  // "[006e-008i2]" is compared as pl_006e to pl_008i2, both included. An open end stands for the
  // writer's own package, so that side always holds. The dash is required, since at(1) throws
  // without it.
  const std::vector<std::string_view> limites = Split(faixa.substr(1, faixa.find_first_of("]}") - 1), "-");
  const auto limite = [&](std::string_view nome) {
    return nome.empty() ? escritor_->VersaoEsquema() : StrToVersaoEsquema(Concat("pl_", nome));
  };
  return limite(limites.at(0)) <= escritor_->VersaoEsquema() && escritor_->VersaoEsquema() <= limite(limites.at(1));
}

}  // namespace kmr::test
