#include "nfe/src/model/converters/kmrNFeRecToDs.h"

#include <algorithm>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/model/converters/Arquivos.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

// What a record does to the repeating parts before its values are stored.
struct AcaoDeRegistro {
  std::string_view id;
  std::string_view salva = {};
  std::string_view inclui = {};
};

constexpr AcaoDeRegistro kAcoes[] = {
    {.id = "B13", .salva = "NREF", .inclui = "NREF"},
    {.id = "B14", .salva = "NREF", .inclui = "NREF"},
    {.id = "B20A", .salva = "NREF", .inclui = "NREF"},
    {.id = "B20B", .salva = "NREF", .inclui = "NREF"},
    {.id = "B20I", .salva = "NREF", .inclui = "NREF"},
    {.id = "B20J", .salva = "NREF", .inclui = "NREF"},
    {.id = "BA02", .salva = "NREF", .inclui = "NREF"},
    {.id = "BA03", .salva = "NREF", .inclui = "NREF"},
    {.id = "BA10", .salva = "NREF", .inclui = "NREF"},
    {.id = "BA19", .salva = "NREF", .inclui = "NREF"},
    {.id = "BA20", .salva = "NREF", .inclui = "NREF"},
    {.id = "C", .salva = "NREF"},
    {.id = "GA02", .inclui = "AUTXML"},
    {.id = "GA03", .inclui = "AUTXML"},
    {.id = "I05A", .inclui = "NVE"},
    {.id = "I05G", .inclui = "I05G"},
    {.id = "I18", .inclui = "DI"},
    {.id = "I25", .inclui = "ADI"},
    {.id = "I50", .salva = "DETEXPORT", .inclui = "DETEXPORT"},
    {.id = "I52", .inclui = "EXPORTIND"},
    {.id = "I80", .inclui = "I80"},
    {.id = "K", .inclui = "K"},
    {.id = "L", .inclui = "L"},
    {.id = "L01", .inclui = "L1"},
    {.id = "LA18", .inclui = "LA18"},
    {.id = "M", .salva = "EXPORTIND"},
    {.id = "M", .salva = "DETEXPORT"},
    {.id = "X22", .inclui = "REBOQUE"},
    {.id = "X26", .inclui = "VOL"},
    {.id = "X33", .inclui = "LACRE"},
    {.id = "Y07", .inclui = "DUP"},
    {.id = "YA", .inclui = "YA"},
    {.id = "Z04", .inclui = "OBSCONT"},
    {.id = "Z07", .inclui = "OBSFISCO"},
    {.id = "Z10", .inclui = "PROCREF"},
    {.id = "ZC01", .inclui = "CANA"},
    {.id = "ZC04", .inclui = "FORDIA"},
    {.id = "ZC10", .inclui = "DEDUC"},
};

void SalvarNotaAberta(TkmrNFeDataSets& datasets) {
  if (datasets.State() == TDataSetState::dsInsert) datasets.Salvar();
}

void AbrirRegistro(TkmrNFeDataSets& datasets, std::string_view id) {
  if (id == "A") {
    SalvarNotaAberta(datasets);
    datasets.Incluir();
  } else if (id == "H") {
    datasets.IncluirItem();
  } else if (id == "W") {
    datasets.SalvarItem();
  }
  for (const AcaoDeRegistro& acao : kAcoes) {
    if (acao.id != id) continue;
    if (!acao.salva.empty()) datasets.SalvarPart(acao.salva);
    if (!acao.inclui.empty()) datasets.IncluirPart(acao.inclui);
  }
}

// The carrier's record ends in town and state, but some issuers send the state first. No town has two letters.
void OrdenarMunicipioEUf(std::vector<TRecElements>& transportador) {
  constexpr std::size_t kMunicipio = 3;
  constexpr std::size_t kUf = 4;
  if (transportador.size() > kUf && transportador[kMunicipio].Value.size() == 2 &&
      transportador[kUf].Value.size() > 2) {
    std::swap(transportador[kMunicipio].Value, transportador[kUf].Value);
  }
}

}  // namespace

void TkmrRecParser::SetREC(std::string_view arquivo_ou_texto) { SetTexto(TextoOuArquivo(arquivo_ou_texto)); }

void TkmrRecParser::Execute() const {
  std::vector<TRecElements> valores;
  for (std::string_view linha : SplitLines(WithoutBom(rec_))) {
    linha = TrimView(linha);
    if (linha.empty()) continue;
    if (linha.ends_with('|')) linha.remove_suffix(1);

    const std::vector<std::string_view> partes = Split(linha, "|");
    const std::string id = UpperCase(partes.front());
    valores.clear();
    for (std::size_t i = 1; i < partes.size(); ++i) {
      valores.push_back({id, static_cast<int>(i) + 1, TrimView(partes[i])});
    }
    if (id == "X03") OrdenarMunicipioEUf(valores);
    if (OnGroupSelected) OnGroupSelected(id, valores);
  }
}

void TkmrNFeRecToDs::Converter(TkmrNFeDataSets& datasets) {
  ErrorList.clear();
  SemCampo sem_campo;
  parser_.OnGroupSelected = [&](std::string_view id, std::span<const TRecElements> valores) {
    LerRegistro(datasets, id, valores, sem_campo);
  };
  try {
    parser_.Execute();
    SalvarNotaAberta(datasets);
  } catch (...) {
    Relatar(sem_campo, datasets.DiretorioLogErro());
    throw;
  }
  Relatar(sem_campo, datasets.DiretorioLogErro());
}

std::string TkmrNFeRecToDs::ConverterXML() {
  TkmrNFeDataSets datasets;
  datasets.Preparar(VersaoEsquema, XMLDicionario, DiretorioLogErro);
  Converter(datasets);
  return datasets.TextoDoLote();
}

void TkmrNFeRecToDs::LerRegistro(TkmrNFeDataSets& datasets, std::string_view id, std::span<const TRecElements> valores,
                                 SemCampo& sem_campo) {
  if (std::ranges::any_of(IgnoreList, [id](const std::string& ignorado) { return SameText(ignorado, id); })) return;

  AbrirRegistro(datasets, id);
  for (const TRecElements& valor : valores) {
    TXmlFieldNFe* const achado = datasets.CampoRec(id, valor.Index);
    if (achado == nullptr) {
      if (sem_campo.quantos++ == 0) sem_campo = {.quantos = 1, .grupo = std::string(id), .posicao = valor.Index};
      continue;
    }
    try {
      TXmlFieldNFe& campo = *achado;
      if (campo.PermiteEscapar) {
        campo.SetAsString(valor.Value);
      } else {
        campo.SetAsString(EscaparValor(valor.Value));
      }
    } catch (const Exception& erro) {
      ErrorList.push_back(Format("EXCEPTION, %s, %s", erro.ClassName(), erro.Message()));
    }
  }
}

// One line for all, however many: a text may hold millions of values.
void TkmrNFeRecToDs::Relatar(const SemCampo& sem_campo, std::string_view diretorio_log_erro) {
  if (sem_campo.quantos == 0) return;
  const std::string primeiro = SemCampoRec(sem_campo.grupo, sem_campo.posicao);
  const EkmrDataSetFieldNotFoundException erro(sem_campo.quantos == 1 ? primeiro
                                                                      : Format("%s, e para outros %d valores", primeiro,
                                                                               static_cast<int>(sem_campo.quantos - 1)),
                                               diretorio_log_erro);
  ErrorList.push_back(Format("EXCEPTION, %s, %s", erro.ClassName(), erro.Message()));
}

}  // namespace kmr::nfe
