#pragma once

// The component model: components, the elements that hold values, and the products that are records of elements.
// All of them belong to one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "infra/QuickRTTI.h"
#include "infra/kmrBoxDictionary.h"
#include "platform/runtime/DateTime.h"

namespace kmr {

class TqbComponent;

// A reference to a component class: `TqbComponent::Create<TqbStringPart>`.
using TqbComponentClass = std::unique_ptr<TqbComponent> (*)();

// The base of everything that a factory makes by registered name.
class TqbComponent : public TPersistent {
 public:
  // A new T that knows its own class, which Prototype needs.
  template <class T>
  static std::unique_ptr<TqbComponent> Create() {
    std::unique_ptr<TqbComponent> component = std::make_unique<T>();
    component->class_ = &Create<T>;
    return component;
  }

  std::string HelpText;
  std::string RepositoryCategory;
  std::string XSDFile;  // the schema file that a product was loaded from

  // Set once: throws EqbHashException when the component has a name already.
  const std::string& Name() const { return name_; }
  void SetName(std::string_view name);

  // The factory that made the component, and that it asks for its children.
  const std::string& FactoryName() const { return factory_name_; }
  virtual void SetFactoryName(std::string_view name) { factory_name_ = name; }

  virtual void LoadDefaults(std::string_view /*file_name*/) {}

  // A new component of the same class and structure, with initial values. Throws EqbPrototypeException.
  std::unique_ptr<TqbComponent> Prototype() const;

 protected:
  // What a subclass adds to a prototype. `copy` is of this object's class.
  virtual void CopyStructureTo(TqbComponent& copy) const;

 private:
  TqbComponentClass class_ = nullptr;
  std::string name_;
  std::string factory_name_;
};

enum class TqbElementKind : std::uint8_t {
  ekNone,
  ekObject,
  ekObjectList,
  ekInteger,
  ekString,
  ekFloat,
  ekDateTime,
  ekBoolean,
  ekXML,
  ekBinary,
  ekMemo,
};

// One named value. A conversion that its class does not support throws EqbElementConversionException.
class TqbElement : public TqbComponent {
 public:
  TqbElementKind Kind = TqbElementKind::ekNone;  // products set theirs; the typed parts do not
  bool Ignore = false;                           // leaves a part out of its product's XML

  virtual bool AsBoolean() const;
  virtual platform::TDateTime AsDateTime() const;
  virtual double AsFloat() const;
  virtual int AsInteger() const;
  virtual std::string AsString() const;
  virtual TObject* AsObject() const;

  // The text of an element that holds one, valid until its value changes, so that a large text is read without a copy.
  virtual std::string_view AsStringView() const;

  virtual void SetAsBoolean(bool value);
  virtual void SetAsDateTime(platform::TDateTime value);
  virtual void SetAsFloat(double value);
  virtual void SetAsInteger(int value);
  virtual void SetAsString(std::string_view value);

  // As SetAsString, but an element that holds a text takes this one over rather than copy it.
  virtual void TakeString(std::string value);

  // Takes the object, and hands back the one held before.
  virtual std::unique_ptr<TObject> SetAsObject(std::unique_ptr<TObject> value);

  // Whether a part's text is blank. Other elements throw EqbElementIsEmptyException.
  virtual bool IsEmpty() const;

  // Resets the value as its Kind says, which for ekNone is not at all.
  virtual void Erase();

 protected:
  void CopyStructureTo(TqbComponent& copy) const override;

 private:
  [[noreturn]] void ThrowUnsupported(std::string_view type) const;
};

class TqbElementList : public TqbDictionary<std::unique_ptr<TqbElement>> {
 public:
  // Replaces the content of `target` by the prototypes of these elements.
  void CopyTo(TqbElementList& target) const;
};

// A record of named elements, which it owns. Names ignore case.
class TqbProduct : public TqbElement {
 public:
  TqbProduct() { Kind = TqbElementKind::ekObject; }

  TqbElementList ElementList;

