// Reading typed lines: a line is taken whole or refused whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "util/text.h"

namespace {

struct Read {
  int result;
  const char *line;
};

// The reads of `input` through a buffer of 8 bytes (7 characters) until the
// end of the input.
std::vector<Read> ReadsOf(const char *input) {
  static char keep[16][8];
  std::vector<Read> reads;
  FILE *f = fmemopen(const_cast<char *>(input), strlen(input), "r");
  EXPECT_NE(f, nullptr);
  if (!f) return reads;
  for (int i = 0; i < 16; i++) {
    memset(keep[i], '?', sizeof keep[i]);
    const int r = ReadTypedLine(f, keep[i], sizeof keep[i]);
    if (r == TYPED_END) break;
    reads.push_back({r, keep[i]});
  }
  fclose(f);
  return reads;
}

TEST(TypedLine, ALineIsTakenWholeOrRefusedWhole) {
  struct Case {
    const char *input;
    std::vector<Read> reads;
  };
  const Case cases[] = {
      {"abc\n", {{TYPED_LINE, "abc\n"}}},
      {"", {}},
      {"\n\n", {{TYPED_LINE, "\n"}, {TYPED_LINE, "\n"}}},
      {"abc", {{TYPED_LINE, "abc"}}},
      // Seven characters fill the buffer: the newline that has no room is
      // not handed out later as an empty line of its own.
      {"abcdefg\nz\n", {{TYPED_LINE, "abcdefg"}, {TYPED_LINE, "z\n"}}},
      {"abcdefg\r\nz\n", {{TYPED_LINE, "abcdefg"}, {TYPED_LINE, "z\n"}}},
      {"abcdef\r\n", {{TYPED_LINE, "abcdef\r"}}},
      // One character too many: no part of the line is read as a line.
      {"abcdefgquit\nz\n", {{TYPED_TOO_LONG, ""}, {TYPED_LINE, "z\n"}}},
      {"abcdefgh\r\n", {{TYPED_TOO_LONG, ""}}},
      {"abcdefgh", {{TYPED_TOO_LONG, ""}}},
  };
  for (const Case &c : cases) {
    const std::vector<Read> got = ReadsOf(c.input);
    ASSERT_EQ(got.size(), c.reads.size()) << c.input;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].result, c.reads[i].result) << c.input << " read " << i;
      EXPECT_STREQ(got[i].line, c.reads[i].line) << c.input << " read " << i;
    }
  }
}

}  // namespace
