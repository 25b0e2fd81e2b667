// Self-play games for the tuner's labels.
#include "tune/selfplay.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/bits.h"
#include "board/board.h"
#include "eval/pawns.h"
#include "front/modes.h"
#include "moves/moves.h"
#include "moves/position.h"
#include "search/comp.h"
#include "search/draw.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time.h"
#include "search/worker.h"
#include "tb/probe.h"
#include "tune/session.h"
#include "tune/tune.h"

SelfPlaySettings SelfPlayArgs = {"", "", SELFPLAY_GAMES, SELFPLAY_NODES, 1, SELFPLAY_PROCESSES, -1};

namespace {

constexpr float UNTIMED = 1e9f;  // seconds: the node limit ends each search
constexpr int START_ATTEMPTS = 100;
constexpr int PART_LINE_SIZE = 512;
constexpr uint64_t GAME_MIX = 0x9E3779B97F4A7C15ull;
const char *const END_NAMES[SELFPLAY_ENDS] = {"mate", "rule draw", "tablebase", "score",
                                              "length"};

// The first four fields of each EPD or FEN line that sets up a position.
bool ReadOpenings(const char *name, std::vector<std::string> &out) {
  FILE *f = fopen(name, "r");
  if (!f) return false;
  char line[PART_LINE_SIZE];
  while (fgets(line, sizeof line, f)) {
    char board[PART_LINE_SIZE], side[8], castle[8], ep[8];
    if (sscanf(line, "%511s %7s %7s %7s", board, side, castle, ep) != 4) continue;
    std::string fen = std::string(board) + " " + side + " " + castle + " " + ep + " 0 1";
    if (SetUpPosition(fen.c_str()) == nullptr) out.push_back(fen);
  }
  fclose(f);
  return true;
}

// The opening of game `index`: a line of the openings (or the start
// position), then random legal moves; again while that ends the game.
int SetUpOpening(const SelfPlaySettings &s, const std::vector<std::string> &openings,
                 uint64_t *random) {
  const int plies = s.random_plies >= 0 ? s.random_plies
                    : openings.empty()  ? SELFPLAY_RANDOM_PLIES
                                        : SELFPLAY_RANDOM_AFTER_OPENING;
  for (int attempt = 0; attempt < START_ATTEMPTS; ++attempt) {
    if (openings.empty()) SetBoard(&Current_Board, START_FEN);
    else SetUpPosition(openings[TuneRandom(random) % openings.size()].c_str());
    int played = 0;
    for (; played < plies; ++played) {
      MOVE list[MAX_MOVES], legal[MAX_MOVES];
      MOVE *end = GenerateMoves(&Current_Board, Current_Board.side, list);
      int n = 0;
      for (MOVE *p = list; p != end; ++p) {
        if (IsLegalMove(&Current_Board, *p)) legal[n++] = *p;
      }
      if (n == 0) break;
      AppendMove(legal[TuneRandom(random) % static_cast<uint64_t>(n)]);
    }
    if (played == plies && GameEnded(false) == 0) return 1;
  }
  return 0;
}

int Men(const Board &b) { return Count(b.All); }

// The search of the game position at the node limit; its score for the
// side to move.
MOVE Search(int nodes, int *score) {
  NodeLimit = static_cast<uint64_t>(nodes);
  Params.depth = 1;
  Params.movetime = UNTIMED;
  MaxSearchDepth = MAX_ITERATION_DEPTH;
  const MOVE best = Comp();
  *score = MainWorker.Root.PreviousScore;
  NodeLimit = 0;
  return best;
}

// A worker: games first, first + step, ... into its part file, each game's
// lines followed by "# result plies end".
bool PlayShare(const SelfPlaySettings &s, const std::vector<std::string> &openings, int first,
               int step, const char *part) {
  FILE *f = fopen(part, "w");
  if (!f) return false;
  bool ok = true;
  for (int g = first; g < s.games && ok; g += step) {
    const SelfPlayGame game = PlaySelfPlayGame(s, openings, g);
    ok = fputs(game.text.c_str(), f) >= 0 &&
         fprintf(f, "# %d %d %d\n", game.result, game.plies, game.end) > 0;
  }
  return fclose(f) == 0 && ok;
}

std::string PartName(const char *out, int i) { return std::string(out) + ".part" + std::to_string(i); }

void Quiet() {
  fflush(stdout);
  const int null = open("/dev/null", O_RDWR);
  if (null < 0) return;
  dup2(null, STDOUT_FILENO);
  dup2(null, STDIN_FILENO);
  close(null);
}

}  // namespace

