/*
 * Compiles an XML template into the Template structure that is shared between threads.
 * LoadTemplate goes through a file cache and runs a Compiler when the file has to be read. Compile
 * reads the attributes of the root first, because the bands inherit its style, and then adds the
 * bands in document order. Children expands includes and definitions wherever child elements are
 * listed, and ReadElement builds the element tree by recursion. Each Attributes object is passed
 * along until all its readers have had their turn, and then checked for leftovers.
 */
#include "backends/report/template/Template.h"

#include <algorithm>
#include <map>
#include <utility>

#include "backends/report/Drawing.h"
#include "backends/report/Renderer.h"
#include "backends/report/template/Attributes.h"
#include "platform/runtime/Cache.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::report {
namespace {

using namespace platform;
using Kind = Element::Kind;
using Edge = FixedBand::Edge;

// Counts the open levels of boxes and of references together, so elements nested this deep without
// any reference are refused as well.
constexpr int kDeepestNesting = 64;
constexpr double kCellPadding = 0.6 * kMillimetre;
constexpr double kTitleSize = 6.5;
constexpr double kTitleHeight = 3.8 * kMillimetre;
constexpr Border kFrame = {.left = true, .top = true, .right = true, .bottom = true};

[[noreturn]] void RefuseElement(XmlNode node) {
  throw EReportError(Fmt("elemento <%s> inesperado em <%s>", node.LocalName(), node.Parent().LocalName()));
}

// The words must be in the order of the Alignment enumerators, since the position found is cast to
// one: "center" is 1 and so kMiddle.
Alignment ReadAlignment(Attributes& attributes, std::string_view name, std::initializer_list<std::string_view> words,
                        Alignment fallback) {
  const std::optional<std::size_t> choice = attributes.Choice(name, words);
  return choice ? static_cast<Alignment>(*choice) : fallback;
}

// Each attribute that is missing takes the inherited value, so a child that sets just its size
// keeps the rest of its parent's style.
TextStyle ReadStyle(Attributes& attributes, const TextStyle& inherited) {
  return {.size = attributes.Number("size", inherited.size),
          .smallest_size = attributes.Number("shrink", inherited.smallest_size),
          .label_size = attributes.Number("label-size", inherited.label_size),
          .bold = attributes.Flag("bold", inherited.bold),
          .align = ReadAlignment(attributes, "align", {"left", "center", "right"}, inherited.align)};
}

Border ReadBorder(Attributes& attributes, Border border) {
  const std::optional<std::string> words = attributes.Text("border");
  if (!words) return border;
  // A border that is given replaces the default as a whole: border="top" on a framed field leaves
  // the top line alone. "none" passes the check and sets nothing, and "dashed" by itself draws no
  // side.
  border = {};
  for (const std::string_view word : Split(*words, " ")) {
    if (!IsOneOf(word, {"none", "all", "left", "top", "right", "bottom", "dashed"})) attributes.Refuse("border");
    border.left |= IsOneOf(word, {"all", "left"});
    border.top |= IsOneOf(word, {"all", "top"});
    border.right |= IsOneOf(word, {"all", "right"});
    border.bottom |= IsOneOf(word, {"all", "bottom"});
    border.dashed |= word == "dashed";
  }
  return border;
}

// An element may have both attributes, and then gets two conditions.
std::vector<Condition> ReadConditions(Attributes& attributes) {
  std::vector<Condition> conditions;
  if (const auto source = attributes.Text("if")) conditions.emplace_back(*source, /*negated=*/false);
  if (const auto source = attributes.Text("unless")) conditions.emplace_back(*source, /*negated=*/true);
  return conditions;
}

// What an element is before its attributes are read.
Element DefaultsOf(XmlNode node) {
  const std::string_view name = node.LocalName();
  if (name == "box") return {.kind = Kind::kBox};
  if (name == "row") return {.kind = Kind::kRow};
  if (name == "repeat") return {.kind = Kind::kRepeat};
  if (name == "text") return {.kind = Kind::kText};
  // A field is a text that starts out with padding and a frame; its attributes can still change
  // both.
  if (name == "field") return {.kind = Kind::kText, .padding = kCellPadding, .border = kFrame};
  if (name == "logo") return {.kind = Kind::kLogo};
  if (name == "barcode") return {.kind = Kind::kBarcode};
  RefuseElement(node);
}

// The caption over a band, if it has one.
Element ReadTitle(Attributes& attributes) {
  const std::optional<std::string> title = attributes.Text("title");
  // Without a title the result is an empty box, to which callers can still add children.
  if (!title) return {};
  return {.children = {{.kind = Kind::kText,
                        .height = kTitleHeight,
                        .vertical = Alignment::kEnd,
                        .style = {.size = kTitleSize, .bold = true},
                        .content = Pattern(*title)}}};
}

// Holds the state of one compilation: the parsed documents, the definitions found so far, the
// nesting depth and the template being built.
class Compiler {
 public:
  explicit Compiler(SourceFile& file) : file_(file) {}

