#include "nfe/src/common/utils/ChaveAcesso.h"

#include <algorithm>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/utils/Texto.h"
#include "platform/runtime/CheckDigits.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

struct PartesDaChave {
  std::string_view data_emissao, cuf, documento, modelo, serie, nnf, tp_emis, cnf;
};

std::string ComZeros(std::string_view texto, std::size_t tamanho) { return PadLeft(texto, tamanho, '0'); }

std::string ComDigito(const std::string& texto) { return texto + CalcularDVModulo11(texto); }

int DigitoEm(std::string_view texto, std::size_t posicao) {
  return StrToInt(Copy(texto, static_cast<std::ptrdiff_t>(posicao), 1));
}

int ComplementoDeDez(int soma) { return (10 - soma % 10) % 10; }

void ConferirTamanhos(const PartesDaChave& partes, std::string_view path_log) {
  if (Length(partes.cnf) > 8) {
    throw EkmrCheckParams(
        Fmt("O Código da nota(cNF) \"%s\", excede o máximo de 8 dígitos (Manual 4.01)", Excerpt(partes.cnf)), path_log);
  }
  if (Length(partes.serie) > 3) throw EkmrCheckParams("A série não pode ser maior que 999", path_log);
  if (Length(partes.tp_emis) != 1) {
    throw EkmrCheckParams(Fmt("O valor do tipo de emissão(tpEmis) \"%s\" é inesperado.", Excerpt(partes.tp_emis)),
                          path_log);
  }
  if (const std::size_t tamanho = Length(partes.data_emissao); tamanho != 10 && tamanho != 25) {
    throw EkmrNFeCheckParams(Fmt("%s Data de Emissão no Formato inválido.Utilizar YYYY-MM-DD para NF-e 2.0 ou "
                                 "YYYY-MM-DDTHH:mm:ssTZD para NF-e 3.10 e 4.00",
                                 partes.data_emissao),
                             path_log);
  }
  if (IsOneOf("", {partes.cuf, partes.documento, partes.modelo, partes.nnf, partes.cnf})) {
    throw EkmrNFeCheckParams(Fmt("Os Campos: Código da UF Emitente = %s \r"
                                 "CNPJ/CPF do Emitente = %s \r"
                                 "Código do Modelo do Documento Fiscal = %s \r"
                                 "Número da Nota Fiscal = %s\r"
                                 "Tipo de Emissão = %s\r"
                                 "Código (controle do sistema) Nota Fiscal = %s\r"
                                 "são campos obrigatórios para o cálculo do dígito verificador.",
                                 partes.cuf, partes.documento, partes.modelo, partes.nnf, partes.tp_emis, partes.cnf),
                             path_log);
  }
}

void ConferirNumeros(const PartesDaChave& partes, std::string_view path_log) {
  const auto exigir_inteiro = [path_log](std::string_view campo, std::string_view valor) {
    if (valor.empty() || TryStrToInt64(valor)) return;
    throw EkmrNFeCheckParams(Fmt("%s \"%s\" deve ser um número Inteiro.", campo, Excerpt(valor)), path_log);
  };
  exigir_inteiro("O Código da UF Emitente", partes.cuf);
  if (!TryStrToInt64(partes.documento) && !TemFormatoDeCNPJ(partes.documento)) {
    throw EkmrNFeCheckParams(MensagemDeDocumentoInvalido(partes.documento), path_log);
  }
  exigir_inteiro("O Código do Modelo do Documento Fiscal", partes.modelo);
  exigir_inteiro("A Série do Documento Fiscal", partes.serie);
  exigir_inteiro("O Número da Nota Fiscal", partes.nnf);
  exigir_inteiro("O Código (controle do sistema) Nota Fiscal", partes.cnf);
  exigir_inteiro("O Tipo de Emissão", partes.tp_emis);
}

}  // namespace

