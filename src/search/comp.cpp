// The root driver: iterative deepening over the alpha-beta search, the
// reports around it, resignation, and the analysis session.
#include "search/comp.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "pers/pers.h"
#include "search/draw.h"
#include "search/frontend.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/iterate.h"
#include "search/root.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/thinking.h"
#include "search/pool.h"
#include "search/threads.h"
#include "search/time.h"
#include "search/worker.h"
#include "tb/probe.h"
#include "tb/syzygy.h"

// ---------------------------------------------------------------- helpers

namespace {

bool IsMateScore(int score) { return score > MATE_BOUND || score < -MATE_BOUND; }

// The iteration's result is the root entry's, when its move is sound: a key
// collision may hand over a move of another position, and a stored move
// may be one the root may not play now. -1 when there is none; the score is
// the entry's.
//
// With helper threads, another position may take the root's slot between
// the root's store and this look: a finished iteration then keeps the root
// search's own move and score.
MOVE RootEntryMove(Worker &w, int *score) {
  const MOVE own = Threads > 1 && !w.AbortFlag ? w.BestMoveRet : NO_MOVE;
  const std::optional<HashEntry> e = HashProbe(&w.board);
  if (!e) {
    if (own != NO_MOVE) return own;
    Front.no_root_entry();
    return NO_MOVE;
  }
  if (!IsLegalMove(&w.board, e->move) || (w.RootFilter && !RootMoveAllowed(w, e->move)))
    return own;
  *score = e->score;
  return e->move;
}

RootLine MakeLine(Worker &w, MOVE m, int score, int depth) {
  RootLine line;
  line.move = m;
  line.score = score;
  line.depth = depth;
  line.seldepth = std::max(w.SelDepth, depth);
  line.npv = PrincipalVariation(&w.board, line.pv, LINE_PV_MAX);
  if (line.npv == 0 || line.pv[0] != m) {
    line.pv[0] = m;
    line.npv = 1;
  }
  return line;
}

// One iteration of several lines: each line is the best root move once the
// better lines of this iteration are left out. The lines are then ordered by
// score; a stopped iteration keeps what it finished and fills up with the
// last iteration's other lines. Returns the first line's move (or -1 when
// the iteration found nothing) and its score in *score.
MOVE IterateLines(Worker &w, int depth, int incheck, int *score) {
  const int want = std::min(LinesSearched, w.Root.TopPlyNMoves);
  RootLine fresh[MAX_LINES];
  int done = 0;
  for (int k = 0; k < want; k++) {
    w.RootSkipCount = k;
    w.RootFilter = 1;
    w.SelDepth = 0;
    int s;
    if (k == 0) {
      s = Iterate(w, depth, incheck);
    } else {
      w.Root.RootAlpha = -INFINITY_SCORE;
      w.Root.RootBeta = INFINITY_SCORE;
      s = RootSearch(w, w.Root.RootAlpha, w.Root.RootBeta, depth, incheck);
    }
    // A line stopped half-way means nothing beside the lines above it.
    const MOVE m = RootEntryMove(w, &s);
    if (m == NO_MOVE || (w.AbortFlag && k > 0)) break;
    fresh[done++] = MakeLine(w, m, s, depth);
    w.RootSkip[k] = m;
    if (w.AbortFlag) break;
  }
  w.RootSkipCount = 0;
  w.RootFilter = RootOnlyCount > 0;
  if (done == 0) return NO_MOVE;

  if (done == want)
    std::stable_sort(fresh, fresh + done,
                     [](const RootLine &a, const RootLine &b) { return a.score > b.score; });
  int n = done;
  for (int i = 0; i < NLines && n < want; i++) {
    bool seen = false;
    for (int j = 0; j < done; j++) seen = seen || fresh[j].move == Lines[i].move;
    if (!seen) fresh[n++] = Lines[i];
  }
  std::copy(fresh, fresh + n, Lines);
  NLines = n;

  // The root entry names the move to play and starts the variation walks.
  HashUpdate(&w.board, Lines[0].score, Lines[0].move, 8 * Lines[0].depth, HASH_EXACT, 0, 0);
  w.Root.PrintedPV = 1;
  Front.lines();
  *score = Lines[0].score;
  return Lines[0].move;
}

// The Syzygy tables' say at the root for one search: the moves that keep
// the table's result (for a win, those on the table's shortest way to the
// next capture, pawn move or mate, as after a repetition: left a free choice
// among all winning moves, a shallow search wanders until the fifty-move
// count forces its hand) go into the front end's root-move restriction
// (RootOnly, as "go searchmoves" sets it; within the moves it already
// names, when they keep any), and the restriction the front end set comes
// back when the search ends. The root's table score goes to w.Root.
class SyzygyRootFilter {
 public:
  explicit SyzygyRootFilter(Worker &w) : savedCount_(RootOnlyCount) {
    std::copy(RootOnly, RootOnly + RootOnlyCount, saved_);
    if (SyzygyLargest == 0 || std::popcount(w.board.All) > SyzygyProbeLimit) return;
    MOVE keep[MAX_MOVES];
    int wdl = 0;
    w.Stats.TBProbes++;
    int n = SyzygyRootMoves(&w.board, w.Root.InitFifty, true, SyzygyRule50 != 0, keep, &wdl);
    if (n <= 0) return;
    w.Stats.TBHits++;
    if (savedCount_ > 0) {
      const int all = n;
      n = 0;
      for (int i = 0; i < all; i++)
        if (std::find(saved_, saved_ + savedCount_, keep[i]) != saved_ + savedCount_)
          keep[n++] = keep[i];
      // None of the front end's moves keeps the result: the search scores
      // them itself, and the table's result is not theirs to show.
      if (n == 0) return;
    }
    std::copy(keep, keep + n, RootOnly);
    RootOnlyCount = n;
    w.Root.TableRoot = 1;
    w.Root.TableScore = SyzygyScore(wdl, 0, SyzygyRule50 != 0);
  }
  ~SyzygyRootFilter() {
    std::copy(saved_, saved_ + savedCount_, RootOnly);
    RootOnlyCount = savedCount_;
  }
  SyzygyRootFilter(const SyzygyRootFilter &) = delete;
  SyzygyRootFilter &operator=(const SyzygyRootFilter &) = delete;

