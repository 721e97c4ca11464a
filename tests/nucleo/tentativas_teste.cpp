// Failed logins per login and source: held back after five within five minutes, for a wait that
// doubles up to five minutes, forgotten after quiet, cleared by a success, and bounded in memory.
#include <gtest/gtest.h>

#include <string>

#include "nucleo/tentativas.hpp"

namespace zantu {
namespace {

using std::chrono::seconds;

struct Relogio {
  Instante agora = Instante{} + std::chrono::hours(24 * 365 * 50);
  void passar(std::chrono::milliseconds s) { agora += s; }
};

TEST(TentativasLogin, FiveFailuresHoldTheLoginBackForAWaitThatDoubles) {
  TentativasLogin t;
  Relogio r;
  for (int i = 0; i < 5; ++i) {
    ASSERT_FALSE(t.admitir("10.0.0.9", "ana", r.agora)) << i;
    r.passar(seconds(10));
  }
  // The fifth began a wait of 30 s, 10 s ago; the count ignores ASCII case.
  EXPECT_EQ(t.admitir("10.0.0.9", "ANA", r.agora), 20);
  r.passar(seconds(19) + std::chrono::milliseconds(500));
  EXPECT_EQ(t.admitir("10.0.0.9", "ana", r.agora), 1) << "rounded up";
  // Another source and another login are not held back.
  EXPECT_FALSE(t.admitir("10.0.0.10", "ana", r.agora));
  EXPECT_FALSE(t.admitir("10.0.0.9", "bia", r.agora));

  // After each wait one attempt goes through; its failure doubles the wait, up to five minutes.
  for (const int64_t espera : {60, 120, 240, 300, 300}) {
    r.passar(seconds(1));
    ASSERT_FALSE(t.admitir("10.0.0.9", "ana", r.agora));
    EXPECT_EQ(t.admitir("10.0.0.9", "ana", r.agora), espera);
    r.passar(seconds(espera - 1));
  }
  // Five quiet minutes after a wait forget the streak.
  r.passar(seconds(301));
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(t.admitir("10.0.0.9", "ana", r.agora)) << i;
  EXPECT_EQ(t.admitir("10.0.0.9", "ana", r.agora), 30);

  // A success clears the login's count at that source only.
  for (int i = 0; i < 5; ++i) t.admitir("10.0.0.10", "ana", r.agora);
  t.acertou("10.0.0.9", "Ana");
  EXPECT_FALSE(t.admitir("10.0.0.9", "ana", r.agora));
  EXPECT_EQ(t.admitir("10.0.0.10", "ana", r.agora), 30);
}

TEST(TentativasLogin, OnlyFailuresWithinFiveMinutesCount) {
  TentativasLogin t;
  Relogio r;
  for (int i = 0; i < 12; ++i) {
    ASSERT_FALSE(t.admitir("", "ana", r.agora)) << i;
    r.passar(seconds(76));  // four in any five minutes
  }
}

TEST(TentativasLogin, PastTheBoundTheSourceHeardFromLongestAgoIsForgottenFirst) {
  TentativasLogin t(3);
  Relogio r;
  const auto reter = [&](const std::string& origem, const std::string& login) {
    for (int i = 0; i < 5; ++i) t.admitir(origem, login, r.agora);
  };
  reter("a", "ana");
  reter("b", "ana");
  reter("c", "ana");
  reter("b", "bia");  // b heard from again: a goes
  EXPECT_EQ(t.size(), 3u);
  EXPECT_FALSE(t.admitir("a", "ana", r.agora)) << "forgotten";
  // That count took c's place; b's two counts were heard from last.
  EXPECT_TRUE(t.admitir("b", "ana", r.agora));
  EXPECT_TRUE(t.admitir("b", "bia", r.agora));
  EXPECT_FALSE(t.admitir("c", "ana", r.agora));
  EXPECT_EQ(t.size(), 3u);
}

}  // namespace
}  // namespace zantu
