/*
 * Puts a reference-counted COM object in front of one C++ target so that automation clients can
 * call it. Calls arrive on one of four facets, and ObjectOf leads from the facet's pointer back to
 * the owner. Invoke picks an operation from the type library, turns the variants into values, runs
 * it on the target and turns the result back. The facets share a single reference count, so a
 * reference on one of them keeps the whole object alive. An event sink is held from Advise until
 * Unadvise or destruction.
 */
#include "platform/com/Object.h"

#include <algorithm>
#include <array>
#include <bit>

#include "platform/com/ClassFactory.h"
#include "platform/com/Errors.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"

namespace kmr::platform::com {
namespace {

// A constant is enough because an object takes one sink at a time. It differs from the 0 that
// Advise leaves in the cookie when it refuses a connection.
constexpr std::uint32_t kSinkCookie = 1;

struct Object {
  explicit Object(ClassFactory& maker);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void* Find(void* self, const GUID& iid);
  std::uint32_t AddRef() { return ++references; }
  std::uint32_t Release();

  // Gives out one of the facets below, with a reference.
  template <class Interface>
  HRESULT Give(Facet<Object>& facet, Interface** result) {
    // Tested before AddRef, so that a refused call leaves the count as it was.
    if (!result) return E_POINTER;
    AddRef();
    *result = reinterpret_cast<Interface*>(&facet);
    return S_OK;
  }

