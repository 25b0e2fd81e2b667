#include <gtest/gtest.h>

#include <cstring>

#include "caldrix.h"
#include "pers/pers.h"
#include "search/hash.h"
#include "search/search.h"
#include "shell/bench.h"

namespace {

// A bench run must not depend on what ran before it in the process: the
// shipped personality's quiet-move record carries over between searches, so
// a second run, or a run after the other personality's, counts the same
// nodes only if each run starts from the same state.
TEST(Bench, RunsRepeatWhateverRanBefore) {
  SetupBench(true);
  const uint64_t shipped = RunBench(false).nodes;
  SetupBench(false);
  const uint64_t builtin = RunBench(false).nodes;
  SetupBench(true);
  EXPECT_EQ(RunBench(false).nodes, shipped);
  EXPECT_EQ(RunBench(false).nodes, shipped);
  SetupBench(false);
  EXPECT_EQ(RunBench(false).nodes, builtin);
  EXPECT_NE(shipped, builtin);
}

}  // namespace
