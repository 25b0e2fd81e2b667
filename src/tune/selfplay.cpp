// Self-play games for the tuner's and the trainer's labels.
#include "tune/selfplay.h"

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "book/pgn.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "moves/position.h"
#include "search/comp.h"
#include "search/draw.h"
#include "search/frontend.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/time.h"
#include "search/worker.h"
#include "tb/probe.h"
#include "tune/session.h"
#include "tune/tune.h"
#include "util/files.h"

extern char **environ;

SelfPlaySettings SelfPlayArgs = {"", "", SELFPLAY_GAMES, SELFPLAY_NODES, 1, SELFPLAY_PROCESSES, -1};

namespace {

constexpr float UNTIMED = 1e9f;  // seconds: the node limit ends each search
constexpr int START_ATTEMPTS = 100;
constexpr int PART_LINE_SIZE = 512;
constexpr uint64_t GAME_MIX = 0x9E3779B97F4A7C15ull;
constexpr double PROGRESS_SECONDS = 1.0;
// A binary part file holds, for each game, this header (positions u32,
// result u8, end u8, plies u16) and then its records.
constexpr int PART_GAME_BYTES = 8;
const char *const END_NAMES[SELFPLAY_ENDS] = {"mate", "rule draw", "tablebase", "score",
                                              "length"};

bool EndsWith(const char *text, const char *tail) {
  const size_t n = strlen(text), m = strlen(tail);
  return n >= m && strcasecmp(text + n - m, tail) == 0;
}

bool Fail(std::string *error, const std::string &why) {
  if (error) *error = why;
  return false;
}

// The first four fields of each EPD or FEN line that sets up a position.
void ReadFenOpenings(FILE *f, std::vector<std::string> &out) {
  char line[PART_LINE_SIZE];
  while (fgets(line, sizeof line, f)) {
    const size_t len = strlen(line);
    if (len + 1 == sizeof line && line[len - 1] != '\n') {
      // The rest of an overlong line is no position of its own.
      int c;
      while ((c = fgetc(f)) != EOF && c != '\n') {}
    }
    char board[PART_LINE_SIZE], side[8], castle[8], ep[8];
    if (sscanf(line, "%511s %7s %7s %7s", board, side, castle, ep) != 4) continue;
    std::string fen = std::string(board) + " " + side + " " + castle + " " + ep + " 0 1";
    if (SetUpPosition(fen.c_str()) == nullptr) out.push_back(fen);
  }
}

// Each game's first plies, up to the last opening ply; a game too short to
// reach the first opening ply is left out.
void ReadPgnOpenings(FILE *f, SelfPlayOpenings *o) {
  std::vector<MOVE> moves;
  int winner = 2, rating = 0;
  o->starts.assign(1, 0);
  for (;;) {
    if (!ImportPGNGame(f, moves, &winner, &rating, SELFPLAY_PGN_LAST_PLY)) {
      // A refused game is read past; only the end of the input stops.
      if (feof(f) || ferror(f)) break;
      continue;
    }
    if (static_cast<int>(moves.size()) < SELFPLAY_PGN_FIRST_PLY) continue;
    o->moves.insert(o->moves.end(), moves.begin(), moves.end());
    o->starts.push_back(static_cast<uint32_t>(o->moves.size()));
  }
}

// The text of a compressed file, through "xz -dc"; *child is its process.
FILE *OpenUnpacked(const char *name, pid_t *child) {
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  char *argv[] = {const_cast<char *>("xz"), const_cast<char *>("-dc"), const_cast<char *>("--"),
                  const_cast<char *>(name), nullptr};
  const int spawned = posix_spawnp(child, "xz", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return nullptr;
  }
  FILE *f = fdopen(fds[0], "r");
  if (!f) {
    close(fds[0]);
    waitpid(*child, nullptr, 0);
  }
  return f;
}

// The legal moves of the game position.
int LegalMoves(MOVE legal[MAX_MOVES]) {
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&Current_Board, Current_Board.side, list);
  int n = 0;
  for (MOVE *p = list; p != end; ++p) {
    if (IsLegalMove(&Current_Board, *p)) legal[n++] = *p;
  }
  return n;
}

