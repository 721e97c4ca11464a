// When memory is handed back: only after large pieces of it were freed, never while work is under
// way, and again later when work started in the middle of a hand-back.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "nucleo/memoria.hpp"

namespace zantu {
namespace {

using namespace std::chrono_literals;

TEST(RepousoMemoria, OnlyALargePieceOfFreedMemoryAsksForTheHandBack) {
  std::atomic<int> devolvidas = 0;
  RepousoMemoria r(1h, [&](const std::function<bool()>&) {
    ++devolvidas;
    return true;
  });
  const struct {
    std::size_t bytes;
    uint64_t pedidas;
  } casos[] = {{0, 0},
               {64 * 1024, 0},
               {memoria_devolucao_minima - 1, 0},
               {memoria_devolucao_minima, 1},
               {48 * 1024 * 1024, 2}};
  for (const auto& c : casos) {
    r.liberada(c.bytes);
    EXPECT_EQ(r.contas().pedidas, c.pedidas) << c.bytes;
  }
  EXPECT_EQ(devolvidas, 0);
}

TEST(RepousoMemoria, NothingGoesBackWhileWorkIsUnderWay) {
  std::atomic<bool> terminada = false;
  std::promise<bool> devolvida;
  RepousoMemoria r(0ms, [&](const std::function<bool()>& em_repouso) {
    devolvida.set_value(terminada && em_repouso());
    return true;
  });
  RepousoMemoria::EmUso uso = r.em_uso();
  RepousoMemoria::EmUso movido = std::move(uso);
  uso.terminar();  // moved from: nothing under way ends
  EXPECT_EQ(r.contas().em_uso, 1u);
  r.liberada(memoria_devolucao_minima);
  std::this_thread::sleep_for(20ms);
  terminada = true;
  movido.terminar();
  EXPECT_TRUE(devolvida.get_future().get());
  EXPECT_EQ(r.contas().em_uso, 0u);
}

TEST(RepousoMemoria, AHandBackStoppedByNewWorkIsAskedAgain) {
  std::promise<void> segunda;
  int vezes = 0;
  RepousoMemoria r(0ms, [&](const std::function<bool()>& em_repouso) {
    if (++vezes == 1) {
      // Work starts in the middle: the rest waits for it to end.
      const RepousoMemoria::EmUso uso = r.em_uso();
      return em_repouso();
    }
    segunda.set_value();
    return em_repouso();
  });
  r.liberada(memoria_devolucao_minima);
  ASSERT_EQ(segunda.get_future().wait_for(60s), std::future_status::ready);
  while (r.contas().devolucoes == 0) std::this_thread::sleep_for(1ms);
  const RepousoMemoria::Contas c = r.contas();
  EXPECT_EQ(c.pedidas, 1u);
  EXPECT_EQ(c.interrompidas, 1u);
  EXPECT_EQ(c.devolucoes, 1u);
}

}  // namespace
}  // namespace zantu
