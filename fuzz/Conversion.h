/*
 * Base for fuzz targets that turn text into XML: it picks a layout from the input, builds a
 * converter for it, and ends the process when an accepted input gives XML that is not well formed.
 */
#pragma once

#include "fuzz/Target.h"
#include "nfe/src/model/converters/kmrNFeConverter.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"

namespace kmr::fuzz {

// A target of the converters. The layout version that an input mentions chooses the package.
class ConversionTarget : public Target {
 protected:
  struct Layout {
    std::string_view version;
    nfe::TVersaoEsquema package;
    std::string_view templates;
  };

  static Layout LayoutOf(std::string_view input) {
    using nfe::TVersaoEsquema;
    constexpr Layout kLayouts[] = {{"3.10", TVersaoEsquema::pl_008i2, "Templates/vm50a"},
                                   {"4.00", TVersaoEsquema::pl_010c, "Templates/vm60"},
                                   {"2.00", TVersaoEsquema::pl_006u, "Templates/vm50"}};
    // The first row found anywhere in the input wins: a text with both 2.00 and 3.10 gets
    // pl_008i2, even if the match is part of a number such as 13.10.
    for (const Layout& layout : kLayouts)
      if (platform::Contains(input, layout.version)) return layout;
    return {"1.10", TVersaoEsquema::pl_005f, "Templates/vm30"};
  }

  static nfe::TkmrNFeConverter ConverterFor(const Layout& layout) {
    nfe::TkmrNFeConverter converter;
    converter.SetDiretorioTemplates(test::StagePath(layout.templates));
    return converter;
  }

  static bool ConvertText(std::string_view input, nfe::TLayoutConvKind kind) {
    const Layout layout = LayoutOf(input);
    const bool for_export = platform::Contains(input, "EX");
    // Decoding runs inside the action too, so an Exception from it counts as a refusal.
    return Accepts(input, [&] {
      RequireWellFormed(ConverterFor(layout).ConvertToXml(platform::DecodeText(input), layout.version, kind,
                                                          layout.package, for_export,
                                                          nfe::TEntradaDoLote::kSomenteTexto));
    });
  }

 private:
  test::HostFolder host_;  // takes the error logs
};

}  // namespace kmr::fuzz
