// The command dispatcher takes any lines, as the main loop hands them over:
// a line at a time, with the commands that ask questions (EDIT) reading
// their answers from the same input. Whatever it is told, the game position
// stays consistent, the game record stays within its slots and ends in -1.
//
// Commands that write or list files (SAVEBOOK, TEST), read a PGN file
// (STUDY, which has a target of its own), load files by name (OPTION,
// EGTPATH: any name, /dev/zero among them), count a deep move tree or ask
// for tables beyond the run's memory limit (MEMORY) are not handed over. Searches never start here: they belong to the main loop.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "front/modes.h"
#include "fuzz_util.h"
#include "moves/moves.h"
#include "moves/verify.h"
#include "search/draw.h"
#include "shell/shell.h"
#include "ui/parser.h"
#include "ui/proto2.h"
#include "ui/report.h"
#include "util/text.h"

namespace {

constexpr int kMaxLines = 64;
constexpr long kMaxPerftDepth = 3;
constexpr long kMaxMemoryMb = 64;  // tables beyond the run's memory limit are no fault

SearchParams StartParams;

std::string FirstWordUpper(const char *line) {
  while (*line == ' ') line++;
  std::string w;
  for (; *line && *line != ' ' && *line != '\n' && *line != '\r'; line++)
    w += static_cast<char>(toupper(static_cast<unsigned char>(*line)));
  return w;
}

bool Skipped(const char *line) {
  const std::string w = FirstWordUpper(line);
  if (w == "SAVEBOOK" || w == "TEST" || w == "STUDY" || w == "OPTION" || w == "EGTPATH")
    return true;
  if (w == "PERFT" || w == "MOVEGEN" || w == "MEMORY") {
    const char *p = line;
    while (*p == ' ') p++;
    while (*p && *p != ' ') p++;
    return ReadNumber(p) > (w == "MEMORY" ? kMaxMemoryMb : kMaxPerftDepth);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char dir[] = "/tmp/caldrix-fuzz-commands.XXXXXX";
  FuzzCommandSession(dir);
  StartParams = Params;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  SetBoard(&Current_Board, START_FEN);
  Params = StartParams;
  XBoard = 0;
  Protover = 0;
  PositionRefused = 0;
  Post = 1;
  Computer[0] = Computer[1] = 0;
  ComputerGO = 0;
  AnalyseMode = 0;
  automoves = 0;
  BookON = 1;
  TBON = 1;
  Ponder = 0;
  AutoMove = 0;
  // Every input starts from the same generator state, so a saved input
  // reproduces its fault alone.
  srand(1);

  FILE *in = size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : std::tmpfile();
  if (!in) return 0;
  FILE *keep = stdin;
  stdin = in;

  char line[LINE_SIZE];
  for (int n = 0; n < kMaxLines && fgets(line, sizeof line, stdin); n++) {
    if (Skipped(line)) continue;
    const int s = ParseInput(line);
    if (s < -1 || s > 3) abort();
    if (s == -1) break;
    if (s == 2) CheckForDraw();
    FuzzCheckGame();
    if (const char *fault = GameFault()) {
      fprintf(stderr, "after line %d (%.40s): %s\n", n + 1, line, fault);
      abort();
    }
    if (!XBoard) Prompt();
  }

  stdin = keep;
  std::fclose(in);
  return 0;
}
