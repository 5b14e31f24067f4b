/*
 * Picks notes out of batches, sometimes by parsing and sometimes by scanning plain text, and
 * builds the answers, batch wrappers and folder lists around them. SelectNotas decides what a note
 * is for counting, for listing Ids and for fetching an unapproved note by index, so a position
 * from one of these fits the others. GetIDsNotas is a shortcut over a tree that is already parsed,
 * and declines the texts that SelectNotas would read differently. Methods that run inside
 * WrapFailure report their failures under an exception type of their own. Between calls only
 * compiled expressions and, per thread, the name of the log folder are kept.
 */
#include "service/utils/kmrKestrumNFeUtils.h"

#include <optional>

#include "infra/kmrXMLUtils.h"
#include "nfe/src/common/utils/Texto.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/xml/TagScanner.h"
#include "service/kmrKestrumNFeException.h"
#include "service/plugin/kmrPluginManager.h"
#include "service/utils/PacoteDaNota.h"
#include "service/utils/ResultadoDoLote.h"

namespace kmr::service {

using namespace platform;

namespace {

// Binds the prefix "nfe" before any search, because XPath takes a name without a prefix to mean an
// element of no namespace.
TkmrXPath Load(std::string_view xml) {
  TkmrXPath query;
  query.SetXml(xml);
  query.AddNameSpace(Format("xmlns:nfe='%s'", kNFeNamespace));
  return query;
}

TkmrXPath Select(std::string_view xml, std::string_view xpath) {
  TkmrXPath query = Load(xml);
  query.SelectNodes(xpath);
  return query;
}

// Matches only when "<NFe" follows the wrapper's tag at once, without even a blank between them.
// SelectNotas rewrites such a wrapper and GetIDsNotas declines the text, so both must share this
// one expression.
const Regex& NfeProc() {
  static const Regex kNfeProc("(?i)<nfeProc[^<>]*><NFe");
  return kNfeProc;
}

// Gives each processed note a wrapper of the NF-e namespace, and a text that has no note an NFe around it.
TkmrXPath SelectNotas(std::string_view lote) {
  const Regex& kNfeProc = NfeProc();
  if (Contains(lote, "<NFe")) {
    // The expression consumes the "<NFe" after the wrapper, so the replacement has to end with it
    // again. The wrapper's own attributes are dropped, which is why the namespace and a version
    // are written here.
    const std::string start = Format(R"(<nfeProc xmlns="%s" versao="1.10"><NFe)", kNFeNamespace);
    // Every NFe element is a note, as the engine judges it, whatever its namespace: one outside the NF-e namespace
    // is the schema's to refuse.
    return Select(kNfeProc.Replace(lote, start), "/descendant::*[local-name()='NFe']");
  }
  // The declaration goes first, since XML allows none inside an element.
  TkmrXPath query = Load(Format(R"(<NFe xmlns="%s">%s</NFe>)", kNFeNamespace, nfe::RemoverDeclaracaoXml(lote)));
  // Notes with a prefix, such as "<n:NFe", also come this way, as the text test misses them. They
  // are sought below the added NFe, so that it is not counted too. Only when there are none does
  // the added NFe itself become the note, provided that an infNFe is its direct child.
  if (!query.SelectNodes("/*//nfe:NFe")) query.SelectNodes("/*[nfe:infNFe]");
  return query;
}

}  // namespace

// A single piece is only viewed. Any other number of pieces, none included, is joined into a copy
// that this object owns, and `original_` then stays unused.
TXmlSemVersao::TXmlSemVersao(std::string_view xml) {
  const std::vector<std::string_view> partes = Partes(xml);
  if (partes.size() == 1) {
    original_ = partes.front();
  } else {
    copia_ = Join(partes, "");
  }
}

// The byte-order mark is dropped in either case. The search for "<?" is a cheap test that spares
// most texts the splitting.
std::vector<std::string_view> TXmlSemVersao::Partes(std::string_view xml) {
  const std::string_view texto = WithoutBom(xml);
  return Contains(texto, "<?") ? nfe::PartesForaDasDeclaracoes(texto) : std::vector{texto};
}

void TkmrKestrumNFeUtils::Log(std::string_view message, int level) {
  IkmrLogPlugin& log = GetPlugin<IkmrLogPlugin>("log");
  // A request has dozens of messages, nearly all of which the log drops.
  if (!log.Keeps(level)) return;
  const std::string folder = HostFolder() + "Log/";
  // The disk is not asked for each message.
  thread_local std::string folder_made;
  if (folder != folder_made) {
    ForceDirectories(folder);
    // Remembered only after the folder was made, so that if making it throws, the thread's next
    // message tries again.
    folder_made = folder;
  }
  log.Log(message, 0, level, folder + "kmrKestrumNFe.log");
}

bool TkmrKestrumNFeUtils::Keeps(int level) { return GetPlugin<IkmrLogPlugin>("log").Keeps(level); }

std::string TkmrKestrumNFeUtils::RetornoStatusJson(std::string_view status, std::string_view message) {
  return Format(R"({"result":"%s","mensagem":"%s"})", status, ReplaceAll(message, kDelimitador, ","));
}

std::string TkmrKestrumNFeUtils::FormatExceptionString(std::string_view message) {
  return Concat("EXCEPTION,", message);
}

bool TkmrKestrumNFeUtils::IsFailureAnswer(std::string_view answer) {
  // Both prefixes repeat, to the byte, what FormatExceptionString and RetornoStatusJson write. A
  // change to either format, even one blank after a colon, has to be made here as well.
  return answer.starts_with("EXCEPTION,") || answer.starts_with(R"({"result":"false")");
}

std::string TkmrKestrumNFeUtils::MensagemDoStatus(std::string_view status) {
  try {
    return Json::ParseLenient(status)["mensagem"].Text();
  } catch (const EJsonError&) {
    return std::string(status);
  }
}

std::string TkmrKestrumNFeUtils::EscapeJsonString(std::string_view text) {
  static const Regex kControl(R"([\x00-\x1F])");
  return kControl.Replace(ReplaceEach(text, {{"\\", "\\\\"}, {"\"", "\\\""}}),
                          [](const RegexMatch& control) { return "\\u00" + UpperCase(EncodeHex(control[0])); });
}

int TkmrKestrumNFeUtils::getCount(std::string_view text, std::string_view pattern) {
  return static_cast<int>(Regex(pattern).FindAll(text).size());
}

bool TkmrKestrumNFeUtils::IsInteger(std::string_view text) { return TryStrToInt(text).has_value(); }

// Narrower than SelectNotas: the NFe must be in the NF-e namespace, and a bare infNFe is not
// wrapped into a note.
std::string TkmrKestrumNFeUtils::SelecionaXml(std::string_view xml) {
  try {
    TkmrXPath query = Load(xml);
    query.SelectSingleNode(".//nfe:NFe");
    return query.SelectedNode.Xml();
  } catch (const Exception&) {
    return "";
  }
}

int TkmrKestrumNFeUtils::GetNumNotasXPath(std::string_view lote) {
  return static_cast<int>(GetIDsNotasXPath(lote).size());
}

std::vector<std::string> TkmrKestrumNFeUtils::GetIDsNotasXPath(std::string_view lote,
                                                               const std::function<void(XmlNode)>& cada_nota) {
  return WrapFailure<EkmrKestrumNFeGetNumNotasXPathException>("", [&] {
    const TkmrXPath query = SelectNotas(lote);
    std::vector<std::string> ids;
    for (const XmlNode nota : query.SelectedNodes) {
      // Each note adds one entry, repeated Ids included, so entry k belongs to the note that
      // GetNotaXPath gives for index k without `aprovada`.
      ids.push_back(nota.Descendant("infNFe").Attribute("Id"));
      if (cada_nota) cada_nota(nota);
    }
    return ids;
  });
}

std::optional<std::vector<std::string>> TkmrKestrumNFeUtils::GetIDsNotas(
    const XmlDocument& arvore, std::string_view texto, const std::function<void(XmlNode)>& cada_nota) {
  // An empty optional means that this reading does not apply, not that the batch has no notes.
  // Both such returns come before `cada_nota` has seen a note, so a caller can fall back on
  // GetIDsNotasXPath without showing it any note twice.
  if (NfeProc().IsMatch(texto)) return std::nullopt;
  std::vector<std::string> ids;
  // Each note is read as the walk reaches it, while its nodes are fresh in memory.
  const XmlNode topo = arvore.Node();
  for (XmlNode nota = topo.Descendant("NFe"); nota; nota = topo.DescendantAfter(nota, "NFe")) {
    ids.push_back(nota.Descendant("infNFe").Attribute("Id"));
    if (cada_nota) cada_nota(nota);
  }
  // The text may still hold a bare infNFe, which SelectNotas counts as a note and this walk does
  // not see.
  if (ids.empty()) return std::nullopt;
  return ids;
}

std::string TkmrKestrumNFeUtils::GetNotaXPath(int index, std::string_view lote, bool aprovada) {
  return WrapFailure<EkmrKestrumNFeGetNotaXPathException>("", [&] {
    // With `aprovada` the text is searched as it stands and the whole wrapper is taken, so what
    // accompanies the note inside it comes along.
    const TkmrXPath query = aprovada ? Select(lote, ".//nfe:nfeProc") : SelectNotas(lote);
    const auto& notas = query.SelectedNodes;
    return notas.empty() ? "" : notas[CheckedIndex(index, notas.size())].Xml();
  });
}

std::string TkmrKestrumNFeUtils::GetIDNotaXPath(std::string_view nota, bool literal_nfe) {
  return WrapFailure<EkmrKestrumNFeGetIdNotaXpathException>("", [&] {
    TkmrXPath query = Load(nota);
    query.SelectSingleNode(".//nfe:infNFe/@Id");
    // Positions count from 1, so starting at 4 skips "NFe". The access key after it has 44 digits,
    // so a limit of 48 cuts nothing off.
    return literal_nfe ? query.SelectedNode.Text() : Copy(query.SelectedNode.Text(), 4, 48);
  });
}

namespace {

// Takes the namespace, the version and the batch number, in this order. Both builders below fill
// it, so their batches have the same header.
constexpr std::string_view kCabecalhoDoLote = R"(<enviNFe xmlns="%s" versao="%s"><idLote>%d</idLote>)";
constexpr std::string_view kFimDoLote = "</enviNFe>";

}  // namespace

std::string TkmrKestrumNFeUtils::InsereCabecalhoDeEnvioDeLote(std::string_view xml, std::string_view versao,
                                                              int id_lote) {
  return Concat(Format(kCabecalhoDoLote, kNFeNamespace, versao, id_lote), xml, kFimDoLote);
}

std::string TkmrKestrumNFeUtils::EnvolverEmLote(std::string xml, std::string_view versao, int id_lote) {
  const std::string_view aparado = TrimView(xml);
  // The offset is worked out before the text changes, since `aparado` views `xml`. The tail is cut
  // first, while the offset still holds, and the header then takes the place of the leading
  // blanks. With two blanks, "<NFe/>" and a line break, the offset is 2, the text is cut at 8 and
  // the first 2 characters are replaced.
  const std::size_t inicio = aparado.data() - xml.data();
  xml.erase(inicio + aparado.size());
  xml.replace(0, inicio, Format(kCabecalhoDoLote, kNFeNamespace, versao, id_lote));
  // Returned by name, so that the text is moved out: the reference that append gives would be copied.
  xml.append(kFimDoLote);
  return xml;
}

std::string TkmrKestrumNFeUtils::GetVersaoXml(std::string_view xml) {
  // The attribute stands in one of the first tags, so a batch need not be parsed for it. That of the first note's
  // infNFe wins over a wrapper's, which may name another layout.
  static const Regex kVersao(R"re((?s)\sversao\s*=\s*(["'])(.*?)\1)re");
  std::optional<std::string> primeira;
  TagScanner tags(xml);
  while (const auto tag = tags.Next()) {
    const auto versao = kVersao.Find(xml.substr(tag->begin, tag->end - tag->begin));
    // A tag without the attribute is passed over, even an infNFe, and the search goes on. In a
    // text with nfeProc versao="1.10" around infNFe versao="4.00", 1.10 is only remembered and
    // 4.00 is returned.
    if (!versao) continue;
    if (tag->local_name == "infNFe") return CheckVersao((*versao)[2]);
    if (!primeira) primeira = std::string((*versao)[2]);
  }
  return CheckVersao(primeira.value_or(""));
}

std::string TkmrKestrumNFeUtils::CheckVersao(std::string_view versao) {
  const auto numbers = Split(versao, ".");
  // "4.00" passes, while "4" and "4.0.0" fail on the number of parts.
  if (numbers.size() != 2 || !IsDigits(numbers[0]) || !IsDigits(numbers[1])) {
    throw EkmrKestrumNFeException(
        "Não foi possível identificar a versão do XML, verifique se é um XML válido e contém o atributo versão na tag "
        "infNFe.");
  }
  return std::string(versao);
}

std::string TkmrKestrumNFeUtils::VmXmltoVmQuarnelo(std::string_view versao) {
  const std::vector<std::string_view> manuais = ManuaisDoLeiaute(versao);
  // Relies on ManuaisDoLeiaute listing the newest manual last.
  return manuais.empty() ? "" : std::string(manuais.back());
}

std::string TkmrKestrumNFeUtils::GetXmlLinearizado(std::string_view xml) { return RemoveChars(xml, "\r\n\t"); }
std::string TkmrKestrumNFeUtils::GetXmlSemXmlVersion(std::string_view xml) { return nfe::RemoverDeclaracaoXml(xml); }

std::string TkmrKestrumNFeUtils::GetXmlComRoot(std::string_view xml) {
  // The declaration has to go before the wrapping, as it may not stand inside <root>. The single
  // root lets a text with several notes side by side be parsed as one document.
  return Concat("<root>", GetXmlSemXmlVersion(GetXmlLinearizado(xml)), "</root>");
}

void TkmrKestrumNFeUtils::PercorrerArquivos(std::string_view directory, std::string_view mask,
                                            bool search_in_subdirectories, StringList& files) {
  // Only the listing of this one folder is wrapped. The recursion stays outside, so that a failure
  // deep in the tree is not wrapped again at each level above it.
  const auto folders = WrapFailure<EkmrKestrumNFeAuditoriaPercorrerArquivosException>(
      "Não foi possível percorrer os arquivos das pastas ", [&] {
        for (const std::string& name : ListFiles(directory, mask)) files.Add(JoinPath(directory, name));
        return ListFolders(directory);
      });
  for (const std::string& name : folders) {
    if (MatchesMask(name, mask)) files.Add(JoinPath(directory, name));
  }
  if (!search_in_subdirectories) return;
  // Descends into every folder, whether or not its name matches the mask; the mask only decides
  // what is added.
  for (const std::string& name : folders) PercorrerArquivos(JoinPath(directory, name), mask, true, files);
}

bool TkmrKestrumNFeUtils::DeletarArquivosPastas(std::string_view directory) {
  return WrapFailure<EkmrKestrumNFeAuditoriaDeletarDiretorioException>("Não foi possível deletar o diretório ", [&] {
    if (!DirectoryExists(directory)) return false;
    // Only an EInOutError becomes false. Any other exception goes on to WrapFailure.
    try {
      DeleteTree(directory);
      return true;
    } catch (const EInOutError&) {
      return false;
    }
  });
}

}  // namespace kmr::service
