// The path from reading a move to starting its search, as an XBoard game
// takes it: the line is read, the book is probed, the tables and the root
// are set up and the first output is printed before the iterations begin.
// Self-play games at a small fixed depth, each begun as XBoard begins one
// ("memory", "new"), give a few hundred searched moves;
// for each the bench measures, from the moment its line was read:
//   - the wall-clock and processor time until the search starts (the
//     front end hears "search start"),
//   - the time until the iterations begin that the move's budget did not
//     count: with the clock started at the iterations (as it once was) that
//     is all of it; with the clock started at the line, what is left.
// Prints the median and the maximum of each.
//
// Usage: bench_movepath [moves] [depth] [book-file]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "book/book.h"
#include "search/comp.h"
#include "search/draw.h"
#include "search/frontend.h"
#include "search/time.h"
#include "shell/bench.h"
#include "ui/parser.h"
#include "ui/report.h"

namespace {

constexpr int DEFAULT_MOVES = 300;
constexpr int DEFAULT_DEPTH = 4;
constexpr int MAX_GAME_PLIES = 80;  // a game this long starts again

double Seconds(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Wall and processor time of the read line, and when the search started.
double ReadWall = 0, ReadCpu = 0, StartWall = 0, StartCpu = 0;
void (*FrontSearchStart)() = nullptr;

void SearchStartHook() {
  StartWall = Seconds(CLOCK_MONOTONIC);
  StartCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  FrontSearchStart();
}

void Report(const char *what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  printf("%-44s median %8.3f ms  max %8.3f ms\n", what, 1000.0 * v[v.size() / 2], 1000.0 * v.back());
}

}  // namespace

int main(int argc, char **argv) {
  const int moves = argc > 1 ? std::max(1, atoi(argv[1])) : DEFAULT_MOVES;
  const int depth = argc > 2 ? std::max(1, atoi(argv[2])) : DEFAULT_DEPTH;

  SetupBench(false);
  InstallConsoleFrontEnd();
  if (argc > 3) {
    FILE *book = fopen(argv[3], "rb");
    if (!book) {
      printf("cannot open %s\n", argv[3]);
      return 1;
    }
    ReadOpeningBook(book);
    fclose(book);
    BookON = 1;
  }
  FrontSearchStart = Front.search_start;
  Front.search_start = SearchStartHook;

  // The engine's output goes nowhere while it plays; the figures come after.
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);

  char setup[64];
  snprintf(setup, sizeof setup, "sd %d", depth);
  for (const char *line : {"xboard", "protover 2", "post", static_cast<const char *>(setup),
                           "time 100", "otim 100", "memory 16", "new"})
    ParseInput(line);

  std::vector<double> wall, cpu, before, after;
  int plies = 0, books = 0;
  while (static_cast<int>(wall.size()) < moves) {
    if (plies >= MAX_GAME_PLIES || GameEnded(true) != 0) {
      // XBoard's start of a game, its table size included.
      ParseInput("memory 16");
      ParseInput("new");
      plies = 0;
    }
    // As the main loop does with each line it reads.
    // (The processor clock is a system call: read it outside the wall span.)
    ReadCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    ReadWall = Seconds(CLOCK_MONOTONIC);
    const TimeStamp read = ReadClock();
    Requested = read;
    StartWall = 0;
    ParseInput("go");
    Comp();
    plies++;
    if (StartWall == 0) {
      books++;  // the book answered: no search
      continue;
    }
    wall.push_back(StartWall - ReadWall);
    cpu.push_back(StartCpu - ReadCpu);
    const double uncounted = SecondsBetween(read, start);
    before.push_back(uncounted);
    after.push_back(std::max(0.0, uncounted + Gift));
  }

  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(null);
  close(saved);
  printf("%d searched moves at depth %d (%d book moves)\n", moves, depth, books);
  Report("read to search start, wall", wall);
  Report("read to search start, processor", cpu);
  Report("read to iterations, off the budget (before)", before);
  Report("read to iterations, off the budget (now)", after);
  return 0;
}
