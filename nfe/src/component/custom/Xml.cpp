#include "platform/xml/Xml.h"

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/component/kmrCustomNFe.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

std::string TkmrCustomNFe::GetNamespaceNFe() { return std::string(kNFeNamespace); }

std::string TkmrCustomNFe::GetXsdDoComando(std::string_view comando) {
  const std::string pasta = DiretorioEsquemas();
  const std::string mapa = pasta + "Mapping.txt";
  if (!FileExists(mapa)) {
    throw EkmrFileNotFoundException(Fmt("Arquivo %s utilizado na validação de esquema, não foi encontrado", mapa),
                                    DiretorioLogErro());
  }
  const std::string xsd = IniFile::Load(mapa)->ReadString("ValidarXML", comando);
  if (xsd.empty()) {
    throw EkmrCheckParams(Fmt("Não foi encontrado mapeamento de XSD para o comando %s ", comando), DiretorioLogErro());
  }
  return pasta + xsd;
}

void TkmrCustomNFe::ValidarEsquemaXml(std::string_view xml, std::string_view comando) {
  TkmrVornaltUtils& utils = GetUtils();
  try {
    if (Contains(xml, "schemaLocation")) {
      utils.ValidateSchemaByDirectory(xml, DiretorioEsquemas());
    } else {
      utils.ValidateSchema(xml, GetNamespaceNFe(), GetXsdDoComando(comando));
    }
  } catch (const std::exception& erro) {
    ErrosKestrum.SetText(utils.ValidatorErrors());
    throw EkmrSchemaValidationException(platform::UserMessage(erro), DiretorioLogErro());
  }
}

std::string TkmrCustomNFe::PrepararXml(std::string_view xml) {
  return FileExists(xml) ? std::string(xml) : TkmrVornaltUtils::Escape(TkmrVornaltUtils::RemoveBOM(xml));
}

std::string TkmrCustomNFe::DescompactarXMLZip(std::string_view xml) {
  return FalhandoComo<EkmrNFeDescompactarXMLException>("Ocorreu um erro ao descompactar o XML: ", [&] {
    std::string texto = TkmrVornaltUtils::DecompressBase64Gz(TrimView(xml));
    if (texto.empty()) throw Exception("Verifique se o conteúdo informado é um xml compactado válido");
    return texto;
  });
}

std::string TkmrCustomNFe::AuditarXml(std::string_view /*xml*/, std::string_view /*delimitador*/,
                                      std::string_view /*servidor*/, bool /*exibir_regra*/, bool /*exibir_html*/,
                                      std::string_view /*params*/) {
  return {};
}

}  // namespace kmr::nfe
