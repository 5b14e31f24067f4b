// libcurl composes MIME only while it sends, and a message must also be written to a file, so it is composed here.

#include <algorithm>
#include <cstdlib>

#include "platform/net/Mail.h"
#include "platform/net/Mailbox.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {

namespace {

constexpr std::string_view kNoRecipient = "O e-mail não tem destinatário.";
constexpr std::size_t kLineLength = 76;
constexpr std::size_t kEncodedWordBytes = 36;  // with its last character and its frame, a word stays within a line

constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// XML is not sent as text, which a relay may re-encode and so break its signature.
constexpr std::pair<std::string_view, std::string_view> kMediaTypes[] = {
    {".xml", "application/xml"}, {".pdf", "application/pdf"}, {".zip", "application/zip"}, {".html", "text/html"},
    {".txt", "text/plain"},      {".png", "image/png"},       {".jpg", "image/jpeg"},
};

std::string_view MediaTypeOf(std::string_view file_name) {
  for (const auto& [extension, type] : kMediaTypes) {
    if (EndsText(file_name, extension)) return type;
  }
  return "application/octet-stream";
}

// Whether a text can stand in a header as it is, also between quotes.
bool IsPlain(std::string_view text) {
  if (text.find_first_of("\r\n") != kNotFound)
    throw ENetError("Um cabeçalho de e-mail não pode conter quebra de linha.");
  return text.size() <= kLineLength && !Contains(text, "=?") &&
         std::ranges::all_of(text, [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
}

// RFC 2047: each word holds whole characters.
std::string EncodedWords(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t begin = 0, end = 0; begin < text.size(); begin = end) {
    while (end < text.size() && end - begin < kEncodedWordBytes) NextCharacter(text, end);
    words.push_back(Concat("=?UTF-8?B?", EncodeBase64(text.substr(begin, end - begin)), "?="));
  }
  return Join(words, "\r\n ");
}

std::string Header(std::string_view name, std::string_view value) {
  return value.empty() ? "" : Concat(name, ": ", value, kCrLf);
}

std::string AddressList(const std::vector<Mailbox>& mailboxes) {
  std::vector<std::string> items;
  for (const auto& [name, address] : mailboxes) {
    const std::string shown = IsPlain(name) ? Concat("\"", name, "\"") : EncodedWords(name);
    items.push_back(name.empty() ? address : Concat(shown, " <", address, ">"));
  }
  return Join(items, ",\r\n ");
}

std::string MessageDate() {
  const auto [local, offset] = ReadClock();
  const DateTimeFields now = DecodeDateTime(local);
  return Format("%.2d %s %d %s %s%.2d%.2d", now.day, kMonths[now.month - 1], now.year, TimeToStr(local),
                offset < 0 ? "-" : "+", std::abs(offset) / 60, std::abs(offset) % 60);
}

// The last header of a part, and its content.
std::string Base64Content(std::string_view bytes) {
  const std::string encoded = EncodeBase64(bytes);
  std::string content = "Content-Transfer-Encoding: base64\r\n\r\n";
  for (std::size_t offset = 0; offset < encoded.size(); offset += kLineLength) {
    content.append(encoded, offset, kLineLength).append(kCrLf);
  }
  return content;
}

std::string BodyPart(const MailMessage& message) {
  return Header("Content-Type", message.html ? "text/html; charset=utf-8" : "text/plain; charset=utf-8") +
         Base64Content(message.body);
}

std::string AttachmentPart(const MailAttachment& attachment) {
  const std::string file_name = IsPlain(attachment.name) ? Concat("filename=\"", attachment.name, "\"")
                                                         : Concat("filename*=UTF-8''", EncodeUrl(attachment.name));
  return Header("Content-Type", MediaTypeOf(attachment.name)) +
         Header("Content-Disposition", "attachment;\r\n " + file_name) + Base64Content(attachment.content);
}

std::string Multipart(const MailMessage& message) {
  const std::string boundary = "kestrum-" + NewGuid();
  const std::string separator = Concat("--", boundary, kCrLf);
  std::string parts = Concat(Header("Content-Type", Concat("multipart/mixed;\r\n boundary=\"", boundary, "\"")), kCrLf,
                             separator, BodyPart(message));
  for (const MailAttachment& attachment : message.attachments) parts += separator + AttachmentPart(attachment);
  return Concat(parts, "--", boundary, "--", kCrLf);
}

}  // namespace

void CheckRecipients(std::string_view list) {
  if (ParseMailboxes(list).empty()) throw ENetError(kNoRecipient);
}

MailAttachment MailAttachment::FromFile(std::string_view path) { return {ExtractFileName(path), ReadFile(path)}; }

std::string ComposeMail(const MailMessage& message) {
  const std::vector<Mailbox> from = ParseMailboxes(message.from);
  const std::vector<Mailbox> to = ParseMailboxes(message.to);
  const std::vector<Mailbox> cc = ParseMailboxes(message.cc);
  const std::vector<Mailbox> bcc = ParseMailboxes(message.bcc);
  if (from.size() != 1) throw ENetError("O e-mail deve ter um remetente.");
  if (to.empty() && cc.empty() && bcc.empty()) throw ENetError(kNoRecipient);

  const std::string& sender = from.front().address;
  return Concat(Header("Date", MessageDate()), Header("From", AddressList(from)), Header("To", AddressList(to)),
                Header("Cc", AddressList(cc)),
                Header("Subject", IsPlain(message.subject) ? message.subject : EncodedWords(message.subject)),
                Header("Message-ID", Concat("<", NewGuid(), sender.substr(sender.find('@')), ">")),
                Header("MIME-Version", "1.0"), message.attachments.empty() ? BodyPart(message) : Multipart(message));
}

}  // namespace kmr::platform
