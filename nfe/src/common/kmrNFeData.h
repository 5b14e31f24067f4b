#pragma once

#include <memory>
#include <string>

#include "nfe/src/common/kmrNFeType.h"
#include "platform/runtime/IniFile.h"

namespace kmr::nfe {

// The settings that the NF-e component shares with its service adapters and the templates.
struct TNFeData {
  std::string ArquivoServidoresHom;
  std::string ArquivoServidoresProd;
  std::shared_ptr<const platform::IniFile> ServersIni;  // the list in use; may be null
  std::string ServersIniFileName;
  TAmbienteKind Ambiente = TAmbienteKind::akProducao;
  std::string DiretorioLog;
  bool ValidarEsquemaAntesEnvio = false;
  bool IgnoreInvalidCertificates = false;
  int TimeOut = 0;
  std::string DiretorioEsquemas;
  std::string DiretorioTemplates;
  std::string NomeCeritificado;
  TVersaoManual VersaoManual = TVersaoManual::vm202a;
  std::string AmbienteStr;  // tpAmb
  std::string LocalCode;    // cUF
  std::string UF;
  std::string CNPJ;
  TModoOperacao ModoOperacao = TModoOperacao::moNormal;
};

}  // namespace kmr::nfe
