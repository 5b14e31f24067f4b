/*
 * Converts text lines of "|"-ended values to XML, pairing the lines of each block with the lines
 * of that block's dictionary, which name the columns. Conversao gathers one note at a time in
 * `nota_`, with placeholders for the key and its check digit, and records the key's parts as they
 * pass. Closing a note computes the key, fills the placeholders and moves the text to `lote_`.
 * GeraNFs_Random uses the same path: it sets the recorded values that the template refers to, then
 * converts the template once per note.
 */
#include "nfe/src/model/converters/kmrNFeConvDic.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/utils/ChaveAcesso.h"
#include "nfe/src/common/utils/Texto.h"
#include "nfe/src/model/converters/Arquivos.h"
#include "nfe/src/model/engine/kmrXmlFieldNFe.h"
#include "platform/runtime/Cache.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"

namespace kmr::nfe {

using namespace platform;

namespace {

constexpr std::string_view kCabecalho = "C|";
constexpr std::string_view kDetalhe = "D|";
constexpr std::string_view kRodape = "R|";

// In the order of their lines in the detail dictionary.
constexpr std::string_view kVariantesDeIcms[] = {"ICMS00", "ICMS10", "ICMS20", "ICMS30", "ICMS40",
                                                 "ICMS51", "ICMS60", "ICMS70", "ICMS90"};

// Stand-ins for what only the whole note decides. No value can hold them, since its brackets are escaped.
constexpr std::string_view kInfNFeSemChave = "<infNFe Id=***** >";
constexpr std::string_view kDigitoSemChave = "<cDV>***</cDV>";

// The columns of each line of a block's dictionary; line 0 stands for the block's marker.
struct DicionarioDeBloco {
  std::vector<std::vector<std::string>> linhas;

  std::size_t LinhaDoPis() const {
    const auto eh_pis = [](const auto& colunas) { return !colunas.empty() && colunas.front().starts_with("PIS"); };
    // Gives linhas.size() when no line starts with "PIS"; the bounds check in LerDados then
    // refuses the next data line.
    return static_cast<std::size_t>(std::ranges::find_if(linhas, eh_pis) - linhas.begin());
  }
};

// Each value is ended by "|"; what follows the last is ignored.
std::vector<std::string_view> Valores(std::string_view linha) {
  // "a|b|" splits into "a", "b" and an empty tail, and dropping the tail leaves two values. For
  // the same reason "a|b" has one value.
  std::vector<std::string_view> valores = Split(linha, "|");
  valores.pop_back();
  return valores;
}

std::shared_ptr<const DicionarioDeBloco> LerDicionario(const SourceFile& arquivo) {
  auto dicionario = std::make_shared<DicionarioDeBloco>();
  const std::string texto = DecodeMarkedOrAnsi(arquivo.content);
  for (const std::string_view linha : SplitLines(texto)) {
    const std::vector<std::string_view> colunas = Valores(linha);
    // Copies the columns into strings, since the views point into `texto`, which ends with this
    // function.
    dicionario->linhas.emplace_back(colunas.begin(), colunas.end());
  }
  return dicionario;
}

// "ide" or "/ide".
bool EhTag(std::string_view texto) {
  if (texto.starts_with('/')) texto.remove_prefix(1);
  return IsLettersAndDigits(texto) && IsLetter(texto.front());
}

}  // namespace

// One pass over one file.
class TkmrNFeConvDic::Conversao {
 public:
  Conversao(TkmrNFeConvDic& conversor, std::string_view versao) : conversor_(conversor), versao_(versao) {}

  std::string Converter(std::string_view texto) {
    for (const std::string_view linha : SplitLines(texto)) {
      // An empty line gives an empty marker and goes to AbrirBloco like the others. Any other line
      // that does not start with a marker is data.
      const std::string_view tipo = linha.substr(0, 2);
      if (IsOneOf(tipo, {kCabecalho, kDetalhe, kRodape, ""})) {
        AbrirBloco(tipo);
      } else {
        LerDados(linha);
      }
    }
    // A file must not stop inside a note, nor lack one.
    if (!bloco_.empty() || nota_.empty()) ConferirOrdem("");
    // Notes are closed by the "C|" of the next one, so the last has to be closed here.
    FecharNota();
    return std::move(lote_);
  }

 private:
  [[noreturn]] void Falhar(const ExceptionMessage& mensagem) const {
    throw EkmrNFeCheckTXT(mensagem, conversor_.DiretorioLogErro);
  }

  std::string& Registrado(std::string_view coluna) { return conversor_.registrados_[std::string(coluna)]; }