// The opening of game `index`: a line of the openings (or the start
// position), or the position after a randomly chosen ply of a randomly
// chosen game, then random legal moves; again while that ends the game.
int SetUpOpening(const SelfPlaySettings &s, const SelfPlayOpenings &o, uint64_t *random) {
  const bool pgn = o.games() > 0;
  const int plies = s.random_plies >= 0 ? s.random_plies
                    : pgn               ? SELFPLAY_PGN_RANDOM_PLIES
                    : o.fens.empty()    ? SELFPLAY_RANDOM_PLIES
                                        : SELFPLAY_RANDOM_AFTER_OPENING;
  for (int attempt = 0; attempt < START_ATTEMPTS; ++attempt) {
    int random_plies = plies;
    if (pgn) {
      const uint64_t g = TuneRandom(random) % static_cast<uint64_t>(o.games());
      const int length = static_cast<int>(o.starts[g + 1] - o.starts[g]);
      const int ply = SELFPLAY_PGN_FIRST_PLY +
                      static_cast<int>(TuneRandom(random) %
                                       static_cast<uint64_t>(length - SELFPLAY_PGN_FIRST_PLY + 1));
      SetUpPosition(START_FEN);
      for (int i = 0; i < ply; ++i) AppendMove(o.moves[o.starts[g] + i]);
      random_plies = static_cast<int>(TuneRandom(random) % static_cast<uint64_t>(plies + 1));
    } else if (o.fens.empty()) {
      SetUpPosition(START_FEN);
    } else {
      SetUpPosition(o.fens[TuneRandom(random) % o.fens.size()].c_str());
    }
    int played = 0;
    for (; played < random_plies; ++played) {
      MOVE legal[MAX_MOVES];
      const int n = LegalMoves(legal);
      if (n == 0) break;
      AppendMove(legal[TuneRandom(random) % static_cast<uint64_t>(n)]);
    }
    if (played == random_plies && GameEnded(false) == 0) return 1;
  }
  return 0;
}

int Men(const Board &b) { return std::popcount(b.All); }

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

bool WriteBinaryGame(const SelfPlayGame &game, FILE *f) {
  uint8_t head[PART_GAME_BYTES] = {};
  const uint32_t n = static_cast<uint32_t>(game.positions.size());
  for (int i = 0; i < 4; i++) head[i] = static_cast<uint8_t>(n >> (8 * i));
  head[4] = static_cast<uint8_t>(game.result);
  head[5] = static_cast<uint8_t>(game.end);
  head[6] = static_cast<uint8_t>(game.plies);
  head[7] = static_cast<uint8_t>(game.plies >> 8);
  bool ok = fwrite(head, 1, sizeof head, f) == sizeof head;
  for (const TrainingPosition &t : game.positions) {
    uint8_t record[TRAINING_RECORD_BYTES];
    EncodeTrainingPosition(t, record);
    ok = ok && fwrite(record, 1, sizeof record, f) == sizeof record;
  }
  return ok;
}