SelfPlayGame PlaySelfPlayGame(const SelfPlaySettings &s, const std::vector<std::string> &openings,
                              int index) {
  SelfPlayGame game{1, 0, SELFPLAY_LENGTH, ""};
  uint64_t random = static_cast<uint64_t>(s.seed) ^ (static_cast<uint64_t>(index) * GAME_MIX);
  TuneRandom(&random);
  if (!SetUpOpening(s, openings, &random)) {
    game.end = SELFPLAY_DRAWN;
    return game;
  }
  ForgetSearches();

  struct Written {
    char fen[FEN_SIZE];
    int score;
  };
  std::vector<Written> written;
  int decided = 0;  // plies in a row with a deciding score, signed for White
  for (;;) {
    // The end of the game: the rules, the tablebases, the length.
    const int code = GameEnded(false);
    if (code == END_CHECKMATE) {
      game.result = Current_Board.side == WHITE ? 0 : 2;
      game.end = SELFPLAY_MATE;
      break;
    }
    if (code != 0) {
      game.end = SELFPLAY_DRAWN;
      break;
    }
    if (game.plies >= SELFPLAY_MAX_PLIES) break;
    int tb = 0;
    if (TBON && Men(Current_Board) <= LargestTB && Current_Board.castle == 0 &&
        ProbeEGTB(&Current_Board, &tb, 0)) {
      const int mover_half_points = tb > 0 ? 2 : tb < 0 ? 0 : 1;
      game.result = Current_Board.side == WHITE ? mover_half_points : 2 - mover_half_points;
      game.end = SELFPLAY_TABLEBASE;
      break;
    }

    // The move, and the position's label if it is quiet.
    Board before = Current_Board;
    const bool quiet = QuietForTuning(&before);
    int score = 0;
    const MOVE best = Search(s.nodes, &score);
    if (best == NO_MOVE) {
      game.end = SELFPLAY_DRAWN;
      break;
    }
    const int white = Current_Board.side == WHITE ? score : -score;
    if (quiet) {
      Written w;
      BoardToFEN(&Current_Board, w.fen);
      w.score = white;
      written.push_back(w);
    }

    // A large score held by both sides' searches decides the game.
    if (white >= SELFPLAY_DECIDED_SCORE) decided = decided > 0 ? decided + 1 : 1;
    else if (white <= -SELFPLAY_DECIDED_SCORE) decided = decided < 0 ? decided - 1 : -1;
    else decided = 0;
    if (decided >= SELFPLAY_DECIDED_PLIES || decided <= -SELFPLAY_DECIDED_PLIES) {
      game.result = decided > 0 ? 2 : 0;
      game.end = SELFPLAY_SCORE;
      break;
    }

    AppendMoveRestarting(best);
    game.plies++;
  }

  const char *result = game.result == 2 ? "1" : game.result == 0 ? "0" : "0.5";
  for (const Written &w : written) {
    char line[FEN_SIZE + 32];
    snprintf(line, sizeof line, "%s | %s | %d\n", w.fen, result, w.score);
    game.text += line;
  }
  return game;
}

