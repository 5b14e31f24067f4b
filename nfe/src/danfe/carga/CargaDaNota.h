#pragma once

#include <span>
#include <string>
#include <string_view>

#include "nfe/src/danfe/carga/Campos.h"
#include "nfe/src/danfe/kmrNFeDanfeDados.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe::danfe {

struct Protocolo {
  std::string numero;
  std::string data_hora;
};

// One note of a batch.
struct Nota {
  platform::XmlNode inf_nfe;
  platform::XmlNode nfe_proc;  // its own wrapper; null when it has none or its protocol is not to be printed
  Protocolo dpec;
  bool cancelada = false;
};

// The access key in the Id of an infNFe.
std::string ChaveDaNota(platform::XmlNode inf_nfe);

// The tpEmis of an infNFe; the first layout level knows only normal emission. Throws when it is no number.
int GetTipoEmissao(platform::XmlNode inf_nfe, TVersaoManual nivel);

// Appends one note, with all its details, to the print data. What the field tables cannot say is done here.
class CargaDaNota {
 public:
  CargaDaNota(const TkmrNFeDanfeDados& danfe, const Nota& nota)
      : danfe_(danfe), nota_(nota), dados_(*danfe.DataSource()) {}

  void Popular();

 private:
  using XmlNode = platform::XmlNode;

  // CargaDaNota.cpp
  void PopulaReferencias();
  void PopulaCobranca();
  void PopulaFatura();
  void PopulaPagamento();

  // Identificacao.cpp
  void PopulaIdentificacao();
  void PopulaTipoDeOperacao();
  void PopulaProtocolo();
  void PopulaSaidaEContingencia();
  void PopulaEnderecos();
  void PopulaCodBarra();
  void PopulaOpcoes();
  void PopulaFrasesETarjas();

  // Transporte.cpp
  void PopulaTransporte();
  void PopulaVeiculoTransporte();
  void PopulaVolumes();
  void PopulaVolumesDados();
  void CopiarVolumeAtual();
  void ResumirVolumes();

  // InformacoesAdicionais.cpp
  void PopulaInformacoesAdicionais();
  void PopulaObsCont();

  // Itens.cpp
  void PopulaItens();
  void PopulaItem(XmlNode det, std::string_view numero);
  void PopulaDeclaracoesImportacao(XmlNode prod);
  void SomarTotaisItem();
  void SomarTotal(std::string_view total, std::string_view campo_do_item);

  void Preencher(TkmrDataSet& data_set, std::span<const Campo> campos, XmlNode origem) const;

  // Appends a record filled from `origem`, and leaves it pending.
  TkmrDataSet& Iniciar(TDataSetDanfe qual, XmlNode origem) const;
  void Acrescentar(TDataSetDanfe qual, XmlNode origem) const { Iniciar(qual, origem).Post(); }

  // A record for each of `origens`, or one with nothing but its link when there is none.
  void AcrescentarAoMenosUm(TDataSetDanfe qual, std::span<const XmlNode> origens) const;

  XmlNode Grupo(std::string_view nome) const { return nota_.inf_nfe.Descendant(nome); }
  bool DesdeONivel(TVersaoManual nivel) const { return danfe_.NivelLayout() >= nivel; }

  // From layout 3.10 on, a date comes with its time and zone, under another tag.
  bool TemDataHora() const;

  const TkmrNFeDanfeDados& danfe_;
  const Nota& nota_;
  TkmrDataSet& dados_;
};

}  // namespace kmr::nfe::danfe
