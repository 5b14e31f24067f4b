#pragma once

// Recipient copies of a cancellation, a manifestation and a voiding: the request and the tax authority's approval of
// it, joined in a template with two holes. The builders take XML, not file names, and serve one thread at a time.
//
// An Id is that of the request, with or without "ID". A request and a return that do not belong together, or were not
// approved, throw EkmrNFeNotaCanceladaDestinatario (for a manifestation, EkmrNFeEnviarManifestacaoDestinatario), and so
// do the setters when given another kind of document.

#include <string>
#include <string_view>

#include "nfe/src/common/kmrNFeType.h"

namespace kmr::nfe {

// By the old cancellation service, or by event 110111.
class TkmrNFeXmlCancelamentoDestinatario {
 public:
  explicit TkmrNFeXmlCancelamentoDestinatario(bool por_evento = false) : por_evento_(por_evento) {}

  const std::string& LogPedCanc() const { return pedido_; }
  const std::string& LogRetCanc() const { return retorno_; }
  void SetLogPedCanc(std::string_view xml);
  void SetLogRetCanc(std::string_view xml);

  std::string GerarXmlCancelamentoDestinatario();

  std::string IdNFe;
  std::string Template;
  std::string PathLog;

 private:
  std::string pedido_;
  std::string retorno_;
  bool por_evento_;
};

class TkmrNFeEventoXmlCancelamentoDestinatario : public TkmrNFeXmlCancelamentoDestinatario {
 public:
  TkmrNFeEventoXmlCancelamentoDestinatario() : TkmrNFeXmlCancelamentoDestinatario(/*por_evento=*/true) {}
};

class TkmrNFeEventoXmlManifestacaoDestinatario {
 public:
  const std::string& LogPedMan() const { return pedido_; }
  const std::string& LogRetMan() const { return retorno_; }
  void SetLogPedMan(std::string_view xml);  // set TipoEvento first
  void SetLogRetMan(std::string_view xml);

  std::string GerarXmlManifestacaoDestinatario(std::string_view path_log = {});

  std::string IdNFe;
  std::string Template;
  std::string TipoEvento;
  std::string PathLog;

 private:
  std::string pedido_;
  std::string retorno_;
};

struct TkmrNFeInutilizacaoDestinatario {
  std::string GerarXmlInutilizacaoDestinatario(std::string_view path_log = {});

  std::string IdInut;
  std::string LogPedInut;
  std::string LogRetInut;
  std::string Template;
};

// These drive the builders from logs given as files or as XML, and write the copy to `arquivo` unless that is empty.
// Manuals up to 5.0 read the template from the state's folder under `diretorio_templates`.
// `diretorio_xml_destinatario` has no effect.
std::string MontarXmlCancelamentoDestinatario(std::string_view id_nfe, std::string_view log_ped_canc,
                                              std::string_view log_ret_canc, std::string_view diretorio_log,
                                              std::string_view diretorio_templates, std::string_view uf,
                                              std::string_view diretorio_xml_destinatario, std::string_view arquivo,
                                              TVersaoManual versao, std::string_view diretorio_log_erro = {});
std::string MontarXmlInutilizacaoDestinatario(std::string_view id_inut, std::string_view log_ped_inut,
                                              std::string_view log_ret_inut, std::string_view diretorio_log,
                                              std::string_view diretorio_templates, std::string_view uf,
                                              std::string_view diretorio_xml_destinatario, std::string_view arquivo,
                                              TVersaoManual versao, std::string_view diretorio_log_erro = {});

}  // namespace kmr::nfe
