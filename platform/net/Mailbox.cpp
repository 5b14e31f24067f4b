#include "platform/net/Mailbox.h"

#include "platform/net/Connection.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {

namespace {

Mailbox ParseMailbox(std::string_view text) {
  static const Regex kNamed(R"re(^(?:"([^"]*)"|([^"<>]*?)) *<(.*)>$)re");
  static const Regex kAddress(R"(^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9.-]+$)");
  Mailbox mailbox{.address = std::string(text)};
  if (const auto named = kNamed.Find(text)) mailbox = {Concat((*named)[1], (*named)[2]), Trim((*named)[3])};
  if (!kAddress.IsMatch(mailbox.address)) throw ENetError(Fmt("Endereço de e-mail inválido: %s", Excerpt(text)));
  return mailbox;
}

}  // namespace

std::vector<Mailbox> ParseMailboxes(std::string_view list) {
  list = TrimView(list);
  if (list.find_first_of("\r\n") != kNotFound)
    throw ENetError("Um endereço de e-mail não pode conter quebra de linha.");
  std::vector<Mailbox> mailboxes;
  bool quoted = false;
  std::size_t begin = 0;
  for (std::size_t end = 0; end <= list.size(); ++end) {
    if (end < list.size() && list[end] == '"') quoted = !quoted;
    if (end < list.size() && (quoted || (list[end] != ',' && list[end] != ';'))) continue;
    const std::string_view item = TrimView(list.substr(begin, end - begin));
    if (!item.empty()) mailboxes.push_back(ParseMailbox(item));
    begin = end + 1;
  }
  return mailboxes;
}

}  // namespace kmr::platform
