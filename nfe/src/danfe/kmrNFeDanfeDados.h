#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nfe/src/danfe/kmrDataSet.h"
#include "nfe/src/danfe/kmrNFeDanfeOpcoes.h"
#include "nfe/src/danfe/kmrNFeReportException.h"

namespace kmr::nfe {

// The datasets of a DANFE, in the order in which they are linked to their masters.
enum class TDataSetDanfe {
  kDados,
  kVolume,
  kRefNFe,
  kRefNF1A,
  kRefProdutor,
  kRefCupomFiscal,
  kRefCTe,
  kItens,
  kCobranca,
  kFatura,
  kMed,
  kRastro,
  kVeic,
  kPagamento,
  kDeclaracoesImportacao,
  kLocalRetirada,
  kLocalEntrega,
  kObsCont,
};

// The print data of one note or a batch: "Dados", with a record per note, and its details. One thread at a time.
class TkmrNFeDanfeDados : public TkmrNFeDanfeOpcoes {
 public:
  // The manual version is the layout level: it decides which datasets and fields exist and how some are filled.
  explicit TkmrNFeDanfeDados(TVersaoManual nivel_layout);
  virtual ~TkmrNFeDanfeDados() = default;

  // Notes, bare or with their protocols, and the events that go with them, one after the other; or the name of a file
  // that holds them. A load leaves it as one document.
  std::string Xml;

  TVersaoManual NivelLayout() const { return nivel_layout_; }

  // Null for a dataset that the layout level lacks.
  TkmrDataSet* DataSource(TDataSetDanfe qual = TDataSetDanfe::kDados) const;
  TkmrDataSet* DataSourceVolume() const { return DataSource(TDataSetDanfe::kVolume); }
  TkmrDataSet* DataSourceRefNFe() const { return DataSource(TDataSetDanfe::kRefNFe); }
  TkmrDataSet* DataSourceRefNF1A() const { return DataSource(TDataSetDanfe::kRefNF1A); }
  TkmrDataSet* DataSourceRefProdutor() const { return DataSource(TDataSetDanfe::kRefProdutor); }
  TkmrDataSet* DataSourceRefCupomFiscal() const { return DataSource(TDataSetDanfe::kRefCupomFiscal); }
  TkmrDataSet* DataSourceRefCTe() const { return DataSource(TDataSetDanfe::kRefCTe); }
  TkmrDataSet* DataSourceItens() const { return DataSource(TDataSetDanfe::kItens); }
  TkmrDataSet* DataSourceCobranca() const { return DataSource(TDataSetDanfe::kCobranca); }
  TkmrDataSet* DataSourceFatura() const { return DataSource(TDataSetDanfe::kFatura); }
  TkmrDataSet* DataSourceMed() const { return DataSource(TDataSetDanfe::kMed); }
  TkmrDataSet* DataSourceRastro() const { return DataSource(TDataSetDanfe::kRastro); }
  TkmrDataSet* DataSourceVeic() const { return DataSource(TDataSetDanfe::kVeic); }
  TkmrDataSet* DataSourcePagamento() const { return DataSource(TDataSetDanfe::kPagamento); }
  TkmrDataSet* DataSourceDeclaracoesImportacao() const { return DataSource(TDataSetDanfe::kDeclaracoesImportacao); }
  TkmrDataSet* DataSourceLocalRetirada() const { return DataSource(TDataSetDanfe::kLocalRetirada); }
  TkmrDataSet* DataSourceLocalEntrega() const { return DataSource(TDataSetDanfe::kLocalEntrega); }
  TkmrDataSet* DataSourceObsCont() const { return DataSource(TDataSetDanfe::kObsCont); }

  // Replaces the records by those of Xml. Throws EkmrNFeExportarPreverDanfeException when it is not well formed,
  // EkmrNFeReportException for a note that may not be printed, and a conversion error for a bad date or number.
  void PopulaDataSet();
  void LimparDataSets();

  // Loads Xml and gives the contingency code of its last note, which is empty unless that was issued on security
  // paper. Also throws EkmrNFeReportException when Xml holds no note.
  std::string GetCodBarraDadosNFe();

 private:
  TVersaoManual nivel_layout_;
  std::vector<std::unique_ptr<TkmrDataSet>> data_sets_;
};

template <TVersaoManual kVersao>
class TkmrNFeDanfeDadosDaVersao final : public TkmrNFeDanfeDados {
 public:
  TkmrNFeDanfeDadosDaVersao() : TkmrNFeDanfeDados(kVersao) {}
};

using TkmrNFeDanfeDados202 = TkmrNFeDanfeDadosDaVersao<TVersaoManual::vm202a>;
using TkmrNFeDanfeDados30 = TkmrNFeDanfeDadosDaVersao<TVersaoManual::vm30>;
using TkmrNFeDanfeDados40 = TkmrNFeDanfeDadosDaVersao<TVersaoManual::vm40>;
using TkmrNFeDanfeDados50 = TkmrNFeDanfeDadosDaVersao<TVersaoManual::vm50>;
using TkmrNFeDanfeDados50a = TkmrNFeDanfeDadosDaVersao<TVersaoManual::vm50a>;
using TkmrNFeDanfeDados60 = TkmrNFeDanfeDadosDaVersao<TVersaoManual::vm60>;

}  // namespace kmr::nfe
