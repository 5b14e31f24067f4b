#pragma once

// The groups of settings that the NF-e component holds.

#include <string>
#include <string_view>

#include "nfe/src/common/kmrNFeType.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/StringList.h"

namespace kmr::nfe {

class TDanfeSettings {
 public:
  // Reading a report template that is not set stores and gives the installed one.
  const std::string& ModeloRetrato() const;
  const std::string& ModeloPaisagem() const;
  const std::string& ModeloRetratoCancelamento() const;
  const std::string& ModeloDanfeXmlResumo() const;
  void SetModeloRetrato(std::string_view arquivo) { modelo_retrato_ = arquivo; }
  void SetModeloPaisagem(std::string_view arquivo) { modelo_paisagem_ = arquivo; }
  void SetModeloRetratoCancelamento(std::string_view arquivo) { modelo_retrato_cancelamento_ = arquivo; }
  void SetModeloDanfeXmlResumo(std::string_view arquivo) { modelo_danfe_xml_resumo_ = arquivo; }

  // The size of the box of additional information. A value below 1 restores the default.
  int InfCplMaxRow() const { return inf_cpl_max_row_; }
  int InfCplMaxCol() const { return inf_cpl_max_col_; }
  void SetInfCplMaxRow(int linhas) { inf_cpl_max_row_ = linhas > 0 ? linhas : kLinhasPadrao; }
  void SetInfCplMaxCol(int colunas) { inf_cpl_max_col_ = colunas > 0 ? colunas : kColunasPadrao; }

  std::string GetImprimirFrenteVersoStr() const;

  // The print parameters as "name=value" lines; true is "-1" and false is "0".
  std::string GetParams() const;

  std::string ModeloDanfeSimplificado;
  std::string ModeloRTMCCe;
  std::string LogotipoEmitente;
  std::string FraseContingencia = "Danfe em contingência - Impresso em decorrência de problemas técnicos";
  std::string FraseHomologacao = "SEM VALOR FISCAL";
  int QtdeCopias = 1;
  std::string LineDelimiter = "|";
  bool InfCplQuebrarLinhaAut = false;
  bool ImprimirVolume = false;
  bool ImprimirDuplicata = true;
  bool ImprimirUnidadeTributada = false;
  bool ImprimirObsCont = false;
  TImprimirFrenteVersoKind ImprimirFrenteVerso = TImprimirFrenteVersoKind::fvDesabilitado;
  bool ImprimirLocalRetiradaEntrega = true;
  bool ImprimirVlrTotalDanfeSimplificado = false;
  bool MensagemPartilhaAutomatica = false;
  bool MensagemFCP = false;
  bool MensagemIcmsDesonerado = false;
  bool MensagemIcmsMonofasico = false;
  bool ExibirAcrescimoEDesconto = false;
  std::string ConfigTextoRodapeEsq;
  std::string ConfigTextoRodapeDir;
  std::string EmailEmitente;

 private:
  static constexpr int kLinhasPadrao = 7;
  static constexpr int kColunasPadrao = 68;

  mutable std::string modelo_retrato_;
  mutable std::string modelo_paisagem_;
  mutable std::string modelo_retrato_cancelamento_;
  mutable std::string modelo_danfe_xml_resumo_;
  int inf_cpl_max_row_ = kLinhasPadrao;
  int inf_cpl_max_col_ = kColunasPadrao;
};

struct TkmrEmailSettings {
  std::string EmailRemetente;
  std::string EmailDestinatario;
  std::string CC;
  std::string CCo;
  std::string Assunto;
  std::string Mensagem;
  bool ConteudoHtml = false;

  std::string ServidorSmtp;
  int Porta = 0;
  int TimeOut = 0;
  int QtdeTentativas = 0;
  bool UseSecureBlackBox = false;  // saved, and without effect: there is one TLS library
  TUseTLS UseTLS = TUseTLS::utNoTLSSupport;

  bool Autenticacao = false;
  std::string Usuario;
  std::string Senha;

  bool UseOAuth2 = false;
  std::string ProvedorOAuth;
  std::string ClientId;
  std::string ClientSecret;
  std::string TenantId;
  std::string AccessToken;
  std::string RefreshToken;
  std::string ExpireIn;
};

// The size of the audit's HTML display.
struct TAuditorSettings {
  std::string HeightHtml;
  std::string WidthHtml;
};

// Certificate names, one a line. Only assigning the whole text is announced, once the list holds the new lines.
class TkmrCertStringNFe : public platform::StringList {
 public:
  void SetText(std::string_view text);

  TOnSetTextEvent OnSetText;
};

// A value as long as an OAuth2 token: up to 200001 characters are read.
std::string LerValorIniLongo(const platform::IniFile& ini, std::string_view secao, std::string_view chave,
                             std::string_view padrao = {});

}  // namespace kmr::nfe
