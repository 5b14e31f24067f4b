#pragma once

// Folders and files of the NF-e library. A folder gets its final separator only once it exists, so join names to it
// with platform::JoinPath.

#include <string>
#include <string_view>

#include "platform/runtime/StringList.h"

namespace kmr::nfe {

// A folder that we may not look at counts as existing.
bool DiretorioExiste(std::string_view path);

// Appends a separator when the path names an existing folder and lacks one.
void IncluirBarraFinal(std::string& path);

// Whether the path starts at the root, a drive or a network share.
bool CaminhoAbsoluto(std::string_view path);

// The host program's folder. Throws EkmrNFeDirNotFoundException when it is gone.
std::string GetDiretorioAtual(std::string_view path_log = {});

// The path under the host program's folder when something of that name is there, else the path itself.
std::string ResolverCaminhoExecutavel(std::string_view path);

// What a folder setting means: a relative one lies under the host program's folder. The empty text stays empty.
std::string ResolverCaminho(std::string_view caminho);

// Cuts the path before its manual-version folder, such as "vm60".
void RemoverPastaVersaoManual(std::string& path);

// The path of `nome` in the folder so cut.
std::string ForaDaPastaDoManual(std::string pasta, std::string_view nome);

// Appends the full names of the matching files, those of a folder before those of its subfolders. A failure throws
// EkmrNFeException.
//
// Links. Without `pastas_ligadas` the walk lists no linked file and enters no linked folder, since a link could lead an
// audit out of the folder that it was allowed. With it, as for a user's own folder, links are followed: a linked file
// is listed like any other, also one whose link leads nowhere, so that the caller meets it as a missing file; each real
// folder is walked once, however many links lead to it; and a link back to a folder that the walk is in, which would
// lead it round a loop, is appended to `pastas_ligadas` and not entered.
void PercorrerPastas(std::string_view pasta, std::string_view mascara, bool recursivo, platform::StringList& lista,
                     std::string_view path_log = {}, platform::StringList* pastas_ligadas = nullptr);

// The text of a template file of the manuals up to 5.0. Throws EkmrTemplateNotFoundException when it is missing.
std::string LerArquivoDeTemplate(std::string_view arquivo, std::string_view path_log = {});

enum class TCodificacao { TUTF8EncodingNoBOM, TUTF8Encoding };

// Writes the text as UTF-8 with every line, the last too, ended by CR LF. Creates the file's folder.
void SalvarLinhas(std::string_view arquivo, std::string_view texto,
                  TCodificacao codificacao = TCodificacao::TUTF8EncodingNoBOM);

}  // namespace kmr::nfe
