// The shipped engine's search below the root and its quiescence search.
//
// The techniques and their numbers follow the common practice of today's
// classical searches; each group was kept by a match (docs/lab-notebook.md).
#include "search/alphabeta.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "board/bits.h"
#include "board/tables.h"
#include "eval/eval.h"
#include "moves/attacks.h"
#include "moves/checks.h"
#include "search/draw.h"
#include "search/frontend.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/node.h"
#include "search/picker.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/time.h"
#include "search/worker.h"
#include "tb/syzygy.h"

namespace {

// ---------------------------------------------------------------- numbers

constexpr int INFINITE = INFINITY_SCORE;

// Time, node limits and the helpers' stop word are looked at once per so
// many nodes, the input once per INPUT_POLLS such looks.
constexpr uint64_t POLL_NODES = 256;
constexpr uint64_t INPUT_POLLS = 8;

// Reverse futility: a node this far above beta per ply left is cut.
constexpr int RFP_MAX_DEPTH = 8;
constexpr int RFP_MARGIN = 75;

// Null move: from 2 plies; 4 plies less, a ply more per 6 plies left and per
// 200 centipawns above beta (at most 3).
constexpr int NULL_MIN_DEPTH = 2;
constexpr int NULL_BASE = 4;
constexpr int NULL_DEPTH_DIVISOR = 6;
constexpr int NULL_EVAL_DIVISOR = 200;

// Internal iterative reduction: a node with no table move at this depth or
// more is searched a ply shallower.
constexpr int IIR_MIN_DEPTH = 4;

// Late-move pruning: quiet moves after so many at depths up to 8.
constexpr int LMP_MAX_DEPTH = 8;
// Futility of quiet moves by the depth the reductions would leave.
constexpr int FUTILITY_MAX_DEPTH = 8;
constexpr int FUTILITY_BASE = 90;
constexpr int FUTILITY_PER_PLY = 85;
// History pruning: a quiet move whose histories are this bad per ply.
constexpr int HISTORY_PRUNE_DEPTH = 3;
constexpr int HISTORY_PRUNE_PER_PLY = -2000;
// Exchange pruning, in pawns: quiet moves that lose more than a pawn per two
// plies left, captures more than a pawn per ply.
constexpr int SEE_QUIET_MAX_DEPTH = 8;
constexpr int SEE_NOISY_MAX_DEPTH = 6;

// Late-move reductions: a quiet move's histories worth a ply.
constexpr int LMR_HISTORY_PER_PLY = 8192;

// Quiescence: a capture that cannot lift the stand-pat score to alpha with
// this much to spare is not searched.
constexpr int DELTA_MARGIN = 200;

// Singular extensions: from this depth, a table move whose stored lower
// bound is this deep; the other moves are searched to half the depth against
// the stored score less SINGULAR_MARGIN per ply.
constexpr int SINGULAR_MIN_DEPTH = 7;
constexpr int SINGULAR_TABLE_DEPTH = 3;  // plies the stored result may lack
constexpr int SINGULAR_MARGIN = 2;

// The histories: a cut-off with d plies left is worth this much, at most
// HISTORY_BONUS_MAX.
constexpr int HISTORY_BONUS_MAX = 1536;

const auto kReductions = [] {
  std::array<std::array<int8_t, 64>, 64> t{};
  for (int d = 1; d < 64; ++d)
    for (int m = 1; m < 64; ++m)
      t[d][m] = static_cast<int8_t>(0.75 + std::log(static_cast<double>(d)) *
                                               std::log(static_cast<double>(m)) / 2.25);
  return t;
}();

inline int LateMoveCount(int depth, bool improving) {
  return (3 + depth * depth) / (improving ? 1 : 2);
}

// ---------------------------------------------------------------- helpers

// The score of the side mated at `ply`: a mate counts from the ply of the
// node whose move gives it, CMSCORE - (ply - 1) there.
inline int Mated(int ply) { return -CMSCORE + ply - 1; }

inline int TypeAt(const Board *B, int sq) { return std::abs(B->Squares[sq]); }

inline bool HasPieces(const Board *B, int side) {
  const BITBOARD pieces =
      side == WHITE ? (B->WhiteKnights | B->WhiteBishops | B->WhiteRooks | B->WhiteQueens)
                    : (B->BlackKnights | B->BlackBishops | B->BlackRooks | B->BlackQueens);
  return pieces != 0;
}

inline int Bonus(int depth) { return std::min(HISTORY_BONUS_MAX, 16 * depth * depth + 32 * depth); }

// Every update pulls the entry back toward zero in proportion to its size,
// so it stays within +/- HISTORY_MAX and old evidence fades.
inline void Update(int16_t &entry, int bonus) {
  entry = static_cast<int16_t>(entry + bonus - entry * std::abs(bonus) / HISTORY_MAX);
}

// The continuation tables of the moves one and two plies back; a null move
// or the start of the path has none.
inline void UpdateContinuation(const StackEntry *ss, int piece, int to, int bonus) {
  for (int back = 1; back <= 2; back++) {
    const StackEntry *e = ss - back;
    if (e->move != NO_MOVE) Update((*e->cont)[piece][to], bonus);
  }
}

inline int QuietHistory(const Worker &w, const StackEntry *ss, int side, int piece, int from,
                        int to) {
  return w.hist.quiet[side][from][to] + (*(ss - 1)->cont)[piece][to] + (*(ss - 2)->cont)[piece][to];
}

inline int VictimOf(const Board *B, MOVE m) { return IsEnPassant(m) ? PAWN : TypeAt(B, MoveTo(m)); }

// The clock, the node limit, the helpers' stop word and the input.
void Poll(Worker &w, int ply) {
  const uint64_t nodes = w.Stats.Nodecount + w.Stats.Qnodes;
  if (nodes % POLL_NODES != 0 || w.AbortFlag) return;
  if (w.HelperThread != 0) {
    if (HelperMustStop(w)) w.AbortFlag = 1;
    return;
  }
  // The minimum depth is always finished, unless pondering.
  if (w.Root.GlobalDepth <= Params.depth && PonderState != PONDER_ON) return;
  if (PonderState != PONDER_ON && !Front.mode().analysis) w.AbortFlag = CheckTime(ply, 0);
  if (w.AbortFlag == 0 && nodes % (POLL_NODES * INPUT_POLLS) == 0) w.AbortFlag = CheckUserInput();
}

// The child's entry before its node is searched.
inline void EnterChild(StackEntry *ss, int incheck, int fifty) {
  StackEntry *child = ss + 1;
  child->ply = ss->ply + 1;
  child->inCheck = incheck;
  child->fifty = fifty;
  child->excluded = NO_MOVE;
}

// The history records of a node that failed high with bestMove.
void RewardCutoff(Worker &w, StackEntry *ss, MOVE bestMove, int depth, const MOVE *quiets,
                  int nquiets, const MOVE *noisy, int nnoisy) {
  Board *B = &w.board;
  const int side = B->side;
  const int bonus = Bonus(depth);
  if (!IsNoisy(B, bestMove)) {
    if (ss->killer[0] != bestMove) {
      ss->killer[1] = ss->killer[0];
      ss->killer[0] = bestMove;
    }
    const StackEntry *prev = ss - 1;
    if (prev->move != NO_MOVE) w.hist.counter[prev->piece][MoveTo(prev->move)] = bestMove;
    // A cut-off at the first move of a shallow node says little.
    if (depth > 1 || nquiets > 0) {
      const int from = MoveFrom(bestMove), to = MoveTo(bestMove);
      Update(w.hist.quiet[side][from][to], bonus);
      UpdateContinuation(ss, PieceIndex(B, from), to, bonus);
      for (int k = 0; k < nquiets; k++) {
        const int f = MoveFrom(quiets[k]), t = MoveTo(quiets[k]);
        Update(w.hist.quiet[side][f][t], -bonus);
        UpdateContinuation(ss, PieceIndex(B, f), t, -bonus);
      }
    }
  } else {
    Update(
        w.hist.capture[PieceIndex(B, MoveFrom(bestMove))][MoveTo(bestMove)][VictimOf(B, bestMove)],
        bonus);
  }
  // The captures tried before it lose in any case.
  for (int k = 0; k < nnoisy; k++)
    Update(
        w.hist.capture[PieceIndex(B, MoveFrom(noisy[k]))][MoveTo(noisy[k])][VictimOf(B, noisy[k])],
        -bonus);
}

// A stored bound that settles the node's score within alpha and beta.
inline bool BoundCuts(const HashEntry &e, int score, int alpha, int beta) {
  return e.type == HASH_EXACT || (e.type == HASH_LOWER && score >= beta) ||
         (e.type == HASH_UPPER && score <= alpha);
}

}  // namespace