 private:
  MOVE saved_[MAX_MOVES];
  int savedCount_;
};

// Plays m into the game when the engine plays on its own. The front end
// hears of it first.
void PlayComputerMove(MOVE m) {
  if (mvno >= MAX_GAME - 1) return;  // a full record cannot take the move
  Front.played(m);
  AppendMove(m);
}

// The book's move for Current_Board, reported and, when the engine plays on
// its own, played; -1 when the book has none. A move the book file spells
// that is not legal here is not taken.
MOVE BookMove(const SearchMode &mode) {
  if (mode.analysis || !BookON || PonderState != PONDER_OFF) return NO_MOVE;
  int percent = 0;
  MOVE m = CheckOpening(&Current_Board, &percent);
  if (m == NO_MOVE) return NO_MOVE;
  m = CheckMove(m);
  if (!IsLegalMove(&Current_Board, m)) return NO_MOVE;

  Front.book_move(m, percent);
  if (mode.plays && mvno < MAX_GAME - 1) AppendMove(m);
  return m;
}

// One search of Current_Board (or a book move): the move, or -1.
MOVE Think(const SearchMode &mode) {
  const TimeStamp asked = TakeRequested();
  const MOVE book = BookMove(mode);
  if (book != NO_MOVE) return book;

  // Set-up: the main worker starts from the game's position.
  Worker &w = MainWorker;
  SetupHash();
  ResetValues(w);
  Board *B = &w.board;
  const int incheck = InCheck(B, B->side);
  w.Root.TopPlyNMoves = static_cast<int>(CountMoves(B, 1, 1));
  const SyzygyRootFilter tables(w);
  // A forced move needs no depth; a move the front end chose to look at does.
  const int forced = w.Root.TopPlyNMoves <= 1;
  if (RootOnlyCount > 0 && w.Root.TopPlyNMoves > 0) w.Root.TopPlyNMoves = RootOnlyCount;
  w.RootFilter = RootOnlyCount > 0;
  LinesSearched = std::clamp(std::max(MultiPV, StrengthLines()), 1, MAX_LINES);
  NLines = 0;
  Front.search_start();

  if (w.Root.TopPlyNMoves == 0) {
    Front.no_move(incheck);
    return NO_MOVE;
  }

  // Iterative deepening, helped by the other threads.
  GenerateHashKey(B);
  start = ReadClock();
  // The budget began when the front end read the line that asked for this
  // search: the book probe and the set-up above were on the clock.
  Gift = -std::max(0.0f, SecondsBetween(asked, start));
  OffClock = 0.0f;
  w.Root.RootAlpha = -INFINITY_SCORE;
  w.Root.RootBeta = INFINITY_SCORE;
  w.Root.TBHit = 1;
  MOVE best = NO_MOVE;
  int score = 0;
  int depth = 2;
  StartHelpers(incheck);
  for (;;) {
    w.Root.GlobalDepth = depth;
    w.SelDepth = 0;
    MOVE m = NO_MOVE;
    if (LinesSearched > 1) {
      m = IterateLines(w, depth, incheck, &score);
    } else {
      score = Iterate(w, depth, incheck);
      m = RootEntryMove(w, &score);
    }

    // An aborted iteration counts only when the root already had a move.
    if (w.AbortFlag && m == NO_MOVE) {
      score = w.Root.PreviousScore;
    } else {
      w.Root.PreviousScore = score;
      w.Root.PreviousScore += SkillNoise();
      best = m;
    }

    depth++;
    // Asked anew: a ponder hit gives the search an end of its own.
    const bool endless = Front.mode().endless;
    if (!endless && (IsMateScore(score) || forced || w.Root.TBHit)) break;
    if (depth > MAX_ITERATION_DEPTH || depth > MaxSearchDepth) break;
    // A ponder search has no clock: it runs until a line arrives.
    if (endless || mode.analysis || PonderState == PONDER_ON) {
      if (w.AbortFlag == 1) break;
    } else if (!ContinueSearch(score, depth)) {
      break;
    }
  }

  StopHelpers();
  w.RootFilter = 0;
  score = TableRootScore(w, score);
  if (best != NO_MOVE) best = WeakenedChoice(best, mode.analysis);

  // A ponder search that ended by itself keeps its move for the hit.
  if (PonderState == PONDER_ON && !w.AbortFlag) Front.wait_ponder();
  if (PonderState == PONDER_STOPPED) return NO_MOVE;

  const TimeStamp now = ReadClock();
  TimeTaken = static_cast<int>(100 * (now.time - start.time) + (now.millitm - start.millitm) / 10.0);

  if (!w.Root.PrintedPV) {
    w.Root.PrintedPV = 1;
    PrintThinking(w, score, B);
  }

  // A front end that stopped the search with FORCE or QUIT expects neither
  // a move nor a resignation.
  const bool withdrawn =
      !mode.analysis && (PendingRequest == REQUEST_LEAVE || PendingRequest == REQUEST_QUIT);

  // Resignation. Analysis never resigns: the front end would end the game.
  const int resigned = !withdrawn && ResignAllowed(mode, depth) ? CheckResign(score) : 0;

  Front.statistics(best);
  WritePVToText(B, best);

  if (mode.plays && !resigned && !mode.analysis && !withdrawn && best != NO_MOVE)
    PlayComputerMove(best);

  if (score > MATE_BOUND) CMFound = 1;
  ExpireHash();
  return best;
}

// Analysis until the front end leaves it: a move, UNDO, NEW, EDIT or SETBOARD stops
// the search, is carried out, and the analysis goes on with the new
// position. The front end's mode is asked anew for each search.
MOVE AnalysisSession() {
  MOVE best = NO_MOVE;
  do {
    PendingRequest = REQUEST_NONE;
    SearchMode mode = Front.mode();
    mode.analysis = true;
    best = Think(mode);
  } while (Front.analysis_next());
  PendingRequest = REQUEST_NONE;
  return best;
}

// Whether the game lets the engine think on the opponent's time now (the
// front end has decided that its protocol and sides allow it): outside
// test suites, with room in the record, and the game still going on.
bool MayPonder() {
  if (Params.test) return false;
  if (mvno >= MAX_GAME - 2) return false;
  return GameEnded(true) == 0;
}

// The reply the last search expects: the table's move for the position
// after the engine's move, which is the second move of its variation.
MOVE ExpectedReply() {
  const std::optional<HashEntry> e = HashProbe(&Current_Board);
  return e && IsLegalMove(&Current_Board, e->move) ? e->move : NO_MOVE;
}

// Whether the book has a legal move for Current_Board: then the engine
// answers at once and there is nothing to think about.
bool BookAnswers() {
  if (!BookON) return false;
  int percent = 0;
  const MOVE m = CheckMove(CheckOpening(&Current_Board, &percent));
  return m != NO_MOVE && IsLegalMove(&Current_Board, m);
}

}  // namespace

