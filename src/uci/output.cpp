// The UCI front end's output. Every line is written whole, in one call.
#include "uci/output.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "board/board.h"
#include "book/book.h"
#include "moves/moves.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/time.h"
#include "search/worker.h"
#include "tb/probe.h"
#include "tb/syzygy.h"
#include "util/text.h"

// ---------------------------------------------------------------- constants

namespace {

// The root driver's worker: what this front end reads of the search.
RootState &Root = MainWorker.Root;
SearchStats &Stats = MainWorker.Stats;

// Characters of one info string, at most: room for the settings line,
// which names four files of up to NAME_SIZE characters and a note.
constexpr int MAX_STRING = 5 * NAME_SIZE;
constexpr int MAX_PV = 64;  // moves of an info line's variation
constexpr long long CURRMOVE_AFTER_MS = 1000;

// The win/draw/loss model: with x the material of both sides over its
// start value, p_win = 1 / (1 + exp((a(x) - s) / b(x))) and p_loss the same
// for -s, a and b cubic in x (coefficients of x^0 .. x^3, centipawns).
// Fitted by scripts/fit-wdl to 124,618 positions of 2,000 self-play games.
constexpr double WDL_FULL_MATERIAL = 78.0;
constexpr double WDL_SCORE_CLIP = 2000.0;  // the fit clipped its scores here too
constexpr double WDL_A[4] = {640.9, -2381.4, 3310.9, -1514.9};
constexpr double WDL_B[4] = {322.3, -526.3, 697.8, -203.5};

}  // namespace

// ---------------------------------------------------------------- globals

int ShowWDL = 0;

// ---------------------------------------------------------------- output

