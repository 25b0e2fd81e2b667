// The bench: the node-count signature of the search, and its speed.
#include "shell/bench.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ctime>

#include "board/board.h"
#include "board/tables.h"
#include "eval/network.h"
#include "eval/pawns.h"
#include "front/modes.h"
#include "moves/perft.h"
#include "pers/pers.h"
#include "pers/shipped.h"
#include "pers/weights.h"
#include "search/comp.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/worker.h"
#include "tb/syzygy.h"
#include "tune/session.h"

// ---------------------------------------------------------------- data

// Middlegames from the opening to rich tactics, then endgames of each kind,
// which reach deeper with fewer nodes.
const BenchPosition BENCH_POSITIONS[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 6},
    {"r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7", 6},
    {"rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 0 4", 6},
    {"r2qr1k1/1b1nbppp/p2p1n2/1p2p3/3PP3/1BP2N1P/PP1N1PP1/R1BQR1K1 w - - 0 13", 6},
    {"2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P3NP1/PB1NPPBP/R2Q1RK1 w - - 0 11", 6},
    {"r1bqk2r/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq - 0 7", 6},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 6},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 6},
    {"8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1", 18},
    {"1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1", 9},
    {"8/5pk1/6p1/8/8/3R2P1/r4PK1/8 w - - 0 1", 10},
    {"8/5pk1/6p1/2p5/2P1B3/1P4P1/5PK1/2n5 w - - 0 1", 10},
    {"8/8/4k3/8/8/8/2r5/K6Q w - - 0 1", 8},
    {"8/8/8/8/5kp1/P7/8/1K1N4 w - - 0 1", 10},
};
const int BENCH_COUNT = sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0];

// ---------------------------------------------------------------- helpers

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The driver reports each search as it would at the console; the bench
// prints one line of its own instead, so standard output goes to /dev/null
// while the driver runs. Returns the saved descriptor (-1: not silenced).
int SilenceOutput() {
  fflush(stdout);
  const int null = open("/dev/null", O_WRONLY);
  if (null < 0) return -1;
  const int saved = dup(STDOUT_FILENO);
  if (saved >= 0 && dup2(null, STDOUT_FILENO) < 0) {
    close(saved);
    close(null);
    return -1;
  }
  close(null);
  return saved;
}

void RestoreOutput(int saved) {
  fflush(stdout);
  if (saved < 0) return;
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

}  // namespace

// ---------------------------------------------------------------- entry points

void SetupBench(bool shipped) {
  if (shipped) {
    LoadShippedPersonality();
  } else {
    init_personality();
  }
  // The pawn cache holds scores made with the weights of the run before.
  ClearPawnCache();
  // The hash numbers are the ones start-up draws before seeding the
  // generator, whatever ran before.
  srand(1);
  SetupPrecalculatedData();

  SetUpUnattendedSession();
  TBON = 0;
  SyzygyProbeLimit = 0;  // loaded Syzygy tables answer neither in the search nor at the root
  EvalFileInUse = 0;     // a network file is the user's, not the code's: the personality decides
  Params.hash = BENCH_HASH;
  FreeHash();
  SetupHash();
}

// Each search starts as a new game would: cleared tables (Comp clears the
// killers and the history itself), and no time limit, so that the
// iterations stop at the position's depth and never look at the clock.
BenchRun RunBench(bool report) {
  BenchRun run{0, 0.0, 0.0};
  // The quiet-move record carries over from search to search (at half
  // weight), also from one position to the next here; a run starts without
  // one, as in a fresh process, so that every run counts the same nodes;
  // so do the histories of the shipped search.
  std::memset(MainWorker.QuietHistory, 0, sizeof MainWorker.QuietHistory);
  std::memset(&MainWorker.hist, 0, sizeof MainWorker.hist);
  for (int i = 0; i < BENCH_COUNT; i++) {
    SetBoard(&Current_Board, BENCH_POSITIONS[i].fen);
    ClearHash();
    Params.depth = BENCH_POSITIONS[i].depth;
    Params.movetime = 0.0f;

    const int saved = SilenceOutput();
    const auto start = std::chrono::steady_clock::now();
    const double cpustart = CpuSeconds();
    const MOVE best = Comp();
    const double cpu = CpuSeconds() - cpustart;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RestoreOutput(saved);

    const uint64_t nodes = SearchNodes();
    run.nodes += nodes;
    run.seconds += seconds;
    run.cpu += cpu;
    if (report) {
      printf("position %2d: depth %2d  nodes %9llu  score %6d  move ", i + 1,
             BENCH_POSITIONS[i].depth, static_cast<unsigned long long>(nodes),
             ShownScore(MainWorker.Root.PreviousScore));
      if (best == NO_MOVE) printf("none");
      PrintMove(best, 0, stdout);
      printf("\n");
    }
  }
  return run;
}

