#pragma once

// The bytes of ZIP and RAR archives, hostile ones included.

#include <cstddef>
#include <string>
#include <vector>

namespace kmr::test {

struct Member {
  std::string name;  // a folder's ends in "/"
  std::string content;
  bool link = false;       // a symbolic link to `content`
  std::size_t repeat = 1;  // the content so many times over; ZIP only
  bool encrypted = false;  // only marked so; RAR only
};

// Deflated, by Python's zipfile.
std::string Zip(const std::vector<Member>& members);

// Stored. No free program writes RAR, so these follow the format's published description.
std::string Rar4(const std::vector<Member>& members);
std::string Rar5(const std::vector<Member>& members);
std::string CommentedRar5(const std::string& comment, const std::vector<Member>& members);

// A RAR 4 archive of one member, cut in the middle into two volumes.
std::vector<std::string> Rar4Volumes(const Member& member);

}  // namespace kmr::test
