// converter tx2|rec|json|xml PACKAGE FILE: prints the notes of a file as signed NF-e XML, and on stderr each value
// that had to be cut to fit its field. It exits with 1 when a value was cut, and with 2 on a failure, that of writing
// the answer included.
//
//   runtime/converter tx2 pl_010c examples/nota.tx2

#include <iostream>
#include <map>
#include <vector>

#include "nfe/src/common/utils/Conversoes.h"
#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/model/engine/kmrNFeDataSets.h"
#include "platform/runtime/Console.h"
#include "platform/runtime/Input.h"

using namespace kmr::nfe;
using namespace kmr::platform;

namespace {

int Convert(int argc, char** argv) {
  const std::map<std::string_view, TLayoutConvKind> layouts = {
      {"tx2", TLayoutConvKind::lkTXTDataSet}, {"rec", TLayoutConvKind::lkTXTRec}, {"json", TLayoutConvKind::lkTXTJson}};
  const std::string_view format = argc == 4 ? argv[1] : "";
  if (format != "xml" && !layouts.contains(format)) {
    std::cerr << "Uso: converter tx2|rec|json|xml PACOTE ARQUIVO\n";
    return kFailureExitCode;
  }
  const TVersaoEsquema package = StrToVersaoEsquema(argv[2]);
  const std::string text = ReadDocument(argv[3]);

  TkmrNFe nfe;
  nfe.NomeCertificado().SetText("Kestrum");  // the self-signed one of scripts/setup
  nfe.SetUF("PR");
  nfe.SetVersaoManual(VersaoEsquemaToVersaoManual(package));

  std::vector<TCorte> cuts;
  std::string notes;
  if (format == "xml") {
    const auto datasets = nfe.ConverteXmlParaDataSet(text, package);
    notes = datasets->TextoDoLote();
    cuts = datasets->Cortes();
  } else {
    notes = nfe.ConverterLoteParaXml(text, layouts.at(format), package, false, TEntradaDoLote::kSomenteTexto, &cuts);
  }
  for (const TCorte& cut : cuts)
    std::cerr << "Nota " << cut.nota + 1 << ": Falha de Esquema: " << DescreverCorte(cut) << '\n';
  WriteStandardOutput(nfe.AssinarNota(notes) + '\n');
  // A value cut to fit its field fails its note, as validation does.
  return cuts.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return RunMain("converter", [&] { return Convert(argc, argv); });
}
