// A tax-reform event read from a dataset or from TX2 text.

#include <algorithm>
#include <map>

#include "nfe/src/events/Classificadores.h"
#include "nfe/src/events/kinds/Grupos.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/dataset/DataSet.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;
using namespace eventos;

namespace {

// Both sources end in the same place: LerDataSet or LeitorTx2 gathers an EventoLido, whose header
// is keyed by these names, and ComoDados then presents it to Enviar. The names double as dataset
// columns and as the texts looked for in TX2 names.
constexpr std::string_view kSequencia = "SequenciaEvento";
constexpr std::string_view kIncluirParte = "INCLUIRPARTE";
constexpr std::string_view kTipoAutor = "tipoAutor";
constexpr std::string_view kAceitacao = "indAceitacao_P23";
constexpr std::string_view kProtocolo = "nProtEvento_P24";
constexpr std::string_view kPrevisao = "dPrevEntrega_P23";

constexpr std::string_view kCabecalho[] = {"idLote",           "ChaveNota",   "Orgao",    "DataHoraEvento",
                                           "VersaoAplicativo", "FusoHorario", kSequencia, kTipoAutor,
                                           kIncluirParte,      kAceitacao,    kProtocolo, kPrevisao};

struct Documento {
  std::string_view chave;
  std::string_view codigo;
  std::string_view extras[2];  // the header fields that a dataset needs only for this kind
};

// The first entry contained in the text wins, so CANCELAR must stay on top: "CANCELARE211128" also
// contains "E211128" and would otherwise be sent as the event it cancels.
constexpr Documento kDocumentos[] = {
    {"CANCELAR", "110001", {kProtocolo}},
    {"E211150", "211150"},
    {"E112110", "112110"},
    {"E211120", "211120", {kTipoAutor}},
    {"E212110", "212110", {kTipoAutor, kAceitacao}},
    {"E212120", "212120", {kTipoAutor, kAceitacao}},
    {"E211130", "211130"},
    {"E112130", "112130"},
    {"E211110", "211110"},
    {"E211124", "211124"},
    {"E211128", "211128", {kAceitacao}},
    {"E112140", "112140"},
    {"E211140", "211140"},
    {"E112150", "112150", {kPrevisao}},
    {"E112120", "112120", {kTipoAutor}},
};

// An unknown text gives an empty Documento, whose empty codigo is what Codigo() tests for.
Documento AcharDocumento(std::string_view texto) {
  const auto* achado =
      std::ranges::find_if(kDocumentos, [&](const Documento& d) { return ContainsText(texto, d.chave); });
  return achado == std::end(kDocumentos) ? Documento{} : *achado;
}

// The size of the list when the name contains none of them.
std::size_t PrimeiroContido(std::string_view nome, std::span<const std::string_view> lista) {
  return std::ranges::find_if(lista, [nome](std::string_view entrada) { return ContainsText(nome, entrada); }) -
         lista.begin();
}

// Returns the entry of the list, not the name that was read. The result can thus serve as a map
// key after the line of text is gone.
std::string_view EntradaContida(std::string_view nome, std::span<const std::string_view> lista) {
  const std::size_t indice = PrimeiroContido(nome, lista);
  return indice < lista.size() ? lista[indice] : "";
}

std::vector<std::string_view> CamposDosItens(std::string_view codigo) {
  const Grupo* grupo = GrupoDoEvento(codigo);
  return grupo ? grupo->Campos() : std::vector<std::string_view>();
}

struct EventoLido {
  void Guardar(std::string_view campo, std::string_view valor) {
    cabecalho[campo] = valor;
    // The cancelled code is derived from documento at this moment, so documento has to be set
    // before the protocol is stored.
    if (campo == kProtocolo) tp_evento_cancelado = ReplaceAllText(documento, "CANCELARE", "");
  }

  std::string_view Codigo() const {
    const std::string_view codigo = TipoDocumentoEvento(documento);
    if (codigo.empty()) throw Exception(Fmt(R"(Documento "%s" não é um evento conhecido ou implementado.)", documento));
    return codigo;
  }

  // Views this object's texts.
  Dados ComoDados() {
    // The brackets add an empty text for a header field that was not read, which is why this
    // method isn't const. A missing or unreadable sequence becomes 1. The EventoLido must outlive
    // the result.
    return {.id_lote = cabecalho["idLote"],
            .chave = cabecalho["ChaveNota"],
            .orgao = cabecalho["Orgao"],
            .orgao_autor = cabecalho["Orgao"],
            .data_hora = cabecalho["DataHoraEvento"],
            .fuso = cabecalho["FusoHorario"],
            .sequencia = TryStrToInt(cabecalho[kSequencia]).value_or(1),
            .versao_aplicativo = cabecalho["VersaoAplicativo"],
            .tp_autor = cabecalho[kTipoAutor],
            .protocolo = cabecalho[kProtocolo],
            .ind_aceitacao = cabecalho[kAceitacao],
            .data_prevista = cabecalho[kPrevisao],
            .tp_evento_cancelado = tp_evento_cancelado,
            .itens = itens[Codigo()]};
  }

