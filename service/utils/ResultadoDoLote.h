#pragma once

// The text of a batch's result. For each note it holds, a line each:
//
//     Nota <Id>&kmrLoteDlmt;         after the first note, with the same marker in front
//     <the note's messages>
//     VALID&kmrDlmt;XML Válido       when the note is valid
//
// The batch worker writes it (AcrescentarNota); the answers read it back (LerResultado) and show it, as JSON or as
// text, in kmrKestrumGUIUtils.cpp, which sorts a note's lines by the classes below.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/model/writers/Corte.h"
#include "service/utils/PacoteDaNota.h"

namespace kmr::service {

inline constexpr std::string_view kDelimitador = "&kmrDlmt;";              // ends a note in the engine's answer
inline constexpr std::string_view kDelimitadorHandle = "&kmrHandleDlmt;";  // comes before a note's fired rules there
inline constexpr std::string_view kDelimitadorLote = "&kmrLoteDlmt;";
inline constexpr std::string_view kMarcadorPipe = "%&pipe;%";  // stands for "|"; never left in a result
inline constexpr std::string_view kMarcaDeValidade = "VALID";
inline constexpr std::string_view kXmlValido = "XML Válido";

// Whether a line of a result is a note's label, whatever the Id, which may be missing or wrong in a faulty note.
bool LinhaDeRotulo(std::string_view linha);

// What a line of a note's messages is. An error line (a rejection or a schema failure, known by its start) is never of
// the other two kinds, whatever words it holds: a rejection that quotes "alerta" or "regra de validação" stays among
// the errors, rather than being moved behind the messages or shown as a mere warning or rule. A line that is both a
// rule and an alert is listed as a rule among a failed note's messages and as an alert among a valid note's: a failed
// note's lines are sorted by looking for a rule first, a valid note's by looking for an alert first.
bool LinhaDeErro(std::string_view linha);
bool LinhaDeRegra(std::string_view linha);
bool LinhaDeAlerta(std::string_view linha);

// Whether the messages have the whole line "XML Válido", in any case, and no error line. Holding the words is not
// enough: a stored rule's message or a rejection may quote them, and its note would pass for valid.
bool NotaValida(std::string_view mensagens);

// The messages with their rule lines moved to the end, without repeats.
std::string SepararRegrasDeValidacao(std::string_view mensagens);

// Appends a note's lines to a result. The Id comes from the document, so it loses what could pass for a marker.
void AcrescentarNota(std::string& resultado, std::string_view id, std::string_view mensagens);

// A note as LerResultado reads it back; the texts point into the result. A note is valid by its validity line alone,
// the "VALID" that ends its text before the first "&kmrDlmt;": a message that merely holds "VALID", such as
// "INVALIDO", neither makes it valid nor has a missing validity text read.
struct TNotaDoResultado {
  std::string_view rotulo;     // "Nota " and the Id
  std::string_view mensagens;  // of a valid note, followed by the "VALID" that starts its validity line
  bool valida = false;
  std::string validade;  // of a valid note: "XML Válido"
};

// The notes of a result, the reverse of AcrescentarNota; a label with no text after it is a note without messages.
// Only a message that holds "&kmrDlmt;" can cut a note's text otherwise: then its messages are the third piece, or
// the whole result, so that the answer shows every line of such a note rather than a part of one.
std::vector<TNotaDoResultado> LerResultado(std::string_view resultado);

// The elements of a request record that carry, from the input's identification to the batch's judgement, the
// failures found before the engine saw the notes, and whether its notes were written by one package, as those of a
// text are.
inline constexpr std::string_view kFalhasAntesDoMotor = "FalhasDaConversao";
inline constexpr std::string_view kNotasDeUmPacote = "NotasDeUmPacote";
inline constexpr std::string_view kForaDoUtf8Declarado = "ForaDoUtf8";  // whether its bytes were not UTF-8

// The tax authority's rejection of a document whose bytes are not UTF-8, which each of its notes gets.
inline constexpr std::string_view kForaDoUtf8 =
    "Rejeição[402]: XML da área de dados com codificação diferente de UTF-8";

// The failures that each fail one note alone, found before the engine saw the notes, as a text that a record can carry:
// a line for each, with its note's place. A failure with a code is the tax authority's rejection; one without, a
// schema failure.
std::string FalhasDasNotas(std::span<const nfe::TFalhaDaNota> falhas);
// Those of the values that a conversion cut, of the notes whose day of issue cannot be read (kDataDeEmissaoInvalida),
// and kForaDoUtf8 for each of that many notes.
std::string FalhasDosCortes(std::span<const nfe::TCorte> cortes);
std::string FalhasDasDatas(std::span<const TNotaParaPacote> notas);
std::string FalhasForaDoUtf8(std::size_t notas);
// The engine's answer with those as schema failures and rejections of their notes.
std::string ComFalhasDaConversao(std::string_view resposta, std::string_view falhas);

}  // namespace kmr::service