// ---------------------------------------------------------------- pondering

int PonderOnOpponentsTime(char *line, int size) {
  if (!MayPonder()) return PONDERED_NOT;
  GenerateHashKey(&Current_Board);
  const MOVE reply = ExpectedReply();
  if (reply == NO_MOVE) return PONDERED_NOT;

  // Everything the expected reply changes, to put it back on a miss.
  const Board before = Current_Board;
  const int before_mvno = mvno;
  const MOVE next0 = MoveHistory[mvno], next1 = MoveHistory[mvno + 1];
  const UNDO undo0 = UndoHistory[mvno];
  auto restore = [&] {
    Current_Board = before;
    mvno = before_mvno;
    MoveHistory[mvno] = next0;
    MoveHistory[mvno + 1] = next1;
    UndoHistory[mvno] = undo0;
  };

  AppendMove(reply);
  if (GameEnded(true) != 0 || BookAnswers()) {
    restore();
    return PONDERED_NOT;
  }

  PonderFrom = before;
  PonderEOF = 0;
  PonderState = PONDER_ON;
  Comp();
  const int state = PonderState;
  PonderState = PONDER_OFF;

  if (state == PONDER_STOPPED) {
    restore();
    if (PonderEOF) return PONDERED_EOF;
    snprintf(line, static_cast<size_t>(size), "%s", PendingLine);
    return PONDERED_LINE;
  }
  return mvno == before_mvno + 2 ? PONDERED_MOVED : PONDERED_NO_MOVE;
}