// A worker: games first, first + step, ... into its part file: each game's
// text lines followed by "# result plies end", or its binary header and
// records. Each game's number of positions goes down `progress`.
bool PlayShare(const SelfPlaySettings &s, const SelfPlayOpenings &openings, int first, int step,
               const char *part, int progress) {
  const bool binary = SelfPlayWritesBinary(s.out);
  FILE *f = fopen(part, binary ? "wb" : "w");
  if (!f) return false;
  bool ok = true;
  for (int g = first; g < s.games && ok; g += step) {
    const SelfPlayGame game = PlaySelfPlayGame(s, openings, g);
    ok = binary ? WriteBinaryGame(game, f)
                : fputs(game.text.c_str(), f) >= 0 &&
                      fprintf(f, "# %d %d %d\n", game.result, game.plies, game.end) > 0;
    const int32_t done = static_cast<int32_t>(game.positions.size());
    if (write(progress, &done, sizeof done) != sizeof done) ok = false;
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

// Processor time of the children waited for so far.
double ChildrenSeconds() {
  rusage used{};
  getrusage(RUSAGE_CHILDREN, &used);
  return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
         static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

struct Tally {
  int64_t positions = 0;
  int64_t plies = 0;
  int results[3] = {0, 0, 0};
  int ends[SELFPLAY_ENDS] = {};
};

// Copies game g's positions from its text part to out.
bool MergeTextGame(FILE *part, FILE *out, Tally *t) {
  char line[PART_LINE_SIZE];
  while (fgets(line, sizeof line, part)) {
    if (line[0] != '#') {
      t->positions++;
      if (fputs(line, out) < 0) return false;
      continue;
    }
    int result = 0, plies = 0, end = 0;
    if (sscanf(line, "# %d %d %d", &result, &plies, &end) != 3 || result < 0 || result > 2 ||
        end < 0 || end >= SELFPLAY_ENDS)
      return false;
    t->results[result]++;
    t->ends[end]++;
    t->plies += plies;
    return true;
  }
  return false;
}

// Copies game g's records from its binary part to out.
bool MergeBinaryGame(FILE *part, FILE *out, Tally *t) {
  uint8_t head[PART_GAME_BYTES];
  if (fread(head, 1, sizeof head, part) != sizeof head) return false;
  const uint32_t n = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
  if (head[4] > 2 || head[5] >= SELFPLAY_ENDS) return false;
  t->results[head[4]]++;
  t->ends[head[5]]++;
  t->plies += head[6] | head[7] << 8;
  for (uint32_t i = 0; i < n; i++) {
    uint8_t record[TRAINING_RECORD_BYTES];
    if (fread(record, 1, sizeof record, part) != sizeof record ||
        fwrite(record, 1, sizeof record, out) != sizeof record)
      return false;
    t->positions++;
  }
  return true;
}

// The workers' reports until the last one closes its end: a "\r" line with
// the positions done, their rate and the time left.
void FollowProgress(int from, int games, std::chrono::steady_clock::time_point began) {
  int done = 0;
  int64_t positions = 0;
  double shown = 0.0;
  int32_t got[64];
  size_t held = 0;
  for (;;) {
    const ssize_t n = read(from, reinterpret_cast<char *>(got) + held, sizeof got - held);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    held += static_cast<size_t>(n);
    const size_t whole = held / sizeof(int32_t);
    for (size_t i = 0; i < whole; i++) positions += got[i], done++;
    held -= whole * sizeof(int32_t);
    memmove(got, reinterpret_cast<char *>(got) + whole * sizeof(int32_t), held);
    const double seconds = Seconds(began);
    if (seconds - shown >= PROGRESS_SECONDS || done == games) {
      shown = seconds;
      printf("\rGames %d of %d, %lld positions, %.0f an hour, %.0f s left   ", done, games,
             static_cast<long long>(positions),
             seconds > 0 ? static_cast<double>(positions) * 3600.0 / seconds : 0.0,
             done > 0 ? seconds * (games - done) / done : 0.0);
      fflush(stdout);
    }
  }
  if (shown > 0.0 || done > 0) printf("\n");
}

}  // namespace

bool ReadSelfPlayOpenings(const char *name, SelfPlayOpenings *o, std::string *error) {
  *o = SelfPlayOpenings{};
  const bool packed = EndsWith(name, ".xz");
  const bool pgn = EndsWith(name, packed ? ".pgn.xz" : ".pgn");
  pid_t child = -1;
  std::string why = "cannot run xz";
  FILE *f = packed ? OpenUnpacked(name, &child) : OpenBoundedFile(name, PGN_FILE_MAX, "r", &why);
  if (!f) return Fail(error, std::string(name) + ": " + why);
  // The PGN reader shows a refused game's board: keep that off the
  // terminal, where a run's report goes.
  fflush(stdout);
  const int terminal = pgn ? dup(STDOUT_FILENO) : -1;
  const int null = terminal >= 0 ? open("/dev/null", O_WRONLY) : -1;
  if (null >= 0) dup2(null, STDOUT_FILENO);
  if (pgn) ReadPgnOpenings(f, o);
  else ReadFenOpenings(f, o->fens);
  fflush(stdout);
  if (null >= 0) dup2(terminal, STDOUT_FILENO), close(null);
  if (terminal >= 0) close(terminal);
  const bool failed = ferror(f);
  fclose(f);
  int status = 0;
  const bool unpacked = !packed || (waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                                    WEXITSTATUS(status) == 0);
  if (failed || !unpacked) return Fail(error, std::string(name) + ": read error");
  if (o->fens.empty() && o->games() == 0) return Fail(error, std::string("No openings read from ") + name);
  return true;
}

bool QuietForTraining(const Board &b, MOVE best, int score) {
  if (best == NO_MOVE || InCheck(&b, b.side)) return false;
  if (b.Squares[MoveTo(best)] != EMPTY || IsEnPassant(best) || MovePromote(best) != 0) return false;
  return score <= MATE_BOUND && score >= -MATE_BOUND;
}

bool SelfPlayWritesBinary(const char *out) { return EndsWith(out, ".bin"); }

SelfPlayGame PlaySelfPlayGame(const SelfPlaySettings &s, const SelfPlayOpenings &openings,
                              int index) {
  SelfPlayGame game{1, 0, SELFPLAY_LENGTH, "", {}, ""};
  uint64_t random = static_cast<uint64_t>(s.seed) ^ (static_cast<uint64_t>(index) * GAME_MIX);
  TuneRandom(&random);
  int openings_tried = 1;
  if (!SetUpOpening(s, openings, &random)) {
    game.end = SELFPLAY_DRAWN;
    return game;
  }
  ForgetSearches();

  std::vector<std::string> fens;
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
    if (game.plies == 0) {
      char fen[FEN_SIZE];
      BoardToFEN(&Current_Board, fen);
      game.opening = fen;
    }
    int score = 0;
    const MOVE best = Search(s.nodes, &score);
    if (best == NO_MOVE) {
      game.end = SELFPLAY_DRAWN;
      break;
    }
    const int white = Current_Board.side == WHITE ? score : -score;

    // An opening that is already decided makes a poor game: another one.
    if (game.plies == 0 && std::abs(white) >= SELFPLAY_OPENING_DECIDED) {
      if (openings_tried++ >= START_ATTEMPTS || !SetUpOpening(s, openings, &random)) {
        game.end = SELFPLAY_DRAWN;
        break;
      }
      ForgetSearches();
      continue;
    }

    if (QuietForTraining(Current_Board, best, score)) {
      TrainingPosition t{};
      PackPosition(&Current_Board, TUNE_DRAW, &t.packed);
      t.score = static_cast<int16_t>(std::clamp(white, -TRAINING_MAX_SCORE, TRAINING_MAX_SCORE));
      game.positions.push_back(t);
      char fen[FEN_SIZE];
      BoardToFEN(&Current_Board, fen);
      fens.emplace_back(fen);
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
  for (size_t i = 0; i < game.positions.size(); ++i) {
    TrainingPosition &t = game.positions[i];
    t.packed.result = static_cast<uint8_t>(game.result);
    char line[FEN_SIZE + 32];
    snprintf(line, sizeof line, "%s | %s | %d\n", fens[i].c_str(), result, t.score);
    game.text += line;
  }
  return game;
}

int RunSelfPlay(const SelfPlaySettings &s) {
  const auto began = std::chrono::steady_clock::now();
  if (s.games <= 0 || s.nodes <= 0) {
    printf("Self-play needs games and nodes above 0. Nothing written.\n");
    return 0;
  }
  if (!OutputWritable(s.out)) return 0;
  SelfPlayOpenings openings;
  std::string error;
  if (s.openings[0] && !ReadSelfPlayOpenings(s.openings, &openings, &error)) {
    printf("%s! Nothing written.\n", error.c_str());
    return 0;
  }
  const bool binary = SelfPlayWritesBinary(s.out);
  int processes = s.processes < 1 ? 1 : s.processes;
  if (processes > SELFPLAY_MAX_PROCESSES) processes = SELFPLAY_MAX_PROCESSES;
  if (processes > s.games) processes = s.games;
  printf("Self-play: %d games, %d nodes a move, seed %lld, %d processes", s.games, s.nodes,
         static_cast<long long>(s.seed), processes);
  if (openings.games() > 0) printf(", openings from %d games", openings.games());
  else if (!openings.fens.empty()) printf(", %zu openings", openings.fens.size());
  printf("\n");
  if (s.openings[0]) printf("Openings read in %.1f s\n", Seconds(began));
  fflush(stdout);

  // The rate and the workers' processor time count from here: an xz
  // process that unpacked the openings is already among the children.
  const auto playing = std::chrono::steady_clock::now();
  const double cpuBefore = ChildrenSeconds();
  int progress[2];
  if (pipe(progress) != 0) {
    printf("Error writing %s! Nothing written.\n", s.out);
    return 0;
  }
  // A worker that fails leaves the others writing to a pipe no one reads.
  void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
  std::vector<pid_t> workers;
  for (int i = 0; i < processes; ++i) {
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      close(progress[0]);
      Quiet();
      // The players: the personality in force at full skill, no book, no
      // clock, nothing printed or polled, one thread, tables that fit the cache.
      SetUpUnattendedSession();
      Front = SilentFrontEnd();
      Threads = 1;
      FreeHash();
      Params.hash = SELFPLAY_HASH;
      _exit(PlayShare(s, openings, i, processes, PartName(s.out, i).c_str(), progress[1]) ? 0 : 1);
    }
    if (pid < 0) break;
    workers.push_back(pid);
  }
  close(progress[1]);
  FollowProgress(progress[0], s.games, playing);
  close(progress[0]);
  bool ok = static_cast<int>(workers.size()) == processes;
  for (pid_t pid : workers) {
    int status = 0;
    ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
  }
  signal(SIGPIPE, previous == SIG_ERR ? SIG_DFL : previous);

  // The parts, merged in game order.
  const std::string temp = std::string(s.out) + ".tmp";
  Tally tally;
  std::vector<FILE *> parts;
  for (int i = 0; ok && i < processes; ++i) {
    FILE *p = fopen(PartName(s.out, i).c_str(), binary ? "rb" : "r");
    ok = p != nullptr;
    if (p) parts.push_back(p);
  }
  FILE *out = ok ? fopen(temp.c_str(), binary ? "wb" : "w") : nullptr;
  ok = ok && out != nullptr;
  if (ok && binary) {
    uint8_t header[TRAINING_HEADER_BYTES];
    TrainingFileHeader(header);
    ok = fwrite(header, 1, sizeof header, out) == sizeof header;
  }
  for (int g = 0; ok && g < s.games; ++g) {
    FILE *part = parts[static_cast<size_t>(g % processes)];
    ok = binary ? MergeBinaryGame(part, out, &tally) : MergeTextGame(part, out, &tally);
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
  const double seconds = Seconds(playing);
  printf("Games: %d (White won %d, drawn %d, Black won %d)\n", s.games, tally.results[2],
         tally.results[1], tally.results[0]);
  printf("Moves played: %lld, %.0f%% of them from a position written\n",
         static_cast<long long>(tally.plies),
         tally.plies > 0 ? 100.0 * static_cast<double>(tally.positions) / static_cast<double>(tally.plies) : 0.0);
  printf("Ended by:");
  for (int e = 0; e < SELFPLAY_ENDS; ++e)
    printf(" %s %d%s", END_NAMES[e], tally.ends[e], e + 1 < SELFPLAY_ENDS ? "," : "\n");
  // On a shared machine the wall time says little: the workers' own
  // processor time too.
  const double cpu = ChildrenSeconds() - cpuBefore;
  printf("Positions written to %s: %lld in %.1f s of play (%.0f an hour)\n", s.out,
         static_cast<long long>(tally.positions), seconds,
         seconds > 0 ? static_cast<double>(tally.positions) * 3600.0 / seconds : 0.0);
  printf("Workers' processor time: %.1f s (%.0f positions an hour for each core)\n", cpu,
         cpu > 0 ? static_cast<double>(tally.positions) * 3600.0 / cpu : 0.0);
  return 1;
}

bool MergeTrainingFiles(const char *out, const std::vector<std::string> &inputs, int64_t *positions,
                        std::string *error) {
  *positions = 0;
  if (inputs.empty()) return Fail(error, "No training files to merge");
  uint8_t header[TRAINING_HEADER_BYTES];
  TrainingFileHeader(header);
  const std::string temp = std::string(out) + ".tmp";
  FILE *o = fopen(temp.c_str(), "wb");
  if (!o) return Fail(error, std::string("Cannot write ") + out);
  bool ok = fwrite(header, 1, sizeof header, o) == sizeof header;
  std::string why;
  // Records go through in blocks; a block is checked before it is written.
  constexpr size_t BLOCK = 4096;
  std::vector<uint8_t> block(BLOCK * TRAINING_RECORD_BYTES);
  for (const std::string &name : inputs) {
    if (!ok) break;
    FILE *in = fopen(name.c_str(), "rb");
    uint8_t head[TRAINING_HEADER_BYTES];
    if (!in) {
      why = name + ": cannot be read";
      break;
    }
    if (fread(head, 1, sizeof head, in) != sizeof head || memcmp(head, header, sizeof head) != 0) {
      why = name + ": not a training file";
      fclose(in);
      break;
    }
    int64_t in_file = 0;  // records of this file so far
    for (;;) {
      const size_t got = fread(block.data(), 1, block.size(), in);
      if (got % TRAINING_RECORD_BYTES != 0) {
        why = name + ": partial last record";
        break;
      }
      const size_t records = got / TRAINING_RECORD_BYTES;
      for (size_t r = 0; r < records && why.empty(); r++) {
        TrainingPosition t;
        if (!DecodeTrainingPosition(&block[r * TRAINING_RECORD_BYTES], &t))
          why = name + ": damaged record " + std::to_string(in_file + static_cast<int64_t>(r) + 1);
      }
      if (!why.empty()) break;
      if (fwrite(block.data(), 1, got, o) != got) ok = false;
      *positions += static_cast<int64_t>(records);
      in_file += static_cast<int64_t>(records);
      if (got < block.size()) break;
    }
    if (ferror(in)) why = name + ": read error";
    fclose(in);
    if (!why.empty()) break;
  }
  ok = fclose(o) == 0 && ok;
  if (ok && why.empty() && rename(temp.c_str(), out) == 0) return true;
  remove(temp.c_str());
  *positions = 0;
  return Fail(error, why.empty() ? std::string("Error writing ") + out : why);
}
