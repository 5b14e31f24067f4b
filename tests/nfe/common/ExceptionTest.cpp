#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "nfe/src/common/kmrNFeException.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Folders.h"

namespace kmr::nfe {
namespace {

using namespace platform;

TEST(NFeException, EachBranchLogsOnceUnderTheThrownClass) {
  const test::HostFolder host;
  const test::FixedClock clock({2026, 3, 4, 5, 6, 7, 8});
  const std::string prefixo = Format("[04/03/2026 05:06:07:008] %d - ", CurrentThreadId());

  const EkmrChaveNFeException erro(Fmt("série %d", 7));
  const EkmrNFeException copia = erro;  // NOLINT(performance-unnecessary-copy-initialization): logs nothing again
  const EkmrNFeEventoDownloadLimitNotasException evento("100%s", host.Path("erros"));
  const EkmrException raiz("calada");

  EXPECT_EQ(host.Read("nfe_exception.log"), prefixo + "EkmrChaveNFeException : série 7\r\n");
  EXPECT_EQ(host.Read("erros/nfeeventos_exception.log"),
            prefixo + "EkmrNFeEventoDownloadLimitNotasException : 100%s\r\n");
  EXPECT_THAT(ListFiles(host.Path(), "*.log"), testing::SizeIs(1));
}

TEST(NFeException, TheHookHearsEvenOfOneThatCannotBeLogged) {
  const test::HostFolder host;
  std::string ouvido;
  SetOnExcecao([&](const EkmrException& erro) { ouvido = Concat(erro.ClassName(), ":", erro.Message()); });
  const Finally remover([] { SetOnExcecao({}); });

  EXPECT_THROW(throw EkmrNFeCheckTXT("x", host.Write("arquivo", "") + "/"), EInOutError);
  EXPECT_EQ(ouvido, "EkmrNFeCheckTXT:x");
}

TEST(NFeException, ConcurrentRaisesEachGiveTheHookTheirOwnInstance) {
  static thread_local int esperado;
  std::atomic<int> trocados = 0;
  const Finally remover([] { SetOnExcecao({}); });
  const auto levantar = [&](int numero) {
    esperado = numero;
    for (int i = 0; i < 500; ++i) {
      SetOnExcecao([&](const EkmrException& erro) { trocados += erro.Message() != std::to_string(esperado); });
      const EkmrException erro(std::to_string(numero));
    }
  };
  { const std::jthread threads[] = {std::jthread(levantar, 1), std::jthread(levantar, 2), std::jthread(levantar, 3)}; }
  EXPECT_EQ(trocados, 0);
}

}  // namespace
}  // namespace kmr::nfe
