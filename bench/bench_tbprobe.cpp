// Tablebase probe speed: probes per second over every legal-looking KRK,
// KQK and KPK placement, first with the probe cache freshly cleared, then
// again with it warm (the search probes the same positions over and over).
// Prints the median of several rounds; the machine is shared and noisy.
// Usage: bench_tbprobe [table directory]   (default: the Debian 3-man set)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/tables.h"
#include "pers/pers.h"
#include "tb/egtb.h"
#include "tb/probe.h"

namespace {

constexpr int ROUNDS = 5;

double Seconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Every placement of the two kings and one man (a sample of the squares, to
// keep a round short), White to move and Black to move.
std::vector<Board> Positions() {
  std::vector<Board> boards;
  const char men[] = {'R', 'Q', 'P'};
  for (char man : men) {
    for (int wk = 0; wk < 64; wk += 3) {
      for (int bk = 1; bk < 64; bk += 3) {
        for (int m = 2; m < 64; m += 5) {
          if (wk == bk || wk == m || bk == m) continue;
          if (man == 'P' && (m < 8 || m >= 56)) continue;
          char grid[64];
          memset(grid, 0, sizeof grid);
          grid[wk] = 'K';
          grid[bk] = 'k';
          grid[m] = man;
          for (int side = 0; side < 2; side++) {
            std::string fen;
            for (int r = 0; r < 8; r++) {
              int empty = 0;
              for (int c = 0; c < 8; c++) {
                const char p = grid[r * 8 + c];
                if (!p) {
                  empty++;
                  continue;
                }
                if (empty) fen += static_cast<char>('0' + empty);
                empty = 0;
                fen += p;
              }
              if (empty) fen += static_cast<char>('0' + empty);
              if (r < 7) fen += '/';
            }
            fen += side ? " b - -" : " w - -";
            Board b{};
            SetBoard(&b, fen.c_str());
            boards.push_back(b);
          }
        }
      }
    }
  }
  return boards;
}

double ProbesPerSecond(std::vector<Board> &boards, bool clearFirst, int *hits) {
  if (clearFirst) VTbClearCache();
  const double t0 = Seconds();
  int found = 0;
  for (Board &b : boards) {
    int score;
    found += ProbeEGTB(&b, &score, 1);
  }
  *hits = found;
  return boards.size() / (Seconds() - t0);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  init_personality();
  SetupPrecalculatedData();
  snprintf(TB_PATH, NAME_SIZE, "%s", argc > 1 ? argv[1] : "/usr/share/gaviotatb/gtb4");
  InitialiseTB();
  if (LargestTB == 0) {
    printf("no tables in %s\n", TB_PATH);
    return 1;
  }
  std::vector<Board> boards = Positions();
  std::vector<double> cold, warm;
  int hits = 0;
  for (int r = 0; r < ROUNDS; r++) {
    cold.push_back(ProbesPerSecond(boards, true, &hits));
    warm.push_back(ProbesPerSecond(boards, false, &hits));
  }
  printf("positions %zu, found %d\n", boards.size(), hits);
  printf("probes/s, cache cleared : %.0f\n", Median(cold));
  printf("probes/s, cache warm    : %.0f\n", Median(warm));
  return 0;
}
