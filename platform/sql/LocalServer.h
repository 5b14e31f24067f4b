#pragma once

// The databases that a path names are served by the installation's own Firebird server, on loopback: no process that
// uses them holds any part of the engine, so the death of one, however abrupt, leaves the others and the next ones
// working. (Processes that shared the embedded engine shared its lock table, and one killed while it held that table's
// mutex hung every other one.)
//
// The server lies under firebird/ in the host program's folder: its program and its keeper in bin/, and in server/ its
// settings, lock files, users, log and server.ini, which holds its port and, encrypted, its password. The first
// process that needs it starts it, on a free port, with a password of its own, through the keeper, which gives it
// nothing of that process (see kestrum-database-server); it then outlives that process until StopLocalServer, or until
// the installation is deleted or moved, and a server that died is started again by the next process that needs it.
// Two installations never share one.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sql/Database.h"

namespace kmr::platform {

// Lays out a Firebird root in `folder`: a firebird.conf with `settings` (which replace those there when `replace`), a
// lock folder, and links to the installed plug-ins, character sets and messages.
void LayOutFirebirdFolder(std::string_view folder, std::string_view settings, bool replace = false);

// Makes `folder` the client library's root for this process and those that it starts, with its log there, unless the
// environment variable FIREBIRD already names one. Only the first call counts; the first connection makes it with
// "firebird/" under the host program's folder. It changes the environment, so a program with threads calls it before it
// starts them.
void PrepareDatabaseClient(std::string_view folder = "\\firebird");

// Where the installation's server serves the database file `file`, with its login. Starts the server when none runs,
// or when the one that runs has lower limits of resources than this process (once it serves no connection), and throws
// ESqlUnreachable, saying why and what to do, when it cannot be reached within 20 s. `use`, when given, is called with
// the address before the server can be replaced: a connection that it opens holds the server for this process.
DatabaseAddress OnLocalServer(std::string_view file, const std::function<void(const DatabaseAddress&)>& use = {});

// The log of the installation's server, which also holds what its keeper did. The clients of the installation log
// beside it, in firebird/firebird3.0.log under the host program's folder.
std::string LocalServerLog();

// The process of the installation's server, when one runs.
std::optional<int> LocalServerProcess();

// Whether the installation's server runs under a cap on its memory, as it does when the process that started it had one
// that could not be lifted; one that does not run would start under this process's. Such a server may lack memory or
// threads where another would not, and says so in words that read as a damaged database or a refused login.
bool LocalServerIsCapped();

// Stops the installation's server, waiting up to 5 s for it to detach what is attached, then killing it; true when one
// was running.
bool StopLocalServer();

}  // namespace kmr::platform
