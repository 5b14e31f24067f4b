// Validates a file through the control, as any automation client would: it loads the library, creates the control and
// calls its members by name. The settings come from NfeConfig.ini beside this program, then from the arguments.
//
//   runtime/cliente runtime/libkmrKestrumClientX.so examples/nota.xml ModoOperacao=0
//
// Texts are UTF-8. The exit code is 0 without rejections, 1 with some and 2 after a failure, that of writing the
// answer included.

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <stdio.h>
#include <unistd.h>

#include "control/automation/KestrumClientX.h"

static _Noreturn void Fail(const char* what, const char* detail) {
  fprintf(stderr, "cliente: %s: %s\n", what, detail);
  exit(2);
}

static _Noreturn void FailForMemory(void) {
  fputs("cliente: Não há memória suficiente.\n", stderr);
  exit(2);
}

// A closed standard stream gets /dev/null, where a write fails: else the next file opened would take its descriptor
// and the answer.
static void FillClosedStandardStreams(void) {
  for (int stream = 0; stream <= 2; ++stream) {
    if (fcntl(stream, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDONLY) != stream) exit(2);
  }
}

// --- Texts

// A UTF-8 text, such as an argument.
static VARIANT Text(const char* text) {
  size_t left = strlen(text);
  char16_t* units = calloc(left + 1, sizeof *units);
  if (!units) FailForMemory();
  mbstate_t state = {0};
  uint32_t length = 0;
  while (left > 0) {
    const size_t read = mbrtoc16(&units[length], text, left, &state);
    if (read == (size_t)-3) {  // the second half of a pair
      ++length;
      continue;
    }
    if (read > left) Fail("texto", "não está em UTF-8");
    text += read;
    left -= read;
    ++length;
  }
  const VARIANT result = {.vt = VT_BSTR, .bstrVal = SysAllocStringLen(units, length)};
  free(units);  // NOLINT(clang-analyzer-unix.Malloc): the BSTR is kept, by a pointer past its length prefix
  // A null text would reach the control as none at all.
  if (!result.bstrVal) FailForMemory();
  return result;
}

// The megabytes of KESTRUM_MAX_INPUT_MB, or 64. A bad value is the control's to refuse, at the default.
static size_t InputLimit(void) {
  const char* setting = getenv("KESTRUM_MAX_INPUT_MB");
  char* end = NULL;
  const unsigned long megabytes = setting && *setting ? strtoul(setting, &end, 10) : 0;
  return (megabytes >= 1 && megabytes <= 2047 && *end == '\0' ? megabytes : 64) * 1024 * 1024;
}

// The file's bytes, which the control reads as the other doors read a file: UTF-16 by its mark, UTF-8, Windows-1252,
// and XML that is not the UTF-8 it declares rejected for its bytes. One byte past the bound at most, so that the
// control refuses a larger file by its size without it being read whole.
static VARIANT FileBytes(const char* path) {
  FILE* file = fopen(path, "rb");
  if (!file) Fail(path, "não foi possível abrir");
  const size_t most = InputLimit() + 1;
  SAFEARRAY* content = SafeArrayCreateVector(VT_UI1, 0, (uint32_t)most);
  if (!content) FailForMemory();
  content->rgsabound[0].cElements = (uint32_t)fread(content->pvData, 1, most, file);
  if (ferror(file)) Fail(path, "não foi possível ler");
  fclose(file);
  return (VARIANT){.vt = VT_ARRAY | VT_UI1, .parray = content};
}

static void FreeArgument(VARIANT* argument) {
  if (argument->vt == (VT_ARRAY | VT_UI1))
    SafeArrayDestroy(argument->parray);
  else
    SysFreeString(argument->bstrVal);
}

