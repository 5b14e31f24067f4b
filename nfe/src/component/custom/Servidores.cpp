#include <algorithm>
#include <cmath>

#include "backends/vornalt/kmrVornalt.h"
#include "nfe/src/common/utils/Pastas.h"
#include "nfe/src/component/kmrCustomNFe.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

struct ListaDeServidores {
  std::string arquivo;
  std::string_view recurso;
  std::string_view portal;
  std::string rascunho;
};

bool Recente(const ListaDeServidores& lista) {
  constexpr TDateTime kValidade = 4.0 / 24;
  return FileExists(lista.arquivo) && std::abs(Now() - FileModified(lista.arquivo)) < kValidade;
}

}  // namespace

std::string TkmrCustomNFe::ArquivoServidoresHom() const { return ResolverCaminho(arquivo_servidores_hom_); }

std::string TkmrCustomNFe::ArquivoServidoresProd() const { return ResolverCaminho(arquivo_servidores_prod_); }

std::string TkmrCustomNFe::ArquivoServidores() const {
  return Ambiente == TAmbienteKind::akProducao ? ArquivoServidoresProd() : ArquivoServidoresHom();
}

std::shared_ptr<const IniFile> TkmrCustomNFe::GetServersIni() {
  const std::string arquivo = ArquivoServidores();
  if (!FileExists(arquivo)) {
    throw EkmrFileNotFoundException(Fmt("O arquivo de servidores informado não existe: %s", arquivo),
                                    DiretorioLogErro());
  }
  return IniFile::Load(arquivo);
}

void TkmrCustomNFe::UpdateIniServidores() {
  if (!AtualizarArquivoServidores || Enderecos.DownloadServidores.empty()) return;
  std::vector<ListaDeServidores> listas = {
      {ArquivoServidoresProd(), "nfeServidoresProd.zip", Enderecos.PortalProducao},
      {ArquivoServidoresHom(), "nfeServidoresHom.zip", Enderecos.PortalHomologacao},
  };
  std::erase_if(listas, [](const ListaDeServidores& lista) { return lista.arquivo.empty(); });

  const auto baixar = [this](ListaDeServidores& lista) {
    lista.rascunho = Concat(lista.arquivo, ".", NewGuid());
    const std::string pasta = WithTrailingSeparator(Enderecos.DownloadServidores) + "ini-servidores/nfe/";
    GetVornalt().UpdateResource(Concat(pasta, lista.recurso), lista.rascunho);
    return ContainsText(ReadTextFile(lista.rascunho), Concat("endereco=", lista.portal));
  };
  try {
    if (!std::ranges::all_of(listas, Recente) && std::ranges::all_of(listas, baixar)) {
      for (const ListaDeServidores& lista : listas) RenameFile(lista.rascunho, lista.arquivo);
    }
  } catch (const Exception&) {  // NOLINT(bugprone-empty-catch): the lists on disk still serve
  }
  for (const ListaDeServidores& lista : listas) DeleteFile(lista.rascunho);
}

}  // namespace kmr::nfe
