// Search speed and the node-count signature: each middlegame position below
// is searched at full skill by iterative deepening from 2 plies to a fixed
// depth, with cleared tables, killers and history, as one search of the root
// driver starts. Nodes are full-width plus quiescence nodes. The node total
// is the search's regression signature; nodes per second is the median of
// several rounds, by wall-clock time and by the process's processor time (the
// machine is shared and noisy; processor time shows the search's own speed).
//
// Usage: bench_search [depth] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "board/board.h"
#include "board/tables.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "pers/pers.h"
#include "search/comp.h"
#include "search/draw.h"
#include "search/hash.h"
#include "search/search.h"

namespace {

constexpr int DEFAULT_DEPTH = 7;
constexpr int DEFAULT_ROUNDS = 5;

const char *const POSITIONS[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
    "rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 0 4",
    "r2qr1k1/1b1nbppp/p2p1n2/1p2p3/3PP3/1BP2N1P/PP1N1PP1/R1BQR1K1 w - - 0 13",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P3NP1/PB1NPPBP/R2Q1RK1 w - - 0 11",
    "r1bqk2r/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq - 0 7",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
};
constexpr int NPOS = sizeof POSITIONS / sizeof POSITIONS[0];

struct SearchRun {
  uint64_t nodes;
  int score;
  MOVE move;
  double seconds;
  double cpu;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// One search of the root driver, without its book, clock and output.
SearchRun SearchPosition(const char *fen, int depth) {
  SetBoard(&Current_Board, fen);
  GenerateHashKey(&Current_Board);
  // A fresh table without the page faults of a new allocation, which a
  // game pays only once.
  std::memset(TableW, 0, sizeof(HashEntry) * NHash);
  std::memset(TableB, 0, sizeof(HashEntry) * NHash);
  InitFifty = GetRepeatedPositions();
  Nodecount = Qnodes = 0;
  std::memset(History, 0, sizeof History);
  for (int i = 0; i < MAX_PLY; i++) Killer1[i] = Killer2[i] = NO_MOVE;
  AbortFlag = 0;
  QStore = QStoreAll = 1;
  Params.depth = depth;

  const auto start = std::chrono::steady_clock::now();
  const double cpustart = CpuSeconds();
  const int incheck = InCheck(&Current_Board, Current_Board.side);
  int score = 0;
  for (int d = 2; d <= depth; d++) {
    GlobalDepth = d;
    score = Search(&Current_Board, -INFINITY_SCORE, INFINITY_SCORE, 8 * d, 0, incheck, InitFifty,
                   1, NO_MOVE);
    if (score > MATE_BOUND || score < -MATE_BOUND) break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpustart;
  const HashEntry *root = HashProbe(&Current_Board);
  return {Nodecount + Qnodes, score, root ? root->move : NO_MOVE, seconds, cpu};
}

void PrintMoveText(MOVE m) {
  if (m == NO_MOVE) {
    printf("none");
    return;
  }
  printf("%c%d%c%d", 'a' + MoveFrom(m) % 8, 8 - MoveFrom(m) / 8, 'a' + MoveTo(m) % 8,
         8 - MoveTo(m) / 8);
}

}  // namespace

int main(int argc, char **argv) {
  const int depth = argc > 1 ? std::max(2, atoi(argv[1])) : DEFAULT_DEPTH;
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : DEFAULT_ROUNDS;

  init_personality();
  SetupPrecalculatedData();
  Params.hash = 14;
  Params.test = 0;
  Params.movetime = 0;
  Skill = Params.wskill = Params.bskill = 10;
  Post = 0;
  AnalyseMode = 0;
  TBON = 0;
  SetupHash();

  std::vector<double> rates, cpurates;
  uint64_t signature = 0;
  bool stable = true;
  for (int r = 0; r < rounds; r++) {
    uint64_t total = 0;
    double seconds = 0, cpu = 0;
    for (int i = 0; i < NPOS; i++) {
      const SearchRun res = SearchPosition(POSITIONS[i], depth);
      total += res.nodes;
      seconds += res.seconds;
      cpu += res.cpu;
      if (r == 0) {
        printf("position %d: nodes %10llu  score %6d  move ", i + 1,
               static_cast<unsigned long long>(res.nodes), res.score);
        PrintMoveText(res.move);
        printf("\n");
      }
    }
    if (r == 0) signature = total;
    if (total != signature) stable = false;
    rates.push_back(total / seconds);
    cpurates.push_back(total / cpu);
    printf("round %d: %llu nodes in %.3f s (%.3f s processor): %.0f nodes/s, %.0f per processor s\n",
           r + 1, static_cast<unsigned long long>(total), seconds, cpu, total / seconds,
           total / cpu);
  }
  FreeHash();

  std::sort(rates.begin(), rates.end());
  std::sort(cpurates.begin(), cpurates.end());
  printf("search depth %d, %d positions, median of %d rounds: %.0f nodes/s (wall), %.0f nodes/s "
         "(processor)\n",
         depth, NPOS, rounds, rates[rates.size() / 2], cpurates[cpurates.size() / 2]);
  printf("Bench: %llu%s\n", static_cast<unsigned long long>(signature),
         stable ? "" : "  (NOT REPEATABLE: node counts differ between rounds)");
  return stable ? 0 : 1;
}
