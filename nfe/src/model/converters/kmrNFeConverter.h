#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/common/kmrNFeType.h"
#include "nfe/src/model/writers/Corte.h"

namespace kmr::nfe {

class TkmrNFeDataSets;

// What a caller hands over to be converted. Text that came from outside must be passed as kSomenteTexto, or it could
// name a local file and have it read, and quoted in an error.
enum class TEntradaDoLote { kArquivoOuTexto, kSomenteTexto };

// The one entry to the conversions between the text layouts, NF-e XML and the datasets. It keeps nothing between
// calls. A dictionary that is missing from "Conversor\" in the templates folder throws EkmrTemplateNotFoundException;
// other failures are those of the layout's reader.
class TkmrNFeConverter {
 public:
  const std::string& DiretorioTemplates() const { return diretorio_templates_; }
  // Adds a missing final separator.
  void SetDiretorioTemplates(std::string_view pasta);

  // The infNFe of each note. TX2, REC and JSON notes are written under `versao_esquema`, each followed by CR LF.
  // A positional lot is always the name of a file, is read by the dictionaries of "\Templates\Conversor\", and takes
  // `versao` as its layout version. The values that TX2, REC and JSON notes had to cut to fit their fields go to
  // `cortes`, when given; a positional lot reports none.
  std::string ConvertToXml(std::string_view arq_txt, std::string_view versao, TLayoutConvKind layout,
                           TVersaoEsquema versao_esquema, bool exportacao,
                           TEntradaDoLote entrada = TEntradaDoLote::kArquivoOuTexto,
                           std::vector<TCorte>* cortes = nullptr) const;

  // The note of `xml`, filled and saved. `versao` is not used.
  std::unique_ptr<TkmrNFeDataSets> ConvertXmlToDataSet(std::string_view xml, std::string_view versao,
                                                       TVersaoEsquema versao_esquema, bool exportacao) const;

  // `qtde` test notes with random numbers, from "template.txt". `uf` is the state's numeric code.
  std::string GeraNFs_Random(int qtde, std::string_view uf, std::string_view cnpj, std::string_view versao) const;

  std::string DiretorioLogErro;

 private:
  template <class Leitor>
  void Configurar(Leitor& leitor, TVersaoEsquema versao_esquema, bool exportacao) const;
  std::string CaminhoDoDicionario(bool exportacao) const;

  std::string diretorio_templates_;
};

}  // namespace kmr::nfe
