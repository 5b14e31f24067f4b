#pragma once

// Firebird reads its configuration once per process. As installed, it lets only one process open a database file and
// keeps its locks in a folder that shuts other users out, so it is given a folder of our own.
//
// Processes that open the same embedded database must share that folder, as those of one installation do. To share a
// database between installations, put it on a server.

#include <string_view>

namespace kmr::platform {

// Lays out a Firebird root in `folder`: a firebird.conf with `settings`, a lock folder, and links to the installed
// plug-ins, character sets and messages. What is already there stays.
void LayOutFirebirdFolder(std::string_view folder, std::string_view settings);

// Makes `folder` the Firebird root of this process and of those that it starts, unless the environment variable
// FIREBIRD already names one. Only the first call counts; the first connection makes it with "firebird/" under the host
// program's folder. It changes the environment, so a program with threads calls it before it starts them.
void PrepareEmbeddedEngine(std::string_view folder = "\\firebird");

// Throws ESqlError when the disk of the lock folder is full. Opening a database maps new files there, and the engine
// does not check that they got their space: the process would die of SIGBUS.
void RequireRoomForEmbeddedEngine();

}  // namespace kmr::platform
