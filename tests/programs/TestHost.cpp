// test_host FOLDER KEY-FILE: a host that answers each line of its input with a line. A request is its key and then
// names and values, with blanks between them; each of them, and the answer, is in Base64.

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iostream>

#include "control/kmrKestrumClientX.h"
#include "host/Host.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "platform/sql/LocalServer.h"
#include "tests/support/HostProcess.h"

namespace kmr::test {
namespace {

using namespace platform;

void DownloadRules(const std::string& server, const std::string& folder) {
  control::TkmrKestrumClientX client;
  client.SetServidor(server);
  client.SetDiretorioRegras(folder);
  client.DownloadRegras();
}

void LimitFiles(rlim_t bytes, bool fatal) {
  const rlimit no_core{};
  setrlimit(RLIMIT_CORE, &no_core);
  std::signal(SIGXFSZ, fatal ? SIG_DFL : SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = std::min(bytes, limit.rlim_max);
  setrlimit(RLIMIT_FSIZE, &limit);
  // The databases grow in the installation's server, which must meet the same disk.
  if (const std::optional<int> server = platform::LocalServerProcess()) prlimit(*server, RLIMIT_FSIZE, &limit, nullptr);
}

// A cap on the address space, above what the process holds now.
void LimitMemory(const std::string& more) {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = limit.rlim_max;
  if (!more.empty()) {
    std::ifstream status("/proc/self/statm");
    rlim_t pages = 0;
    status >> pages;
    limit.rlim_cur = std::min<rlim_t>(pages * sysconf(_SC_PAGESIZE) + std::stoull(more), limit.rlim_max);
  }
  setrlimit(RLIMIT_AS, &limit);
}

std::string Answer(const host::TkmrHost& host, std::string_view line) {
  const std::vector<std::string_view> words = Split(line, " ");
  const std::string key = DecodeBase64(words.at(0));
  host::TFields fields;
  for (std::size_t i = 1; i + 1 < words.size(); i += 2)
    fields.emplace_back(DecodeBase64(words[i]), DecodeBase64(words[i + 1]));

  if (key == HostProcess::kDownloadRules) {
    DownloadRules(fields.at(0).second, fields.at(1).second);
  } else if (key == HostProcess::kLimitMemory) {
    LimitMemory(fields.at(0).second);
  } else if (key == HostProcess::kLimitFiles) {
    LimitFiles(std::stoull(fields.at(0).second), fields.at(1).second == "true");
  } else {
    return host.Request(key, fields)->Items("Resultado").AsString();
  }
  return "";
}

void Serve() {
  const host::TkmrHost host;
  for (std::string line; std::getline(std::cin, line);) {
    std::string answer;
    try {
      answer = Answer(host, line);
    } catch (const std::exception& error) {
      answer = Concat(HostProcess::kThrown, error.what());
    }
    std::cout << EncodeBase64(answer) << std::endl;
  }
}

}  // namespace
}  // namespace kmr::test

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  kmr::platform::SetHostFolder(argv[1]);
  kmr::platform::SetSecretKeyFile(argv[2]);
  kmr::test::Serve();
}
