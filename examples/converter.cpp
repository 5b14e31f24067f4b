// converter tx2|rec|json|xml PACKAGE FILE: prints the notes of a file as signed NF-e XML.
//
//   runtime/converter tx2 pl_010c examples/nota.tx2

#include <iostream>
#include <map>

#include "nfe/src/common/utils/Conversoes.h"
#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/model/engine/kmrNFeDataSets.h"
#include "platform/runtime/Files.h"

using namespace kmr::nfe;

int main(int argc, char** argv) try {
  const std::map<std::string_view, TLayoutConvKind> layouts = {
      {"tx2", TLayoutConvKind::lkTXTDataSet}, {"rec", TLayoutConvKind::lkTXTRec}, {"json", TLayoutConvKind::lkTXTJson}};
  const std::string_view format = argc == 4 ? argv[1] : "";
  if (format != "xml" && !layouts.contains(format)) {
    std::cerr << "Uso: converter tx2|rec|json|xml PACOTE ARQUIVO\n";
    return 2;
  }
  const TVersaoEsquema package = StrToVersaoEsquema(argv[2]);
  const std::string text = kmr::platform::ReadTextFile(argv[3]);

  TkmrNFe nfe;
  nfe.NomeCertificado().SetText("Kestrum");  // the self-signed one of scripts/setup
  nfe.SetUF("PR");
  nfe.SetVersaoManual(VersaoEsquemaToVersaoManual(package));

  const std::string notes = format == "xml" ? nfe.ConverteXmlParaDataSet(text, package)->TextoDoLote()
                                            : nfe.ConverterLoteParaXml(text, layouts.at(format), package);
  std::cout << nfe.AssinarNota(notes) << '\n';
  return 0;
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
