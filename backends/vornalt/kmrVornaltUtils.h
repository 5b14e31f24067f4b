#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/vornalt/VornaltError.h"
#include "platform/runtime/DateTime.h"

namespace kmr::platform {
class XmlDocument;
}

namespace kmr::vornalt {

// The service component's utility object. The static operations need no object and suit any thread; an object costs
// nothing to construct and belongs to one thread at a time. A failure throws a platform::Exception.
class TkmrVornaltUtils {
 public:
  // --- Text

  // Pads on the left with "0"; never cuts.
  static std::string Czro(std::string_view text, int length);

  static std::string RemoveAccents(std::string_view text);

  // Only of the listed characters, among which "º" and "ª" count as accented letters.
  static std::string DynamicRemoveAccents(std::string_view text, std::string_view characters);

  static std::string RemoveBOM(std::string_view text);

  // Empty items are kept, but an empty text has none.
  static std::vector<std::string> ParseString(std::string_view text, std::string_view delimiter);

  // The value of the first "name=value" line of that name, in any case; empty when there is none.
  static std::string GetValueParam(std::string_view params, std::string_view name);

  // The first match; empty when there is none.
  static std::string RegexMatchInsensitiveMultiline(std::string_view pattern, std::string_view text);

  // By the check digits. Punctuation and one repeated digit are refused; a CNPJ may hold capital letters.
  static bool ValidateCPF(std::string_view cpf);
  static bool ValidateCNPJ(std::string_view cnpj);

  // The wall-clock time as written, whatever its zone. Throws EConvertError, also for an empty text.
  static platform::TDateTime XsdDateTimeToDateTime(std::string_view text);

  // The TX2 text of a JSON document: a note, an array of notes, or {"notas": [...]}. A note is an object whose plain
  // members are dataset fields, "itens" its items, "cobranca" its billing group, and any other object or array of
  // objects the records of the part of that name. They nest. A line break in a value becomes a blank.
  static std::string GerarJsonParaTx2(std::string_view json);

  // --- Encodings

  static std::string EncodeBase64(std::string_view bytes);
  static std::string HashSha1Base64(std::string_view text);
  static std::string GZipString(std::string_view text);
  static std::string CompressBase64Gz(std::string_view text);

  // The text of a gzip document, also written to `save_as` when that is given. Empty, with nothing written, when the
  // source is no such document, is damaged or unpacks to more than 64 MB.
  static std::string DecompressBase64Gz(std::string_view source, bool use_base64 = true, std::string_view save_as = {});

  // Stored secrets, as platform/crypto/Secrets.h has them: a value in the clear decrypts to itself.
  static std::string Encrypt(std::string_view text);
  static std::string Decrypt(std::string_view text);

  // --- XML

  // Repairs a document: an "&" that starts no reference becomes "&amp;". Well-formed XML comes back unchanged.
  static std::string Escape(std::string_view xml);

  // Resolves entities and numeric references, in one pass.
  static std::string Unescape(std::string_view xml);

  // Every "&" becomes "&amp;".
  static std::string ReplaceAmpersandToEntity(std::string_view text);

  static bool IsValidXml(std::string_view xml);

  // The content, as written, of the `index`-th `tag` at any depth inside the first `parent_tag`, or anywhere when that
  // is empty. Names are local names. Empty when either is absent. Takes any text, and never throws.
  static std::string GetValueTag(std::string_view tag, std::string_view xml, std::string_view parent_tag = {},
                                 int index = 0);

  // Of the root element; empty for an ill-formed text. Namespace declarations are not attributes.
  static std::string GetXMLNamespace(std::string_view xml);
  static std::string GetNodeNamespaceURI(std::string_view xml) { return GetXMLNamespace(xml); }
  static std::string GetXMLAttributeByIndex(std::string_view xml, std::string_view namespaces, int index);

  // Whether the query selects anything; an ill-formed text has nothing, and a bad query throws. The result, emptied
  // first, gets each node's text or XML. `namespaces` declares the query's prefixes, as in xmlns:n="…".
  bool XPathSelectSingleNode(std::string_view xml, std::string_view xpath, std::string& value,
                             std::string_view namespaces, bool text_content) const;
  bool XPathSelectNodes(std::string_view xml, std::string_view xpath, std::vector<std::string>& nodes,
                        std::string_view namespaces, bool text_content) const;

  // Between these two calls, queries on that text share one parse.
  void PreAddXPathCache(std::string_view xml);
  void RemovePreAddedXPathCache(std::string_view xml);

  // Throws, with every violation in the message, unless the text is valid by the XSD and its root lies in the
  // namespace `uri`, when one is given.
  void ValidateSchema(std::string_view xml, std::string_view uri, std::string_view xsd_file_name);

  // The same by the XSD that the text names in schemaLocation, which is looked for in `folder` and nowhere else.
  void ValidateSchemaByDirectory(std::string_view xml, std::string_view folder);

  // Why the last failed validation failed, one error a line.
  const std::string& ValidatorErrors() const { return validator_errors_; }

  // --- Files

  // The full path, with "/" between its names. A relative one lies under the host program's folder; a final separator
  // is kept.
  static std::string ExpandPath(std::string_view path);

  // The folder with a final separator.
  static std::string FixSlash(std::string_view folder);

  // Ends in a separator. Throws for any other kind.
  static constexpr int kTemporaryFolder = 1;
  static std::string GetSpecialDirectories(int kind);

  // A file with a byte-order mark, or of valid UTF-8, is read as such; any other as Windows-1252.
  static std::string LoadFromFile(std::string_view file_name);
  static std::string LoadFromFileUTF8(std::string_view file_name) { return LoadFromFile(file_name); }

  // Writes UTF-8 and adds no byte-order mark. The folder must exist.
  static void SaveToFile(std::string_view content, std::string_view file_name);
  static void SaveToFileUtf8(std::string_view content, std::string_view file_name) { SaveToFile(content, file_name); }

  // Adds one line, creating a missing folder.
  static void AppendToFile(std::string_view content, std::string_view file_name);

  // --- Request and reply logs

  // A bare file name, new on every call, that starts with `id` and ends in "-<suffix>.xml".
  static std::string GetLogFileName(std::string_view suffix, std::string_view id);

  // When SaveLogToFile is on, writes the content under `file_name`, or a new name when that is empty, creating a
  // missing folder, and fires OnLog with the file's path. Then fires OnLogContent, in any case, with the bare name.
  void Log(std::string_view content, std::string_view suffix, std::string_view id, std::string_view file_name,
           std::string_view folder) const;

  bool SaveLogToFile = true;
  std::function<void(std::string_view suffix, std::string_view id, std::string_view path)> OnLog;
  std::function<void(std::string_view suffix, std::string_view id, std::string_view name, std::string_view content)>
      OnLogContent;

 private:
  using SharedDocument = std::shared_ptr<const platform::XmlDocument>;

  struct AnnouncedText {
    std::string xml;
    SharedDocument document;
  };

  // An empty document for an ill-formed text.
  SharedDocument Parsed(std::string_view xml) const;

  std::vector<AnnouncedText> announced_;
  std::string validator_errors_;
};

}  // namespace kmr::vornalt
