/*
 * Runs a text of commands and "name=value" lines against the reader's own datasets. Set the text
 * first with SetTXT or SetTexto; ConverterParaDataSets then prepares the datasets and takes each
 * line first as a command and, failing that, as a field assignment. A note must be saved or
 * cancelled before the next INCLUIR and before the end of the text.
 */
#include "nfe/src/model/converters/kmrNFeConvTXTDataSet.h"

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/model/converters/Arquivos.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

struct Comando {
  std::string_view nome;
  void (TkmrNFeDataSets::*acao)();
};

// These act directly on the datasets. INCLUIR is kept apart because it must first check for an
// unsaved note, and the PARTE commands because they take an argument.
constexpr Comando kComandosSemArgumento[] = {
    {"INCLUIRITEM", &TkmrNFeDataSets::IncluirItem},
    {"SALVARITEM", &TkmrNFeDataSets::SalvarItem},
    {"INCLUIRCOBRANCA", &TkmrNFeDataSets::IncluirCobranca},
    {"SALVARCOBRANCA", &TkmrNFeDataSets::SalvarCobranca},
    {"SALVAR", &TkmrNFeDataSets::Salvar},
    {"CANCELAR", &TkmrNFeDataSets::Cancelar},
};

void Atribuir(Field& campo, std::string_view valor) {
  if (valor.find('\t') == kNotFound) return campo.SetAsString(valor);
  campo.SetAsString(RemoveChars(valor, "\t"));
}

}  // namespace

void TkmrNFeConvTXTDataSet::SetTXT(std::string_view arquivo_ou_texto) {
  // Goes first because it throws on an empty text, which then leaves `txt_` as it was.
  SetTexto(TextoOuArquivo(arquivo_ou_texto));
  txt_ = arquivo_ou_texto;
}

void TkmrNFeConvTXTDataSet::SetTexto(std::string texto) {
  if (texto.empty()) throw EkmrNFeDataSetException("Conteúdo a ser convertido é inválido.", DiretorioLogErro);
  texto_ = std::move(texto);
}

TkmrNFeDataSets& TkmrNFeConvTXTDataSet::ConverterParaDataSets() {
  datasets_.Preparar(VersaoEsquema, XMLDicionario, DiretorioLogErro);

  const std::vector<std::string_view> linhas = SplitLines(WithoutBom(texto_));
  for (std::size_t numero = 0; numero < linhas.size(); ++numero) {
    const std::string_view linha = linhas[numero];
    const std::size_t igual = linha.find('=');
    const std::string_view nome = linha.substr(0, igual);
    // Splits at the first "=", so the value may hold others: "A_1=x=y" assigns "x=y" to "A_1".
    const std::string_view valor = igual == kNotFound ? "" : linha.substr(igual + 1);
    // Commands run outside the try, so their exceptions reach the caller as thrown, without the
    // line's number.
    if (linha.empty() || ExecutarComando(TrimView(nome), valor)) continue;
    try {
      Atribuir(datasets_.Campo(igual == kNotFound ? "" : nome), TrimView(valor));
    } catch (const Exception& erro) {
      // The failure may quote the name or the value again, so both it and the line are quoted in part.
      throw EkmrNFeConvTX2(Fmt("Não foi possível converter a Linha: [%s] %s\rErro: %s", std::to_string(numero),
                               Excerpt(linha), Excerpt(erro.Message(), 10 * kLongestExcerpt)),
                           DiretorioLogErro);
    }
  }
  // INCLUIR checks just the note before it, so the last one is checked here.
  ExigirNotaSalva();
  return datasets_;
}

bool TkmrNFeConvTXTDataSet::ExecutarComando(std::string_view comando, std::string_view argumento) {
  // No command name has an underscore, so this skips the comparisons below without missing one.
  if (comando.find('_') != kNotFound) return false;  // nearly every line names a field

  for (const auto& [nome, acao] : kComandosSemArgumento) {
    if (!SameText(comando, nome)) continue;
    (datasets_.*acao)();
    return true;
  }
  if (SameText(comando, "INCLUIR")) {
    ExigirNotaSalva();
    datasets_.Incluir();
  } else if (SameText(comando, "INCLUIRPARTE")) {
    datasets_.IncluirPart(argumento);
  } else if (SameText(comando, "SALVARPARTE")) {
    datasets_.SalvarPart(argumento);
  } else {
    return false;
  }
  return true;
}

void TkmrNFeConvTXTDataSet::ExigirNotaSalva() const {
  if (IsPending(datasets_.State())) throw EkmrNFeDataSetException("NFe não foi Salva.", DiretorioLogErro);
}

}  // namespace kmr::nfe
