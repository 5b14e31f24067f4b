#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/valid.h>
#include <libxml/xmlschemastypes.h>

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Libxml.h"
#include "platform/xml/TagScanner.h"
#include "platform/xml/Xml.h"

namespace kmr::platform {
namespace {

// Without XML_PARSE_HUGE the parser refuses a text node of more than 10 MB, far inside the input's bound, so a large
// note would be refused for what it is not. The option also drops the bound of depth, which OnStartElement keeps.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_COMPACT | XML_PARSE_HUGE;
constexpr int kLongestQuotedLine = 200;
// With that option, the bound of a text in the versions of the library that keep one.
constexpr int kLongestTextMb = 1000;

struct Problem {
  std::string reason;
  int line = 0;
  bool out_of_memory = false;     // the parser, or the words of a problem, lacked memory: no verdict on the text
  std::string_view wrapper = {};  // the element that the caller put around the text, which no reason names
  // The namespace declarations in scope at each open element, by depth, and the most at any element so far.
  std::vector<std::size_t> in_scope = {};
  std::size_t most_in_scope = 0;
};

Problem& ProblemOf(void* parser) { return *static_cast<Problem*>(static_cast<xmlParserCtxt*>(parser)->_private); }

void Record(void* parser, std::string reason, int line) noexcept {
  Problem& problem = ProblemOf(parser);
  if (!problem.reason.empty()) return;
  problem.reason = std::move(reason);
  problem.line = line;
}

constexpr std::string_view kNoDoctype = "O XML não pode ter DOCTYPE";

// What the parser says of the limits that it keeps, in words that name no switch of its own. The reason may hold the
// megabytes of a text.
constexpr std::string_view kHugeText = "huge text node";

struct Limit {
  enum Kind { kNone, kTextLength };