  ClassFactory& factory;
  const TypeLibrary& types;
  const std::shared_ptr<void> target;
  Facet<Object> dual;
  Facet<Object> container;
  Facet<Object> connection_point;
  Facet<Object> type_info;
  // Owned reference to the client's event interface, null while nobody is connected.
  void* sink = nullptr;
  // The initial 1 belongs to whoever receives the pointer from NewObject.
  std::atomic<std::uint32_t> references = 1;
};

Object& ObjectOf(void* self) { return Facet<Object>::OwnerOf(self); }

// --- IDispatch

HRESULT GetTypeInfoCount(void*, std::uint32_t* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT GetTypeInfo(void* self, std::uint32_t index, std::uint32_t, IkmrTypeInfo** result) {
  if (result) *result = nullptr;
  return index == 0 ? ObjectOf(self).Give(ObjectOf(self).type_info, result) : DISP_E_BADINDEX;
}

// Names after the first would be those of parameters, which cannot be passed by name.
HRESULT GetIDsOfNames(void* self, const GUID*, const char16_t* const* names, std::uint32_t count, std::uint32_t,
                      DISPID* ids) {
  if (!names || !ids || count == 0 || !names[0]) return E_POINTER;
  // Parameter names keep DISPID_UNKNOWN: asking for a known member plus one parameter yields its
  // id and DISPID_UNKNOWN, and the call still fails.
  std::fill_n(ids, count, DISPID_UNKNOWN);
  return SafeCall([&] {
    const std::string name = Utf16ToUtf8(names[0]);
    for (const Member& member : ObjectOf(self).types.members)
      if (SameText(member.name, name)) ids[0] = member.id;
    if (ids[0] == DISPID_UNKNOWN) throw EComError(DISP_E_UNKNOWNNAME, Fmt("Nome desconhecido: %s", name));
    if (count > 1) throw EComError(DISP_E_UNKNOWNNAME, Fmt("%s não aceita argumentos por nome.", name));
  });
}

// `flags` is a mask, since a client may ask for a method or a property read at once (1 | 2 = 3).
// The first operation whose kind is in the mask wins, so a property write (4) passes over the
// getter (2 & 4 = 0) and reaches the setter.
const Operation& FindOperation(const TypeLibrary& types, DISPID id, int flags) {
  if (const auto member = std::ranges::find(types.members, id, &Member::id); member != types.members.end()) {
    for (const Operation& operation : member->operations)
      if (operation.kind & flags) return operation;
  }
  throw EComError(DISP_E_MEMBERNOTFOUND, Fmt("O membro %d não existe ou não aceita esta chamada.", id));
}

std::vector<Value> ReadArguments(const Operation& operation, const DISPPARAMS& given, std::uint32_t* bad_argument) {
  // Automation clients pass the new value of a property as an argument named DISPID_PROPERTYPUT,
  // so that single name has to be let through.
  const bool only_the_value_named = given.cNamedArgs == 1 && operation.kind == DISPATCH_PROPERTYPUT &&
                                    given.rgdispidNamedArgs && given.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
  if (given.cNamedArgs > 0 && !only_the_value_named)
    throw EComError(DISP_E_NONAMEDARGS, "Argumentos nomeados não são aceitos.");
  if (given.cArgs != operation.parameters.size() || (given.cArgs > 0 && !given.rgvarg))
    throw EComError(DISP_E_BADPARAMCOUNT, Fmt("Eram esperados %d argumentos.", operation.parameters.size()));

  std::vector<Value> arguments;
  // DISPPARAMS stores arguments last to first. With two of them, the first parameter reads
  // rgvarg[1] and the second rgvarg[0]. The count check above keeps the index from going below
  // zero.
  std::uint32_t index = given.cArgs;
  for (const Type type : operation.parameters) {
    std::optional<Value> argument = FromVariant(given.rgvarg[--index], type);
    if (!argument) {
      // The client gets the position in rgvarg, while the message counts from 1 in declaration
      // order: the second of two arguments is index 0 here and 2 in the text.
      if (bad_argument) *bad_argument = index;
      throw EComError(DISP_E_TYPEMISMATCH, Fmt("O argumento %d tem um tipo inválido.", arguments.size() + 1));
    }
    arguments.push_back(*std::move(argument));
  }
  return arguments;
}

HRESULT Invoke(void* self, DISPID id, const GUID*, std::uint32_t, std::uint16_t flags, const DISPPARAMS* given,
               VARIANT* result, EXCEPINFO* failure, std::uint32_t* bad_argument) {
  const Object& object = ObjectOf(self);
  if (result) *result = {};

  // Tells a call that could not be made, whose code goes back as it is, from a member that failed,
  // which is reported as DISP_E_EXCEPTION with details in `failure`.
  bool member_ran = false;
  const HRESULT outcome = SafeCall([&] {
    const Operation& operation = FindOperation(object.types, id, flags);
    // Null parameters count as an empty list, which still fails with DISP_E_BADPARAMCOUNT if the
    // operation expects any.
    const std::vector<Value> arguments = ReadArguments(operation, given ? *given : DISPPARAMS{}, bad_argument);
    member_ran = true;
    const Value value = operation.call(object.target.get(), arguments);
    if (result) *result = ToVariant(value);
  });
  if (outcome == S_OK || !member_ran) return outcome;

  if (failure) {
    *failure = {.bstrDescription = TakeErrorDescription(), .scode = outcome};
    // Runs in a SafeCall of its own: if this string cannot be made, the description and code
    // already stored survive.
    SafeCall([&] { failure->bstrSource = NewBstr(object.types.ProgId()); });
  }
  return DISP_E_EXCEPTION;
}

HRESULT GetDescription(void* self, BSTR* json) {
  if (!json) return E_POINTER;
  *json = nullptr;
  return SafeCall([&] { *json = NewBstr(ObjectOf(self).factory.Describe()); });
}

// --- Events

HRESULT NoEnumeration(void*, void** result) {
  if (result) *result = nullptr;
  return E_NOTIMPL;
}

HRESULT FindConnectionPoint(void* self, const GUID* iid, IConnectionPoint** result) {
  Object& object = ObjectOf(self);
  if (result) *result = nullptr;
  if (!iid || !IsEqualGUID(iid, &object.types.source.id)) return CONNECT_E_NOCONNECTION;
  return object.Give(object.connection_point, result);
}

HRESULT GetConnectionInterface(void* self, GUID* iid) {
  if (!iid) return E_POINTER;
  *iid = ObjectOf(self).types.source.id;
  return S_OK;
}

HRESULT GetConnectionPointContainer(void* self, IConnectionPointContainer** result) {
  return ObjectOf(self).Give(ObjectOf(self).container, result);
}

HRESULT Advise(void* self, void* sink, std::uint32_t* cookie) {
  Object& object = ObjectOf(self);
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  // A second sink is refused rather than replacing the first, whose owner still holds a valid
  // cookie.
  if (object.sink) return CONNECT_E_ADVISELIMIT;
  void* events = nullptr;
  if (ComQuery(sink, &object.types.source.id, &events) != S_OK) return CONNECT_E_CANNOTCONNECT;
  object.sink = events;
  *cookie = kSinkCookie;
  return S_OK;
}

HRESULT Unadvise(void* self, std::uint32_t cookie) {
  Object& object = ObjectOf(self);
  if (cookie != kSinkCookie || !object.sink) return CONNECT_E_NOCONNECTION;
  // The field is emptied before the release, so that a sink calling back into the object meanwhile
  // finds itself already disconnected.
  ComRelease(std::exchange(object.sink, nullptr));
  return S_OK;
}

// --- The object

constexpr IUnknownVtbl kUnknown = Facet<Object>::kUnknown;
constexpr IDispatchVtbl kDispatchTable = {kUnknown, GetTypeInfoCount, GetTypeInfo, GetIDsOfNames, Invoke};
constexpr IkmrTypeInfoVtbl kTypeInfoTable = {kUnknown, GetDescription};
constexpr IConnectionPointContainerVtbl kContainerTable = {kUnknown, NoEnumeration, FindConnectionPoint};
constexpr IConnectionPointVtbl kConnectionPointTable = {
    kUnknown, GetConnectionInterface, GetConnectionPointContainer, Advise, Unadvise, NoEnumeration};

Object::Object(ClassFactory& maker)
    : factory(maker),
      types(maker.Library()),
      target(maker.NewTarget()),
      dual{maker.DualTable(), this},
      container{&kContainerTable, this},
      connection_point{&kConnectionPointTable, this},
      type_info{&kTypeInfoTable, this} {
  // Taken last: if NewTarget throws, no destructor or Release runs, and a reference taken earlier
  // would never be returned.
  factory.AddRef();
}

Object::~Object() {
  if (sink) ComRelease(sink);
}

// The connection point and the type description share the object's life, but each has an identity of its own.
void* Object::Find(void* self, const GUID& iid) {
  const auto is = [&](const GUID& other) { return IsEqualGUID(&iid, &other); };
  // Asking this facet for IDispatch gives null; a client gets back to the object through
  // GetConnectionPointContainer.
  if (self == &connection_point) return is(IID_IUnknown) || is(IID_IConnectionPoint) ? self : nullptr;
  if (self == &type_info) return is(IID_IUnknown) || is(IID_IkmrTypeInfo) ? self : nullptr;
  if (is(IID_IConnectionPointContainer)) return &container;
  // The container and the dual interface are one COM identity, so IUnknown must give the same
  // pointer, `dual`, from either.
  return is(IID_IUnknown) || is(IID_IDispatch) || is(types.dual.id) ? &dual : nullptr;
}

std::uint32_t Object::Release() {
  // Decides on the value the decrement returned. Once the count has dropped, another thread may
  // delete the object, so the field must not be read again.
  if (const std::uint32_t left = --references; left > 0) return left;
  // The library may be unloaded once the factory is released, so the target must be gone by then.
  ClassFactory& maker = factory;
  delete this;
  maker.Release();
  return 0;
}

}  // namespace

HRESULT detail::CallTarget(void* self, const std::function<void(void* target)>& call) noexcept {
  return SafeCall([&] { call(ObjectOf(self).target.get()); });
}

std::vector<Slot> BuildDualTable(const std::vector<Member>& members) {
  // Copies the table of function pointers as an array of slots; bit_cast would not compile if the
  // sizes differed.
  const auto base = std::bit_cast<std::array<Slot, sizeof kDispatchTable / sizeof(Slot)>>(kDispatchTable);
  std::vector<Slot> table(base.begin(), base.end());
  // Each operation takes one slot, so members with two and one operations add three after the
  // seven of IDispatch. Clients call by position, which makes the order of members and operations
  // part of the binary interface.
  for (const Member& member : members)
    for (const Operation& operation : member.operations) table.push_back(operation.slot);
  return table;
}

// The pointer is that of a facet, not of the Object, so it must be given up through Release and
// never deleted.
void* NewObject(ClassFactory& factory) { return &(new Object(factory))->dual; }

}  // namespace kmr::platform::com