int RunSelfPlay(const SelfPlaySettings &s) {
  const auto began = std::chrono::steady_clock::now();
  std::vector<std::string> openings;
  if (s.openings[0] && (!ReadOpenings(s.openings, openings) || openings.empty())) {
    printf("No openings read from %s! Nothing written.\n", s.openings);
    return 0;
  }
  if (s.games <= 0 || s.nodes <= 0) {
    printf("Self-play needs games and nodes above 0. Nothing written.\n");
    return 0;
  }
  int processes = s.processes < 1 ? 1 : s.processes;
  if (processes > SELFPLAY_MAX_PROCESSES) processes = SELFPLAY_MAX_PROCESSES;
  if (processes > s.games) processes = s.games;
  printf("Self-play: %d games, %d nodes a move, seed %lld, %d processes\n", s.games, s.nodes,
         static_cast<long long>(s.seed), processes);
  fflush(stdout);

  std::vector<pid_t> workers;
  for (int i = 0; i < processes; ++i) {
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      Quiet();
      // The players: the personality in force at full skill, no book, no clock.
      SetUpUnattendedSession();
      _exit(PlayShare(s, openings, i, processes, PartName(s.out, i).c_str()) ? 0 : 1);
    }
    if (pid < 0) break;
    workers.push_back(pid);
  }
  bool ok = static_cast<int>(workers.size()) == processes;
  for (pid_t pid : workers) {
    int status = 0;
    ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
  }

  // The parts, merged in game order.
  const std::string temp = std::string(s.out) + ".tmp";
  int64_t positions = 0;
  int results[3] = {0, 0, 0}, ends[SELFPLAY_ENDS] = {};
  std::vector<FILE *> parts;
  for (int i = 0; ok && i < processes; ++i) {
    FILE *p = fopen(PartName(s.out, i).c_str(), "r");
    ok = p != nullptr;
    if (p) parts.push_back(p);
  }
  FILE *out = ok ? fopen(temp.c_str(), "w") : nullptr;
  ok = ok && out != nullptr;
  for (int g = 0; ok && g < s.games; ++g) {
    char line[PART_LINE_SIZE];
    bool closed = false;
    while (!closed && fgets(line, sizeof line, parts[g % processes])) {
      int result = 0, plies = 0, end = 0;
      if (line[0] == '#') {
        closed = sscanf(line, "# %d %d %d", &result, &plies, &end) == 3 && result >= 0 &&
                 result <= 2 && end >= 0 && end < SELFPLAY_ENDS;
        if (closed) {
          results[result]++;
          ends[end]++;
        }
      } else {
        positions++;
        ok = fputs(line, out) >= 0;
      }
    }
    ok = ok && closed;
  }
  for (FILE *p : parts) fclose(p);
  if (out) ok = fclose(out) == 0 && ok;
  ok = ok && rename(temp.c_str(), s.out) == 0;
  if (!ok) remove(temp.c_str());
  for (int i = 0; i < processes; ++i) remove(PartName(s.out, i).c_str());

  if (!ok) {
    printf("Error writing %s! Nothing written.\n", s.out);
    return 0;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  printf("Games: %d (White won %d, drawn %d, Black won %d)\n", s.games, results[2], results[1],
         results[0]);
  printf("Ended by:");
  for (int e = 0; e < SELFPLAY_ENDS; ++e) printf(" %s %d%s", END_NAMES[e], ends[e], e + 1 < SELFPLAY_ENDS ? "," : "\n");
  // On a shared machine the wall time says little: the workers' own
  // processor time too.
  rusage used{};
  getrusage(RUSAGE_CHILDREN, &used);
  const double cpu = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                     static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
  printf("Positions written to %s: %lld in %.1f s (%.0f an hour)\n", s.out,
         static_cast<long long>(positions), seconds,
         seconds > 0 ? static_cast<double>(positions) * 3600.0 / seconds : 0.0);
  printf("Workers' processor time: %.1f s (%.0f positions an hour for each core)\n", cpu,
         cpu > 0 ? static_cast<double>(positions) * 3600.0 / cpu : 0.0);
  return 1;
}
