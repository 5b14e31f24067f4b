#pragma once

// The access key, and the other codes that carry a check digit.

#include <string>
#include <string_view>

#include "nfe/src/common/kmrNFeType.h"
#include "platform/runtime/Exception.h"

namespace kmr::nfe {

inline constexpr std::size_t kTamanhoChaveNFe = 44;

struct TkmrDecodeChaveNFe {
  std::string cUF, AAMM, CNPJ, Modelo, Serie, nNF, tpEmis, cNF, cDV;
};

// Before manual 4.0 a key has no tpEmis and a cNF of nine digits. Throws EkmrCheckParams unless it has 44 characters.
TkmrDecodeChaveNFe DecodeChaveNFe(std::string_view chave, TVersaoManual versao, std::string_view path_log = {});

// "2403" gives "2024-03-01".
std::string AAMMToData(std::string_view aamm);

// The key with its check digit. A CPF gets "000" in front; the document and the model are neither padded nor cut.
// The document is a number or has the form of a CNPJ (TemFormatoDeCNPJ). Throws EkmrNFeCheckParams, naming the bad
// part.
std::string MontarChaveNFe(std::string_view data_emissao, std::string_view cuf, std::string_view cnpj,
                           std::string_view modelo, std::string_view serie, std::string_view nnf,
                           std::string_view tp_emis, std::string_view cnf, std::string_view path_log = {});

// Throws what the two routines above throw.
bool ValidarDVChaveNFe(std::string_view chave, TVersaoManual versao, std::string_view path_log = {});

// Whether every character may stand where it stands in a key: a digit, or a capital within the first twelve characters
// of the CNPJ (characters 7 to 18), which may be alphanumeric since July 2026. True of the empty text; says nothing of
// the length or of the check digit.
bool TemAlfabetoDeChave(std::string_view texto);

// Whether the text is 44 characters of that alphabet, and so may also go into a file name.
bool TemFormatoDeChave(std::string_view texto);

// The 44 characters after "NFe" in the Id of the first infNFe that has one; empty when none does.
std::string ExtrairChaveNFe(std::string_view xml);
std::string ExtrairNRec(std::string_view xml);

// Whether the text is 15 letters and digits, as a receipt number is, and so may go into a file name.
bool TemFormatoDeRecibo(std::string_view texto);

// The key, once TemFormatoDeChave admits it. Every name of a file that a key gives, whether it was read from a log or
// given by a caller, is made of what this returns. Throws EkmrChaveNFeException, logged in path_log.
std::string_view ExigirChaveDeArquivo(std::string_view chave, std::string_view path_log = {});

// --- Check digits. A character that has no value throws platform::EConvertError.

// A digit counts itself, and a letter of either case the code of its capital minus 48.
int ValorCaractereDV(char32_t caractere);

// Weights run from 2 to `peso_maximo`, from the right.
std::string CalcularDVModulo11(std::string_view texto, int peso_maximo = 9, bool retornar_resto = false);

// A CNPJ of either form, by the rule in force since July 2026: twelve digits or capitals, then two check digits over
// the values above. One character repeated throughout is refused. Never throws.
bool ValidarCNPJAlfanumerico(std::string_view cnpj);

// Whether the text has the form of a CNPJ of either kind, twelve digits or capitals and then two digits, whatever its
// check digits say: a key or an identifier is built of any CNPJ of that form, and the note's rules judge its digits.
bool TemFormatoDeCNPJ(std::string_view cnpj);

// What a key or an identifier says of an issuer's document that can stand in neither.
platform::ExceptionMessage MensagemDeDocumentoInvalido(std::string_view documento);

// Both are true of the empty text.
bool ValidarGTIN(std::string_view gtin);
bool SomenteZeros(std::string_view texto);

// The IBGE code; the nine published exceptions pass whatever their last digit.
bool ValidarCodigoMunicipio(std::string_view codigo);
std::string CalcularDVMunicipio(std::string_view codigo);

// The contingency data code of the DANFE. Throws EkmrNFeCheckTXT when `cnpj` is neither a number nor a valid CNPJ.
std::string MontarCodBarraDadosNFe(std::string_view cuf, std::string_view tp_emis, std::string_view cnpj,
                                   std::string_view vnf, std::string_view icms_proprio, std::string_view icms_st,
                                   std::string_view dia, std::string_view path_log = {});

}  // namespace kmr::nfe
