#pragma once

// The binary interface of in-process automation servers, for C and C++.
//
// An interface pointer points to a pointer to a table of functions, each of which takes that interface pointer first.
// A table starts with the table of its base interface. The caller owns what it passes in; what it is given back it must
// free (strings) or release (interfaces).

// NOLINTBEGIN: this header is C.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <uchar.h>

#ifdef __cplusplus
extern "C" {
#endif

// --- Results. A negative one is a failure.

typedef int32_t HRESULT;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006)
#define DISP_E_NONAMEDARGS ((HRESULT)0x80020007)
#define DISP_E_EXCEPTION ((HRESULT)0x80020009)
#define DISP_E_BADINDEX ((HRESULT)0x8002000B)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000E)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)
#define CONNECT_E_NOCONNECTION ((HRESULT)0x80040200)
#define CONNECT_E_ADVISELIMIT ((HRESULT)0x80040201)
#define CONNECT_E_CANNOTCONNECT ((HRESULT)0x80040202)

// --- Identifiers

typedef struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID;

static inline int IsEqualGUID(const GUID* a, const GUID* b) { return memcmp(a, b, sizeof *a) == 0; }

static const GUID IID_IUnknown = {0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const GUID IID_IClassFactory = {0x00000001, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const GUID IID_IDispatch = {0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const GUID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0, 0xAA, 0, 0x34, 0x1D, 7}};
static const GUID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0, 0xAA, 0, 0x34, 0x1D, 7}};
static const GUID IID_IkmrTypeInfo = {0x6C1F52D7, 0x90B3, 0x4E48, {0x8A, 0x27, 0x5D, 0xE4, 0x13, 0xC9, 0x7B, 0x60}};

// --- Strings: UTF-16 in a block of malloc, after their length in bytes and before a zero. Null is the empty string.

typedef char16_t* BSTR;

// Null when memory runs out.
static inline BSTR SysAllocStringLen(const char16_t* text, uint32_t length) {
  const uint32_t bytes = length * 2;
  uint32_t* block = length <= UINT32_MAX / 2 ? (uint32_t*)calloc(1, sizeof bytes + bytes + sizeof *text) : NULL;
  if (!block) return NULL;
  block[0] = bytes;
  if (text) memcpy(block + 1, text, bytes);
  return (BSTR)(block + 1);
}

static inline uint32_t SysStringLen(BSTR text) { return text ? ((const uint32_t*)text)[-1] / 2 : 0; }

static inline void SysFreeString(BSTR text) {
  if (text) free((uint32_t*)text - 1);
}

// --- Values

typedef int16_t VARIANT_BOOL;
enum { VARIANT_FALSE = 0, VARIANT_TRUE = -1 };

enum {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UI1 = 17,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000
};

// --- Byte arrays (VT_ARRAY | VT_UI1), such as a file's content: one dimension, in a block of malloc after their
// header.

typedef struct SAFEARRAYBOUND {
  uint32_t cElements;
  int32_t lLbound;
} SAFEARRAYBOUND;

typedef struct SAFEARRAY {
  uint16_t cDims;
  uint16_t fFeatures;
  uint32_t cbElements;  // the size of one element
  uint32_t cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY;

// An array of `count` bytes, all zero, that starts at index `lower`. Null when memory runs out, or for another type.
static inline SAFEARRAY* SafeArrayCreateVector(uint16_t type, int32_t lower, uint32_t count) {
  SAFEARRAY* array = type == VT_UI1 ? (SAFEARRAY*)calloc(1, sizeof *array + count) : NULL;
  if (!array) return NULL;
  array->cDims = 1;
  array->cbElements = 1;
  array->pvData = array + 1;
  array->rgsabound[0].cElements = count;
  array->rgsabound[0].lLbound = lower;
  return array;
}

static inline HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  free(array);
  return 0;
}

typedef struct VARIANT {
  uint16_t vt;
  uint16_t reserved[3];
  union {
    int16_t iVal;
    int32_t lVal;
    BSTR bstrVal;
    VARIANT_BOOL boolVal;
    SAFEARRAY* parray;
    void* byref;
    void* widest[2];
  };
} VARIANT;

// --- Objects

typedef struct IUnknownVtbl {
  HRESULT (*QueryInterface)(void* self, const GUID* iid, void** result);
  uint32_t (*AddRef)(void* self);
  uint32_t (*Release)(void* self);
} IUnknownVtbl;

// These three take a pointer to any interface.
static inline const IUnknownVtbl* UnknownOf(void* object) {
  const IUnknownVtbl* table;
  memcpy(&table, object, sizeof(void*));
  return table;
}