namespace {

BenchRun BenchWith(bool shipped) {
  SetupBench(shipped);
  printf("Searching %d positions to fixed depths: %s personality, full skill, no book, "
         "no tablebases, hash %d\n",
         BENCH_COUNT, shipped ? "shipped" : "built-in", BENCH_HASH);
  const BenchRun run = RunBench(true);
  FreeHash();
  return run;
}

double Nps(const BenchRun &run) {
  return run.seconds > 0 ? static_cast<double>(run.nodes) / run.seconds : 0.0;
}

}  // namespace

// The shipped personality first: the set-up of the built-in run that
// follows resets everything the first run set, and its signature is the
// last line, as it has always been.
int BenchCommand() {
  const BenchRun shipped = BenchWith(true);
  printf("Bench shipped: %llu nodes %.0f nps\n", static_cast<unsigned long long>(shipped.nodes),
         Nps(shipped));
  const BenchRun run = BenchWith(false);
  printf("Bench: %llu nodes %.0f nps\n", static_cast<unsigned long long>(run.nodes), Nps(run));
  return 0;
}

namespace {

// What a bench changes of a session, as it was before.
struct SessionSettings {
  Personality person;
  PhaseWeights weights;
  char phase_file[NAME_SIZE];
  SearchParams params;
  int threads;
  int64_t entries;     // entries per table; 0: none allocated
  long long megabytes;
};

// The plain settings a bench in a session changes, saved and put back by
// this one list.
int *const KEPT_SETTINGS[] = {&Skill,      &BookON,      &TBON,     &SyzygyProbeLimit,
                              &Post,       &Ponder,      &UCI,      &XBoard,
                              &AnalyseMode, &AutoMove,   &Computer[0], &Computer[1],
                              &ComputerGO, &LimitStrength, &MultiPV, &Chess960,
                              &EvalFileInUse};

}  // namespace

std::string BenchInSession() {
  SessionSettings s;
  s.person = person;
  s.weights = PhaseFileWeights;
  std::memcpy(s.phase_file, PHASE_FILE, sizeof s.phase_file);
  s.params = Params;
  s.threads = Threads;
  int kept[std::size(KEPT_SETTINGS)];
  for (size_t i = 0; i < std::size(KEPT_SETTINGS); i++) kept[i] = *KEPT_SETTINGS[i];
  s.entries = NHash;
  s.megabytes = HashMegabytes();

  // `caldrix bench` starts from the defaults of what its set-up leaves alone.
  LimitStrength = 0;
  MultiPV = 1;
  SetThreads(1);
  Chess960 = 0;
  BenchCommand();

  person = s.person;
  PhaseFileWeights = s.weights;
  std::memcpy(PHASE_FILE, s.phase_file, sizeof s.phase_file);
  ++PersonalityVersion;  // what the evaluation derived from the bench's personality goes
  SetCaptureValues();
  ClearPawnCache();
  Params = s.params;
  for (size_t i = 0; i < std::size(KEPT_SETTINGS); i++) *KEPT_SETTINGS[i] = kept[i];
  SetThreads(s.threads);
  // The next game's random choices (the book's) are not the bench's.
  srand(static_cast<unsigned>(time(nullptr)));

  // Tables sized by Params.hash come back at the next SetupHash as before;
  // tables the Hash option sized in megabytes come back at that size now.
  if (s.entries == 0 || s.entries == HashTableSize(Params.hash)) return "";
  return ResizeHash(s.megabytes);
}
