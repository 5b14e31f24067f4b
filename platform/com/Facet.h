#pragma once

#include "platform/com/Abi.h"

namespace kmr::platform::com {

// One interface of an object: what the client's pointer points to, with the way back to the object.
template <class Owner>
struct Facet {
  static Owner& OwnerOf(void* self) { return *static_cast<Facet*>(self)->owner; }

  // The start of every function table of an Owner.
  static constexpr IUnknownVtbl kUnknown = {
      .QueryInterface = [](void* self, const GUID* iid, void** result) -> HRESULT {
        if (!iid || !result) return E_POINTER;
        *result = OwnerOf(self).Find(self, *iid);
        if (!*result) return E_NOINTERFACE;
        OwnerOf(self).AddRef();
        return S_OK;
      },
      .AddRef = [](void* self) -> std::uint32_t { return OwnerOf(self).AddRef(); },
      .Release = [](void* self) -> std::uint32_t { return OwnerOf(self).Release(); },
  };

  const void* table;
  Owner* owner;
};

}  // namespace kmr::platform::com
