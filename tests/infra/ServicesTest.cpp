#include <gmock/gmock.h>

#include <latch>
#include <set>

#include "infra/kmrBoxException.h"
#include "infra/kmrCachedStrings.h"
#include "infra/kmrEventManager.h"
#include "infra/kmrFramework.h"
#include "infra/kmrLogPool.h"
#include "infra/kmrQuarnFactory.h"
#include "infra/kmrUtils.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/System.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr {
namespace {

using namespace platform;
using test::Thrown;

KMR_EXCEPTION(EDerived, EkmrException);

class TCounted : public TkmrSingleton {
 public:
  static inline std::atomic<int> inits = 0;

 protected:
  void Init() override {
    Instance<TkmrCachedStrings>();
    ++inits;
  }
};

class ServicesTest : public testing::Test {
 protected:
  test::HostFolder host_;
  TkmrFramework framework_;
};

TEST(Framework, RunsFromItsFirstUserToItsLast) {
  {
    const TkmrFramework outer;
    { const TkmrFramework inner; }
    EXPECT_EQ(DefaultComponentFactory().ComponentNames().size(), 10);
    EXPECT_EQ(LogPool().TNSNAME, "LOG_CMP");
  }
  EXPECT_EQ(Thrown(ComponentFactories), "WorkerFactory ainda não inicializada.");
  EXPECT_EQ(Thrown(CachedStrings), "CacheManager ainda não foi inicializado.");
  EXPECT_EQ(Thrown(EventManager), "EventManager ainda não foi inicializado.");
  EXPECT_EQ(Thrown([] { TCounted direct; }), "Construtor inválido para singletons");
}

TEST_F(ServicesTest, AnExceptionLogsOnceAsAnsiAndAFailedLogReplacesIt) {
  const test::FixedClock clock({2024, 3, 2, 4, 5, 6, 7});
  const EDerived plain("ação", host_.Path("e.log"));
  EXPECT_THROW(throw plain, EkmrBaseException);
  EXPECT_THROW(throw EDerived(Fmt("Plugin [%s]", "x"), host_.Path("e.log")), EDerived);
  EXPECT_EQ(host_.Read("e.log"), Format("[02/03/2024 04:05:06:007] %d -  EDerived : a\xE7\xE3o\r\n"
                                        "[02/03/2024 04:05:06:007] %0:d - EDerived : Plugin [x]\r\n",
                                        CurrentThreadId()));

  const std::string unwritable = host_.Path("missing/e.log");
  EXPECT_EQ(Thrown<EkmrLogException>([&] { throw EDerived("lost", unwritable); }),
            "Não foi possível gravar o log no arquivo " + unwritable + ".");
}

TEST_F(ServicesTest, ConcurrentThreadsShareSingletonsAndLogWholeLines) {
  constexpr int kThreads = 8;
  constexpr int kRaises = 50;
  const std::string shared = host_.Write("shared.txt", "a=b\r\nc");
  TCounted::inits = 0;
  std::latch start(kThreads);
  std::vector<std::jthread> threads;
  threads.reserve(kThreads);
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      start.arrive_and_wait();
      for (int i = 0; i < kRaises; ++i) {
        TkmrSingleton::Instance<TCounted>();
        EXPECT_EQ(LoadFileCached(shared, false, true), "a=b\r\nc");
        EXPECT_EQ(LogPool().GetConnection()->GetRefCount(), 2);
        DefaultComponentFactory().CreateComponent("PD_Product");
        EXPECT_THROW(throw EDerived(Fmt("raise %d/%d", thread, i), host_.Path("e.log")), EDerived);
      }
    });
  }
  threads.clear();
  TkmrSingleton::Destroy<TCounted>();

  EXPECT_EQ(TCounted::inits, 1);
  const Regex line_form(R"(^\[[\d/ :]{23}\] \d+ - EDerived : raise (\d+/\d+)$)");
  std::set<std::string> raises;
  const StringList lines(host_.Read("e.log"));
  for (const std::string& line : lines) raises.insert(line_form.Extract(line));
  EXPECT_EQ(lines.Count(), kThreads * kRaises);
  EXPECT_EQ(raises.size(), kThreads * kRaises);
  EXPECT_FALSE(raises.contains(""));
}

TEST_F(ServicesTest, TheStringCacheKeepsTheFirstReadingUntilItIsRemoved) {
  const std::string file = host_.Write("f.txt", "\xEF\xBB\xBFum");
  EXPECT_EQ(LoadFileCached(file, true, true), "um");
  host_.Write("f.txt", "dois");
  EXPECT_EQ(LoadFileCached(file, false, true), "um");
  EXPECT_EQ(LoadFileCached(file, false, false), "dois");
  EXPECT_EQ(Thrown([&] { CachedStrings().Add(file, ""); }), "Cache já foi registrado para " + file);
  CachedStrings().Remove(file);
  EXPECT_FALSE(CachedStrings().KeyExists(file));
  EXPECT_THROW(CachedStrings().Remove(file), EListError);
}

TEST_F(ServicesTest, TheTextLogWritesBothFormsAndTellsItsListeners) {
  struct Listener : TkmrObserver {
    explicit Listener(std::string& heard_so_far) : heard(heard_so_far) {}
    void ExecuteEvent(std::string_view event, std::string_view, std::string_view method, std::string_view,
                      std::string_view) override {
      heard += Concat(event, ":", method, " ");
    }
    std::string& heard;
  };
  const test::FixedClock clock({1970, 1, 2, 0, 0, 1, 5});
  std::string heard;
  EventManager().Attach(std::make_unique<Listener>(heard));
  TkmrLog log;
  log.OnLog = [&](std::string_view) { heard += "own "; };

  std::string path;
  log.Log("dropped", "ctx", 3, path);
  EXPECT_EQ(path, host_.Path("kmrLog.log"));
  path = host_.Path("new/folder.log");
  log.LogFmt("a,%d", {1}, "ctx", 2, path);
  EventManager().DetachAll();
  log.Log(1, "a\r\nb\nc¬d", "debug", "grupo", "cnpj", path);
  EXPECT_EQ(AnsiToUtf8(ReadFile(path)),
            Format("02/01/1970,00:00:01:005,%d,ctx,INFO,a,1\r\n86401¬%0:d¬1¬a b c d¬debug¬grupo¬cnpj\r\n",
                   CurrentThreadId()));
  EXPECT_EQ(heard, "LOG:AppendToLog own own ");

  path += "/below-a-file.log";
  EXPECT_THROW(log.Log("x", "ctx", 1, path), kmrLog::EkmrLogException);
}

TEST_F(ServicesTest, AFullPoolTimesOutThenReusesItsModuleUntilThatGoesIdle) {
  TkmrLogPool pool("one", 1, 5, 20);
  {
    const test::FixedClock clock({2024, 1, 1, 10, 0});
    const auto held = pool.GetConnection();
    held->Logger().LogFilePath = "first";
    EXPECT_EQ(Thrown([&] { pool.GetConnection(); }), "Connection pool timeout. Cannot obtain a connection");
  }
  for (const auto& [minute, path] : {std::pair(5, "first"), std::pair(12, "")}) {
    const test::FixedClock clock({2024, 1, 1, 10, minute});
    pool.RemoveIdle(5);
    EXPECT_EQ(pool.GetConnection()->Logger().LogFilePath, path);
  }
  const TCleanupThread stops_at_once(pool, false, 3600);
}

}  // namespace
}  // namespace kmr
