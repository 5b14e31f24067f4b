/*
 * Creates the objects of one class for clients and keeps the class's entries in a registry file. A
 * client gets the factory's interface from GetClassObject, and calls through its function table
 * find their way back to the ClassFactory by the facet's owner pointer. Locks and held factory
 * pointers share one reference count, which decides whether the library may unload. Creation and
 * registration run inside SafeCall, so an exception reaches the client as a result code.
 */
#include "platform/com/ClassFactory.h"

#include <dlfcn.h>

#include "platform/com/Errors.h"
#include "platform/com/Object.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::platform::com {
namespace {

using FactoryFacet = Facet<ClassFactory>;

HRESULT CreateInstance(void* self, void* outer, const GUID* iid, void** result) {
  if (!iid || !result) return E_POINTER;
  *result = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;

  void* object = nullptr;
  if (const HRESULT made = SafeCall([&] { object = NewObject(FactoryFacet::OwnerOf(self)); }); made != S_OK)
    return made;
  // The query takes the caller's own reference, so the release below drops only the one held here;
  // if the interface is lacking, that release gives the object up.
  const HRESULT found = ComQuery(object, iid, result);
  ComRelease(object);
  return found;
}

HRESULT LockServer(void* self, std::int32_t lock) {
  ClassFactory& factory = FactoryFacet::OwnerOf(self);
  // A lock counts like a reference, so CanUnloadNow answers S_FALSE until each lock has been
  // undone.
  lock ? factory.AddRef() : factory.Release();
  return S_OK;
}

constexpr IClassFactoryVtbl kFactoryTable = {FactoryFacet::kUnknown, CreateInstance, LockServer};

std::string ThisLibrary() {
  Dl_info module{};
  // The table is part of this library, so its address leads to the library's file, whatever
  // program has loaded it.
  if (!dladdr(&kFactoryTable, &module)) throw Exception("Não foi possível localizar a biblioteca a registrar.");
  return ExpandFileName(module.dli_fname);
}

std::string ClassKey(const TypeLibrary& types) { return "CLSID\\" + GuidToString(types.coclass.id); }
std::string LibraryKey(const TypeLibrary& types) { return "TypeLib\\" + GuidToString(types.library.id); }
std::string DescriptionFile(const TypeLibrary& types) {
  return Concat(UserSettingsFolder(), types.library.name, ".json");
}

}  // namespace

// The dual table is built from library_, which is declared before it, because the parameter has
// already been moved from.
ClassFactory::ClassFactory(TypeLibrary library, MakeTarget make_target, ControlTraits traits)
    : library_(std::move(library)),
      make_target_(make_target),
      traits_(traits),
      dual_table_(BuildDualTable(library_.members)),
      facet_{&kFactoryTable, this} {}

// Adds no reference itself; the facet's QueryInterface does so once this returns a pointer.
void* ClassFactory::Find(void* self, const GUID& iid) {
  return IsEqualGUID(&iid, &IID_IUnknown) || IsEqualGUID(&iid, &IID_IClassFactory) ? self : nullptr;
}

HRESULT ClassFactory::GetClassObject(const GUID* class_id, const GUID* iid, void** result) {
  if (!class_id || !result) return E_POINTER;
  *result = nullptr;
  return IsEqualGUID(class_id, &library_.coclass.id) ? ComQuery(&facet_, iid, result) : CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ClassFactory::Register() const {
  return SafeCall([&] {
    ForceDirectories(UserSettingsFolder());
    // Written before the registry is touched: Describe creates a target object, and if that
    // throws, no entry is saved.
    WriteFile(DescriptionFile(library_), Describe());

    IniFile registry = *IniFile::Load(RegistryFile());
    const std::string key = ClassKey(library_);
    registry.WriteString(key, "Description", library_.coclass.help);
    registry.WriteString(key, "InprocServer32", ThisLibrary());
    registry.WriteString(key, "ThreadingModel", traits_.threading_model);
    registry.WriteString(key, "ProgID", library_.ProgId());
    registry.WriteString(key, "TypeLib", GuidToString(library_.library.id));
    registry.WriteInteger(key, "MiscStatus", traits_.misc_status);
    registry.WriteInteger(key, "ToolboxBitmap32", traits_.toolbox_bitmap);
    registry.WriteString(library_.ProgId(), "CLSID", GuidToString(library_.coclass.id));
    registry.WriteString(LibraryKey(library_), library_.version, DescriptionFile(library_));
    registry.Save(RegistryFile());
  });
}

HRESULT ClassFactory::Unregister() const {
  return SafeCall([&] {
    DeleteFile(DescriptionFile(library_));
    // With no registry there is nothing to erase; returning here still gives S_OK and creates no
    // file.
    if (!FileExists(RegistryFile())) return;
    IniFile registry = *IniFile::Load(RegistryFile());
    for (const std::string& key : {ClassKey(library_), library_.ProgId(), LibraryKey(library_)})
      registry.EraseSection(key);
    registry.Save(RegistryFile());
  });
}

std::string RegistryFile() { return UserSettingsFolder() + "registry.ini"; }

}  // namespace kmr::platform::com
