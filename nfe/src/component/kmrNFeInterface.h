#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "nfe/src/common/kmrNFeData.h"

namespace kmr::vornalt {
class TkmrVornalt;
}

namespace kmr::nfe {

// Speaks to one generation of the tax authority's web services: it builds the requests, finds the address in the
// servers list, and posts them in their SOAP envelopes. It owns neither the settings nor the service component.
//
// A missing address throws EkmrNFeAddressException, a missing template EkmrTemplateNotFoundException, and a service
// that the generation lacks EkmrNFeException, all before anything is posted.
class TkmrNFEInterface {
 public:
  enum class Servico {
    kStatus,
    kCancelamento,
    kConsulta,
    kInutilizacao,
    kLote,
    kLoteZip,
    kSincronoZip,
    kRecibo,
    kCadastro,
    kGtin
  };

  virtual ~TkmrNFEInterface() = default;

  // Whether this is the adapter of that manual version.
  bool Atende(TVersaoManual versao) const { return geracao_ == std::max(versao, TVersaoManual::vm30); }

  // From the section of the state, or that of the virtual authoriser in an SVC mode. Without `validar`, a missing
  // one is the empty text.
  std::string GetWSAddress(std::string_view ws_name, bool validar) const;

  // --- Requests. Values are escaped; signed texts and `xml_documento` are markup.

  std::string GetPedido_Status() const;
  std::string GetPedido_CancelarNF(std::string_view cancelamento_assinado) const;
  std::string GetPedido_ConsultarNF(std::string_view nota_id) const;
  std::string GetPedido_ConsultaRecibo(std::string_view num_recibo) const;
  std::string GetPedido_InutilizarNF(std::string_view inutilizacao_assinada) const;
  std::string GetPedido_ConsultaCadastro(std::string_view uf, std::string_view xml_documento) const;
  std::string GetPedido_ConsultaGTIN(std::string_view gtin) const;

  // --- Services. Each gives the reply, which from manual 5.0a on is cut out of the SOAP answer.

  std::string StatusDoServico() const;
  std::string CancelarNF(std::string_view cancelamento_assinado) const;
  std::string ConsultarNF(std::string_view nota_id) const;
  std::string InutilizarNF(std::string_view inutilizacao_assinada) const;
  std::string ConsultarRecibo(std::string_view num_recibo) const;
  std::string ConsultarCadastro(std::string_view uf, std::string_view xml_documento) const;
  std::string ConsultarGTIN(std::string_view gtin) const;

  // `lote` is the whole enviNFe. Before manual 5.0a nothing is compressed, and there is no synchronous sending.
  std::string EnviarNF(std::string_view lote, bool compactado) const;
  std::string EnviarNFSincrono(std::string_view lote, bool compactado) const;

  static std::string CalculaChaveNFe(std::string_view dt_emissao, std::string_view uf, std::string_view cnpj_cpf,
                                     std::string_view modelo, std::string_view serie, std::string_view nr_nota,
                                     std::string_view cod_sistema, std::string_view tp_emis);

  std::string DiretorioLogErro;
  std::string EnderecoGTIN;  // starts that service's SOAP action

 protected:
  TkmrNFEInterface(TVersaoManual geracao, const TNFeData& nfe_data, const vornalt::TkmrVornalt& vornalt)
      : geracao_(geracao), nfe_data_(nfe_data), vornalt_(vornalt) {}

 private:
  std::string LoadTemplate(std::string_view nome) const;
  std::string Postar(Servico servico, std::string_view pedido) const;
  std::string ExtrairRetorno(std::string resposta) const;
  [[noreturn]] void RecusarServico() const;

  TVersaoManual geracao_;
  const TNFeData& nfe_data_;
  const vornalt::TkmrVornalt& vornalt_;
};

template <TVersaoManual kGeracao>
class TkmrNFEIntfDaGeracao final : public TkmrNFEInterface {
 public:
  TkmrNFEIntfDaGeracao(const TNFeData& nfe_data, const vornalt::TkmrVornalt& vornalt)
      : TkmrNFEInterface(kGeracao, nfe_data, vornalt) {}
};

using TkmrNFE30Intf = TkmrNFEIntfDaGeracao<TVersaoManual::vm30>;  // of manual 2.0.2a too
using TkmrNFE40Intf = TkmrNFEIntfDaGeracao<TVersaoManual::vm40>;
using TkmrNFE50Intf = TkmrNFEIntfDaGeracao<TVersaoManual::vm50>;
using TkmrNFE50aIntf = TkmrNFEIntfDaGeracao<TVersaoManual::vm50a>;
using TkmrNFE60Intf = TkmrNFEIntfDaGeracao<TVersaoManual::vm60>;

std::unique_ptr<TkmrNFEInterface> CriarInterfaceNFe(TVersaoManual versao, const TNFeData& nfe_data,
                                                    const vornalt::TkmrVornalt& vornalt);

}  // namespace kmr::nfe