  // Can be called on a temporary or moved object alone, because it moves the finished template
  // out.
  Template Compile() && {
    const XmlNode root = Parse(file_.content);
    if (root.LocalName() != "report") throw EReportError("o elemento raiz deve ser <report>");

    Attributes attributes(root);
    report_.title = attributes.Text("title").value_or("");
    report_.font = attributes.Text("font").value_or("Liberation Serif");
    report_.dataset = attributes.Text("dataset").value_or("Dados");
    report_.width = attributes.Length("width", 210 * kMillimetre);
    report_.height = attributes.Length("height", 297 * kMillimetre);
    report_.margin = attributes.Length("margin", 6 * kMillimetre);
    // The margin is taken off both sides, so it has to be less than half of the shorter one: 110
    // mm on a page 210 mm wide is refused.
    if (2 * report_.margin >= std::min(report_.width, report_.height)) attributes.Refuse("margin");
    // This has to come before the bands are added, as they take style_ as their inherited style.
    style_ = ReadStyle(attributes, {});
    attributes.RequireAllTaken();

    for (const XmlNode node : Children(root)) AddBand(node);
    return std::move(report_);
  }

 private:
  XmlNode Parse(std::string_view bytes) {
    // The document is stored in documents_ because the nodes handed out, also those kept in
    // definitions_, refer to it until the compilation ends.
    return documents_.emplace_back(XmlDocument::Parse(DecodeText(bytes))).Root();
  }

  // The child elements, with each <include> and <use> replaced by what it stands for.
  std::vector<XmlNode> Children(XmlNode parent) {
    // Set up before the increment, so that the depth is also restored when the limit throws.
    const Finally leave([this] { --depth_; });
    if (++depth_ > kDeepestNesting) throw EReportError("referência circular em <include> ou <use>");

    std::vector<XmlNode> children;
    for (const XmlNode node : parent.Children()) {
      if (node.LocalName() == "define") {
        // Definitions are collected in document order and yield no child themselves. A <use> must
        // therefore come after its <define>, and a later definition of the same name replaces the
        // earlier one. They are not limited to the element they stand in.
        definitions_[node.Attribute("name")] = node;
      } else if (IsOneOf(node.LocalName(), {"include", "use"})) {
        // The children of the included root or of the definition take the place of the reference;
        // the enclosing element itself is dropped. The recursion expands references inside them
        // too.
        for (const XmlNode referred : Children(Resolve(node))) children.push_back(referred);
      } else {
        children.push_back(node);
      }
    }
    return children;
  }

  XmlNode Resolve(XmlNode reference) {
    if (reference.LocalName() == "include") {
      // The path starts from the folder of the main template, also for an include inside an
      // included file, because file_ stays the same throughout.
      const std::string path = ResolvePath(ExtractFilePath(file_.path) + reference.Attribute("file"));
      // Tells the cache which other files the template depends on.
      file_.includes.push_back(path);
      return Parse(ReadFile(path));
    }
    const auto definition = definitions_.find(reference.Attribute("name"));
    if (definition == definitions_.end())
      throw EReportError(Fmt("\"%s\" não foi definido", reference.Attribute("name")));
    return definition->second;
  }

