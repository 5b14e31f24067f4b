#include "service/workers/validation/ConversaoEAssinatura.h"

#include "nfe/src/component/kmrNFe.h"
#include "platform/runtime/Paths.h"
#include "service/utils/NotasSemAssinatura.h"
#include "service/utils/Suplementos.h"

namespace kmr::service {

namespace {

void Preparar(nfe::TkmrNFe& componente) {
  componente.SetUF("PR");
  componente.SetDiretorioTemplates(platform::HostFolder() + "Templates/");
}

void Preparar(nfe::TkmrNFe& componente, std::string_view nome_certificado) {
  componente.NomeCertificado().SetText(nome_certificado);
  Preparar(componente);
}

std::string Assinar(nfe::TkmrNFe& componente, std::string_view xml, std::vector<nfe::TFalhaDaNota>* falhas) {
  return falhas ? AssinarEmLotes(componente, xml, *falhas) : componente.AssinarNota(xml);
}

}  // namespace

std::string ConverterEAssinar(std::string_view texto, const TConversao& conversao, std::vector<nfe::TCorte>* cortes,
                              std::vector<nfe::TFalhaDaNota>* falhas) {
  nfe::TkmrNFe componente;
  Preparar(componente, conversao.nome_certificado);
  componente.SetVersaoManual(conversao.manual);
  componente.SetDiretorioEsquemas(conversao.diretorio_esquemas);
  const std::string notas = componente.ConverterLoteParaXml(
      texto, conversao.layout, conversao.esquema, conversao.exportacao, nfe::TEntradaDoLote::kSomenteTexto, cortes);
  return Assinar(componente, notas, falhas);
}

std::optional<std::string> AssinarComoEscritas(const platform::XmlDocument& arvore, std::string_view nome_certificado,
                                               std::vector<nfe::TFalhaDaNota>& falhas) {
  nfe::TkmrNFe componente;
  Preparar(componente);
  return NotasComoEscritas(arvore, componente, falhas, [&] { componente.NomeCertificado().SetText(nome_certificado); });
}

std::string AssinarXml(std::string_view xml, std::string_view nome_certificado,
                       std::vector<nfe::TFalhaDaNota>* falhas) {
  nfe::TkmrNFe componente;
  Preparar(componente, nome_certificado);
  return ComSuplementos(xml, Assinar(componente, xml, falhas));
}

}  // namespace kmr::service
