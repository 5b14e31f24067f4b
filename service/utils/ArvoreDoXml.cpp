#include "service/utils/ArvoreDoXml.h"

#include "platform/runtime/Format.h"
#include "platform/runtime/Text.h"
#include "service/utils/kmrKestrumNFeUtils.h"

namespace kmr::service {

using namespace platform;

namespace {

constexpr std::string_view kElemento = "ArvoreDoXml";

}  // namespace

XmlDocument LerArvoreDaEntrada(std::string_view xml) {
  return XmlDocument::Parse(Concat("<root>", TXmlSemVersao(xml).Texto(), "</root>"));
}

ExceptionMessage XmlInvalido(const EXmlParseError& erro) {
  return Fmt("O XML é inválido. Erro: \"%s\"", ReplaceEach(erro.Message(), {{"\t", " "}, {kCrLf, " "}}));
}

void GuardarArvore(TqbProduct& record, std::unique_ptr<TArvoreDoXml> arvore) {
  if (arvore || record.Has(kElemento)) record.EnsureElement("PT_Object", kElemento).SetAsObject(std::move(arvore));
}

const TArvoreDoXml* ArvoreDoXml(const TqbProduct& record) {
  return record.Has(kElemento) ? dynamic_cast<const TArvoreDoXml*>(record[kElemento].AsObject()) : nullptr;
}

std::unique_ptr<TArvoreDoXml> TomarArvore(TqbProduct& record) {
  if (!record.Has(kElemento)) return nullptr;
  std::unique_ptr<TObject> arvore = record[kElemento].SetAsObject(nullptr);
  return arvore ? As<TArvoreDoXml>(std::move(arvore)) : nullptr;
}

}  // namespace kmr::service