  void AddBand(XmlNode node) {
    const std::string_view name = node.LocalName();
    if (name == "header") return AddFixedBand(node, Edge::kTop);
    if (name == "footer") return AddFixedBand(node, Edge::kBottom);
    if (name == "side") return AddFixedBand(node, Edge::kLeft);
    if (name == "band") return AddFlowingBand(node);
    if (name == "table") return AddTable(node);
    // A stripe takes no attributes, and a second one replaces the first.
    if (name != "stripe") RefuseElement(node);
    Attributes(node).RequireAllTaken();
    report_.stripe = Pattern(node.Text());
  }

  void AddFixedBand(XmlNode node, Edge edge) {
    Attributes attributes(node);
    // A missing attribute gives no position, which does not equal 1, so the band appears on all
    // pages.
    FixedBand band{.edge = edge, .first_page_only = attributes.Choice("pages", {"all", "first"}) == 1U};
    // The title and the conditions are taken here, before ReadElement takes the rest and refuses
    // leftovers. The conditions thus belong to the outer box and govern the title together with
    // the content.
    band.body = ReadTitle(attributes);
    band.body.conditions = ReadConditions(attributes);
    band.body.children.push_back(ReadElement(node, attributes, {}, style_));
    report_.fixed_bands.push_back(std::move(band));
  }

  // Takes the attributes that bands and tables share. It must run before ReadElement, which would
  // otherwise take the conditions for the body and refuse the title.
  static FlowingBand StartFlowingBand(Attributes& attributes) {
    return {.conditions = ReadConditions(attributes),
            .dataset = attributes.Text("dataset").value_or(""),
            .heading = ReadTitle(attributes)};
  }

  void AddFlowingBand(XmlNode node) {
    Attributes attributes(node);
    FlowingBand band = StartFlowingBand(attributes);
    // The fraction is cut off: 2.7 gives 2, and 0.5 gives 0, which is refused.
    band.across = static_cast<std::size_t>(attributes.Number("across", 1));
    if (band.across == 0) attributes.Refuse("across");
    band.body = ReadElement(node, attributes, {}, style_);
    report_.flowing_bands.push_back(std::move(band));
  }

  // A table is a band whose heading, body and filler are three rows of the same columns.
  void AddTable(XmlNode node) {
    Attributes attributes(node);
    FlowingBand band = StartFlowingBand(attributes);
    const TextStyle style = ReadStyle(attributes, style_);
    // The table element never goes through ReadElement, so its leftovers are checked here.
    attributes.RequireAllTaken();

    Element captions{.kind = Kind::kRow};
    // Each record gets a dashed line below it, and the filler ends in a solid one.
    band.body = {.kind = Kind::kRow, .border = {.bottom = true, .dashed = true}};
    band.filler = {.kind = Kind::kRow, .border = {.bottom = true}};
    for (const XmlNode column : Children(node)) {
      if (column.LocalName() != "column") RefuseElement(column);
      Attributes column_attributes(column);
      // A column with child elements is a box that holds them; otherwise its own text is the
      // pattern of the cell.
      const Element defaults = {.kind = column.Child() ? Kind::kBox : Kind::kText,
                                .padding = kCellPadding,
                                .border = {.left = true, .right = true}};
      Element cell = ReadElement(column, column_attributes, defaults, style);

      // The width, share and conditions are copied so that a column has the same place in all
      // three rows and is left out of all of them together.
      Element blank{.conditions = cell.conditions, .width = cell.width, .share = cell.share, .border = cell.border};
      band.filler->children.push_back(blank);
      // The label is moved out of the cell into the caption, so the cell does not carry it as
      // well. The filler got its copy of blank on the line before, since blank is given away here.
      captions.children.push_back(CaptionOf(std::move(blank), std::exchange(cell.label, {}), cell.style.label_size));
      band.body.children.push_back(std::move(cell));
    }
    // Goes after the title, if there is one, so the captions stand directly above the records.
    band.heading.children.push_back(std::move(captions));
    report_.flowing_bands.push_back(std::move(band));
  }