  std::string_view words;
  std::string_view reason;
  Kind kind = kNone;
};

constexpr Limit kLimits[] = {
    {kHugeText, "O XML tem um texto de mais de %d MB", Limit::kTextLength},
    {"Huge input lookup", "O XML tem um nome, um atributo ou um texto longo demais"},
    {"too long", "O XML tem um nome, um atributo ou um texto longo demais"},
    {"too big", "O XML tem um comentário ou uma seção CDATA longa demais"},
};

constexpr std::string_view kEndsInside = "O elemento {1} não é fechado antes do fim do XML";

// The parser's reasons in our words, by its code: {1} and {2} stand for the names that it gives, {n} for the number.
struct Wording {
  int code;
  std::string_view words;
};

constexpr Wording kWordings[] = {
    {XML_ERR_DOCUMENT_EMPTY, "O documento está vazio"},
    {XML_ERR_DOCUMENT_END, "Há conteúdo depois do fim do documento"},
    {XML_ERR_EXTRA_CONTENT, "Há conteúdo depois do fim do documento"},
    {XML_ERR_NOT_WELL_BALANCED, "Há conteúdo depois do fim do documento"},
    {XML_ERR_TAG_NAME_MISMATCH, "O elemento {1}, aberto na linha {n}, é fechado por </{2}>"},
    {XML_ERR_TAG_NOT_FINISHED, kEndsInside},
    {XML_ERR_LTSLASH_REQUIRED, "Falta o fim de um elemento"},
    {XML_ERR_GT_REQUIRED, "Falta o '>' que fecha a marca de um elemento"},
    {XML_ERR_LT_REQUIRED, "Falta o início de um elemento"},
    {XML_ERR_NAME_REQUIRED, "Falta um nome depois de '<' ou '&' (um '&' do texto se escreve &amp;)"},
    {XML_ERR_UNDECLARED_ENTITY, "A entidade &{1}; não está definida"},
    {XML_WAR_UNDECLARED_ENTITY, "A entidade &{1}; não está definida"},
    {XML_ERR_ENTITYREF_SEMICOL_MISSING, "Falta o ';' que fecha uma entidade (um '&' do texto se escreve &amp;)"},
    {XML_ERR_ENTITYREF_AT_EOF, "O XML termina no meio de uma entidade"},
    {XML_ERR_INVALID_CHARREF, "Uma referência a caractere (&#...;) não é válida"},
    {XML_ERR_CHARREF_AT_EOF, "O XML termina no meio de uma referência a caractere"},
    {XML_ERR_INVALID_CHAR, "O XML tem um caractere que ele não admite"},
    {XML_ERR_INVALID_ENCODING, "O texto não está na codificação que o XML declara"},
    {XML_ERR_UNKNOWN_ENCODING, "O XML declara uma codificação desconhecida"},
    {XML_ERR_UNSUPPORTED_ENCODING, "O XML declara uma codificação desconhecida"},
    {XML_ERR_LT_IN_ATTRIBUTE, "O valor de um atributo tem '<' (que se escreve &lt;)"},
    {XML_ERR_ATTRIBUTE_NOT_STARTED, "O valor de um atributo deve vir entre aspas"},
    {XML_ERR_ATTRIBUTE_NOT_FINISHED, "Falta a aspa que fecha o valor de um atributo"},
    {XML_ERR_ATTRIBUTE_WITHOUT_VALUE, "O atributo {1} não tem valor"},
    {XML_ERR_ATTRIBUTE_REDEFINED, "O atributo {1} aparece duas vezes no mesmo elemento"},
    {XML_NS_ERR_ATTRIBUTE_REDEFINED, "O atributo {1} aparece duas vezes no mesmo elemento"},
    {XML_ERR_EQUAL_REQUIRED, "Falta o '=' entre o nome e o valor de um atributo"},
    {XML_ERR_SPACE_REQUIRED, "Falta um espaço entre os atributos de um elemento"},
    {XML_ERR_STRING_NOT_STARTED, "Falta a aspa que abre um valor da declaração do XML"},
    {XML_ERR_STRING_NOT_CLOSED, "Falta a aspa que fecha um valor da declaração do XML"},
    {XML_ERR_COMMENT_NOT_FINISHED, "Um comentário não termina (falta -->)"},
    {XML_ERR_PI_NOT_FINISHED, "Uma instrução de processamento não termina (falta ?>)"},
    {XML_ERR_XMLDECL_NOT_FINISHED, "A declaração do XML não termina (falta ?>)"},
    {XML_ERR_VERSION_MISSING, "A declaração do XML não tem a versão"},
    {XML_ERR_RESERVED_XML_NAME, "A declaração do XML só pode estar no início do documento"},
    {XML_ERR_CDATA_NOT_FINISHED, "Uma seção CDATA não termina (falta ]]>)"},
    {XML_ERR_MISPLACED_CDATA_END, "O texto tem ']]>', que só fecha uma seção CDATA"},
    {XML_NS_ERR_UNDEFINED_NAMESPACE, "O prefixo {1} não foi declarado"},
    {XML_NS_ERR_QNAME, "Um nome tem mais de um ':'"},
};

std::string Name(const char* name) { return Excerpt(name != nullptr ? name : ""); }

std::string Worded(std::string_view words, const xmlError& error) {
  return ReplaceEach(words,
                     {{"{1}", Name(error.str1)}, {"{2}", Name(error.str2)}, {"{n}", std::to_string(error.int1)}});
}

// Inside the caller's wrapper, a text that ends early closes with the wrapper's end tag, and an end tag too many closes
// the wrapper: each is told as what the text itself holds, the first with the line where the element left open opens.
std::optional<Problem> AtTheWrapper(const xmlError& error, std::string_view wrapper) {
  if (wrapper.empty() || error.code != XML_ERR_TAG_NAME_MISMATCH) return std::nullopt;
  if (Name(error.str2) == wrapper) {
    return Problem{.reason = Worded(kEndsInside, error), .line = error.int1};
  }
  if (Name(error.str1) == wrapper) {
    return Problem{.reason = Format("A marca </%s> fecha um elemento que não foi aberto", Name(error.str2)),
                   .line = error.line};
  }
  return std::nullopt;
}

std::string ReasonOf(const xmlParserCtxt& parser, const xmlError& error) {
  // A DOCTYPE after the start, as that of a note wrapped in a batch, reads as an element without a name.
  const xmlParserInput* input = parser.input;
  if (error.code == XML_ERR_NAME_REQUIRED && input != nullptr && input->cur != nullptr && input->cur < input->end &&
      std::string_view(reinterpret_cast<const char*>(input->cur), input->end - input->cur).starts_with("!DOCTYPE")) {
    return std::string(kNoDoctype);
  }
  const std::string message = libxml::MessageOf(error);
  const auto limit = std::ranges::find_if(kLimits, [&](const Limit& row) { return Contains(message, row.words); });
  if (limit == std::end(kLimits)) {
    const auto wording = std::ranges::find(kWordings, static_cast<int>(error.code), &Wording::code);
    if (wording != std::end(kWordings)) return Worded(wording->words, error);
    return Format("O XML está malformado (erro %d do leitor de XML)", static_cast<int>(error.code));
  }
  switch (limit->kind) {
    case Limit::kTextLength: return Format(limit->reason, kLongestTextMb);
    case Limit::kNone: break;
  }
  return std::string(limit->reason);
}

// The parser calls this from C, so nothing may be thrown; and when it lacks memory, the words of a reason would need
// more, so that is only marked here and thrown once the parser is done.
void OnError(void* parser, xmlError* error) noexcept {
  // A namespace name that is no URI is reported as an error, but breaks no rule of XML.
  if (error->level < XML_ERR_ERROR || error->code == XML_WAR_NS_URI) return;
  // The tree builder tells a text past its bound as a lack of memory, in words that need none to be read.
  if (error->code == XML_ERR_NO_MEMORY && !Contains(error->message != nullptr ? error->message : "", kHugeText)) {
    ProblemOf(parser).out_of_memory = true;
    return;
  }
  try {
    // The line of an element left open is where it opens, which does not move with what follows it.
    if (error->code == XML_ERR_TAG_NOT_FINISHED) {
      Record(parser, ReasonOf(*static_cast<xmlParserCtxt*>(parser), *error), error->int1);
    } else if (std::optional<Problem> wrapped = AtTheWrapper(*error, ProblemOf(parser).wrapper)) {
      Record(parser, std::move(wrapped->reason), wrapped->line);
    } else {
      Record(parser, ReasonOf(*static_cast<xmlParserCtxt*>(parser), *error), error->line);
    }
  } catch (const std::bad_alloc&) {
    ProblemOf(parser).out_of_memory = true;
  }
}

// What the tree's functions report, outside any parser: only a lack of memory concerns the reading.
void OnTreeError(void* problem, xmlError* error) noexcept {
  if (error->code == XML_ERR_NO_MEMORY) static_cast<Problem*>(problem)->out_of_memory = true;
}

// The parser's own bound of depth, which XML_PARSE_HUGE drops, kept before each element is built: no layout nests
// that deep, and the tree's readers may then recurse.
void OnStartElement(void* parser, const xmlChar* local_name, const xmlChar* prefix, const xmlChar* uri,
                    int namespaces_count, const xmlChar** namespaces, int attributes_count, int defaulted_count,
                    const xmlChar** attributes) noexcept {
  auto* const context = static_cast<xmlParserCtxt*>(parser);
  if (static_cast<unsigned int>(context->nameNr) <= xmlParserMaxDepth) {
    // The open elements are its ancestors, and room was made for the deepest.
    std::vector<std::size_t>& in_scope = ProblemOf(parser).in_scope;
    const auto depth = static_cast<std::size_t>(context->nameNr);
    in_scope[depth] = (depth == 0 ? 0 : in_scope[depth - 1]) + static_cast<std::size_t>(namespaces_count);
    ProblemOf(parser).most_in_scope = std::max(ProblemOf(parser).most_in_scope, in_scope[depth]);
    xmlSAX2StartElementNs(parser, local_name, prefix, uri, namespaces_count, namespaces, attributes_count,
                          defaulted_count, attributes);
    return;
  }
  try {
    Record(parser,
           Format("O XML tem elementos aninhados em mais de %d níveis, além do que um leiaute permite",
                  static_cast<int>(xmlParserMaxDepth)),
           xmlSAX2GetLineNumber(parser));
  } catch (const std::bad_alloc&) {
    ProblemOf(parser).out_of_memory = true;
  }
  xmlStopParser(context);
}

void OnDoctype(void* parser, const xmlChar* /*name*/, const xmlChar* /*id*/, const xmlChar* /*uri*/) noexcept {
  try {
    Record(parser, std::string(kNoDoctype), xmlSAX2GetLineNumber(parser));
  } catch (const std::bad_alloc&) {
    ProblemOf(parser).out_of_memory = true;
  }
  xmlStopParser(static_cast<xmlParserCtxt*>(parser));
}

// The first element with more attributes than an element may have, and its line, counted from `first_line`. Each
// attribute takes at least the five bytes of ` a=""`, so only a tag that reaches that far before the next "<" is read;
// the rest is left to the search for "<", which costs far less than the parse that follows.
std::optional<Problem> Crowded(std::string_view text, int first_line) {
  constexpr std::size_t kShortestCrowdedTag = 5 * (kMaxAttributesPerElement + 1);
  for (std::size_t at = text.find('<'); at != kNotFound;) {
    if (const std::size_t past = SkipUnparsedSection(text, at); past != at) {
      at = text.find('<', past);
      continue;
    }
    const std::size_t next = text.find('<', at + 1);
    if ((next == kNotFound ? text.size() : next) - at > kShortestCrowdedTag) {
      const std::optional<XmlTag> tag = TagAt(text, at);
      if (tag && std::cmp_greater(tag->attributes, kMaxAttributesPerElement)) {
        return Problem{.reason = Format("O elemento %s tem mais de %d atributos, além do que um leiaute permite",
                                        Excerpt(tag->local_name), kMaxAttributesPerElement),
                       .line = first_line + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'))};
      }
    }
    at = next;
  }
  return std::nullopt;
}

// Hands the parser the parts, one after the other, as it asks for them, so that their text is never copied whole.
class PartsReader {
 public:
  explicit PartsReader(std::span<const std::string_view> parts) : parts_(parts) {}

  static int Read(void* reader, char* buffer, int length) noexcept {
    auto& self = *static_cast<PartsReader*>(reader);
    int given = 0;
    while (given < length && self.part_ < self.parts_.size()) {
      const std::string_view rest = self.parts_[self.part_].substr(self.offset_);
      const std::size_t taken = std::min(rest.size(), static_cast<std::size_t>(length - given));
      std::copy_n(rest.data(), taken, buffer + given);
      given += static_cast<int>(taken);
      self.offset_ += taken;
      if (self.offset_ == self.parts_[self.part_].size()) {
        ++self.part_;
        self.offset_ = 0;
      }
    }
    return given;
  }

 private:
  std::span<const std::string_view> parts_;
  std::size_t part_ = 0;
  std::size_t offset_ = 0;
};

// The document of the parts' text, or null with the first problem. Throws std::bad_alloc when memory ran out on the
// way. A tag lies within one part.
xmlDoc* Read(std::span<const std::string_view> given, Problem& problem) {
  InitializeXml();
  std::vector<std::string_view> parts(given.begin(), given.end());
  const auto first = std::ranges::find_if(parts, [](std::string_view part) { return !part.empty(); });
  if (first != parts.end()) *first = WithoutBom(*first);
  std::size_t size = 0;
  bool blank = true;
  bool nul = false;
  for (const std::string_view part : parts) {
    size += part.size();
    blank = blank && TrimView(part).empty();
    // The parser would take a NUL for the end of the text, or for a sign of UTF-16.
    nul = nul || part.find('\0') != kNotFound;
  }
  if (blank || size > INT_MAX || nul) {
    problem = {blank ? "O documento está vazio" : "O conteúdo não é um texto XML", 1};
    return nullptr;
  }
  for (auto part = parts.begin(); part != parts.end(); ++part) {
    if (std::optional<Problem> crowded = Crowded(*part, 1)) {
      // Lines are counted only for a problem: counting them for every part would read the whole text once more.
      for (auto before = parts.begin(); before != part; ++before)
        crowded->line += static_cast<int>(std::ranges::count(*before, '\n'));
      problem = std::move(*crowded);
      return nullptr;
    }
  }
  const libxml::Owned<xmlParserCtxt> parser(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!parser) throw std::bad_alloc();
  problem.in_scope.assign(xmlParserMaxDepth + 1, 0);
  parser->_private = &problem;
  parser->sax->serror = OnError;
  parser->sax->internalSubset = OnDoctype;
  parser->sax->startElementNs = OnStartElement;
  // The handler is the thread's own, and the parser's callbacks run on this thread.
  void* const saved_data = xmlStructuredErrorContext;
  const xmlStructuredErrorFunc saved_handler = xmlStructuredError;
  xmlSetStructuredErrorFunc(&problem, OnTreeError);
  const Finally restore([&] { xmlSetStructuredErrorFunc(saved_data, saved_handler); });
  // Read as the parser goes, rather than from memory, of which the parser would first take a copy.
  PartsReader reader(parts);
  libxml::Owned<xmlDoc> document(
      xmlCtxtReadIO(parser.get(), PartsReader::Read, nullptr, &reader, nullptr, nullptr, kParseOptions), xmlFreeDoc);
  if (problem.out_of_memory) {
    document.reset();
    // What the tree took goes back to the system at once: freed, it would stay with this thread's heap, and another
    // thread, such as one that compiles a schema ahead, would find no room beside it under a cap on the process.
    malloc_trim(0);
    throw std::bad_alloc();
  }
  return problem.reason.empty() ? document.release() : nullptr;
}

bool Redeclares(const xmlNode* element, const xmlChar* prefix) {
  for (const xmlNs* own = element->nsDef; own != nullptr; own = own->next)
    if (xmlStrEqual(own->prefix, prefix)) return true;
  return false;
}

// A copy would take the Ids that the document knows, and declare on its root the namespaces that its ancestors
// declare for it, where the element alone would inherit none.
bool ReadsTheSameAlone(const xmlNode* element) {
  if (element->doc->ids != nullptr) return false;
  for (const xmlNode* above = element->parent; above != nullptr && above->type == XML_ELEMENT_NODE;
       above = above->parent) {
    for (const xmlNs* declared = above->nsDef; declared != nullptr; declared = declared->next)
      if (!Redeclares(element, declared->prefix)) return false;
  }
  return true;
}

// While it lives, the element is its document's only child, and the document knows no Id.
class SetApart {
 public:
  explicit SetApart(xmlNode* element)
      : element_(element),
        document_(element->doc),
        parent_(element->parent),
        previous_(element->prev),
        next_(element->next),
        first_(document_->children),
        last_(document_->last) {
    element->parent = reinterpret_cast<xmlNode*>(document_);
    element->prev = element->next = nullptr;
    document_->children = document_->last = element;
  }

  ~SetApart() {
    if (auto* learnt = static_cast<xmlIDTable*>(document_->ids)) {
      xmlHashScan(learnt, Forget, nullptr);
      xmlFreeIDTable(learnt);
      document_->ids = nullptr;
    }
    document_->children = first_;
    document_->last = last_;
    element_->parent = parent_;
    element_->prev = previous_;
    element_->next = next_;
  }

  SetApart(const SetApart&) = delete;
  SetApart& operator=(const SetApart&) = delete;

 private:
  // The attribute is plain again, as the parser left it.
  static void Forget(void* id, void* /*data*/, const xmlChar* /*name*/) noexcept {
    if (xmlAttr* attribute = static_cast<xmlID*>(id)->attr) attribute->atype = xmlAttributeType{};
  }

  xmlNode* element_;
  xmlDoc* document_;
  xmlNode* parent_;
  xmlNode* previous_;
  xmlNode* next_;
  xmlNode* first_;
  xmlNode* last_;
};

}  // namespace

std::string TooManyAttributes(std::string_view text) {
  const std::optional<Problem> crowded = Crowded(WithoutBom(text), 1);
  return crowded ? crowded->reason : "";
}

std::string libxml::MessageOf(const xmlError& error) {
  // The library cuts long messages by bytes, and quotes whatever bytes it met.
  return DecodeText(Join(SplitLines(TrimView(error.message != nullptr ? error.message : "")), " "));
}

void InitializeXml() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xmlSchemaInitTypes();
    // What the library would print of its own faults, as of an allocation that failed while it copied or wrote a tree,
    // is English; each such fault is thrown in our words where it matters. Threads that start later take this too.
    xmlThrDefSetGenericErrorFunc(nullptr, libxml::IgnoreGenericError);
    xmlSetGenericErrorFunc(nullptr, libxml::IgnoreGenericError);
  });
}

