#include "platform/runtime/System.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

std::string HomeFolder() {
  if (std::string home = EnvironmentVariable("HOME"); !home.empty()) return home;
  passwd entry{};
  passwd* found = nullptr;
  std::array<char, 4096> buffer{};
  getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
  if (!found) throw EInOutError("O usuário não tem pasta pessoal; defina HOME ou XDG_CONFIG_HOME.");
  return entry.pw_dir;
}

}  // namespace

std::int64_t CurrentProcessId() { return getpid(); }

std::int64_t CurrentThreadId() { return gettid(); }

std::string SystemErrorText(int error) {
  static const std::map<int, std::string_view> kTexts = {
      {ENOENT, "o arquivo ou a pasta não existe"},
      {ENOTDIR, "uma parte do caminho não é uma pasta"},
      {EISDIR, "é uma pasta"},
      {EEXIST, "o arquivo já existe"},
      {ENOTEMPTY, "a pasta não está vazia"},
      {EACCES, "permissão negada"},
      {EPERM, "operação não permitida"},
      {EROFS, "o sistema de arquivos é somente de leitura"},
      {ENOSPC, "o disco está cheio"},
      {EDQUOT, "a cota de disco acabou"},
      {EFBIG, "o arquivo passa do tamanho permitido"},
      {ENAMETOOLONG, "o nome é longo demais"},
      {ELOOP, "há links demais no caminho"},
      {EMFILE, "há arquivos abertos demais"},
      {ENFILE, "há arquivos abertos demais no sistema"},
      {ENOMEM, "não há memória suficiente"},
      {EIO, "erro de entrada e saída do dispositivo"},
      {EBADF, "o arquivo não está aberto para isso"},
      {EPIPE, "a outra ponta fechou a conexão"},
      {EBUSY, "o recurso está ocupado"},
      {ETXTBSY, "o arquivo está em uso"},
      {EINVAL, "argumento inválido"},
      {EXDEV, "o destino está em outro sistema de arquivos"},
      {ENXIO, "o dispositivo não existe"},
      {ENODEV, "o dispositivo não existe"},
      {EAGAIN, "o recurso está temporariamente indisponível"},
      {ENOEXEC, "o arquivo não é um programa"},
      {E2BIG, "os argumentos são longos demais"},
  };
  const auto text = kTexts.find(error);
  return text != kTexts.end() ? std::string(text->second) : Format("erro %d do sistema", error);
}

std::string EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string UserSettingsFolder() {
  const std::string configuration = EnvironmentVariable("XDG_CONFIG_HOME");
  return JoinPath(configuration.empty() ? JoinPath(HomeFolder(), ".config") : configuration, "kestrum/");
}

void KeepFreedMemory() {
  // The texts of batches of some hundred notes come from the heap too; larger ones are still mapped apart, so that they
  // leave no holes in it. What is kept is bounded by what the tree of a large batch takes.
  constexpr int kLargestFromTheHeap = 8 << 20;
  constexpr int kKept = 256 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestFromTheHeap);
  mallopt(M_TRIM_THRESHOLD, kKept);
}

std::size_t AddressSpaceLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::numeric_limits<std::size_t>::max();
  // The first field of statm is the size of the address space, in pages.
  unsigned long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "re");
  if (statm == nullptr) return std::numeric_limits<std::size_t>::max();
  const bool read = std::fscanf(statm, "%lu", &pages) == 1;
  std::fclose(statm);
  if (!read) return std::numeric_limits<std::size_t>::max();
  const std::size_t used = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // What the heap holds free is mapped already, and is had without a new mapping.
  const std::size_t free_in_heap = mallinfo2().fordblks;
  return (used < limit.rlim_cur ? limit.rlim_cur - used : 0) + free_in_heap;
}

void UseOneHeapUnderMemoryLimit() {
  if (AddressSpaceLeft() != std::numeric_limits<std::size_t>::max()) mallopt(M_ARENA_MAX, 1);
}

void RequireAddressSpace(std::size_t need, std::string_view task) {
  const std::size_t left = AddressSpaceLeft();
  if (left >= need) return;
  constexpr std::size_t kMegabyte = 1 << 20;
  throw ENoMemory(
      Fmt("Não há memória suficiente para %s: são precisos %d MB, e o limite de memória do processo deixa %d MB.", task,
          static_cast<int>((need + kMegabyte - 1) / kMegabyte), static_cast<int>(left / kMegabyte)));
}

