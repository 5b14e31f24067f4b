#include "nfe/src/model/engine/Dicionario.h"

#include <algorithm>

#include "nfe/src/common/kmrNFeException.h"
#include "platform/runtime/Cache.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Numbers.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;

namespace {

bool LerAtributoBooleano(XmlNode entrada, std::string_view nome) { return entrada.Attribute(nome) == "s"; }

// An entry without a name or a size takes that of the entry before it.
EntradaDeCampo LerCampo(XmlNode entrada, const EntradaDeCampo& anterior) {
  const auto tamanho = entrada.FindAttribute("tamanho");
  return {
      .Nome = entrada.FindAttribute("nome").value_or(anterior.Nome),
      .Tamanho = tamanho ? static_cast<std::size_t>(std::max(StrToInt(*tamanho), 0)) : anterior.Tamanho,
      .Escape = LerAtributoBooleano(entrada, "escape"),
      .Requerido = LerAtributoBooleano(entrada, "requerido"),
      .TagVazia = LerAtributoBooleano(entrada, "tagvazia"),
      .Visible = LerAtributoBooleano(entrada, "visible"),
      .TpNode = entrada.Attribute("tpnode"),
      .Enum = entrada.Attribute("enum"),
      .Dica = entrada.Attribute("dica"),
      .Display = entrada.Attribute("display"),
      .Rec = entrada.Attribute("rec"),
  };
}

Dicionario LerGrupos(const XmlDocument& documento, std::string_view diretorio_log_erro) {
  Dicionario dicionario;
  EntradaDeCampo ultimo_campo;
  for (const XmlNode elemento : documento.Root().Children()) {
    const XmlNode campos = elemento.Child();
    const XmlNode ligacao = campos.NextElement();
    if (!ligacao) throw EkmrDataSetLoadTemplateException("Erro ao criar lista de datasets.", diretorio_log_erro);

    EntradaDeGrupo& grupo = dicionario.emplace_back();
    grupo.Nome = elemento.LocalName();
    grupo.MasterSource = ligacao.Attribute("mastersource");
    grupo.MasterField = ligacao.Attribute("masterfield");
    grupo.KeyField = ligacao.Attribute("keyfield");
    for (const XmlNode entrada : campos.Children()) {
      ultimo_campo = LerCampo(entrada, ultimo_campo);
      grupo.Campos.push_back(ultimo_campo);
    }
  }
  return dicionario;
}

[[noreturn]] void FalharNoArquivo(std::string_view caminho, std::string_view diretorio_log_erro) {
  throw EkmrDataSetLoadTemplateException(Fmt("Erro no arquivo %s .", caminho), diretorio_log_erro);
}

}  // namespace

std::shared_ptr<const Dicionario> AbrirDicionario(std::string_view caminho, std::string_view diretorio_log_erro) {
  try {
    return CachedFromFile<Dicionario>(caminho, [&](const SourceFile& arquivo) {
      const auto documento = XmlDocument::TryParse(DecodeText(arquivo.content));
      if (!documento) FalharNoArquivo(caminho, diretorio_log_erro);
      return std::make_shared<const Dicionario>(LerGrupos(*documento, diretorio_log_erro));
    });
  } catch (const EInOutError&) {
    if (!FileExists(caminho)) {
      // Making it puts the cause in the log.
      const EkmrDataSetFileNotFoundException causa(Fmt("Arquivo: %s não encontrado.", caminho), diretorio_log_erro);
    }
    FalharNoArquivo(caminho, diretorio_log_erro);
  }
}

}  // namespace kmr::nfe
