#pragma once

// What the `kestrum` command does, once its arguments are read and a host runs. Answers go to the standard output and
// failures to the standard error. A command may also throw, which is a failure too.

#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"

namespace kmr::host {

// In ascending order of gravity: with several files the gravest is the command's.
enum class ExitCode { kSuccess = 0, kRejected = 1, kFailure = 2 };

struct TValidarOptions {
  std::vector<std::string> files;  // "-" is the standard input
  bool json = false;
  bool local = false;  // through the control in local mode, in place of the plug-in
  std::string html;    // the file for a page on all the notes; empty for none
};

// A file that fails does not stop those after it.
ExitCode Validar(const TkmrHost& host, const TValidarOptions& options);

// Each argument is NAME=VALUE, or NAME=@FILE for the text of a file.
ExitCode Requisicao(const TkmrHost& host, std::string_view key, const std::vector<std::string>& arguments);

// Shows a plug-in's settings dialog as one prompt for each field, and saves it.
ExitCode Configurar(std::string_view plugin_name);

}  // namespace kmr::host