std::string RandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t filled = 0; filled < count;) {
    const ssize_t more = getrandom(bytes.data() + filled, count - filled, 0);
    if (more < 0 && errno != EINTR) throw EInOutError("O sistema não forneceu números aleatórios");
    if (more > 0) filled += more;
  }
  return bytes;
}

std::string NewGuid() {
  std::string bytes = RandomBytes(16);
  bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);  // the variant of RFC 4122
  std::string text = UpperCase(EncodeHex(bytes));
  for (const std::size_t dash : {8, 13, 18, 23}) text.insert(dash, "-");
  return text;
}

namespace {

// The loader's reasons in our words, by what it says; the whole of what it says, which names the file that failed,
// goes to the log.
constexpr std::pair<std::string_view, std::string_view> kLoaderWordings[] = {
    {"failed to map segment", "não há memória suficiente"},
    {"cannot allocate memory", "não há memória suficiente"},
    {"no such file", "falta um arquivo de que ela precisa"},
    {"permission denied", "falta permissão para ler um arquivo de que ela precisa"},
    {"undefined symbol", "as bibliotecas instaladas não são da mesma versão"},
    {"wrong elf class", "um arquivo de que ela precisa não é deste sistema"},
    {"invalid elf header", "um arquivo de que ela precisa não é uma biblioteca"},
    {"file too short", "um arquivo de que ela precisa não é uma biblioteca"},
};

std::string LoaderReason(std::string_view said) {
  const std::string lower = LowerCase(said);
  for (const auto& [words, reason] : kLoaderWordings)
    if (Contains(lower, words)) return std::string(reason);
  return "o sistema não conseguiu carregá-la";
}

// A log that cannot be written changes no answer.
void LogLoaderFailure(std::string_view said) noexcept {
  try {
    const std::string folder = HostFolder() + "Log/";
    ForceDirectories(folder);
    AppendLogEntry(folder + "bibliotecas.log", Concat(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()), " ", said, "\n"));
  } catch (...) {
  }
}

}  // namespace

DynamicLibrary::DynamicLibrary(std::string_view path)
    : handle_(dlopen(ExpandFileName(path).c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ != nullptr) return;
  const char* said = dlerror();
  const std::string text = said != nullptr ? said : "";
  LogLoaderFailure(text);
  throw EInOutError(Fmt("Não foi possível carregar \"%s\": %s", path, LoaderReason(text)));
}

DynamicLibrary::~DynamicLibrary() { dlclose(handle_); }

void* DynamicLibrary::FindSymbol(const char* name) const {
  // dlsym also searches the libraries that this one depends on.
  void* symbol = dlsym(handle_, name);
  void* own = nullptr;
  void* exporter = nullptr;
  Dl_info unused;
  const bool is_own = symbol && dlinfo(handle_, RTLD_DI_LINKMAP, &own) == 0 &&
                      dladdr1(symbol, &unused, &exporter, RTLD_DL_LINKMAP) != 0 && exporter == own;
  return is_own ? symbol : nullptr;
}

const DynamicLibrary& CompanionLibrary(std::string_view file_name) {
  static std::mutex mutex;
  // Never unloaded: objects that a library made may outlive every static of ours.
  static auto& loaded = *new std::map<std::string, std::unique_ptr<DynamicLibrary>, std::less<>>;
  const std::lock_guard lock(mutex);
  if (const auto found = loaded.find(file_name); found != loaded.end()) return *found->second;
  Dl_info own{};
  if (dladdr(reinterpret_cast<void*>(&CompanionLibrary), &own) == 0 || own.dli_fname == nullptr) {
    throw EInOutError(Fmt("Não foi possível localizar a pasta de \"%s\".", file_name));
  }
  // A host folder may hold only a link to this library, beside none of its companions.
  std::error_code failure;
  std::filesystem::path own_path = std::filesystem::canonical(own.dli_fname, failure);
  if (failure) own_path = own.dli_fname;
  const std::filesystem::path folder = own_path.parent_path();
  auto library = std::make_unique<DynamicLibrary>((folder / file_name).string());
  return *loaded.try_emplace(std::string(file_name), std::move(library)).first->second;
}

void* CompanionSymbol(std::string_view file_name, const char* entry) {
  void* symbol = CompanionLibrary(file_name).Find<void>(entry);
  if (!symbol) throw EInOutError(Fmt("\"%s\" não tem a função %s.", file_name, entry));
  return symbol;
}

}  // namespace kmr::platform
