#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "nfe/src/component/kmrCustomNFe.h"
#include "nfe/src/model/converters/kmrNFeConverter.h"

namespace kmr::nfe {

enum class TAutoUpdaterNFeOption { auNFeReiniciarAplicacao, auNFeNaoAtualizarRTMs, auNFeNaoMostrarProgresso };
using TAutoUpdaterNFeOptions = std::set<TAutoUpdaterNFeOption>;

// The NF-e component: it converts, signs, sends, prints and mails notes and their events. docs/component.md walks
// through it. The sources are in nfe/, a file for each heading below.
class TkmrNFe : public TkmrCustomNFe {
 public:
  TkmrNFe();

  // --- Settings

  void SetVersaoManual(TVersaoManual versao) override;
  void CheckConfig() override;

  // The setters create the folder; an empty one restores "XmlDestinatario" or "Downloads".
  std::string DiretorioXmlDestinatario();
  void SetDiretorioXmlDestinatario(std::string_view pasta);
  std::string DiretorioDownloads();
  void SetDiretorioDownloads(std::string_view pasta);

  int MaxSizeLoteEnvio = 500;  // in thousands of characters

  TOnXmlDestinatarioEvent OnXmlDestinatario;
  TOnXmlCanDestinatarioEvent OnXmlCanDestinatario;
  TOnDownloadNFeEvent OnDownloadNFe;

  // Asks this machine's update service for a version such as "10.1.52.4218", and tells whether it answered. A bad
  // argument or setting throws EkmrNFeAutoUpdaterException.
  bool AtualizarVersao(std::string_view versao, const TAutoUpdaterNFeOptions& opcoes);

  // --- Conversion

  // The infNFe of each note of a lot, given as a file or as text. Text from outside must come as kSomenteTexto. A
  // package of another manual version throws EkmrNFeVersaoEsquemaException.
  std::string ConverterLoteParaXml(std::string_view arquivo_lote_txt, TLayoutConvKind layout_conv,
                                   TVersaoEsquema versao_esquema, bool exportacao = false,
                                   TEntradaDoLote entrada = TEntradaDoLote::kArquivoOuTexto);

  // The note of a file or a text, filled and saved, whatever the manual version. pl_006s stands for the newest package
  // of the note's own layout. Throws EkmrNFeDataSetException.
  std::unique_ptr<TkmrNFeDataSets> ConverteXmlParaDataSet(std::string_view xml,
                                                          TVersaoEsquema versao_esquema = TVersaoEsquema::pl_006s);

  // --- Signing

  // A signed NFe for each infNFe of the text, up to 50, with nothing between them. Accents and line breaks are removed
  // first, and infRespTec gets the hash of the CSRT. A lot is signed whole or not at all.
  virtual std::string AssinarNota(std::string_view xml);

  // --- Keys. A bad argument throws an EkmrNFeException that names it.

  // `uf` is the state's numeric code.
  std::string CalculaChaveNFe(std::string_view dt_emissao, std::string_view uf, std::string_view cnpj_cpf,
                              std::string_view modelo, std::string_view serie, std::string_view nr_nota,
                              std::string_view cod_sistema, std::string_view tp_emis);

  // Without its "ID".
  std::string CalculaChaveInutilizacao(std::string_view ano, std::string_view cnpj_cpf, std::string_view modelo,
                                       std::string_view serie, std::string_view nf_ini, std::string_view nf_fin);

  virtual std::string GerarIdCCe(std::string_view chave_nfe, int seq_evento);

 protected:
  std::vector<TPropriedade> Propriedades() override;
  void ReadConfig(platform::IniFile& ini) override;
  void WriteConfig(platform::IniFile& ini) override;

  virtual void RefreshNFeData();
  virtual void CheckVersaoEsquema(std::string_view versao_esquema);
  virtual void PrepareSignTemplate(std::string& nota);
  virtual std::string RequestAutoUpdater(std::string_view versao, std::string_view documento, std::string_view content,
                                         std::string_view method, std::string_view url, int timeout, std::int64_t pid);

 private:
  // Settings
  std::vector<TChaveINI> ChavesProprias();
  void ValidarParametrosAtualizacao(std::string_view versao);

  // Conversion
  TkmrNFeConverter Conversor(TVersaoManual versao);
  std::string ObterVersaoLote();

  // Signing
  void VerificarLote(std::string_view lote);
  std::string PrepararTexto(std::string_view xml) const;
  std::string PrepararNota(std::string_view nota);
  std::string GerarHashCSRT(std::string_view chave);
  void VerificarContingencia(std::string_view xml);
  std::string AssinarElemento(std::string_view xml, std::string_view elemento);

  std::string diretorio_xml_destinatario_;
  std::string diretorio_downloads_;
};

}  // namespace kmr::nfe
