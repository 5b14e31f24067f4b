#pragma once

// The text of a batch's result. For each note it holds, a line each:
//
//     Nota <Id>&kmrLoteDlmt;         after the first note, with the same marker in front
//     <the note's messages>
//     VALID&kmrDlmt;XML Válido       when the note is valid

#include <span>
#include <string>
#include <string_view>

#include "nfe/src/model/writers/Corte.h"

namespace kmr::service {

inline constexpr std::string_view kDelimitador = "&kmrDlmt;";              // ends a note in the engine's answer
inline constexpr std::string_view kDelimitadorHandle = "&kmrHandleDlmt;";  // comes before a note's fired rules there
inline constexpr std::string_view kDelimitadorLote = "&kmrLoteDlmt;";
inline constexpr std::string_view kMarcadorPipe = "%&pipe;%";  // stands for "|"; never left in a result
inline constexpr std::string_view kMarcaDeValidade = "VALID";
inline constexpr std::string_view kXmlValido = "XML Válido";

// Whether a line of a result is a note's label, whatever the Id, which may be missing or wrong in a faulty note.
bool LinhaDeRotulo(std::string_view linha);

// What a line of a note's messages is. An error line is never of the other two kinds, whatever words it holds.
bool LinhaDeErro(std::string_view linha);
bool LinhaDeRegra(std::string_view linha);
bool LinhaDeAlerta(std::string_view linha);

// Whether the messages have the whole line "XML Válido", in any case, and no error line.
bool NotaValida(std::string_view mensagens);

// The messages with their rule lines moved to the end, without repeats.
std::string SepararRegrasDeValidacao(std::string_view mensagens);

// Appends a note's lines to a result. The Id comes from the document, so it loses what could pass for a marker.
void AcrescentarNota(std::string& resultado, std::string_view id, std::string_view mensagens);

// The values that a conversion cut, as a text that a record can carry: a line for each, with its note's place.
std::string FalhasDosCortes(std::span<const nfe::TCorte> cortes);
// The engine's answer with those as schema failures of their notes.
std::string ComFalhasDaConversao(std::string_view resposta, std::string_view falhas);

}  // namespace kmr::service