// ---------------------------------------------------------------- entries

namespace {

// The entry of the root move's child at `ply`, and the root's entry before
// it, filled from what the root search passes.
StackEntry *FromRootMove(Worker &w, int ply, int incheck, int fifty, MOVE lastmove) {
  StackEntry *ss = w.stack.at(ply);
  StackEntry *parent = ss - 1;
  parent->move = lastmove;
  parent->piece = lastmove == NO_MOVE ? 0 : PieceIndex(&w.board, MoveTo(lastmove));
  parent->cont =
      lastmove == NO_MOVE ? &w.hist.none : &w.hist.continuation[parent->piece][MoveTo(lastmove)];
  ss->ply = ply;
  ss->inCheck = incheck;
  ss->fifty = fifty;
  ss->excluded = NO_MOVE;
  return ss;
}

}  // namespace

int EnterAlphaBeta(Worker &w, int alpha, int beta, int depth, int ply, int incheck, int fifty,
                   MOVE lastmove) {
  return AlphaBeta(w, FromRootMove(w, ply, incheck, fifty, lastmove), alpha, beta, depth / 8,
                   beta - alpha == 1);
}

int EnterQuiescence(Worker &w, int alpha, int beta, int ply, int incheck, int fifty,
                    MOVE lastmove) {
  return Quiescence(w, FromRootMove(w, ply, incheck, fifty, lastmove), alpha, beta);
}

