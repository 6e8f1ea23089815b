// Which idle limit is in effect: the run's, a dialog's that holds the roster
// where that is shorter, a screen's "at most", or none at the login screen;
// each gives the one before it back. And an input that gets no key within
// the limit ends as a file would, saying why, until cleared.

#include "console/idle_limit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <istream>

#include "console/console_streambuf.h"

namespace qingwu {
namespace {

TEST(IdleLimit, NoneUntilSet) {
  IdleLimit limit;
  EXPECT_LT(limit.milliseconds(), 0);
  EXPECT_FALSE(limit.passedSinceLastKey());
  EXPECT_FALSE(limit.holdingIsShorter());
  EXPECT_LT(limit.atMost(30), 0);
}

struct HoldingCase {
  int run;      // seconds; negative: no limit for the run
  int holding;  // seconds
  bool shorter;
};

TEST(IdleLimit, HoldingTheRosterTakesTheShorterLimit) {
  const HoldingCase cases[] = {
      {-1, 900, true},   // a teacher's own program: only holding counts
      {120, 900, false}, // the kiosk's two minutes are shorter
      {1200, 900, true},
      {900, 900, false},
  };
  for (const HoldingCase& c : cases) {
    IdleLimit limit;
    if (c.run >= 0) limit.set(c.run);
    limit.setWhileHolding(c.holding);
    EXPECT_EQ(limit.holdingIsShorter(), c.shorter) << c.run << " " << c.holding;
  }
}

TEST(IdleLimit, AtMostShortensOnlyALongerLimit) {
  IdleLimit limit;
  limit.set(120);
  EXPECT_EQ(limit.atMost(30), 30000);
  limit.set(10);
  EXPECT_EQ(limit.atMost(30), 10000);
}

TEST(IdleLimit, ScopesNestAndGiveTheLimitBack) {
  IdleLimit limit;
  limit.set(120);
  {
    IdleLimit::Scope holding(&limit, 60000);
    EXPECT_EQ(limit.milliseconds(), 60000);
    {
      IdleLimit::Scope none(&limit, -1);
      EXPECT_LT(limit.milliseconds(), 0);
      EXPECT_FALSE(limit.passedSinceLastKey());
    }
    EXPECT_EQ(limit.milliseconds(), 60000);
  }
  EXPECT_EQ(limit.milliseconds(), 120000);
  IdleLimit::Scope onNothing(nullptr, 5);  // plain streams: nothing to change
}

TEST(IdleLimit, TheRunsLimitSetDuringAScopeHoldsOnceItEnds) {
  IdleLimit limit;
  {
    IdleLimit::Scope none(&limit, -1);
    limit.set(120);
    EXPECT_LT(limit.milliseconds(), 0) << "the scope's own still";
  }
  EXPECT_EQ(limit.milliseconds(), 120000);
}

TEST(IdleLimit, NoKeyWithinTheLimitEndsTheInputUntilCleared) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  IdleLimit limit;
  ConsoleInBuf buffer(pipeEnds[0], nullptr, limit);
  std::istream in(&buffer);
  {
    IdleLimit::Scope now(&limit, 0);  // no waiting at all: nothing was typed
    EXPECT_TRUE(limit.passedSinceLastKey());
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
  }
  EXPECT_TRUE(limit.ranOut());
  limit.clear();
  in.clear();
  ASSERT_EQ(::write(pipeEnds[1], "5\n", 2), 2);
  EXPECT_EQ(in.get(), '5');
  EXPECT_FALSE(limit.ranOut());
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

}  // namespace
}  // namespace qingwu
