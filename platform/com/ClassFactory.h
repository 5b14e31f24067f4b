#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Facet.h"
#include "platform/com/TypeLibrary.h"

namespace kmr::platform::com {

// What the registry says of a control besides its types.
struct ControlTraits {
  int toolbox_bitmap = 0;
  int misc_status = 0;
  std::string_view threading_model;
};

// Makes the objects of one class and stands behind a server library's four exports. It must outlive its objects. Any
// thread may use it, and count an object's references; an object's other calls come from one thread at a time.
class ClassFactory {
 public:
  // Makes the C++ object that the library's members are bound to.
  using MakeTarget = std::shared_ptr<void> (*)();

  ClassFactory(TypeLibrary library, MakeTarget make_target, ControlTraits traits);
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  HRESULT GetClassObject(const GUID* class_id, const GUID* iid, void** result);

  // S_OK when there is no object, no lock and no reference to the factory.
  HRESULT CanUnloadNow() const { return references_ == 0 ? S_OK : S_FALSE; }

  // Write and remove the class's entries in RegistryFile(), and the type description beside it.
  HRESULT Register() const;
  HRESULT Unregister() const;

  // --- For its objects, each of which holds a reference.

  const TypeLibrary& Library() const { return library_; }
  const void* DualTable() const { return dual_table_.data(); }
  std::shared_ptr<void> NewTarget() const { return make_target_(); }
  std::string Describe() const { return library_.Describe(NewTarget().get()); }
  std::uint32_t AddRef() { return ++references_; }
  std::uint32_t Release() { return --references_; }

 private:
  friend Facet<ClassFactory>;
  void* Find(void* self, const GUID& iid);

  const TypeLibrary library_;
  const MakeTarget make_target_;
  const ControlTraits traits_;
  const std::vector<Slot> dual_table_;
  Facet<ClassFactory> facet_;
  std::atomic<std::uint32_t> references_ = 0;
};

// "registry.ini" in the user's settings folder, with a section for each key.
std::string RegistryFile();

}  // namespace kmr::platform::com