// ---------------------------------------------------------------- search

int AlphaBeta(Worker &w, StackEntry *ss, int alpha, int beta, int depth, bool cutNode) {
  if (depth <= 0) return Quiescence(w, ss, alpha, beta);
  Board *B = &w.board;
  const int ply = ss->ply;
  const int side = B->side;
  const int inCheck = ss->inCheck;
  const bool pvNode = beta - alpha > 1;

  w.Stats.Nodecount++;
  if (ply > w.SelDepth) w.SelDepth = ply;
  Poll(w, ply);
  if (w.AbortFlag) return 0;
  if (ply >= MAX_PLY - 8) return inCheck ? 0 : Eval(w.eval, B, -INFINITE, INFINITE);
  if (IsDrawn(w, B, ply, ss->fifty, 1)) return DrawScore(w, B);

  // Mate distance: no line from here beats a mate already found nearer.
  alpha = std::max(alpha, Mated(ply));
  beta = std::min(beta, CMSCORE - ply);
  if (alpha >= beta) return alpha;

  // The table: off the main line a deep enough bound ends the node. A
  // singular test (a move excluded) is no search of the node itself.
  const MOVE excluded = ss->excluded;
  const std::optional<HashEntry> entry = excluded == NO_MOVE ? HashProbe(B) : std::nullopt;
  MOVE ttMove = NO_MOVE;
  int ttScore = NO_SCORE, ttDepth = 0, ttType = -1;
  if (entry) {
    ttMove = entry->move;
    ttScore = SyzygyScoreFromHash(entry->score, ply);
    ttDepth = entry->depth;
    ttType = entry->type;
    if (!pvNode && ttDepth >= 8 * depth && BoundCuts(*entry, ttScore, alpha, beta)) return ttScore;
  }

  int tbscore = 0;
  if (excluded == NO_MOVE && ProbeEndgameTables(w, B, 8 * depth, ply, ss->fifty, &tbscore))
    return tbscore;
  w.Root.TBHit = 0;

  // Static evaluation, sharpened by a stored bound on the right side of it.
  // The singular test keeps the node's.
  int eval = NO_SCORE;
  bool improving = false;
  if (inCheck) {
    ss->staticEval = NO_SCORE;
  } else {
    if (excluded == NO_MOVE) ss->staticEval = Eval(w.eval, B, -INFINITE, INFINITE);
    eval = ss->staticEval;
    if (entry && std::abs(ttScore) < MATE_BOUND &&
        (ttType == HASH_EXACT || (ttType == HASH_LOWER && ttScore > eval) ||
         (ttType == HASH_UPPER && ttScore < eval)))
      eval = ttScore;
    const StackEntry *before = (ss - 2)->staticEval != NO_SCORE ? ss - 2 : ss - 4;
    improving = before->staticEval == NO_SCORE || ss->staticEval > before->staticEval;
  }

  if (!pvNode && !inCheck && excluded == NO_MOVE) {
    // Reverse futility: far above beta with few plies left.
    if (depth <= RFP_MAX_DEPTH && eval < MATE_BOUND &&
        eval - RFP_MARGIN * (depth - improving) >= beta)
      return eval;

    // Null move: give the opponent a free move; if we still reach beta,
    // the node is not worth a full search. The key stays, the side picks
    // the table; the network's accumulator serves the child as it is.
    if (depth >= NULL_MIN_DEPTH && eval >= beta && ss->staticEval >= beta &&
        (ss - 1)->move != NO_MOVE && HasPieces(B, side)) {
      const int R =
          NULL_BASE + depth / NULL_DEPTH_DIVISOR + std::min(3, (eval - beta) / NULL_EVAL_DIVISOR);
      const int savedEp = B->ep;
      B->ep = -1;
      B->side ^= 1;
      ss->move = NO_MOVE;
      ss->piece = 0;
      ss->cont = &w.hist.none;
      EnterChild(ss, 0, 0);
      int v = -AlphaBeta(w, ss + 1, -beta, -beta + 1, depth - R, !cutNode);
      B->side ^= 1;
      B->ep = savedEp;
      if (w.AbortFlag) return 0;
      if (v >= beta) return v >= MATE_BOUND ? beta : v;
    }
  }

  // Internal iterative reduction: without a table move the ordering is
  // poor, and a shallower search is the cheaper way to find one.
  if ((pvNode || cutNode) && depth >= IIR_MIN_DEPTH && ttMove == NO_MOVE && excluded == NO_MOVE)
    depth--;

  MovePicker picker(B, w.hist, ttMove, ss, inCheck);
  MOVE quiets[64], noisy[32];
  int nquiets = 0, nnoisy = 0;
  int best = -INFINITE;
  MOVE bestMove = NO_MOVE;
  int moveCount = 0;
  bool skipQuiets = false;
  const bool pieces = HasPieces(B, side);
  const int startAlpha = alpha;

  for (MOVE m; (m = picker.next(skipQuiets)) != NO_MOVE;) {
    if (m == excluded) continue;
    const int from = MoveFrom(m), to = MoveTo(m);
    const int piece = PieceIndex(B, from);
    const bool quiet = !IsNoisy(B, m);
    const int history = quiet ? QuietHistory(w, ss, side, piece, from, to) : 0;
    const PickStage stage = picker.stage();

    // Pruning of moves that will not lift the score, once a line that does
    // not lose to a mate is in hand. A quiet move that gives check is only
    // ever cut by the move count.
    const bool prune = best > -MATE_BOUND && pieces;
    int lmrDepth = 0;
    bool seeLoses = false;
    if (prune) {
      lmrDepth =
          std::max(0, depth - 1 - kReductions[std::min(depth, 63)][std::min(moveCount + 1, 63)]);
      if (quiet) {
        if (depth <= LMP_MAX_DEPTH && moveCount >= LateMoveCount(depth, improving)) {
          skipQuiets = true;
          continue;
        }
        seeLoses =
            depth <= SEE_QUIET_MAX_DEPTH && !IsCastle(m) && SEE(B, from, to, 0) < -(depth + 1) / 2;
      } else if (depth <= SEE_NOISY_MAX_DEPTH && stage == PickStage::BadNoisy &&
                 SEE(B, from, to, PromotePiece[MovePromote(m)]) < -depth) {
        continue;
      }
    }

    // Singular extension: the table move, when every other move falls
    // clearly short of its stored score, is searched a ply deeper. When
    // the others reach beta too, the node is cut (multi-cut); when the
    // table move's own score is above beta anyway, it is searched a ply less.
    int extension = 0;
    if (m == ttMove && excluded == NO_MOVE && depth >= SINGULAR_MIN_DEPTH &&
        ttDepth >= 8 * (depth - SINGULAR_TABLE_DEPTH) &&
        (ttType == HASH_LOWER || ttType == HASH_EXACT) && std::abs(ttScore) < MATE_BOUND &&
        ply < 2 * w.Root.GlobalDepth) {
      const int singularBeta = ttScore - SINGULAR_MARGIN * depth;
      ss->excluded = m;
      const int v = AlphaBeta(w, ss, singularBeta - 1, singularBeta, (depth - 1) / 2, cutNode);
      ss->excluded = NO_MOVE;
      if (w.AbortFlag) return 0;
      if (v < singularBeta) extension = 1;
      else if (singularBeta >= beta) return singularBeta;
      else if (ttScore >= beta) extension = -1;
    }

    const bool capture = IsNoisy(B, m) && MovePromote(m) == 0;
    const bool irreversible = capture || IsCastle(m) || TypeAt(B, from) == PAWN;
    const UNDO undo = MakeMove(w, B, m);
    if (InCheck(B, side)) {
      UnmakeMove(w, B, m, undo);
      continue;
    }
    moveCount++;
    const int gives = GivesCheck(B, m);
    if (prune && quiet && !gives &&
        ((!inCheck && lmrDepth <= FUTILITY_MAX_DEPTH &&
          ss->staticEval + FUTILITY_BASE + FUTILITY_PER_PLY * lmrDepth <= alpha) ||
         (lmrDepth <= HISTORY_PRUNE_DEPTH && history < HISTORY_PRUNE_PER_PLY * depth) ||
         seeLoses)) {
      UnmakeMove(w, B, m, undo);
      continue;
    }
    HashPrefetch(B);
    ss->move = m;
    ss->piece = piece;
    ss->cont = &w.hist.continuation[piece][to];
    EnterChild(ss, gives, irreversible ? 0 : ss->fifty + 1);

    // A check is searched a ply deeper, while the path is not too long.
    if (extension == 0 && gives && ply < 2 * w.Root.GlobalDepth) extension = 1;
    const int newDepth = depth - 1 + extension;

    // Late-move reductions: late quiet moves and losing captures are
    // searched shallower first; one that lands above alpha again at full depth.
    int r = 0;
    if (depth >= 3 && moveCount > 1 + pvNode && (quiet || stage == PickStage::BadNoisy)) {
      r = kReductions[std::min(depth, 63)][std::min(moveCount, 63)];
      if (quiet) {
        r += !improving;
        r += cutNode;
        r -= pvNode;
        if (stage == PickStage::Killer || stage == PickStage::Counter) r--;
        r -= history / LMR_HISTORY_PER_PLY;
      } else {
        r--;
      }
      if (gives) r--;
      r = std::clamp(r, 0, newDepth - 1);
    }

    int v = -INFINITE;
    if (r > 0) {
      v = -AlphaBeta(w, ss + 1, -alpha - 1, -alpha, newDepth - r, true);
      if (v > alpha) v = -AlphaBeta(w, ss + 1, -alpha - 1, -alpha, newDepth, !cutNode);
    } else if (!pvNode || moveCount > 1) {
      v = -AlphaBeta(w, ss + 1, -alpha - 1, -alpha, newDepth, !cutNode);
    }
    if (pvNode && (moveCount == 1 || (v > alpha && v < beta)))
      v = -AlphaBeta(w, ss + 1, -beta, -alpha, newDepth, false);
    UnmakeMove(w, B, m, undo);
    if (w.AbortFlag) return 0;

    if (v > best) {
      best = v;
      if (v > alpha) {
        bestMove = m;
        if (v >= beta) break;
        alpha = v;
      }
    }
    if (m != bestMove) {
      if (quiet && nquiets < 64) quiets[nquiets++] = m;
      else if (!quiet && nnoisy < 32) noisy[nnoisy++] = m;
    }
  }

  // The singular test's node without its one move: only that move is legal.
  if (moveCount == 0) return excluded != NO_MOVE ? alpha : inCheck ? Mated(ply) : DrawScore(w, B);

  if (best >= beta) RewardCutoff(w, ss, bestMove, depth, quiets, nquiets, noisy, nnoisy);

  if (excluded == NO_MOVE) {
    const int type = best >= beta                    ? HASH_LOWER
                     : (pvNode && best > startAlpha) ? HASH_EXACT
                                                     : HASH_UPPER;
    HashUpdate(B, SyzygyScoreToHash(best, ply), bestMove, 8 * depth, type, 0, ply);
  }
  return best;
}

