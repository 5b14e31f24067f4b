#include "service/workers/validation/ConversaoEAssinatura.h"

#include "nfe/src/component/kmrNFe.h"
#include "platform/runtime/Paths.h"
#include "service/utils/Suplementos.h"

namespace kmr::service {

namespace {

void Preparar(nfe::TkmrNFe& componente, std::string_view nome_certificado) {
  componente.NomeCertificado().SetText(nome_certificado);
  componente.SetUF("PR");
  componente.SetDiretorioTemplates(platform::HostFolder() + "Templates/");
}

std::string Assinar(nfe::TkmrNFe& componente, std::string_view xml, std::vector<nfe::TFalhaDaNota>* falhas) {
  return falhas ? componente.AssinarNota(xml, *falhas) : componente.AssinarNota(xml);
}

}  // namespace

std::string ConverterEAssinar(std::string_view texto, const TConversao& conversao, std::vector<nfe::TCorte>* cortes,
                              std::vector<nfe::TFalhaDaNota>* falhas) {
  nfe::TkmrNFe componente;
  Preparar(componente, conversao.nome_certificado);
  componente.SetVersaoManual(conversao.manual);
  componente.SetDiretorioEsquemas(conversao.diretorio_esquemas);
  return Assinar(componente,
                 componente.ConverterLoteParaXml(texto, conversao.layout, conversao.esquema, conversao.exportacao,
                                                 nfe::TEntradaDoLote::kSomenteTexto, cortes),
                 falhas);
}

std::string AssinarXml(std::string_view xml, std::string_view nome_certificado,
                       std::vector<nfe::TFalhaDaNota>* falhas) {
  nfe::TkmrNFe componente;
  Preparar(componente, nome_certificado);
  return ComSuplementos(xml, Assinar(componente, xml, falhas));
}

}  // namespace kmr::service
