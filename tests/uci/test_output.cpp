// The win/draw/loss figures of UCI_ShowWDL: a distribution for any score
// and material, mirrored between the sides, rising with the score.
#include <gtest/gtest.h>

#include "caldrix.h"
#include "uci/output.h"

namespace {

TEST(WinDrawLoss, IsADistributionMirroredAndMonotone) {
  for (const int material : {0, 10, 30, 50, 78, 90}) {
    SCOPED_TRACE(material);
    int before[3] = {0, 0, 1000};
    for (int score = -3000; score <= 3000; score += 25) {
      int wdl[3], mirror[3];
      WinDrawLoss(score, material, wdl);
      WinDrawLoss(-score, material, mirror);
      EXPECT_EQ(wdl[0] + wdl[1] + wdl[2], 1000) << score;
      for (const int p : wdl) EXPECT_TRUE(p >= 0 && p <= 1000) << score;
      EXPECT_EQ(wdl[0], mirror[2]) << score;
      EXPECT_EQ(wdl[1], mirror[1]) << score;
      EXPECT_GE(wdl[0], before[0]) << score;
      EXPECT_LE(wdl[2], before[2]) << score;
      for (int k = 0; k < 3; k++) before[k] = wdl[k];
    }
    // An even score is a draw more often with less material on the board.
    int even[3], fuller[3];
    WinDrawLoss(0, material, even);
    WinDrawLoss(0, material + 20, fuller);
    if (material + 20 <= 78) {
      EXPECT_GT(even[1], fuller[1]);
    }
  }
}

TEST(WinDrawLoss, MateScoresAreCertain) {
  int wdl[3];
  WinDrawLoss(INFINITY_SCORE - 3, 40, wdl);
  EXPECT_EQ(wdl[0], 1000);
  WinDrawLoss(-(INFINITY_SCORE - 4), 40, wdl);
  EXPECT_EQ(wdl[2], 1000);
}

}  // namespace