void UciString(const char *format, ...) {
  char text[MAX_STRING + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string line = "info string ";
  line += text;
  line += '\n';
  fputs(line.c_str(), stdout);
}

void WinDrawLoss(int score, int material, int wdl[3]) {
  // A mate or a table result is decided, whatever the material.
  if (score > SYZYGY_WIN_BOUND || score < -SYZYGY_WIN_BOUND) {
    wdl[0] = score > 0 ? 1000 : 0;
    wdl[1] = 0;
    wdl[2] = score > 0 ? 0 : 1000;
    return;
  }
  const double x = std::clamp(material / WDL_FULL_MATERIAL, 0.0, 1.0);
  const double s = std::clamp(static_cast<double>(score), -WDL_SCORE_CLIP, WDL_SCORE_CLIP);
  const double a = WDL_A[0] + x * (WDL_A[1] + x * (WDL_A[2] + x * WDL_A[3]));
  const double b = std::max(1.0, WDL_B[0] + x * (WDL_B[1] + x * (WDL_B[2] + x * WDL_B[3])));
  const double win = 1 / (1 + std::exp((a - s) / b));
  const double loss = 1 / (1 + std::exp((a + s) / b));
  wdl[0] = static_cast<int>(std::lround(1000 * win));
  wdl[2] = static_cast<int>(std::lround(1000 * loss));
  // Rounding may push the two past 1000 where a draw is out of the question.
  if (wdl[0] + wdl[2] > 1000) {
    if (wdl[0] >= wdl[2]) wdl[0] = 1000 - wdl[2];
    else wdl[2] = 1000 - wdl[0];
  }
  wdl[1] = 1000 - wdl[0] - wdl[2];
}

std::string UciMoveText(MOVE m) {
  if (m == NO_MOVE) return "0000";
  static constexpr char PROMOTION[8] = {0, 'q', 'r', 'n', 'b', 0, 0, 0};
  const int from = MoveFrom(m);
  // Chess960 front ends write castling as the king taking its own rook.
  const int to = IsCastle(m) && Chess960 ? CastlingRookSquare(&Current_Board, m) : MoveTo(m);
  std::string text = {static_cast<char>('a' + from % 8), static_cast<char>('8' - from / 8),
                      static_cast<char>('a' + to % 8), static_cast<char>('8' - to / 8)};
  if (PROMOTION[MovePromote(m)]) text += PROMOTION[MovePromote(m)];
  return text;
}

namespace {

// One info line: depth, selective depth, the line's number when there are
// several, the score (mates in moves from the side to move at the root:
// positive when it mates, negative when it is mated; `bounds` marks a score
// outside the root window), the counters and the variation.
void InfoLine(int depth, int seldepth, int multipv, int score, bool bounds, const MOVE *pv,
              int n) {
  const TimeStamp now = ReadClock();
  long long ms = (now.time - start.time) * 1000 + (now.millitm - start.millitm);
  if (ms < 0) ms = 0;
  const unsigned long long nodes = SearchNodes();
  const unsigned long long nps = ms > 0 ? nodes * 1000 / static_cast<unsigned long long>(ms) : 0;

  char text[200];
  std::string line;
  snprintf(text, sizeof text, "info depth %d seldepth %d", depth, std::max(depth, seldepth));
  line = text;
  if (multipv > 0) {
    snprintf(text, sizeof text, " multipv %d", multipv);
    line += text;
  }
  line += " score ";
  // A won ending is no mate: it prints in centipawns, in the band GUIs read
  // as a table result (search/thinking.h ShownScore).
  if (score > MATE_BOUND) {
    snprintf(text, sizeof text, "mate %d", (INFINITY_SCORE - score + 1) / 2);
  } else if (score < -MATE_BOUND) {
    snprintf(text, sizeof text, "mate -%d", (INFINITY_SCORE + score + 1) / 2);
  } else {
    snprintf(text, sizeof text, "cp %d%s", ShownScore(score),
             !bounds ? "" : score >= Root.RootBeta ? " lowerbound" : score <= Root.RootAlpha ? " upperbound" : "");
  }
  line += text;
  if (ShowWDL) {
    // The search scores the root position: its material decides the model.
    int wdl[3];
    WinDrawLoss(score, Current_Board.WhiteMaterial + Current_Board.BlackMaterial, wdl);
    snprintf(text, sizeof text, " wdl %d %d %d", wdl[0], wdl[1], wdl[2]);
    line += text;
  }
  snprintf(text, sizeof text, " nodes %llu nps %llu time %lld hashfull %d tbhits %d", nodes, nps,
           ms, HashFull(), Stats.TBHits);
  line += text;

  if (n > 0) line += " pv";
  for (int i = 0; i < n; i++) {
    line += ' ';
    line += UciMoveText(pv[i]);
  }
  line += '\n';
  fputs(line.c_str(), stdout);
}

}  // namespace

void UciThinking(int score, Board *B) {
  MOVE pv[MAX_PV];
  const int n = PrincipalVariation(B, pv, MAX_PV);
  // The tables' root score (search/root.h TableScore) is exact: no bound.
  InfoLine(Root.GlobalDepth, MainWorker.SelDepth, 0, score, !Root.TableRoot, pv, n);
}

void UciLine(const RootLine &line, int number, bool numbered) {
  InfoLine(line.depth, line.seldepth, numbered ? number : 0, TableRootScore(MainWorker, line.score),
           false, line.pv, line.npv);
}

// Front ends show the move being searched; in short searches it would only
// be noise.
void UciCurrentMove(MOVE m, int number) {
  const TimeStamp now = ReadClock();
  const long long ms = (now.time - start.time) * 1000 + (now.millitm - start.millitm);
  if (ms < CURRMOVE_AFTER_MS) return;
  std::string line = "info depth " + std::to_string(Root.GlobalDepth) + " currmove " + UciMoveText(m) +
                     " currmovenumber " + std::to_string(number) + "\n";
  fputs(line.c_str(), stdout);
}

void UciNoMove(int incheck) {
  // Mated, or stalemate: the result is known.
  if (ShowWDL) {
    fputs(incheck ? "info depth 0 score mate 0 wdl 0 0 1000\n" : "info depth 0 score cp 0 wdl 0 1000 0\n",
          stdout);
  } else {
    fputs(incheck ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n", stdout);
  }
}

void UciBookMove(MOVE m, int percent) {
  UciString("book move %s (%d%%)", UciMoveText(m).c_str(), percent);
}

void UciBestMove(MOVE best, MOVE ponder) {
  std::string line = "bestmove " + UciMoveText(best);
  if (best != NO_MOVE && ponder != NO_MOVE) line += " ponder " + UciMoveText(ponder);
  line += '\n';
  fputs(line.c_str(), stdout);
}

// Standard output is unbuffered, so everything printed reaches the
// descriptor at once: pointing the descriptor at a scratch file for the
// action's length catches all of it.
void AsInfoStrings(void (*action)()) {
  fflush(stdout);
  FILE *scratch = tmpfile();
  const int saved = scratch ? dup(STDOUT_FILENO) : -1;
  if (saved < 0 || dup2(fileno(scratch), STDOUT_FILENO) < 0) {
    if (saved >= 0) close(saved);
    if (scratch) fclose(scratch);
    UciString("messages follow unchanged");
    action();
    fputs("\n", stdout);
    return;
  }
  action();
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);

  rewind(scratch);
  std::string line;
  while (ReadWholeLine(scratch, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // A message already in the protocol's form (tb/syzygy's) passes as it is.
    if (line.rfind("info string ", 0) == 0) printf("%s\n", line.c_str());
    else if (!line.empty()) UciString("%s", line.c_str());
  }
  fclose(scratch);
}
