#pragma once

// The layout and the day of issue of an input, by which the package that judges its notes is chosen. Both modes read
// them alike.

#include <string>
#include <string_view>

#include "platform/xml/Xml.h"
#include "service/utils/PacoteDaNota.h"

namespace kmr::service {

struct TEmissao {
  std::string versao;  // the layout version, such as "4.00"; empty when none is found
  std::string data;    // as written, yyyy-mm-dd at its start when it can be read
};

// Of a REC text, its first note's: the version of its record A, and the day of issue of its record B. A record may
// start the text as well as follow a line break. A note of layout 2.00 whose day cannot be read counts as issued on
// 2014-01-01.
TEmissao EmissaoDoRec(std::string_view rec);

// Of a TX2 text, its first note's: the version of versao_A02, without the blanks around it, as the converter drops
// them, and the day of dEmi_B09 or dhEmi_B09 up to its line's end. A note of layout 2.00 whose day cannot be read
// counts as issued on 2013-08-06.
TEmissao EmissaoDoTx2(std::string_view tx2);

// What fails a note whose day of issue cannot be read.
inline constexpr std::string_view kDataDeEmissaoInvalida = "Data de emissão vazia ou inválida.";

// What fails a TX2 or REC whose first note's day cannot be read: that day chooses the package that writes them all.
inline constexpr std::string_view kDataDaPrimeiraNotaInvalida =
    "Data de emissão vazia ou inválida. É a da nota 1 do arquivo, cujo dia escolhe o pacote que escreve todas as suas "
    "notas.";

// Of one note, its NFe element: the Id and layout of its infNFe, and its day of issue, dEmi where it has one and else
// dhEmi, both read from the tree, whatever blanks, attributes and line breaks their tags hold.
TNotaParaPacote NotaParaPacote(platform::XmlNode nfe);

// The day of issue of an XML input, by which the package of the batch is chosen: that of its first note whose day can
// be read, as NotaParaPacote reads it; empty when none can. A note whose day cannot be read fails alone.
std::string DiaDoXml(const platform::XmlDocument& arvore);

// `dia`, or `fixo` when `dia` cannot be read as a day: a note of layout 2.00 then counts as issued on a fixed day on
// which a package of its layout was in force, so that the schema, rather than the choice of its package, names what
// is wrong with its date.
std::string DiaLegivelOuFixo(std::string dia, std::string_view fixo);

}  // namespace kmr::service
