// Master-game positions labelled by the engine's own search.
#include "tune/relabel.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "board/board.h"
#include "board/record.h"
#include "front/modes.h"
#include "search/comp.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time.h"
#include "search/worker.h"
#include "tune/session.h"
#include "tune/nnuedata.h"
#include "tune/tune.h"
#include "util/files.h"

namespace {

constexpr float UNTIMED = 1e9f;      // seconds: the node limit ends each search
constexpr double PROGRESS_SECONDS = 0.5;

// What a run changes and puts back: the settings and the game.
struct Saved {
  // The member initialisers copy the globals at construction and the destructor writes them back,
  // so an instance has to exist before the first global is changed.
  SearchParams params = Params;
  int xboard = XBoard, uci = UCI, post = Post, analyse = AnalyseMode, autoMove = AutoMove;
  int ponder = Ponder, computer[2] = {Computer[0], Computer[1]}, computerGo = ComputerGO;
  int book = BookON, skill = Skill;
  Board board = Current_Board;
  GameRecord game = Game;
  ~Saved() {
    Params = params;
    XBoard = xboard, UCI = uci, Post = post, AnalyseMode = analyse, AutoMove = autoMove;
    Ponder = ponder, Computer[0] = computer[0], Computer[1] = computer[1], ComputerGO = computerGo;
    BookON = book, Skill = skill;
    Current_Board = board;
    Game = game;
  }
};

// Full skill, no book, no output, no clock.
void SetUpSearcher() {
  SetUpUnattendedSession();
  Params.hash = RELABEL_HASH;
}

// The search of the game position at the node limit: its score for the
// side to move.
int SearchScore(int nodes) {
  // The limit holds for this one search: it is set before Comp() and cleared to 0 after it, so no
  // later search inherits it.
  NodeLimit = static_cast<uint64_t>(nodes);
  Params.depth = 1;
  Params.movetime = UNTIMED;
  MaxSearchDepth = MAX_ITERATION_DEPTH;
  Comp();
  NodeLimit = 0;
  // The move Comp() returns is dropped; the score is read from the main worker's root once the
  // search is over.
  return MainWorker.Root.PreviousScore;
}

}  // namespace

int RunRelabel(const RelabelSettings &s) {
  const auto began = std::chrono::steady_clock::now();
  if (s.positions <= 0 || s.nodes <= 0) {
    printf("Relabelling needs positions and nodes above 0. Nothing written.\n");
    return 0;
  }
  // Checked before the games are read and searched, so an unwritable output ends the run at once.
  if (!OutputWritable(s.out.c_str())) return 0;
  std::vector<PackedPosition> packed;
  TuneCounts counts;
  if (!ReadTunePositions(s.pgn.c_str(), TUNE_SKIP_PLIES, s.positions, packed, &counts)) {
    printf("%s: cannot open. Nothing written.\n", s.pgn.c_str());
    return 0;
  }
  ReportTuneCounts(counts, false, Seconds(began));

  // Taken before SetUpSearcher() changes the settings; from here on each return restores them
  // through the destructor.
  const auto saved = std::make_unique<Saved>();
  // The search reports each move: keep that off the terminal, where the
  // progress line goes.
  fflush(stdout);
  // The duplicate descriptor still reaches the original output after descriptor 1 is pointed at
  // /dev/null. If either call fails, nothing is redirected.
  const int terminal = dup(STDOUT_FILENO), null = open("/dev/null", O_WRONLY);
  if (terminal >= 0 && null >= 0) dup2(null, STDOUT_FILENO);
  const int progress = terminal >= 0 ? terminal : STDOUT_FILENO;
  SetUpSearcher();
  const auto searching = std::chrono::steady_clock::now();
  std::vector<TrainingPosition> out;
  out.reserve(packed.size());
  double shown = 0.0;
  for (const PackedPosition &p : packed) {
    Board b;
    UnpackPosition(p, &b);
    char fen[FEN_SIZE];
    BoardToFEN(&b, fen);
    SetBoard(&Current_Board, fen);
    // Without this, a score could depend on the positions searched before it.
    ForgetSearches();
    const int score = SearchScore(s.nodes);
    // Scores are stored from White's side: 35 with Black to move becomes -35.
    const int white = Current_Board.side == WHITE ? score : -score;
    TrainingPosition t;
    t.packed = p;
    // Clamped before the cast, as a value outside int16_t would not survive the narrowing.
    t.score = static_cast<int16_t>(white > TRAINING_MAX_SCORE    ? TRAINING_MAX_SCORE
                                   : white < -TRAINING_MAX_SCORE ? -TRAINING_MAX_SCORE
                                                                 : white);
    out.push_back(t);
    const double seconds = Seconds(searching);
    // The last position prints whatever the interval, so the line ends on the full count.
    if (seconds - shown >= PROGRESS_SECONDS || out.size() == packed.size()) {
      shown = seconds;
      const double rate = seconds > 0 ? static_cast<double>(out.size()) / seconds : 0.0;
      // Written straight to the descriptor, past the redirected stdout. With 1000 of 5000 done in
      // 20 s it shows 50 a second and 80 s left.
      dprintf(progress, "\rRelabelled %zu of %zu positions, %.0f a second, %.0f s left   ", out.size(),
              packed.size(), rate, rate > 0 ? static_cast<double>(packed.size() - out.size()) / rate : 0.0);
    }
  }
  // Search output still buffered must go to /dev/null before the terminal is put back, or it would
  // appear there.
  fflush(stdout);
  if (terminal >= 0 && null >= 0) dup2(terminal, STDOUT_FILENO);
  if (terminal >= 0) close(terminal);
  if (null >= 0) close(null);
  printf("\n");
  std::string error;
  if (!WriteTrainingFile(s.out.c_str(), out, &error)) {
    printf("%s. Nothing written.\n", error.c_str());
    return 0;
  }
  printf("%zu positions written to %s in %.1f s\n", out.size(), s.out.c_str(), Seconds(began));
  return 1;
}
