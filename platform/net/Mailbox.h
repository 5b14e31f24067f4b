#pragma once

// Private to this folder: the addresses of a message.

#include <string>
#include <string_view>
#include <vector>

namespace kmr::platform {

struct Mailbox {
  std::string name;  // may be empty
  std::string address;
};

// Reads addresses as MailMessage has them, skipping empty ones. Throws ENetError for a malformed one.
std::vector<Mailbox> ParseMailboxes(std::string_view list);

}  // namespace kmr::platform