  // Checks the step from the current block to `tipo`. C must come first, D must follow C, and D
  // may be followed by D or R. An empty line is accepted after R alone, and then just C may follow
  // it.
  void ConferirOrdem(std::string_view tipo) {
    if (bloco_.empty() && tipo.empty()) Falhar("Não é permitido iniciar Linha sem Caracter válido.");
    if (bloco_.empty() && tipo != kCabecalho) Falhar("O Arquivo deve ser iniciado com cabecalho - C.");
    if (bloco_ == kCabecalho && tipo != kDetalhe) {
      Falhar("O Cabecalho deve possuir pelo menos um registro de detalhe - D.");
    }
    if (bloco_ == kDetalhe && tipo != kDetalhe && tipo != kRodape) {
      Falhar(Fmt("A NF: %s não foi finalizada com o registro de Rodape - R", Registrado("nNF")));
    }
  }

  void AbrirBloco(std::string_view tipo) {
    ConferirOrdem(tipo);
    // Must run before the new header's lines arrive, or two notes would share one text and one
    // key. At the first "C|" there is nothing gathered and FecharNota returns at once.
    if (tipo == kCabecalho) FecharNota();
    // A second "D|" in a row, for the next item, keeps the dictionary loaded and just restarts the
    // line count.
    if (tipo != bloco_) CarregarDicionario(tipo);
    bloco_ = tipo;
    linha_do_dicionario_ = 1;
  }

  void CarregarDicionario(std::string_view tipo) {
    // After an empty line no dictionary is left, which makes LerDados refuse data until a block
    // opens.
    dicionario_.reset();
    if (tipo.empty()) return;
    const std::string_view nome = tipo == kCabecalho ? "dicCabecalho.txt"
                                  : tipo == kDetalhe ? "dicDetalhe.txt"
                                                     : "dicRodape.txt";
    try {
      const std::string caminho = CaminhoNoConversor(conversor_.diretorio_templates_, nome);
      dicionario_ = CachedFromFile<DicionarioDeBloco>(caminho, LerDicionario);
    } catch (const Exception&) {
      Falhar(Fmt("Não foi possível carregar o dicionário para o layout %s", tipo));
    }
  }

  void LerDados(std::string_view linha) {
    if (!dicionario_ || dicionario_->linhas.empty()) {
      Falhar("Arquivo TXT inválido. Não foi possível identificar início de Bloco (C/D/R).");
    }
    const auto* variante = std::ranges::find(kVariantesDeIcms, linha.substr(0, 6));
    const bool eh_icms = variante != std::end(kVariantesDeIcms);
    if (eh_icms) linha_do_dicionario_ += static_cast<std::size_t>(variante - kVariantesDeIcms);
    // Has to follow the jump above, which can pass the end of the dictionary.
    if (linha_do_dicionario_ >= dicionario_->linhas.size()) {
      Falhar(Fmt("%s\rO dicionário do bloco %s não descreve esta linha.", linha, bloco_));
    }

    const std::vector<std::string>& colunas = dicionario_->linhas[linha_do_dicionario_];
    const std::vector<std::string_view> valores = Valores(linha);
    if (valores.size() != colunas.size()) {
      Falhar(Fmt("%s\rPossui %d.\rQuando deveria ter: %d", linha, valores.size(), colunas.size()));
    }
    for (std::size_t i = 0; i < valores.size(); ++i) Escrever(colunas[i], valores[i]);
    // An item has one of the variants, so the lines of the others are skipped by going straight to
    // PIS.
    linha_do_dicionario_ = eh_icms ? dicionario_->LinhaDoPis() : linha_do_dicionario_ + 1;
  }

  void Escrever(std::string_view coluna, std::string_view valor) {
    if (Contains(coluna, "*")) {
      // Drops the last character, so the "*" must stand at the end of the column.
      coluna.remove_suffix(1);
      nota_ += coluna == "infNFe Id" ? Concat(kInfNFeSemChave) : Concat("<", coluna, "=\"", EscaparValor(valor), "\">");
    } else if (coluna == "cDV") {
      // The digit in the file is ignored, because FecharNota takes it from the computed key.
      nota_ += kDigitoSemChave;
    } else if (coluna == "??" || coluna == "/??") {
      if (valor.empty()) return;
      if (!EhTag(valor)) Falhar(Fmt("O valor %s não é um nome de tag.", valor));
      nota_ += Concat("<", valor, ">");
    } else {
      const std::string texto = Expandir(valor);
      EscreverElemento(coluna, texto);
      // Runs for empty values too, so an empty tpEmis replaces the one of the note before. It
      // records the text unescaped, as the key needs it.
      Registrar(coluna, texto);
    }
  }

  // Replaces just "%CNPJ", "%UF" and "%nNF" by their recorded values, with "%UF" read from cUF.
  // Other texts that start with "%" stay as they are.
  std::string Expandir(std::string_view valor) {
    if (!valor.starts_with('%')) return std::string(valor);
    const std::string_view coluna = valor == "%UF" ? "cUF" : valor.substr(1);
    return IsOneOf(valor, {"%CNPJ", "%UF", "%nNF"}) ? Registrado(coluna) : std::string(valor);
  }