  // Keeps the conditions, width and share of the column it is given, and replaces the border with
  // a full frame.
  static Element CaptionOf(Element column, Pattern text, double size) {
    column.kind = Kind::kText;
    column.padding = kCellPadding;
    column.border = kFrame;
    column.vertical = Alignment::kMiddle;
    column.style = {.size = size, .bold = true, .align = Alignment::kMiddle};
    column.content = std::move(text);
    return column;
  }

  // The element comes in with the defaults of its kind, and the attributes are laid over them. All
  // must be read before the check for leftovers, so callers take their own attributes first.
  Element ReadElement(XmlNode node, Attributes& attributes, Element element, const TextStyle& inherited) {
    element.conditions = ReadConditions(attributes);
    element.style = ReadStyle(attributes, inherited);
    // A repeat has no geometry of its own. A width or border on it is never taken, and the check
    // below refuses it.
    if (element.kind == Kind::kRepeat) {
      element.dataset = attributes.Text("dataset").value_or("");
      if (element.dataset.empty()) attributes.Refuse("dataset");
    } else {
      ReadGeometry(attributes, element);
    }
    attributes.RequireAllTaken();

    if (element.kind == Kind::kBox || element.kind == Kind::kRow || element.kind == Kind::kRepeat) {
      element.children = ReadChildren(node, element.style);
    } else {
      // Texts, logos and bar codes cannot hold other elements, so the first child found is
      // reported.
      if (node.Child()) RefuseElement(node.Child());
      element.content = Pattern(node.Text());
    }
    return element;
  }

  static void ReadGeometry(Attributes& attributes, Element& element) {
    element.width = attributes.Length("width", 0);
    element.share = attributes.Number("share", 1);
    if (element.share == 0) attributes.Refuse("share");
    element.height = attributes.Length("height", 0);
    // The padding and border fall back to what the element came in with, which is how the frame of
    // a field or the side lines of a column survive.
    element.padding = attributes.Length("padding", element.padding);
    element.border = ReadBorder(attributes, element.border);
    element.vertical = ReadAlignment(attributes, "valign", {"top", "middle", "bottom"}, Alignment::kStart);
    element.label = Pattern(attributes.Text("label").value_or(""));
  }

  std::vector<Element> ReadChildren(XmlNode parent, const TextStyle& style) {
    // Counted here too, for a definition may use itself from inside a box.
    const Finally leave([this] { --depth_; });
    // The limit is not tested here but in Children, which is called next and adds a level of its
    // own while it runs.
    ++depth_;

    std::vector<Element> children;
    for (const XmlNode node : Children(parent)) {
      Attributes attributes(node);
      children.push_back(ReadElement(node, attributes, DefaultsOf(node), style));
    }
    return children;
  }

  SourceFile& file_;
  std::vector<XmlDocument> documents_;
  std::map<std::string, XmlNode> definitions_;
  int depth_ = 0;
  // The style of the root element, from which the bands and tables inherit.
  TextStyle style_;
  Template report_;
};

}  // namespace

std::shared_ptr<const Template> LoadTemplate(std::string_view path) {
  try {
    return CachedFromFile<Template>(
        path, [](SourceFile& file) { return std::make_shared<const Template>(Compiler(file).Compile()); });
  } catch (const Exception& error) {
    // Adds the path of the main template to any error, also when the mistake is in an included
    // file.
    throw EReportError(Fmt("Erro no modelo de relatório \"%s\": %s", path, error.Message()));
  }
}

}  // namespace kmr::report