  // Throw EqbItemNotFoundException.
  TqbElement& Items(std::string_view name) { return *ElementList.Items(name); }
  const TqbElement& Items(std::string_view name) const { return *ElementList.Items(name); }
  TqbElement& operator[](std::string_view name) { return Items(name); }
  const TqbElement& operator[](std::string_view name) const { return Items(name); }

  bool Has(std::string_view name) const { return ElementList.ContainsKey(name); }

  // Adds an element of a registered type, such as "PT_String", made by the product's factory. An empty name stands for
  // the type's. Throws EListError when the name is taken.
  TqbElement& CreateElement(std::string_view type, std::string_view name);

  // The element of that name, created first when it is missing.
  TqbElement& EnsureElement(std::string_view type, std::string_view name);

  // Adds the elements of a complex type. `xsd` is a schema's text or the name of its file, which is read once per
  // process. The product's Name must be that of a type or element of the schema.
  void LoadFromXSD(std::string_view xsd, std::string_view complex_type_name);

  // The text of that schema.
  std::string_view XSD() const { return xsd_ ? std::string_view(*xsd_) : ""; }

  // The format of kmrXMLConverter.h. Writing takes a text or the name of a file, and fills the existing elements.
  std::string AsXML() const;
  void SetAsXML(std::string_view xml);

  // "[Name]" and a "name=value" line for each part, then likewise for nested products.
  std::string AsINI() const;

  void Erase() override;

  // Frees the elements, and a list's items.
  virtual void Clear() { ElementList.Clear(); }

  // A product of the same name and factory, with no elements.
  virtual std::unique_ptr<TqbProduct> CreateEmptyCopy() const;

  // A copy, with its values, of a product that was loaded from a schema.
  virtual std::unique_ptr<TqbProduct> Clone() const;

  // A flat copy whose elements are all texts.
  std::unique_ptr<TqbProduct> CloneObject() const;

 protected:
  void CopyStructureTo(TqbComponent& copy) const override;
  std::unique_ptr<TqbProduct> CreateNamesake(std::string_view type) const;

 private:
  std::string complex_type_name_;
  std::shared_ptr<const std::string> xsd_;
};

// A product that also holds a sequence of items of one complex type. It frees the items that it made or was given,
// and never those that it was only lent.
class TqbProductList : public TqbProduct {
 public:
  TqbProductList() { Kind = TqbElementKind::ekObjectList; }

  void LoadFromXSD(std::string_view xsd, std::string_view complex_type_name, std::string_view item_type_name);
  const std::string& ItensName() const { return item_type_name_; }

  // Appends an empty item and gives its index. Throws EkmrCheckParams unless the list was loaded from a schema.
  int AddProduct();

  // The first gives the product to the list; the second lends it, and it must outlive its stay.
  void AddProduct(std::unique_ptr<TqbProduct> product);
  void AddProduct(TqbProduct& product) { items_.push_back(&product); }

  // These take items out without freeing them: what the list owned goes to the caller.
  std::unique_ptr<TqbProduct> RemoveProduct(const TqbProduct& product);
  std::vector<std::unique_ptr<TqbProduct>> RemoveAll();

  void FreeList() { RemoveAll(); }

  int Count() const { return static_cast<int>(items_.size()); }

  // The item at a position; the subscript still gives the list's own elements. Throws EListError.
  TqbProduct& Items(int index) const { return *items_[CheckedIndex(index, items_.size())]; }

  // Over the items, as pointers that are never null.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  // The first item of that name, in any case. Without one, the first gives -1 and the second throws EkmrException.
  int ProductIndex(std::string_view name) const;
  TqbProduct& ProductByName(std::string_view name) const;

  void Clear() override;
  std::unique_ptr<TqbProduct> CreateEmptyCopy() const override;
  std::unique_ptr<TqbProduct> Clone() const override;

 private:
  std::string list_type_name_;
  std::string item_type_name_;
  std::vector<TqbProduct*> items_;
  std::vector<std::unique_ptr<TqbProduct>> owned_;
  std::unique_ptr<TqbProduct> item_prototype_;
};

}  // namespace kmr
