#include "service/utils/ArvoreDoXml.h"

#include <algorithm>

#include "platform/runtime/Format.h"
#include "platform/runtime/Text.h"
#include "service/utils/kmrKestrumNFeUtils.h"

namespace kmr::service {

using namespace platform;

namespace {

constexpr std::string_view kElemento = "ArvoreDoXml";

}  // namespace

XmlDocument LerArvoreDaEntrada(std::string_view xml) {
  // Read in place, for a batch may be large: the text between its declarations is handed to the parser part after
  // part. Without the blanks that end it, as some callers hand it trimmed, a text that ends early is refused at the
  // same line by every door.
  std::vector<std::string_view> partes = TXmlSemVersao::Partes(xml);
  while (!partes.empty()) {
    std::string_view& ultima = partes.back();
    ultima = ultima.substr(0, ultima.find_last_not_of(" \t\r\n") + 1);
    if (!ultima.empty()) break;
    partes.pop_back();
  }
  XmlDocument arvore = XmlDocument::ParseWithin("root", partes);
  // The root that holds the notes is ours: text beside them, before or after, would be no XML on its own.
  for (XmlNode filho = arvore.Root().FirstChild(); filho; filho = filho.NextSibling()) {
    if (!filho.IsText() || TrimView(filho.Text()).empty()) continue;
    const TXmlSemVersao sem_versao(xml);
    const std::string_view texto = sem_versao.Texto();
    const std::string fora = Excerpt(TrimView(filho.Text()));
    const auto onde = static_cast<std::ptrdiff_t>(std::min(texto.find(fora.substr(0, 20)), texto.size()));
    const auto linha = 1 + static_cast<int>(std::count(texto.begin(), texto.begin() + onde, '\n'));
    throw EXmlParseError(Format("Há texto fora dos elementos do documento: \"%s\"", fora), linha, "");
  }
  return arvore;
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