EXmlParseError::EXmlParseError(std::string_view why, int line, std::string_view line_text)
    : EXmlError(ExceptionClass{"EXmlParseError"}, Fmt("%s (linha %d)", why, line)),
      Reason(why),
      SourceLine(line_text) {}

XmlDocument XmlDocument::Parse(std::string_view text) { return Parse(std::span(&text, 1), {}); }

XmlDocument XmlDocument::Parse(std::span<const std::string_view> parts) { return Parse(parts, {}); }

XmlDocument XmlDocument::ParseWithin(std::string_view wrapper, std::span<const std::string_view> parts) {
  const std::string start = Concat("<", wrapper, ">");
  const std::string end = Concat("</", wrapper, ">");
  std::vector<std::string_view> wrapped;
  wrapped.reserve(parts.size() + 2);
  wrapped.emplace_back(start);
  wrapped.insert(wrapped.end(), parts.begin(), parts.end());
  wrapped.emplace_back(end);
  return Parse(wrapped, wrapper);
}

XmlDocument XmlDocument::Parse(std::span<const std::string_view> parts, std::string_view wrapper) {
  Problem problem{.wrapper = wrapper};
  if (xmlDoc* document = Read(parts, problem)) return XmlDocument(document, problem.most_in_scope);
  // Only now is the text joined, for the line that the problem names.
  std::string text;
  for (const std::string_view part : parts) text += part;
  const std::vector<std::string_view> lines = Split(text, "\n");
  const bool has_line = problem.line >= 1 && problem.line <= std::ssize(lines);
  throw EXmlParseError(problem.reason, problem.line,
                       has_line ? DecodeText(LeftStr(TrimView(lines[problem.line - 1]), kLongestQuotedLine)) : "");
}