int Quiescence(Worker &w, StackEntry *ss, int alpha, int beta) {
  Board *B = &w.board;
  const int ply = ss->ply;
  const int side = B->side;
  const int inCheck = ss->inCheck;
  const bool pvNode = beta - alpha > 1;

  w.Stats.Qnodes++;
  if (ply > w.SelDepth) w.SelDepth = ply;
  Poll(w, ply);
  if (w.AbortFlag) return 0;
  if (ply >= MAX_PLY - 8) return inCheck ? 0 : Eval(w.eval, B, -INFINITE, INFINITE);
  if (IsDrawn(w, B, ply, ss->fifty, 0)) return DrawScore(w, B);

  const std::optional<HashEntry> entry = HashProbe(B);
  MOVE ttMove = NO_MOVE;
  if (entry) {
    ttMove = entry->move;
    const int ttScore = SyzygyScoreFromHash(entry->score, ply);
    if (!pvNode && BoundCuts(*entry, ttScore, alpha, beta)) return ttScore;
  }

  // Stand pat: in check every evasion must be searched.
  int best = -INFINITE;
  int standPat = NO_SCORE;
  if (!inCheck) {
    best = standPat = Eval(w.eval, B, -INFINITE, INFINITE);
    if (best >= beta) return best;
    alpha = std::max(alpha, best);
  }
  const int startAlpha = alpha;

  MovePicker picker = MovePicker::Quiescence(B, w.hist, ttMove, ss, inCheck);
  MOVE bestMove = NO_MOVE;
  int moveCount = 0;
  for (MOVE m; (m = picker.next()) != NO_MOVE;) {
    // Delta: even winning the victim for nothing leaves the node below alpha.
    if (!inCheck && MovePromote(m) == 0 &&
        standPat + PieceValue100[VictimOf(B, m)] + DELTA_MARGIN <= alpha)
      continue;
    const int from = MoveFrom(m);
    const bool irreversible = IsNoisy(B, m) || IsCastle(m) || TypeAt(B, from) == PAWN;
    const int piece = PieceIndex(B, from);
    const UNDO undo = MakeMove(w, B, m);
    if (InCheck(B, side)) {
      UnmakeMove(w, B, m, undo);
      continue;
    }
    moveCount++;
    HashPrefetch(B);
    ss->move = m;
    ss->piece = piece;
    ss->cont = &w.hist.continuation[piece][MoveTo(m)];
    EnterChild(ss, GivesCheck(B, m), irreversible ? 0 : ss->fifty + 1);
    const int v = -Quiescence(w, ss + 1, -beta, -alpha);
    UnmakeMove(w, B, m, undo);
    if (w.AbortFlag) return 0;
    if (v > best) {
      best = v;
      if (v > alpha) {
        bestMove = m;
        if (v >= beta) break;
        alpha = v;
      }
    }
  }

  if (inCheck && moveCount == 0) return Mated(ply);

  const int type = best >= beta                    ? HASH_LOWER
                   : (pvNode && best > startAlpha) ? HASH_EXACT
                                                   : HASH_UPPER;
  HashUpdate(B, SyzygyScoreToHash(best, ply), bestMove, 1, type, 0, ply);
  return best;
}