TkmrDecodeChaveNFe DecodeChaveNFe(std::string_view chave, TVersaoManual versao, std::string_view path_log) {
  if (Length(chave) != kTamanhoChaveNFe) {
    throw EkmrCheckParams(Fmt("A Chave da NFe %s deve possuir exatamente 44 dígitos.", chave), path_log);
  }
  if (versao < TVersaoManual::vm202a || versao > TVersaoManual::vm60) {
    throw EkmrCheckParams("Versão de Manual não suportada para decodificação.", path_log);
  }
  const int tamanho_tp_emis = versao >= TVersaoManual::vm40 ? 1 : 0;
  return {.cUF = Copy(chave, 1, 2),
          .AAMM = Copy(chave, 3, 4),
          .CNPJ = Copy(chave, 7, 14),
          .Modelo = Copy(chave, 21, 2),
          .Serie = Copy(chave, 23, 3),
          .nNF = Copy(chave, 26, 9),
          .tpEmis = Copy(chave, 35, tamanho_tp_emis),
          .cNF = Copy(chave, 35 + tamanho_tp_emis, 9 - tamanho_tp_emis),
          .cDV = Copy(chave, 44, 1)};
}

std::string AAMMToData(std::string_view aamm) { return Concat("20", Copy(aamm, 1, 2), "-", Copy(aamm, 3, 2), "-01"); }

std::string MontarChaveNFe(std::string_view data_emissao, std::string_view cuf, std::string_view cnpj,
                           std::string_view modelo, std::string_view serie, std::string_view nnf,
                           std::string_view tp_emis, std::string_view cnf, std::string_view path_log) {
  return Proteger<EkmrNFeCheckParams>("Falha ao montar chave da NFe - Motivo: %s", path_log, [&] {
    const std::string documento = Length(cnpj) == 11 ? Concat("000", cnpj) : UpperCase(cnpj);
    const PartesDaChave partes{data_emissao, cuf, documento, modelo, serie, nnf, tp_emis, cnf};
    ConferirTamanhos(partes, path_log);
    ConferirNumeros(partes, path_log);
    return ComDigito(Concat(ComZeros(cuf, 2), Copy(data_emissao, 3, 2), Copy(data_emissao, 6, 2), documento, modelo,
                            ComZeros(serie, 3), ComZeros(nnf, 9), tp_emis, ComZeros(cnf, 8)));
  });
}

bool ValidarDVChaveNFe(std::string_view chave, TVersaoManual versao, std::string_view path_log) {
  const TkmrDecodeChaveNFe partes = DecodeChaveNFe(chave, versao);
  if (partes.tpEmis.empty()) return CalcularDVModulo11(LeftStr(chave, 43)) == partes.cDV;
  return MontarChaveNFe(AAMMToData(partes.AAMM), partes.cUF, partes.CNPJ, partes.Modelo, partes.Serie, partes.nNF,
                        partes.tpEmis, partes.cNF, path_log)
      .ends_with(partes.cDV);
}

bool TemAlfabetoDeChave(std::string_view texto) {
  // The issuer's CNPJ starts at the seventh character; its last two, the check digits, are digits.
  constexpr std::size_t kInicioDoCnpj = 6;
  constexpr std::size_t kFimDasLetras = kInicioDoCnpj + 12;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const bool letra_permitida = i >= kInicioDoCnpj && i < kFimDasLetras;
    if (!IsDigit(texto[i]) && !(letra_permitida && texto[i] >= 'A' && texto[i] <= 'Z')) return false;
  }
  return true;
}

bool TemFormatoDeChave(std::string_view texto) { return texto.size() == kTamanhoChaveNFe && TemAlfabetoDeChave(texto); }

