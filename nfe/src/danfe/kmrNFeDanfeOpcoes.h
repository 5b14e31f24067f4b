#pragma once

#include <string>

#include "nfe/src/common/kmrNFeType.h"

namespace kmr::nfe {

// What, besides the document, decides the content of a DANFE. The print parameter of the same name sets each.
struct TkmrNFeDanfeOpcoes {
  // Off, nothing is checked, no protocol is printed and every note is marked as a forecast.
  bool ValidarRegrasNegocio = true;

  std::string FraseHomologacao;
  std::string FraseContingencia;
  bool ImprimirTarjaCancelada = false;  // on the notes whose cancellation event comes with them
  bool ImprimirTarjaDenegada = false;   // on every note

  // The protocol of a note issued in contingency; the EPEC's wins.
  std::string ProtocoloDPEC;
  std::string DataHoraDPEC;
  std::string ProtocoloEPEC;
  std::string DataHoraEPEC;

  // What stands for a line break in descriptions and additional information.
  std::string LineDelimiter;

  // The box of the complementary information, and whether its lines break between words.
  int InfCplMaxCol = 68;
  int InfCplMaxRow = 7;
  bool InfCplQuebrarLinhaAut = false;

  // Each adds generated sentences to the complementary information or to the items.
  bool ImprimirVolume = false;
  bool ImprimirDuplicata = false;
  bool ImprimirObsCont = false;
  bool MensagemPartilhaAutomatica = false;
  bool MensagemFCP = false;
  bool MensagemIcmsDesonerado = false;
  bool MensagemIcmsMonofasico = false;

  bool ImprimirUnidadeTributada = false;

  // Handed on to the template.
  TImprimirFrenteVersoKind ImprimirFrenteVerso = TImprimirFrenteVersoKind::fvDesabilitado;
  bool ImprimirLocalRetiradaEntrega = false;
  bool ImprimirVlrTotalDanfeSimplificado = false;
  bool ExibirAcrescimoEDesconto = false;
  std::string ConfigTextoRodapeEsq;
  std::string ConfigTextoRodapeDir;
  std::string EmailEmitente;

  std::string DiretorioLogErro;
};

}  // namespace kmr::nfe