static inline HRESULT ComQuery(void* object, const GUID* iid, void** result) {
  return UnknownOf(object)->QueryInterface(object, iid, result);
}

static inline uint32_t ComRelease(void* object) { return UnknownOf(object)->Release(object); }

typedef struct IClassFactoryVtbl {
  IUnknownVtbl unknown;
  HRESULT (*CreateInstance)(void* self, void* outer, const GUID* iid, void** result);
  HRESULT (*LockServer)(void* self, int32_t lock);
} IClassFactoryVtbl;

typedef struct IClassFactory {
  const IClassFactoryVtbl* lpVtbl;
} IClassFactory;

// --- Calls by name

// The type library as a JSON text.
typedef struct IkmrTypeInfoVtbl {
  IUnknownVtbl unknown;
  HRESULT (*GetDescription)(void* self, BSTR* json);
} IkmrTypeInfoVtbl;

typedef struct IkmrTypeInfo {
  const IkmrTypeInfoVtbl* lpVtbl;
} IkmrTypeInfo;

typedef int32_t DISPID;
enum { DISPID_UNKNOWN = -1, DISPID_PROPERTYPUT = -3 };
enum { DISPATCH_METHOD = 1, DISPATCH_PROPERTYGET = 2, DISPATCH_PROPERTYPUT = 4 };

// The arguments run from the last to the first. Only the value of a property may be named, as DISPID_PROPERTYPUT.
typedef struct DISPPARAMS {
  VARIANT* rgvarg;
  DISPID* rgdispidNamedArgs;
  uint32_t cArgs;
  uint32_t cNamedArgs;
} DISPPARAMS;

// Filled when Invoke answers DISP_E_EXCEPTION; the caller frees the two strings.
typedef struct EXCEPINFO {
  uint16_t reserved_codes[2];
  BSTR bstrSource;
  BSTR bstrDescription;
  void* reserved[4];
  HRESULT scode;
} EXCEPINFO;

// `locale` and `reserved` are ignored. The last three arguments of Invoke may be null.
typedef struct IDispatchVtbl {
  IUnknownVtbl unknown;
  HRESULT (*GetTypeInfoCount)(void* self, uint32_t* count);
  HRESULT (*GetTypeInfo)(void* self, uint32_t index, uint32_t locale, IkmrTypeInfo** result);
  HRESULT(*GetIDsOfNames)
  (void* self, const GUID* reserved, const char16_t* const* names, uint32_t count, uint32_t locale, DISPID* ids);
  HRESULT(*Invoke)
  (void* self, DISPID id, const GUID* reserved, uint32_t locale, uint16_t flags, const DISPPARAMS* arguments,
   VARIANT* result, EXCEPINFO* failure, uint32_t* bad_argument);
} IDispatchVtbl;

typedef struct IDispatch {
  const IDispatchVtbl* lpVtbl;
} IDispatch;

// --- Events. An object has one connection point, which takes one sink; the two enumerations answer E_NOTIMPL.

typedef struct IConnectionPoint IConnectionPoint;

typedef struct IConnectionPointContainerVtbl {
  IUnknownVtbl unknown;
  HRESULT (*EnumConnectionPoints)(void* self, void** result);
  HRESULT (*FindConnectionPoint)(void* self, const GUID* iid, IConnectionPoint** result);
} IConnectionPointContainerVtbl;

typedef struct IConnectionPointContainer {
  const IConnectionPointContainerVtbl* lpVtbl;
} IConnectionPointContainer;

typedef struct IConnectionPointVtbl {
  IUnknownVtbl unknown;
  HRESULT (*GetConnectionInterface)(void* self, GUID* iid);
  HRESULT (*GetConnectionPointContainer)(void* self, IConnectionPointContainer** result);
  HRESULT (*Advise)(void* self, void* sink, uint32_t* cookie);
  HRESULT (*Unadvise)(void* self, uint32_t cookie);
  HRESULT (*EnumConnections)(void* self, void** result);
} IConnectionPointVtbl;

struct IConnectionPoint {
  const IConnectionPointVtbl* lpVtbl;
};

// --- What a server library exports

HRESULT DllGetClassObject(const GUID* class_id, const GUID* iid, void** result);
HRESULT DllCanUnloadNow(void);
HRESULT DllRegisterServer(void);
HRESULT DllUnregisterServer(void);

// Takes the message of this thread's last failed call; null when there is none.
BSTR TakeErrorDescription(void);

#ifdef __cplusplus
}
#endif
// NOLINTEND
