#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/StringList.h"
#include "platform/xml/Xml.h"

namespace kmr::service {

// The levels of the service log.
inline constexpr int kLogExceptions = 1;
inline constexpr int kLogSteps = 2;
inline constexpr int kLogDetails = 3;

// A text without its XML declarations and byte-order mark, as GetXmlSemXmlVersion gives it, copied only when it has
// any: a batch may be large. It views the text that it was made of, which must outlive it.
class TXmlSemVersao {
 public:
  explicit TXmlSemVersao(std::string_view xml);
  TXmlSemVersao(const TXmlSemVersao&) = delete;
  TXmlSemVersao& operator=(const TXmlSemVersao&) = delete;

  std::string_view Texto() const { return copia_ ? std::string_view(*copia_) : original_; }

  // The pieces of the text that Texto gives, in order, as views into `xml`: so that a reader may take them one after
  // the other, without the copy.
  static std::vector<std::string_view> Partes(std::string_view xml);

 private:
  std::string_view original_;
  std::optional<std::string> copia_;
};

// Stateless, and safe for any thread.
struct TkmrKestrumNFeUtils {
  // Hands a line to the host's plug-in "log", for "Log/kmrKestrumNFe.log" under the host program's folder. Throws
  // EqbException without that plug-in.
  static void Log(std::string_view message, int level);

  // Whether that plug-in hears messages of `level`, so that a caller may leave unmade one that it would drop. Throws
  // as Log does.
  static bool Keeps(int level);

  // --- Answers

  // {"result":"<status>","mensagem":"<message>"}, with "&kmrDlmt;" as a comma. The caller escapes the message.
  static std::string RetornoStatusJson(std::string_view status, std::string_view message);

  // "EXCEPTION," and the message.
  static std::string FormatExceptionString(std::string_view message);

  // Whether an answer is a failure rather than a result: it starts as a worker writes one, with FormatExceptionString
  // or with RetornoStatusJson and "false". A result that quotes either form in a message is still a result. Whether the
  // next worker runs is another question, which TkmrKestrumBaseWorker::StopsTheWorkflow answers.
  static bool IsFailureAnswer(std::string_view answer);

  // The message of a status object, or the text itself when it is none.
  static std::string MensagemDoStatus(std::string_view status);

  // Backslashes and double quotes escaped, and control characters as \u00XX. Answers use EscapeJson, which writes the
  // same strings in the shorter forms.
  static std::string EscapeJsonString(std::string_view text);

  // The number of matches of a regular expression.
  static int getCount(std::string_view text, std::string_view pattern);

  static bool IsInteger(std::string_view text);

  // --- Notes. These are the NFe elements of a batch; a bare infNFe counts as one.

  // The first note; empty when there is none or the text is not XML.
  static std::string SelecionaXml(std::string_view xml);

  // Throws EkmrKestrumNFeGetNumNotasXPathException, as does the next, which gives each note's whole Id in one pass.
  // `cada_nota`, when given, is shown each note's element as its Id is read.
  static int GetNumNotasXPath(std::string_view lote);
  static std::vector<std::string> GetIDsNotasXPath(std::string_view lote,
                                                   const std::function<void(platform::XmlNode)>& cada_nota = {});

  // The Ids that GetIDsNotasXPath gives for the text of `arvore`, read from that tree; `texto` is the text, with or
  // without a <root> around it. Nothing when the tree has no note, or one that that reading takes in a way of its
  // own: a note right inside an nfeProc. Both take every NFe element for a note, whatever its namespace.
  static std::optional<std::vector<std::string>> GetIDsNotas(
      const platform::XmlDocument& arvore, std::string_view texto,
      const std::function<void(platform::XmlNode)>& cada_nota = {});

  // The note, or with `aprovada` the nfeProc, at a 0-based index; empty when the batch has none. Throws
  // EkmrKestrumNFeGetNotaXPathException.
  static std::string GetNotaXPath(int index, std::string_view lote, bool aprovada);

  // The Id of the first infNFe, with or without its leading "NFe"; empty when there is none. Throws
  // EkmrKestrumNFeGetIdNotaXpathException.
  static std::string GetIDNotaXPath(std::string_view nota, bool literal_nfe);

  static std::string InsereCabecalhoDeEnvioDeLote(std::string_view xml, std::string_view versao, int id_lote = 111);
  // The same around `xml` trimmed, made in the text's own room when it has enough, so that a large batch is not
  // copied.
  static std::string EnvolverEmLote(std::string xml, std::string_view versao, int id_lote = 111);

  // --- Versions

  // The "versao" of the first infNFe, or else the first attribute "versao". Like CheckVersao, it throws
  // EkmrKestrumNFeException unless that is digits, a point and digits, and so is safe in a path, in markup and in the
  // engine's settings.
  static std::string GetVersaoXml(std::string_view xml);
  static std::string CheckVersao(std::string_view versao);

  // The newest manual of a layout version: "vm60" for "4.00", "vm50" for "2.00". Empty for an unknown one.
  static std::string VmXmltoVmQuarnelo(std::string_view versao);

  // --- XML as text

  static std::string GetXmlLinearizado(std::string_view xml);    // without CR, LF and tabs
  static std::string GetXmlSemXmlVersion(std::string_view xml);  // without declarations
  static std::string GetXmlComRoot(std::string_view xml);        // both of these, inside <root>

  // --- Folders

  // Appends the full paths of the files and folders that match the mask, depth first.
  static void PercorrerArquivos(std::string_view directory, std::string_view mask, bool search_in_subdirectories,
                                platform::StringList& files);

  // Deletes a folder with all that it holds. False when it does not exist or cannot be deleted.
  static bool DeletarArquivosPastas(std::string_view directory);
};

}  // namespace kmr::service
