#include <gtest/gtest.h>

#include "rewards/rate_us.h"

namespace varnel {
namespace {

TEST(DeclineCount, EverySixthDeclineIsDueUntilThePlayerRates) {
  int declines = 0;
  for (int round = 0; round < 2; ++round)
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(declinePromptDue(declines, false), i == 6) << "decline " << i;
  EXPECT_EQ(declines, 0) << "the count starts again once due";

  // A player who chose to rate is never asked; the count keeps growing.
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(declinePromptDue(declines, true));
  EXPECT_EQ(declines, 8);
  EXPECT_TRUE(declinePromptDue(declines, false)) << "past six, the next unrated decline is due";
  EXPECT_EQ(declines, 0);
}

}  // namespace
}  // namespace varnel
