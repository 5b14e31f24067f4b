#pragma once

// What a fuzz target is, and the checks that the targets share. A finding ends the process.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kmr::fuzz {

using Inputs = std::vector<std::string>;

// One object serves all inputs of a process.
class Target {
 public:
  virtual ~Target() = default;

  virtual Inputs Seeds() const = 0;

  // Whether the input was taken rather than refused. An exception that escapes is a finding too.
  virtual bool Run(std::string_view input) = 0;
};

// Each file of targets/ defines this.
std::unique_ptr<Target> MakeTarget();

// The contents of files, and of the files in folders, named from the repository's root.
Inputs ReadSeeds(std::initializer_list<std::string_view> paths);

// `evidence` is printed when the promise is broken.
void Require(bool holds, std::string_view promise, std::string_view evidence = {});

// Code that wraps every failure would hide an exception of the standard library, but for its message.
void RequireOwnWords(std::string_view message, std::string_view input);

// Whether `action` ended normally. It may refuse the input, but only with an exception of ours.
bool Accepts(std::string_view input, const std::function<void()>& action);

// Of any number of elements in a row.
void RequireWellFormed(std::string_view xml);

// By a reader that is not ours.
bool IsStrictJson(std::string_view text);

}  // namespace kmr::fuzz
