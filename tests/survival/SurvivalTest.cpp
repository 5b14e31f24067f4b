// Processes of one installation that die at any moment, however abruptly, while others use its databases: the others
// still get their verdicts within a bound, and the next one works.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <numeric>
#include <optional>
#include <random>
#include <thread>

#include "platform/crypto/Secrets.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"
#include "tests/support/HostProcess.h"
#include "tests/support/ServiceHost.h"

namespace kmr::host {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::HasSubstr;

constexpr int kRounds = 8;
constexpr int kAtOnce = 20;
constexpr int kEnded = 10;
constexpr auto kBound = 20s;
constexpr auto kSoon = 6s;

// `kestrum validar nota.xml` from the folder of the examples, with its output in a file.
class Validation {
 public:
  Validation(const std::string& program, const std::string& output) : output_(output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, test::SourcePath("examples").c_str());
    std::vector<std::string> environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()};
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    std::vector<char*> pointers;
    for (std::string& entry : environment) pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    std::string words[] = {program, "validar", "nota.xml"};
    char* const arguments[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
    const int error = posix_spawn(&process_id_, arguments[0], &actions, nullptr, arguments, pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw Exception("Cannot start " + program);
  }
  ~Validation() {
    if (!status_) {
      kill(process_id_, SIGKILL);
      waitpid(process_id_, nullptr, 0);
    }
  }
  Validation(const Validation&) = delete;
  Validation& operator=(const Validation&) = delete;

  void Signal(int number) const {
    if (!status_) kill(process_id_, number);
  }

  // Its exit code, 128 plus the signal that ended it, or nothing when it is still running at `limit`.
  std::optional<int> End(Clock::time_point limit) {
    while (!status_) {
      int status = 0;
      if (waitpid(process_id_, &status, WNOHANG) == process_id_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else if (Clock::now() > limit) {
        return std::nullopt;
      } else {
        std::this_thread::sleep_for(5ms);
      }
    }
    return status_;
  }

  std::string Output() const { return ReadFile(output_); }

 private:
  std::string output_;
  pid_t process_id_ = 0;
  std::optional<int> status_;
};

class Survival : public testing::Test {
 protected:
  Survival() {
    folder_.Install("kestrum");
    folder_.Link("libkmrKestrumClientX.so", test::StagePath("libkmrKestrumClientX.so"));
  }

  std::unique_ptr<Validation> Start(int number) const {
    return std::make_unique<Validation>(folder_.Path("kestrum"), folder_.Path(Format("saida-%d.txt", number)));
  }

  // Checks that a validation ends within the bound with the example's verdict, and gives how long it took.
  Clock::duration Validate() const {
    const auto start = Clock::now();
    const auto validation = Start(0);
    EXPECT_EQ(validation->End(start + kBound), 0) << validation->Output();
    EXPECT_THAT(validation->Output(), HasSubstr("XML Válido"));
    return Clock::now() - start;
  }

  // Round after round, starts validations at once and ends some of them with `signal`, each at a random moment of the
  // time that one validation takes. `during` runs beside each round.
  void EndSomeOfMany(int signal, const std::function<void(Clock::duration)>& during = {}) {
    const Clock::duration one = Validate();
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < kRounds; ++round) {
      const auto start = Clock::now();
      std::vector<std::unique_ptr<Validation>> validations;
      for (int number = 1; number <= kAtOnce; ++number) validations.push_back(Start(number));
      std::vector<int> order(kAtOnce);
      std::iota(order.begin(), order.end(), 0);
      std::ranges::shuffle(order, random);
      std::vector<std::pair<Clock::duration, int>> ends;
      for (int victim = 0; victim < kEnded; ++victim) {
        const auto at =
            std::chrono::duration_cast<Clock::duration>(one * std::uniform_real_distribution(0.0, 1.2)(random));
        ends.emplace_back(at, order[victim]);
      }
      std::ranges::sort(ends);
      std::jthread beside;
      if (during) beside = std::jthread([&] { during(one); });
      for (const auto& [at, victim] : ends) {
        std::this_thread::sleep_until(start + at);
        validations[victim]->Signal(signal);
      }
      // Those that were ended first, each soon after its signal; then the others, with their verdicts.
      for (const auto& [at, victim] : ends) {
        const std::optional<int> status = validations[victim]->End(start + at + kSoon);
        ASSERT_TRUE(status) << "round " << round << ": a validation outlives its signal";
        // One that finished before its signal came has its verdict.
        EXPECT_THAT(*status, testing::AnyOf(0, 128 + signal)) << validations[victim]->Output();
      }
      for (int index = 0; index < kAtOnce; ++index) {
        if (std::ranges::find(order.begin(), order.begin() + kEnded, index) != order.begin() + kEnded) continue;
        const std::optional<int> status = validations[index]->End(start + kBound);
        ASSERT_TRUE(status) << "round " << round << ": a validation is still waiting";
        EXPECT_EQ(*status, 0) << validations[index]->Output();
        EXPECT_THAT(validations[index]->Output(), HasSubstr("XML Válido"));
      }
      if (beside.joinable()) beside.join();
      Validate();
    }
  }

  test::ServiceFolder folder_;
};

TEST_F(Survival, ValidationsOutliveOthersThatAreKilled) { EndSomeOfMany(SIGKILL); }

// As when a web server's request times out, or a user presses Ctrl-C.
TEST_F(Survival, ValidationsOutliveOthersThatAreTerminatedOrInterruptedAndThoseEndSoon) {
  EndSomeOfMany(SIGTERM);
  EndSomeOfMany(SIGINT);
}

TEST_F(Survival, AHostGoesOnServingWhileCommandsAreKilledAroundIt) {
  const test::HostProcess host(folder_.Path());
  const std::string note = ReadFile(test::SourcePath("examples/nota.xml"));
  const std::string verdict = host.Validate(note);
  ASSERT_THAT(verdict, HasSubstr("XML Válido"));
  EndSomeOfMany(SIGKILL, [&](Clock::duration one) {
    for (const auto until = Clock::now() + one * 2; Clock::now() < until;) {
      const auto start = Clock::now();
      EXPECT_EQ(host.Validate(note), verdict);
      EXPECT_LT(Clock::now() - start, kBound);
    }
  });
}

TEST_F(Survival, CommandsOutliveAHostThatIsKilledAndTheNextHostServes) {
  const std::string note = ReadFile(test::SourcePath("examples/nota.xml"));
  std::mt19937 random(std::random_device{}());
  EndSomeOfMany(SIGKILL, [&](Clock::duration one) {
    const test::HostProcess host(folder_.Path());
    const std::jthread killer([&] {
      std::this_thread::sleep_for(one * std::uniform_real_distribution(0.0, 2.0)(random));
      host.Kill();
    });
    try {
      while (true) EXPECT_THAT(host.Validate(note), HasSubstr("XML Válido"));
    } catch (const test::EHostDied&) {
      // As it should.
    }
  });
  EXPECT_THAT(test::HostProcess(folder_.Path()).Validate(note), HasSubstr("XML Válido"));
}

}  // namespace
}  // namespace kmr::host
