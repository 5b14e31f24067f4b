#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/engine/Kestrum.h"
#include "platform/xml/Xml.h"
#include "service/utils/PacoteDaNota.h"

namespace kmr::control {

// The PKCS #12 file in the schema folder with which unsigned notes are signed, only so that the schema accepts them.
inline constexpr std::string_view kArquivoCertificado = "KestrumLocal.pfx";

// Validates without a server. It needs the service started, for its request record and its answer formatter.
class TkmrKestrumLocal {
 public:
  // The folders end in a separator; ValidarXml checks them.
  TkmrKestrumLocal(std::string_view diretorio_templates, std::string_view diretorio_esquemas,
                   std::string_view diretorio_regras, std::string_view diretorio_log_erro);

  std::string SenhaCertificado;  // in the clear or as a stored secret
  bool ForaDoUtf8 = false;       // whether the document's bytes were not UTF-8, which rejects each of its notes

  // The report of `documento`, in UTF-8, as a server would answer it: in JSON when asked. Signatures are not verified.
  // Passes on the normaliser's failures, and throws EkmrKestrumClientLocalScriptInvalidoException for the engine's.
  std::string ValidarXml(std::string_view documento, bool json, std::string_view script);

  service::TPacotesDoLote Pacotes;  // of the notes of the last ValidarXml

 private:
  struct TLote {
    std::string xml;
    platform::XmlDocument arvore;  // of xml, when it was parsed already; else empty
    std::string versao_esquema;
    std::string julgador;  // of the first note: versao_esquema, or none for XML of a layout that no manual carries
    std::string em_vigor;
    service::TPacotesPorNota pacotes;  // of each note, when the first's do not judge them all
    std::vector<std::string> ids;
    std::string falhas;  // of the conversion, as FalhasDosCortes gives them
  };

  TLote Normalizar(std::string_view entrada) const;
  std::string ConfigurarMotor(const TLote& lote);  // gives the settings text
  void ConferirArquivos() const;

  const std::string diretorio_templates_;
  const std::string diretorio_esquemas_;
  const std::string diretorio_regras_;
  const std::string diretorio_log_erro_;
  const std::string tabela_aliquotas_;
  const std::string arquivo_certificado_;
  const std::unique_ptr<engine::IKestrum> kestrum_;
};

// The engine's answer with each note's block under its Id, as the formatter reads it. An empty block is left out.
// Throws when there are fewer blocks than notes.
std::string RotularNotas(std::string_view resposta_do_motor, const std::vector<std::string>& ids);

}  // namespace kmr::control
