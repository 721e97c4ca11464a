// Failed logins per login and source, and per source whatever the login: held back after five (or
// twenty) within five minutes, for a wait that doubles up to five minutes, forgotten after quiet,
// cleared by a success, counted only once a check failed, and bounded in memory.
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
    t.falhou("10.0.0.9", "ana", r.agora);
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
    t.falhou("10.0.0.9", "ana", r.agora);
    EXPECT_EQ(t.admitir("10.0.0.9", "ana", r.agora), espera);
    r.passar(seconds(espera - 1));
  }
  // Five quiet minutes after a wait forget the streak.
  r.passar(seconds(301));
  for (int i = 0; i < 5; ++i) {
    ASSERT_FALSE(t.admitir("10.0.0.9", "ana", r.agora)) << i;
    t.falhou("10.0.0.9", "ana", r.agora);
  }
  EXPECT_EQ(t.admitir("10.0.0.9", "ana", r.agora), 30);

  // A success clears the login's count at that source only.
  for (int i = 0; i < 5; ++i) t.falhou("10.0.0.10", "ana", r.agora);
  t.acertou("10.0.0.9", "Ana");
  EXPECT_FALSE(t.admitir("10.0.0.9", "ana", r.agora));
  EXPECT_EQ(t.admitir("10.0.0.10", "ana", r.agora), 30);
}

TEST(TentativasLogin, OnlyFailuresWithinFiveMinutesCountAndAdmittingCountsNothing) {
  TentativasLogin t;
  Relogio r;
  for (int i = 0; i < 12; ++i) {
    ASSERT_FALSE(t.admitir("", "ana", r.agora)) << i;
    t.falhou("", "ana", r.agora);
    r.passar(seconds(76));  // four in any five minutes
  }
  // Attempts not yet checked, however many, are no failures.
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(t.admitir("", "bia", r.agora)) << i;
  EXPECT_EQ(t.size(), 2u) << "the source and ana's count";
}

// Fresh names at one source pass the count of each login, not the source's: the twentieth failure
// holds the source back whatever the login, the right one included, and no other source.
TEST(TentativasLogin, TwentyFailuresUnderAnyLoginsHoldTheSourceBack) {
  TentativasLogin t;
  Relogio r;
  for (int i = 0; i < 20; ++i) {
    const std::string login = "intruso" + std::to_string(i);
    ASSERT_FALSE(t.admitir("10.0.0.66", login, r.agora)) << i;
    t.falhou("10.0.0.66", login, r.agora);
  }
  EXPECT_EQ(t.admitir("10.0.0.66", "outro", r.agora), 30);
  EXPECT_EQ(t.admitir("10.0.0.66", "ana", r.agora), 30);
  EXPECT_FALSE(t.admitir("10.0.0.9", "ana", r.agora));
  // A success of one login there leaves the source's count as it was.
  t.acertou("10.0.0.66", "intruso3");
  EXPECT_EQ(t.admitir("10.0.0.66", "ana", r.agora), 30);
  r.passar(seconds(30));
  ASSERT_FALSE(t.admitir("10.0.0.66", "mais", r.agora));
  t.falhou("10.0.0.66", "mais", r.agora);
  EXPECT_EQ(t.admitir("10.0.0.66", "ana", r.agora), 60) << "the source's wait doubles too";
}

TEST(TentativasLogin, PastTheBoundTheSourceHeardFromLongestAgoIsForgottenFirst) {
  TentativasLogin t(6);
  Relogio r;
  const auto reter = [&](const std::string& origem, const std::string& login) {
    for (int i = 0; i < 5; ++i) t.falhou(origem, login, r.agora);
  };
  reter("a", "ana");
  reter("b", "ana");
  reter("c", "ana");  // six counts: three sources and one login each
  reter("b", "bia");  // b heard from again: a's login goes first
  EXPECT_EQ(t.size(), 6u);
  EXPECT_FALSE(t.admitir("a", "ana", r.agora)) << "forgotten";
  EXPECT_TRUE(t.admitir("b", "ana", r.agora));
  EXPECT_TRUE(t.admitir("b", "bia", r.agora));
  EXPECT_TRUE(t.admitir("c", "ana", r.agora));
  reter("c", "caio");  // then a itself, now heard from longest ago
  EXPECT_EQ(t.size(), 6u);
  EXPECT_TRUE(t.admitir("b", "ana", r.agora));
  EXPECT_TRUE(t.admitir("c", "caio", r.agora));
  reter("c", "davi");  // then b's login that failed longest ago, while b itself stays
  EXPECT_EQ(t.size(), 6u);
  EXPECT_FALSE(t.admitir("b", "ana", r.agora));
  EXPECT_TRUE(t.admitir("b", "bia", r.agora));
  EXPECT_TRUE(t.admitir("c", "davi", r.agora));
  // The last source left loses its own oldest count, never itself.
  TentativasLogin so(3);
  for (const char* login : {"ana", "bia", "caio"}) {
    for (int i = 0; i < 5; ++i) so.falhou("x", login, r.agora);
  }
  EXPECT_EQ(so.size(), 3u);
  EXPECT_FALSE(so.admitir("x", "ana", r.agora));
  EXPECT_TRUE(so.admitir("x", "bia", r.agora));
  EXPECT_TRUE(so.admitir("x", "caio", r.agora));
}

// A source where a login succeeded is one that logged in before, whatever login it was; past the
// bound the one whose last success is oldest is forgotten first.
TEST(TentativasLogin, ASourceThatLoggedInIsKnownAndTheNewestAreKept) {
  TentativasLogin t;
  EXPECT_FALSE(t.conhecida("10.0.0.1"));
  t.acertou("10.0.0.1", "ana");
  EXPECT_TRUE(t.conhecida("10.0.0.1"));
  EXPECT_FALSE(t.conhecida("10.0.0.2"));
  for (std::size_t i = 0; i < TentativasLogin::conhecidas_maximo; ++i) {
    if (i == 1) t.acertou("10.0.0.1", "bia");  // its success is the newest but one thousand
    t.acertou("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), "ana");
  }
  EXPECT_TRUE(t.conhecida("10.0.0.1"));
  EXPECT_FALSE(t.conhecida("10.1.0.0"));
  EXPECT_TRUE(t.conhecida("10.1.0.2"));
}

}  // namespace
}  // namespace zantu