  std::string documento;
  std::string tp_evento_cancelado;
  std::map<std::string_view, std::string> cabecalho;
  // Rows filed under another kind's code stay here unsent, as ComoDados picks those of Codigo()
  // alone.
  std::map<std::string_view, std::vector<Item>> itens;  // by the code of their kind
};

// The first row holds the header and each later row one item: three rows make one header and two
// items.
EventoLido LerDataSet(DataSet& dataset) {
  const auto valor = [&dataset](std::string_view campo) { return dataset.FieldByName(campo).AsString(); };
  dataset.First();
  EventoLido evento{.documento = valor("Documento")};
  for (const auto* campo : {"idLote", "ChaveNota", "Orgao", "DataHoraEvento", "VersaoAplicativo", "FusoHorario"}) {
    evento.Guardar(campo, valor(campo));
  }
  evento.Guardar(kSequencia, std::to_string(dataset.FieldByName(kSequencia).AsInteger()));
  const Documento documento = AcharDocumento(evento.documento);
  for (const std::string_view campo : documento.extras) {
    // Unused places in extras are empty and name no column.
    if (!campo.empty()) evento.Guardar(campo, valor(campo));
  }
  const std::vector<std::string_view> campos = CamposDosItens(documento.codigo);
  for (dataset.Next(); !dataset.Eof(); dataset.Next()) {
    // Values follow the order of campos, the same order by position that the named senders have to
    // keep.
    Item& item = evento.itens[documento.codigo].emplace_back();
    for (const std::string_view campo : campos) item.push_back(valor(campo));
  }
  return evento;
}

class LeitorTx2 {
 public:
  // Serves a single reading, since the result is moved out of the member at the end.
  EventoLido Ler(std::string_view texto) {
    for (const std::string_view linha : SplitLines(texto)) {
      const std::size_t igual = linha.find('=');
      // A line without "=" is skipped, so the block markers need one as well. The cut is at the
      // first "=", and a value may contain more of them.
      if (igual == kNotFound) continue;
      const std::string_view nome = linha.substr(0, igual);
      const std::string_view valor = linha.substr(igual + 1);
      if (em_bloco_) {
        LerDoBloco(nome, valor);
      } else {
        LerDoCabecalho(nome, valor);
      }
    }
    return std::move(evento_);
  }

 private:
  void LerDoCabecalho(std::string_view nome, std::string_view valor) {
    if (SameText(nome, "Documento")) evento_.documento = valor;
    const std::string_view campo = CampoCabecalhoEvento(nome);
    // An unknown name gives an empty field, and its value lands under an empty key that ComoDados
    // doesn't read.
    if (campo != kIncluirParte) return evento_.Guardar(campo, valor);
    em_bloco_ = true;
    // Some groups are recognised only together with documento, so its line has to come before the
    // block.
    grupo_ = GrupoItemEvento(valor, evento_.documento);
    campos_ = CamposDosItens(grupo_);
    // The item starts with one empty text per field. Lines may then come in any order, and a field
    // not given stays empty at its index.
    item_ = Item(campos_.size());
  }

  void LerDoBloco(std::string_view nome, std::string_view valor) {
    if (SameText(nome, "SALVARPARTE")) {
      // An item counts from here on; a block that isn't closed is dropped.
      evento_.itens[grupo_].push_back(item_);
      em_bloco_ = false;
    } else if (const std::size_t indice = PrimeiroContido(nome, campos_); indice < campos_.size()) {
      item_[indice] = valor;
    }
  }

  EventoLido evento_;
  bool em_bloco_ = false;
  std::string_view grupo_;
  std::vector<std::string_view> campos_;
  Item item_;
};

}  // namespace

std::string_view CampoCabecalhoEvento(std::string_view nome) { return EntradaContida(nome, kCabecalho); }

std::string_view TipoDocumentoEvento(std::string_view documento) { return AcharDocumento(documento).codigo; }

std::string_view GrupoItemEvento(std::string_view nome, std::string_view documento) {
  for (const Grupo& grupo : Grupos()) {
    // When exige_documento is set, the block name alone doesn't decide: for code 211110 the
    // document must be exactly "E211110".
    if (ContainsText(nome, grupo.bloco) && (!grupo.exige_documento || documento == Concat("E", grupo.codigo))) {
      return grupo.codigo;
    }
  }
  return {};
}

std::string_view CampoItemEvento(std::string_view codigo, std::string_view nome) {
  return EntradaContida(nome, CamposDosItens(codigo));
}

std::string TkmrNFeEventos::EnviarEventosDataSet(DataSet* dataset) {
  // The null test comes first, so that IsEmpty isn't called through a null pointer.
  if (dataset == nullptr || dataset->IsEmpty()) throw Exception("O DataSet fornecido é nulo ou está vazio.");
  // Kept in a named variable because the Dados passed to Enviar views its texts.
  EventoLido evento = LerDataSet(*dataset);
  return Enviar(evento.Codigo(), evento.ComoDados());
}

std::string TkmrNFeEventos::EnviarEventosTX2(Texto evento_tx2) {
  // The reader is a temporary; the event moved out of it owns its texts and stays valid during
  // Enviar.
  EventoLido evento = LeitorTx2().Ler(evento_tx2);
  return Enviar(evento.Codigo(), evento.ComoDados());
}

}  // namespace kmr::nfe
