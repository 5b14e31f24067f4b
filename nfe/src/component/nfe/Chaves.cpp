#include <algorithm>

#include "nfe/src/common/utils/ChaveAcesso.h"
#include "nfe/src/component/kmrNFe.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

void ValidarCamposInutilizacao(std::string_view ano, std::string_view cnpj_cpf, std::string_view modelo,
                               std::string_view serie, std::string_view nf_ini, std::string_view nf_fin,
                               std::string_view path_log) {
  struct Campo {
    std::string_view nome, valor;
    bool documento = false;  // a CNPJ may hold capitals
  };
  const Campo campos[] = {
      {"O Ano da Inutilização", ano},
      {"O CNPJ/CPF do Emitente", cnpj_cpf, true},
      {"O Código do Modelo do Documento Fiscal", modelo},
      {"A Série do Documento Fiscal", serie},
      {"O Número da Nota Fiscal Inicial", nf_ini},
      {"O Número da Nota Fiscal Final", nf_fin},
  };
  if (std::ranges::any_of(campos, [](const Campo& campo) { return campo.valor.empty(); })) {
    throw EkmrNFeCheckParams(
        Fmt("Os Campos: Ano de inutilização = %s \rCNPJ/CPF do Emitente = %s \rCódigo do Modelo do Documento Fiscal = "
            "%s \rSérie do Documento Fiscal = %s\rNúmero da Nota Fiscal Inicial = %s\rNúmero da Nota Fiscal Final = "
            "%s\rsão campos obrigatórios para o cálculo da chave de inutilização.",
            ano, cnpj_cpf, modelo, serie, nf_ini, nf_fin),
        path_log);
  }
  for (const auto& [nome, valor, documento] : campos) {
    if (TryStrToInt64(valor) || (documento && ValidarCNPJAlfanumerico(valor))) continue;
    if (documento) throw EkmrNFeCheckParams(MensagemDeDocumentoInvalido(valor), path_log);
    throw EkmrNFeCheckParams(Fmt(R"(%s "%s" deve ser um número Inteiro.)", nome, valor), path_log);
  }
  const std::string ano_atual = FormatDateTime("yy", Now());
  if (StrToInt64(ano) < 6 || StrToInt64(ano) > StrToInt64(ano_atual)) {
    throw EkmrNFeCheckParams(Fmt("O Ano da Inutilização deve ser entre %s e %s", "06", ano_atual), path_log);
  }
  if (Length(serie) > 3) throw EkmrCheckParams("A Série do Documento Fiscal não pode ser maior que 999", path_log);
}

}  // namespace

std::string TkmrNFe::CalculaChaveNFe(std::string_view dt_emissao, std::string_view uf, std::string_view cnpj_cpf,
                                     std::string_view modelo, std::string_view serie, std::string_view nr_nota,
                                     std::string_view cod_sistema, std::string_view tp_emis) {
  RefreshNFeData();
  const std::string path_log = VersaoManual() < TVersaoManual::vm40 ? DiretorioLogErro() : "";
  return MontarChaveNFe(dt_emissao, uf, cnpj_cpf, modelo, serie, nr_nota, tp_emis, cod_sistema, path_log);
}

std::string TkmrNFe::CalculaChaveInutilizacao(std::string_view ano, std::string_view cnpj_cpf, std::string_view modelo,
                                              std::string_view serie, std::string_view nf_ini,
                                              std::string_view nf_fin) {
  RefreshNFeData();
  ValidarCamposInutilizacao(ano, cnpj_cpf, modelo, serie, nf_ini, nf_fin, DiretorioLogErro());
  const bool leva_ano = VersaoManual() >= TVersaoManual::vm40;
  if (leva_ano && Length(ano) != 2) {
    throw EkmrNFeIDInutilizacao("O Ano informado na Inutilização deve possuir exatamente 2 dígitos.",
                                DiretorioLogErro());
  }
  return Concat(GetLocalCode(), leva_ano ? ano : "", Length(cnpj_cpf) == 11 ? "000" : "", cnpj_cpf, modelo,
                PadLeft(serie, 3, '0'), PadLeft(nf_ini, 9, '0'), PadLeft(nf_fin, 9, '0'));
}

std::string TkmrNFe::GerarIdCCe(std::string_view chave_nfe, int seq_evento) {
  if (Length(chave_nfe) != kTamanhoChaveNFe) {
    throw EkmrNFeGerarIdCCeException("Chave inválida para Gerar ID da CCe.", DiretorioLogErro());
  }
  if (seq_evento < 1) {
    throw EkmrNFeGerarIdCCeException("Sequência Evento inválida para Gerar ID da CCe.", DiretorioLogErro());
  }
  return Format("ID110110%s%2.2d", chave_nfe, seq_evento);
}

}  // namespace kmr::nfe
