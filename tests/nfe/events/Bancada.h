#pragma once

#include <gmock/gmock.h>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/danfe/kmrNFeDanfe.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "tests/support/EngineData.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Keys.h"
#include "tests/support/Notes.h"
#include "tests/support/TaxAuthority.h"
#include "tests/support/Thrown.h"

namespace kmr::nfe {

inline constexpr char kCnpj[] = "11222333000181";
inline constexpr char kCpf[] = "52998224725";
inline constexpr char kData[] = "2026-01-16T10:20:30";
inline constexpr char kFuso[] = "-04:00";
inline constexpr char kProtocolo[] = "135260000000007";
inline constexpr char kTexto[] = "Texto com mais de quinze letras";
inline const std::string kChave = test::NoteId().substr(3);

// An events component of São Paulo, set up to talk to the loopback tax authority.
class Eventos : public testing::Test {
 protected:
  Eventos() {
    servico.SignerSettings.Certificate.Name = test::kSignerName;
    servico.HttpSettings.Certificate.Name = test::kSignerName;
    eventos.UF = eventos.UFWS = "SP";
    eventos.CNPJ = kCnpj;
    eventos.Ambiente = TAmbienteKind::akHomologacao;
    eventos.VersaoManual = TVersaoManual::vm60;
    eventos.ArquivoServidoresHom = "nfeServidoresHom.ini";
    eventos.ArquivoServidoresProd = "nfeServidoresProd.ini";
    eventos.DiretorioEsquemas = host.Path("Esquemas/vm60/");
    eventos.DiretorioLog = host.Path("Log/");
    eventos.DiretorioXmlDestinatario = host.Path("Copias/");
    eventos.DiretorioDownloads = host.Path("Downloads");
    eventos.SalvarLogsEmDisco = true;
    eventos.ValidarEsquemaAntesEnvio = true;
  }

  std::string EnviarCarta(std::string_view texto = kTexto, std::string_view lote = "7") {
    return eventos.EnviarCCe(kChave, texto, kData, "35", lote, 1, kFuso);
  }

  // Adds a key to the list of homologation, and gives it an address of the loopback authority.
  void Listar(std::string_view secao, std::string_view chave) const {
    const std::string arquivo = host.Path("nfeServidoresHom.ini");
    platform::IniFile lista = *platform::IniFile::Load(arquivo);
    lista.WriteString(secao, chave, autoridade.Url(platform::Concat("Hom/", secao, "/", chave)));
    lista.Save(arquivo);
  }

  // Points the component at a copy of the current package without the XSD of the details of that kind, or of any.
  void UsarPacoteSemDetalhes(std::string_view tipo = {}) {
    const std::string pacote = test::SchemaPackage("pl_010c");
    platform::ForceDirectories(host.Path("Antigo/pl"));
    for (const std::string& xsd : platform::ListFiles(pacote, "*.xsd")) {
      const bool detalhe = xsd.starts_with(platform::Concat("e", tipo)) && platform::IsDigits(xsd.substr(1, 1));
      if (!detalhe) platform::CopyFile(platform::JoinPath(pacote, xsd), host.Path("Antigo/pl/" + xsd));
    }
    host.Write("Antigo/Mapping.txt", platform::ReplaceAll(host.Read("Esquemas/vm60/Mapping.txt"), "../epec/", "pl/"));
    eventos.DiretorioEsquemas = host.Path("Antigo/");
  }

  test::AuthorityRequest Postado() const { return autoridade.Requests().at(autoridade.Requests().size() - 1); }
  std::vector<std::string> Arquivos(std::string_view pasta) const { return platform::ListFiles(host.Path(pasta)); }

  test::HostFolder host;
  test::FixedClock clock{{2026, 1, 17, 8, 9, 10}};
  test::TaxAuthority autoridade{host};
  vornalt::TkmrVornalt servico;
  vornalt::TkmrVornaltUtils utils;
  TkmrEmailSettings email;
  TkmrNFeDanfe danfe;
  TkmrNFeEventos eventos{servico, utils, email, danfe, host.Path("Erros/")};
};

}  // namespace kmr::nfe
