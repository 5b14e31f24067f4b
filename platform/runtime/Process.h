#pragma once

// Other programs, started by argument vector and never through a shell. The first argument is looked up in PATH.

#include <chrono>
#include <string>
#include <vector>

namespace kmr::platform {

struct RunOptions {
  std::string input;                     // standard input
  std::string folder;                    // the current directory; ours when empty
  std::vector<std::string> environment;  // "NAME=value" entries that override ours
  std::chrono::milliseconds time_out = std::chrono::minutes(2);
};

struct ProgramResult {
  int exit_code = 0;  // 128 plus the signal when one ended the program
  std::string output;
  std::string errors;
};

// Runs a program to its end. Throws EProcessError when it cannot be started or outlasts the time-out.
ProgramResult CaptureProgram(const std::vector<std::string>& arguments, const RunOptions& options = {});

// The same, giving the standard output; a failed exit throws too, with what the program said.
std::string RunProgram(const std::vector<std::string>& arguments, const RunOptions& options = {});

// Starts a program that may outlive us. A failed exit within `patience` throws; after that the program is left alone.
void LaunchProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds patience);

// A program that runs beside us, with our standard output and error. Destruction kills it.
class BackgroundProgram {
 public:
  // Uses the folder and the environment of `options`. Throws EProcessError when the program cannot be started.
  explicit BackgroundProgram(const std::vector<std::string>& arguments, const RunOptions& options = {});
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

 private:
  int process_id_;
};

}  // namespace kmr::platform
