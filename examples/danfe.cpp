// Prints notes, a correction letter, a cancellation or note summaries to a file.
//
//   danfe FILE OUT.pdf
//   danfe FILE OUT.html
//
// The output's name says its format, PDF when it has no extension. It exits with 2 on a failure.

#include <iostream>
#include <string>
#include <string_view>

#include "nfe/src/danfe/kmrNFeDanfe.h"
#include "platform/runtime/Console.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace {

using namespace kmr::platform;

// The driver finds the template of a letter and of a landscape note; that of the other documents is ours to choose.
std::string_view PortraitTemplate(std::string_view document) {
  if (Contains(document, "<infNFe")) return "retrato.rtm";
  return Contains(document, "<resNFe") ? "Resumo.rtm" : "RetratoCanc.rtm";
}

// The driver stamps all the notes of a document as denied, or none.
bool NeedsDeniedStripe(std::string_view document) {
  const auto denied = CountOccurrences(document, "<cStat>301<") + CountOccurrences(document, "<cStat>302<");
  if (denied > 0 && denied < CountOccurrences(document, "<infNFe")) {
    throw Exception("Imprima as notas denegadas em um arquivo separado das demais.");
  }
  return denied > 0;
}

std::string Parameters(std::string_view document, std::string_view target) {
  const std::string lines[] = {
      "VersaoManual=6.0",
      Concat("ModeloRetrato=Templates/vm60/Danfe/", PortraitTemplate(document)),
      "ModeloPaisagem=Templates/vm60/Danfe/paisagem.rtm",
      "ArquivoRtm=Templates/cce/Impressao/ModeloCCe.rtm",
      "SalvarComo=" + ExpandFileName(target),
      EndsText(target, ".html") ? "FormatoExportacao=2" : "",
      // A cancellation that comes with its note stamps it; one that comes alone is printed itself.
      Contains(document, "<infNFe") ? "ImprimirTarjaCancelada=1" : "",
      NeedsDeniedStripe(document) ? "ImprimirTarjaDenegada=1" : "",
      "FraseHomologacao=SEM VALOR FISCAL",
      "FraseContingencia=DANFE em Contingência - impresso em decorrência de problemas técnicos",
      "LineDelimiter=|",
      "ImprimirDuplicata=True",
      "ImprimirLocalRetiradaEntrega=True",
      "InfCplQuebrarLinhaAut=True",
      "InfCplMaxCol=100",
  };
  return Join(lines, "\n");
}

// The name of the output says its format, PDF when it says none; "-" is no file.
bool NamesAFormat(std::string_view target) {
  const std::string extension = ExtractFileExt(target);
  return target != "-" && (extension.empty() || SameText(extension, ".pdf") || SameText(extension, ".html"));
}

}  // namespace

int main(int argc, char* argv[]) {
  return RunMain("danfe", [&] {
    if (argc != 3 || !NamesAFormat(argv[2])) {
      if (argc == 3) std::cerr << "danfe: a saída deve ser um arquivo .pdf ou .html: " << argv[2] << '\n';
      std::cerr << "Uso: danfe ARQUIVO SAIDA.pdf|SAIDA.html\n";
      return kFailureExitCode;
    }
    const std::string document = ReadDocument(argv[1]);
    kmr::nfe::TkmrNFeDanfe danfe;
    danfe.SetParams(Parameters(document, argv[2]));
    danfe.SetXML(document);
    danfe.Exportar();
    return 0;
  });
}