std::optional<XmlDocument> XmlDocument::TryParse(std::string_view text) {
  Problem problem;
  if (xmlDoc* document = Read(std::span(&text, 1), problem)) return XmlDocument(document, problem.most_in_scope);
  return std::nullopt;
}

XmlDocument XmlDocument::CopyOf(XmlNode element) {
  if (!element.IsElement()) throw EXmlError("Somente um elemento pode ser a raiz de um documento");
  XmlDocument copy(xmlNewDoc(nullptr));
  // With the source's dictionary, names are shared instead of copied.
  copy.Native()->dict = element.Native()->doc->dict;
  xmlDictReference(copy.Native()->dict);
  xmlDocSetRootElement(copy.Native(), xmlDocCopyNode(element.Native(), copy.Native(), 1));
  return copy;
}

XmlDocument XmlDocument::CopyInScope(XmlNode element) {
  XmlDocument copy = CopyOf(element);
  xmlNode* root = copy.Root().Native();
  // The nearest declaration of a prefix is the one in scope; xmlNewNs declines a prefix that the root has already.
  for (const xmlNode* above = element.Native()->parent; above != nullptr && above->type == XML_ELEMENT_NODE;
       above = above->parent) {
    for (const xmlNs* declared = above->nsDef; declared != nullptr; declared = declared->next)
      if (!Redeclares(root, declared->prefix)) xmlNewNs(root, declared->href, declared->prefix);
  }
  if (!Redeclares(root, nullptr)) xmlNewNs(root, BAD_CAST "", nullptr);
  return copy;
}

void UseAsDocumentOfItsOwn(XmlNode element, const std::function<void(XmlNode)>& use) {
  if (!element.IsElement()) throw EXmlError("Somente um elemento pode ser a raiz de um documento");
  if (!ReadsTheSameAlone(element.Native())) {
    const XmlDocument copy = XmlDocument::CopyInScope(element);
    return use(copy.Root());
  }
  const SetApart alone(element.Native());
  use(element);
}

XmlNode XmlDocument::Node() const { return XmlNode(reinterpret_cast<xmlNode*>(Native())); }

XmlNode XmlDocument::Root() const { return Node().Child(); }

void XmlDocument::Remove(XmlNode node) {
  xmlNode* const native = node.Native();
  if (native == nullptr || native->doc != Native() || native == reinterpret_cast<xmlNode*>(Native()))
    throw EXmlError("O nó não pertence ao documento");
  xmlUnlinkNode(native);
  xmlFreeNode(native);
}

void XmlDocument::Free::operator()(xmlDoc* document) const { xmlFreeDoc(document); }

}  // namespace kmr::platform