static void PrintAndFree(BSTR text, FILE* stream) {
  mbstate_t state = {0};
  for (uint32_t i = 0; i < SysStringLen(text); ++i) {
    char bytes[16];
    const size_t count = c16rtomb(bytes, text[i], &state);
    if (count <= sizeof bytes) fwrite(bytes, 1, count, stream);
  }
  fputc('\n', stream);
  SysFreeString(text);
}

// --- The control

static IDispatch* CreateControl(void* library) {
  HRESULT (*get_class_object)(const GUID*, const GUID*, void**) = NULL;
  *(void**)&get_class_object = dlsym(library, "DllGetClassObject");
  if (!get_class_object) Fail("dlsym", dlerror());

  void* factory = NULL;
  void* control = NULL;
  if (get_class_object(&CLSID_kmrKestrumClientX, &IID_IClassFactory, &factory) < 0 ||
      ((IClassFactory*)factory)->lpVtbl->CreateInstance(factory, NULL, &IID_IDispatch, &control) < 0) {
    Fail("kmrKestrumClientX", "não foi possível criar o controle");
  }
  ComRelease(factory);
  return control;
}

// Calls a member that gives a text or nothing. The arguments are texts or byte arrays, the last one first, and are
// freed here.
static BSTR Call(IDispatch* control, const char* member, uint16_t kind, VARIANT* arguments, uint32_t count) {
  BSTR name = Text(member).bstrVal;
  const char16_t* names[] = {name};
  DISPID id = DISPID_UNKNOWN;
  DISPID value_of_property = DISPID_PROPERTYPUT;
  const DISPPARAMS parameters = {arguments, &value_of_property, count, kind == DISPATCH_PROPERTYPUT};
  VARIANT result = {0};
  EXCEPINFO failure = {0};

  HRESULT outcome = control->lpVtbl->GetIDsOfNames(control, NULL, names, 1, 0, &id);
  if (outcome >= 0) outcome = control->lpVtbl->Invoke(control, id, NULL, 0, kind, &parameters, &result, &failure, NULL);
  SysFreeString(name);
  for (uint32_t i = 0; i < count; ++i) FreeArgument(&arguments[i]);
  if (outcome >= 0) return result.vt == VT_BSTR ? result.bstrVal : NULL;

  fprintf(stderr, "cliente: %s falhou com 0x%08X: ", member, (unsigned)(failure.scode ? failure.scode : outcome));
  PrintAndFree(failure.bstrDescription, stderr);
  SysFreeString(failure.bstrSource);
  ComRelease(control);
  exit(2);
}

int main(int argc, char** argv) {
  FillClosedStandardStreams();
  if (argc < 3) Fail("uso", "cliente BIBLIOTECA ARQUIVO [Propriedade=valor]...");
  setlocale(LC_CTYPE, "C.UTF-8");
  void* library = dlopen(argv[1], RTLD_NOW);
  if (!library) Fail("dlopen", dlerror());
  IDispatch* control = CreateControl(library);

  Call(control, "LoadConfig", DISPATCH_METHOD, (VARIANT[]){Text("")}, 1);
  for (int i = 3; i < argc; ++i) {
    char* equals = strchr(argv[i], '=');
    if (!equals) Fail(argv[i], "não tem a forma Propriedade=valor");
    *equals = '\0';
    Call(control, argv[i], DISPATCH_PROPERTYPUT, (VARIANT[]){Text(equals + 1)}, 1);
  }

  PrintAndFree(Call(control, "ValidarXml", DISPATCH_METHOD, (VARIANT[]){Text("|"), FileBytes(argv[2])}, 2), stdout);
  BSTR total = Call(control, "TotalRejeicao", DISPATCH_PROPERTYGET, NULL, 0);
  if (!total) Fail("TotalRejeicao", "não deu um texto");
  const int rejected = total[0] != u'0';
  fputs("Rejeições: ", stdout);
  PrintAndFree(total, stdout);

  ComRelease(control);
  if (fflush(stdout) != 0) Fail("saída padrão", "não foi possível escrever");
  return rejected;
}