// ---------------------------------------------------------------- entry points

MOVE Comp() {
  const SearchMode mode = Front.mode();
  if (mode.analysis) return AnalysisSession();

  // An Elo limit tightens the front end's limits for this search only.
  const uint64_t nodes = NodeLimit;
  const int depth = MaxSearchDepth;
  ApplyStrengthLimits();
  PendingRequest = REQUEST_NONE;
  const MOVE best = Think(mode);
  NodeLimit = nodes;
  MaxSearchDepth = depth;

  // The command that stopped the search without a move, carried out now.
  if (PendingRequest == REQUEST_LEAVE) Front.leave();
  if (PendingRequest == REQUEST_QUIT) QuitRequested = 1;
  PendingRequest = REQUEST_NONE;

  Front.search_end();
  return best;
}

void StartFromGame(Worker &w) {
  w.board = Current_Board;
  w.clear();
  w.Root.InitFifty = GetRepeatedPositions(w.Prev);
  w.Root.RootBoard = w.board;
}

void ResetValues(Worker &w) {
  StartFromGame(w);
  CMFound = 0;
  Board *B = &w.board;

  // The level of the side to move rules this search, its time share included.
  Skill = B->side == WHITE ? Params.wskill : Params.bskill;
  if (LimitStrength) Skill = StrengthSkill();
  UseEvalTerms();
  RefreshPawnCache(w.eval);

  w.Root.InitialScore = w.Root.PreviousScore = Eval(w.eval, B, NO_SCORE, -NO_SCORE);
  if (ClocksRule()) {
    GetTimeLimit();
  } else {
    QStore = 1;
    QStoreAll = 1;
  }
  MaxTime = Params.movetime;
}

MOVE CheckMove(MOVE m) {
  if (m == NO_MOVE) return m;
  const int from = MoveFrom(m);
  const int to = MoveTo(m);
  const int piece = Current_Board.Squares[from];
  if ((piece == PAWN || piece == -PAWN) && from % 8 != to % 8 && Current_Board.Squares[to] == EMPTY)
    m |= MOVE_EP;
  if ((piece == KING || piece == -KING) && from % 8 == 4 && (to % 8 == 2 || to % 8 == 6))
    m |= MOVE_CASTLE;
  return m;
}

int ResignAllowed(const SearchMode &mode, int nextdepth) {
  return mode.may_resign && !Params.test && !mode.analysis && nextdepth > RESIGN_MIN_DEPTH &&
         Params.mytime < Params.otime && MainWorker.Root.InitialScore < RESIGN_INITIAL_SCORE;
}

int CheckResign(int score) {
  if (score >= RESIGN_SCORE) return 0;
  Front.resign();
  return 1;
}
