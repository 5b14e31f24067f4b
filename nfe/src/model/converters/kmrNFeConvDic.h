#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kmr::nfe {

// Converts the positional layout (docs/formats.md) straight to XML, by the block dictionaries of the templates folder.
// A fault of the file or of a dictionary throws EkmrNFeCheckTXT; one of a key's part, what MontarChaveNFe throws.
class TkmrNFeConvDic {
 public:
  const std::string& DiretorioTemplates() const { return diretorio_templates_; }
  // Adds a missing final separator.
  void SetDiretorioTemplates(std::string_view pasta);

  // The infNFe of every note of Arquivo, one after the other, each with its own key and with `versao`.
  std::string Converter(std::string_view versao);

  // `qtde` notes from "template.txt", each with a random number. `uf` is the state's numeric code.
  std::string GeraNFs_Random(int qtde, std::string_view uf, std::string_view cnpj, std::string_view versao);

  std::string Arquivo;
  std::string DiretorioLogErro;

 private:
  class Conversao;

  std::string diretorio_templates_;
  // The last value of each column that is a part of the key. They outlast a file, for a template's "%UF" and the like.
  std::map<std::string, std::string, std::less<>> registrados_;
};

}  // namespace kmr::nfe