  void EscreverElemento(std::string_view coluna, std::string_view valor) {
    if (valor.empty()) return;
    // A value equal to its column opens a structure, so "ide" in column "ide" gives <ide>, and
    // "/ide" closes it. Other values become the content of an element.
    const bool eh_estrutura = valor == coluna || (valor.starts_with('/') && EhTag(valor));
    nota_ += eh_estrutura ? Concat("<", valor, ">") : MontarTag(coluna, EscaparValor(valor));
  }

  void Registrar(std::string_view coluna, std::string_view valor) {
    // The recipient has a CNPJ as well. From the "dest" column on, cUF and CNPJ are no longer
    // recorded, so the key keeps the issuer's.
    if (coluna == "dest") no_emitente_ = false;
    const bool do_emitente = no_emitente_ && IsOneOf(coluna, {"cUF", "CNPJ"});
    if (do_emitente || IsOneOf(coluna, {"mod", "serie", "cNF", "nNF", "tpEmis"})) Registrado(coluna) = valor;
    // Both names of the issue date share one entry, the one that FecharNota reads.
    if (IsOneOf(coluna, {"dEmi", "dhEmi"})) Registrado("dEmi") = valor;
  }

  void FecharNota() {
    if (nota_.empty()) return;
    // The reference survives the calls below even when they insert entries, since std::map does
    // not move its elements. An empty value counts as "1" in the key.
    const std::string& tp_emis = Registrado("tpEmis");
    const std::string chave = MontarChaveNFe(
        Registrado("dEmi"), Registrado("cUF"), Registrado("CNPJ"), Registrado("mod"), Registrado("serie"),
        Registrado("nNF"), tp_emis.empty() ? "1" : tp_emis, Registrado("cNF"), conversor_.DiretorioLogErro);
    const std::string inf_nfe =
        Format(R"(<infNFe Id="NFe%s" versao="%s" >)", EscaparValor(chave), EscaparValor(versao_));
    const std::string digito = MontarTag("cDV", RightStr(chave, 1));
    lote_ += ReplaceEach(nota_, {{kInfNFeSemChave, inf_nfe}, {kDigitoSemChave, digito}});
    nota_.clear();
    // The next note starts with its issuer again. `registrados_` is not cleared, so a part that
    // the next note does not give keeps its last value.
    no_emitente_ = true;
  }

  TkmrNFeConvDic& conversor_;
  // This and `bloco_` are views, so the caller's version and the text being converted must outlive
  // the object.
  std::string_view versao_;
  std::string_view bloco_;  // the marker of the current block; empty at the start and after an empty line
  std::shared_ptr<const DicionarioDeBloco> dicionario_;
  std::size_t linha_do_dicionario_ = 0;
  bool no_emitente_ = true;
  std::string nota_;
  std::string lote_;
};

void TkmrNFeConvDic::SetDiretorioTemplates(std::string_view pasta) {
  // CaminhoNoConversor joins without a separator and relies on this one.
  diretorio_templates_ = WithTrailingSeparator(pasta);
}

std::string TkmrNFeConvDic::Converter(std::string_view versao) {
  // The decoded text is a temporary that lives to the end of this statement, as long as the views
  // inside Conversao need it.
  return Conversao(*this, versao).Converter(DecodeMarkedOrAnsi(ReadFile(Arquivo)));
}

std::string TkmrNFeConvDic::GeraNFs_Random(int qtde, std::string_view uf, std::string_view cnpj,
                                           std::string_view versao) {
  if (qtde < 1) throw EkmrNFeCheckTXT("Quantidade de Nfs Inválido ", DiretorioLogErro);
  const std::optional<int> codigo_da_uf = TryStrToInt(uf);
  if (!codigo_da_uf) throw EkmrNFeCheckTXT("Valor para UF inválido. ", DiretorioLogErro);
  if (Length(cnpj) != 14) throw EkmrNFeCheckTXT("CNPJ deve conter 14 dígitos. ", DiretorioLogErro);

  // Stores the parsed number rather than the text, so "035" is recorded as "35".
  registrados_["cUF"] = std::to_string(*codigo_da_uf);
  registrados_["CNPJ"] = cnpj;
  // Replaces the caller's Arquivo, which still names the template after the return.
  Arquivo = TemplateDoConversor(diretorio_templates_, "template.txt", DiretorioLogErro);

  std::mt19937 gerador(std::random_device{}());
  std::uniform_int_distribution<int> numero(1, 9'999'998);  // the schema has no note 0
  std::string notas;
  for (int i = 0; i < qtde; ++i) {
    // Set before each conversion, which picks it up through "%nNF". The numbers are drawn
    // independently, so two notes may get the same one.
    registrados_["nNF"] = std::to_string(numero(gerador));
    notas += Converter(versao);
  }
  return notas;
}

}  // namespace kmr::nfe
