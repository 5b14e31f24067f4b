#pragma once

// The print data of the documents that are not notes.

#include <span>
#include <string>

#include "nfe/src/danfe/kmrDataSet.h"
#include "nfe/src/danfe/kmrNFeReportException.h"

namespace kmr::platform {
class XmlNode;
}

namespace kmr::nfe {

namespace danfe {
struct Campo;
}

// One dataset, "Dados", loaded from one document. One thread at a time.
class TkmrDadosImpressao {
 public:
  virtual ~TkmrDadosImpressao() = default;

  std::string Xml;  // the document, or the name of a file that holds it
  std::string LineDelimiter;
  std::string DiretorioLogErro;

  TkmrDataSet& DataSource() { return data_set_; }

  // Replaces the records by those of Xml. Throws EkmrNFeReportException when it is not well formed or lacks what is
  // to be printed, and a conversion error for a bad date or sequence number.
  void PopulaDataSet();
  void LimparDataSet() { data_set_.EmptyDataSet(); }

 protected:
  explicit TkmrDadosImpressao(std::span<const danfe::Campo> campos);

  // Appends a record filled from `origem`, and leaves it pending.
  TkmrDataSet& Iniciar(platform::XmlNode origem);

 private:
  virtual void CarregarDados(platform::XmlNode documento) = 0;

  std::span<const danfe::Campo> campos_;
  TkmrDataSet data_set_{"Dados"};
};

// The registered correction letter with the greatest sequence number, which replaces those before it.
class TkmrCCeDadosImpressao final : public TkmrDadosImpressao {
 public:
  TkmrCCeDadosImpressao();

 private:
  void CarregarDados(platform::XmlNode documento) override;
};

// The first cancellation event, with or without its registration.
class TkmrCancDadosImpressao final : public TkmrDadosImpressao {
 public:
  TkmrCancDadosImpressao();

 private:
  void CarregarDados(platform::XmlNode documento) override;
};

// A record for every resNFe.
class TkmrResumoDadosImpressao final : public TkmrDadosImpressao {
 public:
  TkmrResumoDadosImpressao();

 private:
  void CarregarDados(platform::XmlNode documento) override;
};

}  // namespace kmr::nfe
