#pragma once

// Requests name files that get unpacked, read and deleted, so they are confined to the upload folder.

#include <string>
#include <string_view>

namespace kmr::service {

// The setting "CaminhoDiretorioUpload", by default "arquivosbinario" under the host program's folder. Ends in "/".
std::string PastaDeUpload();

// The setting "CaminhoDiretorioAuditoriaPadrao"; empty when it is.
std::string PastaDeExemplo();

bool EhPastaDeExemplo(std::string_view caminho);

// Whether deleting the path would take anything from the sample folder.
bool TocaPastaDeExemplo(std::string_view caminho);

// Throws unless the path lies below the upload folder, once ".." and links are followed.
void ExigirUpload(std::string_view caminho);

// Where an uploaded archive is unpacked: its path up to the first dot of its own name; empty when there is no dot.
// Throws like ExigirUpload for both, and when the name starts with the dot.
std::string PastaDoArquivo(std::string_view arquivo);

}  // namespace kmr::service
