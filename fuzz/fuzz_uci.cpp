// The UCI reader takes any bytes, as a front end would send them: lines of
// any length, CR or NUL bytes, junk between commands. Each line is read by
// the front end's own reader and carried out; whatever it is told, the game
// position stays consistent, the game record stays within its slots, and a
// "go" yields limits the root driver can use.
//
// Searches never start here (they belong to the session loop), and options
// that name files are not handed over: every loader has a target of its own,
// and a name such as /dev/zero would only measure the disk. Nor is work
// handed over that a front end may rightly ask for but a fuzzing run cannot
// afford: tables beyond the run's memory limit and perft trees of minutes
// (the commands target bounds PERFT alike).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "front/modes.h"
#include "fuzz_util.h"
#include "moves/moves.h"
#include "search/input.h"
#include "uci/options.h"
#include "uci/uci.h"
#include "util/fenform.h"

namespace {

constexpr int kMaxLines = 64;
constexpr long long kMaxHashMb = 64;
constexpr long long kMaxPerftDepth = 3;

SearchParams StartParams;

std::string Lower(const std::string &text) {
  std::string lower;
  for (const char c : text) lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return lower;
}

// "go perft N" deeper than kMaxPerftDepth, or "setoption name ...Hash...
// value N" above kMaxHashMb, wherever the words stand in the line: the line
// is split as the reader splits it, and the numbers read as it reads them.
bool TooCostly(const std::string &line) {
  const std::vector<std::string> w = FenFields(line);
  for (size_t i = 0; i < w.size(); i++) {
    long long n = 0;
    if (w[i] == "go" && i + 2 < w.size() && w[i + 1] == "perft" && ReadInteger(w[i + 2], &n) &&
        n > kMaxPerftDepth)
      return true;
    if (w[i] != "setoption") continue;
    size_t v = i + 1;
    std::string name, value;
    for (; v < w.size() && w[v] != "value"; v++) name += Lower(w[v]) + " ";
    for (v++; v < w.size(); v++) value += (value.empty() ? "" : " ") + w[v];
    if (name.find("hash") != std::string::npos && ReadInteger(value, &n) && n > kMaxHashMb)
      return true;
  }
  return false;
}

bool NamesAFile(const std::string &line) {
  const std::string lower = Lower(line);
  return lower.find("file") != std::string::npos || lower.find("path") != std::string::npos;
}

// Every position a "position" line may set has both kings where the board says.
void CheckKings() {
  const Board &b = Current_Board;
  if (b.Squares[b.WhiteKingSquare] != KING || b.Squares[b.BlackKingSquare] != -KING) abort();
}

void CheckLimits() {
  const long long *const times[] = {&Go.wtime, &Go.btime, &Go.winc, &Go.binc, &Go.movetime,
                                    &Go.movestogo, &Go.depth, &Go.nodes, &Go.mate};
  for (const long long *t : times) {
    if (*t < 0 && *t != UCI_NOT_GIVEN) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char dir[] = "/tmp/caldrix-fuzz-uci.XXXXXX";
  FuzzCommandSession(dir);
  StartParams = Params;
  UCI = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  SetBoard(&Current_Board, START_FEN);
  Params = StartParams;
  BookON = 1;
  TBON = 1;
  UciDebug = 0;
  QuitRequested = 0;

  FILE *in = size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : std::tmpfile();
  if (!in) return 0;
  FILE *keep = stdin;
  stdin = in;

  std::string line;
  bool toolong = false;
  for (int n = 0; n < kMaxLines && UciReadLine(line, &toolong); n++) {
    if (line.size() > UCI_LINE_MAX) abort();
    if (NamesAFile(line) || TooCostly(line)) continue;
    const int r = UciCommand(line);
    if (r == UCI_QUIT) break;
    if (r == UCI_SEARCH) CheckLimits();
    if (r != UCI_NONE && r != UCI_SEARCH) abort();
    FuzzCheckGame();
    CheckKings();
  }

  stdin = keep;
  std::fclose(in);
  return 0;
}
