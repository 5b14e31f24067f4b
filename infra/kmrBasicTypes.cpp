/*
 * Implements the components that hold business data: named elements, products made of elements,
 * and lists of products. Structure and values travel separately. Prototype and the CopyStructureTo
 * chain reproduce names, kinds and children without values, while Clone rebuilds the structure
 * from the schema and carries the values over as XML. New elements and empty copies come from the
 * factory whose name the product bears, and a list builds its first item from the schema, then
 * prototypes the later ones.
 */
#include "infra/kmrBasicTypes.h"

#include <algorithm>

#include "infra/kmrBoxException.h"
#include "infra/kmrQuarnFactory.h"
#include "infra/kmrUtils.h"
#include "infra/kmrXMLConverter.h"
#include "infra/kmrXSDConverter.h"
#include "platform/runtime/Files.h"

namespace kmr {

using namespace platform;

// --- TqbComponent

void TqbComponent::SetName(std::string_view name) {
  // A name is set once; only a component whose name is still empty accepts one.
  if (!name_.empty()) throw EqbHashException("Não se pode renomear um componente");
  name_ = name;
}

std::unique_ptr<TqbComponent> TqbComponent::Prototype() const {
  std::unique_ptr<TqbComponent> copy;
  try {
    // Thrown inside the try so that a component without a creator is reported as
    // EqbPrototypeException, like a creator that fails. Errors from copying the structure, below,
    // keep their own type.
    if (!class_) throw Exception("o componente não foi criado por uma factory");
    copy = class_();
  } catch (const std::exception& error) {
    throw EqbPrototypeException(Fmt("Erro ao prototipar classe \"%s\": %s", ClassName(), error.what()));
  }
  CopyStructureTo(*copy);
  return copy;
}

void TqbComponent::CopyStructureTo(TqbComponent& copy) const {
  copy.HelpText = HelpText;
  copy.RepositoryCategory = RepositoryCategory;
  // The copy must still be unnamed here, or SetName throws.
  copy.SetName(name_);
  copy.SetFactoryName(factory_name_);
  copy.XSDFile = XSDFile;
}

// --- TqbElement

bool TqbElement::AsBoolean() const { ThrowUnsupported("Boolean"); }
TDateTime TqbElement::AsDateTime() const { ThrowUnsupported("TDateTime"); }
double TqbElement::AsFloat() const { ThrowUnsupported("Float"); }
int TqbElement::AsInteger() const { ThrowUnsupported("Integer"); }
std::string TqbElement::AsString() const { ThrowUnsupported("String"); }
TObject* TqbElement::AsObject() const { ThrowUnsupported("Tobject"); }
std::string_view TqbElement::AsStringView() const { ThrowUnsupported("String"); }

void TqbElement::SetAsBoolean(bool) { ThrowUnsupported("Boolean"); }
void TqbElement::SetAsDateTime(TDateTime) { ThrowUnsupported("TDateTime"); }
void TqbElement::SetAsFloat(double) { ThrowUnsupported("Float"); }
void TqbElement::SetAsInteger(int) { ThrowUnsupported("Integer"); }
void TqbElement::SetAsString(std::string_view) { ThrowUnsupported("String"); }
void TqbElement::TakeString(std::string value) { SetAsString(value); }
std::unique_ptr<TObject> TqbElement::SetAsObject(std::unique_ptr<TObject>) { ThrowUnsupported("TObject"); }

void TqbElement::ThrowUnsupported(std::string_view type) const {
  throw EqbElementConversionException(
      Fmt("o Elemento %s:%s não pode ser convertido para %s", Name(), ClassName(), type));
}

bool TqbElement::IsEmpty() const {
  throw EqbElementIsEmptyException(
      Fmt("Não foi possível verificar se o elemento %s:%s possui valor", Name(), ClassName()));
}

void TqbElement::Erase() {
  using enum TqbElementKind;
  // Resets through the setter that suits Kind, so a type that declares a kind must support that
  // setter, or the reset throws. Other kinds are left untouched.
  switch (Kind) {
    case ekInteger:
    case ekFloat: return SetAsInteger(0);
    case ekDateTime: return SetAsDateTime(0);
    case ekString:
    case ekXML:
    case ekMemo: return SetAsString("");
    case ekBoolean: return SetAsBoolean(false);
    default: return;
  }
}

void TqbElement::CopyStructureTo(TqbComponent& copy) const {
  TqbComponent::CopyStructureTo(copy);
  // The cast is unchecked: the copy must be an element too, as it is when Prototype makes it with
  // this object's own creator.
  static_cast<TqbElement&>(copy).Kind = Kind;
}

void TqbElementList::CopyTo(TqbElementList& target) const {
  target.Clear();
  // Prototypes carry no values, so the target receives the names and the nested structure only.
  for (const auto& element : *this) target.Add(element->Name(), As<TqbElement>(element->Prototype()));
}

// --- TqbProduct

TqbElement& TqbProduct::CreateElement(std::string_view type, std::string_view name) {
  auto element = ComponentFactories().Items(FactoryName()).Create<TqbElement>(type, name);
  // Taken before the move, after which `element` no longer refers to the new object.
  TqbElement& added = *element;
  // An unnamed element is listed under its type, although it was itself created with the empty
  // name.
  ElementList.Add(name.empty() ? type : name, std::move(element));
  return added;
}

TqbElement& TqbProduct::EnsureElement(std::string_view type, std::string_view name) {
  // An element that already has the name is returned whatever its type; `type` counts only when
  // one must be created.
  return Has(name) ? Items(name) : CreateElement(type, name);
}

void TqbProduct::LoadFromXSD(std::string_view xsd, std::string_view complex_type_name) {
  Erase();
  const bool is_file = FileExists(xsd);
  if (is_file) XSDFile = xsd;
  // `xsd` may be a path or the schema's own text, and an existing file decides for the path. The
  // text is held by shared pointer, so prototypes share it instead of copying it.
  xsd_ = std::make_shared<const std::string>(is_file ? LoadFileCached(xsd, false, true) : std::string(xsd));
  complex_type_name_ = complex_type_name;
  LoadProductFromXsd(*xsd_, *this, complex_type_name_);
}

std::string TqbProduct::AsXML() const { return ProductToXml(*this); }

void TqbProduct::SetAsXML(std::string_view xml) {
  XmlToProduct(FileExists(xml) ? LoadFileCached(xml, false, true) : std::string(xml), *this);
}

std::string TqbProduct::AsINI() const {
  std::string ini = Concat("[", Name(), "]");
  for (const auto& element : ElementList) {
    const auto* nested = dynamic_cast<const TqbProduct*>(element.get());
    // A nested product contributes its own section in place of a key line: A with x=1 and a nested
    // B with y=2 gives [A], x=1, [B], y=2, with no line break after the last.
    ini.append(kCrLf).append(nested ? nested->AsINI() : Concat(element->Name(), "=", element->AsString()));
  }
  return ini;
}

void TqbProduct::Erase() {
  // The qualified call runs the base version even for a nested product, which is thus reset by its
  // Kind and not by this loop.
  for (const auto& element : ElementList) element->TqbElement::Erase();
}

std::unique_ptr<TqbProduct> TqbProduct::CreateNamesake(std::string_view type) const {
  return ComponentFactories().Items(FactoryName()).Create<TqbProduct>(type, Name());
}

std::unique_ptr<TqbProduct> TqbProduct::CreateEmptyCopy() const { return CreateNamesake("PD_Product"); }

std::unique_ptr<TqbProduct> TqbProduct::Clone() const {
  auto copy = CreateEmptyCopy();
  copy->LoadFromXSD(XSD(), complex_type_name_);
  copy->SetAsXML(AsXML());
  return copy;
}

std::unique_ptr<TqbProduct> TqbProduct::CloneObject() const {
  auto copy = CreateEmptyCopy();
  for (const auto& element : ElementList) {
    // Flattens the product: each element becomes a PT_String holding its text, and no schema is
    // loaded. An element that has no text form makes the whole copy fail.
    copy->CreateElement("PT_String", element->Name()).SetAsString(element->AsString());
  }
  return copy;
}

void TqbProduct::CopyStructureTo(TqbComponent& copy) const {
  TqbElement::CopyStructureTo(copy);
  auto& product = static_cast<TqbProduct&>(copy);
  ElementList.CopyTo(product.ElementList);
  product.xsd_ = xsd_;
}

// --- TqbProductList

void TqbProductList::LoadFromXSD(std::string_view xsd, std::string_view complex_type_name,
                                 std::string_view item_type_name) {
  list_type_name_ = complex_type_name;
  item_type_name_ = item_type_name;
  // The cached item was built from the previous schema and type; if it were kept, AddProduct would
  // go on copying it.
  item_prototype_.reset();
  TqbProduct::LoadFromXSD(xsd, complex_type_name);
}

int TqbProductList::AddProduct() {
  if (list_type_name_.empty()) throw EkmrCheckParams("ComplexType not found");
  if (XSD().empty()) throw EkmrCheckParams("XSD not found");
  if (item_prototype_) {
    AddProduct(As<TqbProduct>(item_prototype_->Prototype()));
  } else {
    auto item = DefaultComponentFactory().Create<TqbProduct>("PD_Product", item_type_name_);
    item->LoadFromXSD(XSD(), item_type_name_);
    // The prototype is taken before the item is handed over. It spares later calls the loading of
    // the schema.
    item_prototype_ = As<TqbProduct>(item->Prototype());
    AddProduct(std::move(item));
  }
  return Count() - 1;
}

void TqbProductList::AddProduct(std::unique_ptr<TqbProduct> product) {
  // Ownership goes to owned_ first; the overload called here then receives a plain reference to
  // the product.
  AddProduct(*owned_.emplace_back(std::move(product)));
}

std::unique_ptr<TqbProduct> TqbProductList::RemoveProduct(const TqbProduct& product) {
  std::erase(items_, &product);
  const auto owner = std::ranges::find(owned_, &product, &std::unique_ptr<TqbProduct>::get);
  // Null means that the list did not own the product, which has nevertheless been taken out of
  // items_ above.
  if (owner == owned_.end()) return nullptr;
  auto removed = std::move(*owner);
  owned_.erase(owner);
  return removed;
}

std::vector<std::unique_ptr<TqbProduct>> TqbProductList::RemoveAll() {
  items_.clear();
  // The caller receives the owned products and owned_ is left empty. Products that were merely
  // listed are dropped from the list but not returned.
  return std::exchange(owned_, {});
}

int TqbProductList::ProductIndex(std::string_view name) const {
  // With duplicate names the first one listed is found.
  const auto found = std::ranges::find_if(items_, [&](const auto* item) { return AnsiSameText(item->Name(), name); });
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

TqbProduct& TqbProductList::ProductByName(std::string_view name) const {
  const int index = ProductIndex(name);
  if (index < 0) throw EkmrException(Fmt("Produto %s não foi encontrado", name));
  return Items(index);
}

void TqbProductList::Clear() {
  TqbProduct::Clear();
  FreeList();
}

std::unique_ptr<TqbProduct> TqbProductList::CreateEmptyCopy() const { return CreateNamesake("PD_ProductList"); }

std::unique_ptr<TqbProduct> TqbProductList::Clone() const {
  auto copy = As<TqbProductList>(CreateEmptyCopy());
  // The item type must be passed on as well, because AddProduct on the copy builds its items from
  // it. The cast above relies on CreateEmptyCopy making a PD_ProductList here.
  copy->LoadFromXSD(XSD(), list_type_name_, item_type_name_);
  copy->SetAsXML(AsXML());
  return copy;
}

}  // namespace kmr