std::string ExtrairChaveNFe(std::string_view xml) {
  static const Regex kId(R"((?s)<infNFe\s(?:[^<>]*\s)?Id\s*=\s*["']NFe(.{0,44}))");
  return kId.Extract(xml);
}

std::string ExtrairNRec(std::string_view xml) { return GetTagContent("nRec", xml); }

bool TemFormatoDeRecibo(std::string_view texto) { return texto.size() == 15 && IsLettersAndDigits(texto); }

std::string_view ExigirChaveDeArquivo(std::string_view chave, std::string_view path_log) {
  if (!TemFormatoDeChave(chave)) {
    throw EkmrChaveNFeException(Fmt("A chave \"%s\" não tem o formato de uma chave de acesso.", Excerpt(chave)),
                                path_log);
  }
  return chave;
}

int ValorCaractereDV(char32_t caractere) {
  if (const auto ascii = static_cast<char>(caractere); caractere < 128 && IsLetterOrDigit(ascii)) {
    return UpperCase(ascii) - '0';
  }
  std::string texto;
  AppendCharacter(texto, caractere);
  throw EConvertError(Fmt("Caractere inválido para cálculo de DV: \"%s\".", Excerpt(texto)));
}

std::string CalcularDVModulo11(std::string_view texto, int peso_maximo, bool retornar_resto) {
  const std::u16string caracteres = Utf8ToUtf16(texto);
  // Throws for the rightmost character that has no value.
  std::for_each(caracteres.rbegin(), caracteres.rend(), ValorCaractereDV);
  const std::string maiusculas = UpperCase(texto);
  return std::to_string(retornar_resto ? Remainder11(maiusculas, peso_maximo) : CheckDigit11(maiusculas, peso_maximo));
}

bool ValidarCNPJAlfanumerico(std::string_view cnpj) { return vornalt::TkmrVornaltUtils::ValidateCNPJ(cnpj); }

bool TemFormatoDeCNPJ(std::string_view cnpj) {
  return cnpj.size() == 14 && IsLettersAndDigits(cnpj) && UpperCase(cnpj) == cnpj && IsDigits(cnpj.substr(12));
}

ExceptionMessage MensagemDeDocumentoInvalido(std::string_view documento) {
  return Fmt("O CNPJ/CPF do Emitente \"%s\" deve ser numérico ou alfanumerico valido.", Excerpt(documento));
}

bool ValidarGTIN(std::string_view gtin) {
  if (gtin.empty()) return true;
  constexpr std::size_t kTamanhos[] = {8, 12, 13, 14, 18};
  const std::size_t tamanho = Length(gtin);
  if (std::ranges::count(kTamanhos, tamanho) == 0 || SomenteZeros(gtin)) return false;
  int soma = 0;
  for (std::size_t i = 1; i < tamanho; ++i) soma += DigitoEm(gtin, i) * ((tamanho - i) % 2 == 1 ? 3 : 1);
  return ComplementoDeDez(soma) == DigitoEm(gtin, tamanho);
}

bool SomenteZeros(std::string_view texto) { return texto.find_first_not_of('0') == kNotFound; }

bool ValidarCodigoMunicipio(std::string_view codigo) {
  constexpr int kExcecoes[] = {2201919, 2201988, 2202251, 2611533, 3117836, 3152131, 4305871, 5203939, 5203962};
  if (std::ranges::count(kExcecoes, StrToInt(codigo)) > 0) return true;
  return Copy(codigo, 7, 1) == CalcularDVMunicipio(LeftStr(codigo, 6));
}

std::string CalcularDVMunicipio(std::string_view codigo) {
  int soma = 0;
  for (std::size_t i = 1; i <= codigo.size(); ++i) {
    const int produto = DigitoEm(codigo, i) * (i % 2 == 1 ? 1 : 2);
    soma += produto / 10 + produto % 10;
  }
  return std::to_string(ComplementoDeDez(soma));
}

std::string MontarCodBarraDadosNFe(std::string_view cuf, std::string_view tp_emis, std::string_view cnpj,
                                   std::string_view vnf, std::string_view icms_proprio, std::string_view icms_st,
                                   std::string_view dia, std::string_view path_log) {
  if (!TryStrToInt64(cnpj) && !ValidarCNPJAlfanumerico(cnpj)) {
    throw EkmrNFeCheckTXT(Fmt("O campo CNPJ: %s deve ser um número Inteiro ou um CNPJ alfanumérico válido", cnpj),
                          path_log);
  }
  return ComDigito(Concat(ComZeros(cuf, 2), tp_emis, cnpj, ComZeros(vnf, 14), icms_proprio, icms_st, dia));
}

}  // namespace kmr::nfe
