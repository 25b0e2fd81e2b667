// Alpha-beta search, quiescence search and move ordering.
//
// One Search call is one node: it works on the board in place and unmakes
// every move it makes. Depths are eighths of a ply; a child whose remaining
// depth drops to 7 or less is resolved by Quiesce.
#include "search/search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "board/bits.h"
#include "board/board.h"
#include "board/tables.h"
#include "eval/eval.h"
#include "eval/network.h"
#include "moves/attacks.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "pers/pers.h"
#include "search/alphabeta.h"
#include "search/draw.h"
#include "search/frontend.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/node.h"
#include "search/root.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/time.h"
#include "tb/probe.h"
#include "tb/syzygy.h"

namespace {

constexpr int ONE_PLY = 8;
constexpr int NO_BEST = NO_SCORE;  // no move searched yet at a node

// Ordering scores of the filters.
constexpr int ORDER_HASH = 100000;
constexpr int ORDER_GOOD_CAPTURE = 10000;
constexpr int ORDER_KILLER1 = 2000;
constexpr int ORDER_KILLER2 = 1000;
constexpr int ORDER_QUIET = -5000;

// Internal iterative deepening searches two plies shallower, from 3 plies on.
constexpr int IID_REDUCTION = 16;
constexpr int IID_MIN_DEPTH = 23;

// Time and input are polled near the root or with more than 4 plies left.
constexpr int POLL_MIN_DEPTH = 32;

// The pruning steps added for strength act this close to the leaves.
// Futility, static null move, late-move reductions and the quiet-move history
// shipped together: the four steps as one bundle won +67.8 +/- 43.7 Elo,
// LOS 99.9%, 166 games. That figure is the four steps' gains together; no
// step's own share was measured. (An earlier form of the reductions alone:
// +15.6 +/- 40.9 Elo, LOS 77.4%, 200 games; not shipped then.)
constexpr int FUTILITY_MAX_DEPTH = 2 * 8;     // one or two plies left
constexpr int STATIC_NULL_MAX_DEPTH = 3 * 8;  // up to three plies left
constexpr int LMR_MIN_DEPTH = 3 * 8;

// The quiet-move history: a cut-off adds the square of the plies left, each
// quiet move tried before it loses as much, and every update pulls the entry
// back towards zero in proportion to its size, so entries stay within
// +/- QUIET_HISTORY_MAX and old evidence fades.
// Shipped in the bundle of four steps above (+67.8 +/- 43.7 Elo for the four).
constexpr int QUIET_HISTORY_MAX = 16384;
constexpr int QUIET_HISTORY_BONUS_MAX = 400;
constexpr int QUIET_HISTORY_ORDER_SHIFT = 3;  // +/- 2048: quiet moves stay below killers
constexpr int QUIET_HISTORY_PER_EIGHTH = 2048;  // history worth an eighth of a ply of reduction
constexpr int MAX_TRIED_QUIET = 64;

// Late-move reductions in eighths of a ply, by plies left and move number:
// they grow with the logarithm of both, up to person.lmr_max_plies.
// Measured: a cap of 3 plies instead of 2, -73.5 +/- 82.9 Elo, LOS 3.9%,
// 48 games; the shipped files keep 2. Reducing from the third move on
// (person.lmr_moves 2) with the main-line reductions: -26.1 +/- 62.1 Elo,
// LOS 20.3%, 80 games; the shipped files keep 3.
const auto kLmrTable = [] {
  std::array<std::array<int8_t, 64>, 64> t{};
  for (int d = 1; d < 64; ++d)
    for (int m = 1; m < 64; ++m)
      t[d][m] = static_cast<int8_t>(std::min(
          64.0, 8.0 * (0.25 + std::log(static_cast<double>(d)) * std::log(static_cast<double>(m)) / 3.0)));
  return t;
}();

// Skill levels at or below which a feature is off.
constexpr int SKILL_NO_IID = 8;        // and no adaptive null-move reduction
constexpr int SKILL_NO_PAWNPUSH = 7;
constexpr int SKILL_NO_DELTA = 6;
constexpr int SKILL_NO_NULL = 4;       // also recapture extension, history, capture gains
constexpr int SKILL_NO_GOOD_CAPTURE = 3;
constexpr int SKILL_NO_HASH_MOVE = 2;  // also killers and the check extension

inline int TypeOn(const Board *B, int square) { return std::abs(B->Squares[square]); }

// What a capture wins by the coarse piece values, for when the exchange
// evaluation is off or the move captures nothing.
inline int CoarseGain(int promoted, int victim, int mover) {
  return PieceValue100[promoted] + PieceValue100[victim] - PieceValue10[mover];
}

inline int KillerBonus(const Worker &w, MOVE m, int ply) {
  if (m == w.Order.Killer1[ply]) return ORDER_KILLER1;
  if (m == w.Order.Killer2[ply]) return ORDER_KILLER2;
  return 0;
}


// Looking at the input is a system call; at full skill the personality may
// space the looks away from the root by a number of nodes. The clock is
// still read at every poll, so time and node limits stay exact.
// Measured, every 2048 nodes: about 15% less time per node (one select call
// per 18 nodes otherwise); +47.9 +/- 45.7 Elo, LOS 98.0%, 146 games, and with
// the learnt weights and main-line reductions 115-83-102 over 300 games,
// +37.2 +/- 32.1 Elo, LOS 98.9%; shipped.
uint64_t LastInputPoll = 0;
bool InputDue(const Worker &w, int ply) {
  if (ply == 0 || !PERSON_ON(input_poll_nodes)) return true;
  // The node count starts again from zero with each search.
  if (w.Stats.Nodecount >= LastInputPoll &&
      w.Stats.Nodecount - LastInputPoll < static_cast<uint64_t>(person.input_poll_nodes))
    return false;
  LastInputPoll = w.Stats.Nodecount;
  return true;
}

inline void UpdateQuietHistory(int &entry, int bonus) {
  entry += bonus - entry * std::abs(bonus) / QUIET_HISTORY_MAX;
}

// What a quiet cut-off with `depth` left is worth to the records.
inline int CutoffBonus(int depth) {
  const int plies = depth / ONE_PLY;
  return std::min(plies * plies + 1, QUIET_HISTORY_BONUS_MAX);
}

// A quiet move cut off at a node with `depth` left: it gains, the quiet moves
// searched before it there lose.
void RewardQuietCutoff(Worker &w, int side, MOVE m, int depth, const MOVE *tried, int ntried) {
  const int bonus = CutoffBonus(depth);
  UpdateQuietHistory(w.QuietHistory[side][MoveFrom(m)][MoveTo(m)], bonus);
  for (int k = 0; k < ntried; k++)
    UpdateQuietHistory(w.QuietHistory[side][MoveFrom(tried[k])][MoveTo(tried[k])], -bonus);
}

inline void CountCutoff(Worker &w, int ply, int legal) {
  if (legal == 1) {
    w.Stats.BestFirst++;
    w.Stats.BestFirstPly[ply]++;
  }
  w.Stats.SortNodes++;
  w.Stats.SortNodesPly[ply]++;
}

}  // namespace

bool ProbeEndgameTables(Worker &w, Board *B, int depth, int ply, int fifty, int *score) {
  if (fifty == 0 && SyzygyLargest > 0 && B->castle == 0) {
    const int men = std::popcount(B->All);
    const int limit = std::min(SyzygyProbeLimit, SyzygyLargest);
    if (men <= limit && (depth >= 8 * SyzygyProbeDepth || men < limit)) {
      w.Stats.TBProbes++;
      int wdl = 0;
      if (ProbeSyzygyWDL(B, &wdl)) {
        w.Stats.TBHits++;
        *score = SyzygyScore(wdl, ply, SyzygyRule50);
        HashUpdate(B, SyzygyScoreToHash(*score, ply), NO_MOVE, depth, HASH_EXACT, 0, ply);
        return true;
      }
    }
  }
  if (TBON && ProbeEGTB(B, score, ply)) {
    HashUpdate(B, *score, NO_MOVE, depth, HASH_EXACT, 0, ply);
    return true;
  }
  return false;
}

int Search(Worker &w, Board *B, int alpha, int beta, int depth, int ply, int incheck, int fifty,
           int nullok, MOVE lastmove) {
  // Below the root the shipped personality searches with its own search.
  if (ply > 0 && PERSON_ON(use_alphabeta))
    return EnterAlphaBeta(w, alpha, beta, depth, ply, incheck, fifty, lastmove);
  // Entry
  w.Stats.Nodecount++;
  if (ply > w.SelDepth) w.SelDepth = ply;
  w.BestMoveRet = NO_MOVE;
  // The per-ply tables end here: the deepest node is scored statically.
  if (ply >= MAX_PLY - 1) return Eval(w.eval, B, alpha, beta);
  w.IsCap[ply] = 0;
  int best = NO_BEST;
  MOVE bestmove = NO_MOVE;
  MOVE hashmove = NO_MOVE;
  int threat = 0;
  const int side = B->side;

  // Draw test
  if (nullok && ply > 0 && IsDrawn(w, B, ply, fifty, 1)) return DrawScore(w, B);

  // Endgame tables: a hit ends the node with a table score.
  if (ply > 0) {
    int tbscore = 0;
    if (ProbeEndgameTables(w, B, depth, ply, fifty, &tbscore)) return tbscore;
    w.Root.TBHit = 0;
  }

  // Transposition table
  const std::optional<HashEntry> entry = HashProbe(B);
  if (person.use_hash && entry) {
    hashmove = entry->move;
    if (ply > 0 &&
        (entry->depth >= depth || (entry->type == HASH_EXACT && entry->score > MATE_BOUND))) {
      const int score = SyzygyScoreFromHash(entry->score, ply);
      switch (entry->type) {
        case HASH_EXACT:
          return score;
        case HASH_LOWER:
          if (score >= beta) return score;
          if (score > alpha) alpha = score;
          break;
        case HASH_UPPER:
          if (score <= alpha) return score;
          if (score < beta) beta = score;
          break;
        case HASH_THREAT:
          nullok = 0;
          break;
      }
    }
  }

  // Static evaluation for the pruning steps, only where one of them could
  // act at this node.
  const bool pvnode = beta - alpha > 1;
  const bool prunable = !pvnode && !incheck && ply > 0 &&
                        alpha > -MATE_BOUND && beta < MATE_BOUND;
  const bool nullTry = person.use_null && ply >= 2 && nullok && !incheck && Skill > SKILL_NO_NULL;
  const bool wantStatic =
      prunable && ((PERSON_ON(use_static_null) && depth <= STATIC_NULL_MAX_DEPTH) ||
                   (PERSON_ON(use_futility) && depth <= FUTILITY_MAX_DEPTH));
  const int staticEval = wantStatic ? Eval(w.eval, B, alpha, beta) : 0;

  // Static null move: so far above beta with little depth left that the
  // opponent's quiet replies will not bring it back.
  // Shipped in the bundle of four steps (+67.8 +/- 43.7 Elo for the four, see
  // FUTILITY_MAX_DEPTH).
  if (prunable && PERSON_ON(use_static_null) && depth <= STATIC_NULL_MAX_DEPTH &&
      staticEval - person.futility_margin * (depth / ONE_PLY) >= beta)
    return staticEval;

  // Null move: give the opponent a free move; if we still reach beta, the
  // node is not worth a full search. The key stays, the side picks the table.
  // No man moves, so the network's accumulator of this position serves the
  // child as it is (it holds both sides' views): nothing is pushed.
  // Without the verification search the null move lost -92.8 +/- 84.3 Elo
  // over 46 games.
  if (nullTry) {
    const int R = NullOK(B, depth);
    if (R != 0) {
      const int savedep = B->ep;
      B->ep = -1;
      B->side ^= 1;
      const int dnull = depth - (R + ONE_PLY);
      int v;
      if (dnull < ONE_PLY)
        v = -Quiesce(w, B, -beta, -beta + 1, ply + 1, 0, 0);
      else
        v = -Search(w, B, -beta, -beta + 1, dnull, ply + 1, 0, 0, 0, NO_MOVE);
      B->side ^= 1;

      // Verification: the real position, same side to move, reduced depth.
      MOVE refutation = NO_MOVE;
      if (person.use_verification && v >= beta && dnull >= ONE_PLY) {
        v = Search(w, B, beta - 1, beta, dnull, ply + 1, 0, fifty, 0, lastmove);
        refutation = w.BestMoveRet;
      }
      B->ep = savedep;

      if (v < -MATE_BOUND && Skill == SKILL_FULL) threat = 1;
      if (v >= beta) {
        HashUpdate(B, SyzygyScoreToHash(v, ply), refutation, depth - R, HASH_LOWER, 0, ply);
        w.BestMoveRet = refutation;
        return v;
      }
    }
  }

  // Internal iterative deepening: find a move to try first.
  if (person.use_iid && hashmove == NO_MOVE && nullok && depth > IID_MIN_DEPTH &&
      Skill > SKILL_NO_IID) {
    const int v = Search(w, B, alpha, beta, depth - IID_REDUCTION, ply, incheck, 0, 1, lastmove);
    if (v <= alpha)
      Search(w, B, -INFINITY_SCORE, alpha + 1, depth - IID_REDUCTION, ply, incheck, 0, 1, lastmove);
    hashmove = w.BestMoveRet;
  }

  // Moves
  MOVE list[MAX_MOVES];
  MoveScore entries[MAX_MOVES];
  MOVE *end = incheck ? GenerateCheckEvasions(B, side, list, incheck)
                      : GenerateMoves(B, side, list);
  const int n = FilterMovelist(w, list, end, B, entries, ply, hashmove, incheck);
  w.BestMoveRet = NO_MOVE;
  if (n == 0) return DrawScore(w, B);

  // Extensions common to all moves
  int base = 0;
  if (threat) {
    base = person.cmthreat_extend;
    w.Stats.ThreatExtensions++;
  }
  if (n == 1) {
    base += person.onereply_extend;
    w.Stats.OneReplyExtensions++;
  }

  // Razoring reference: the lazy score of the node, for the side to move.
  const bool razoring = person.use_razoring && !incheck && !threat && ply >= 2;
  int lazy = 0;
  if (razoring) {
    lazy = LazyEval(w.eval, B);
    if (side == BLACK) lazy = -lazy;
  }

  // Far beyond the iteration depth the extensions count half.
  const bool halve = ply > w.Root.GlobalDepth + std::max(person.max_extend, w.Root.GlobalDepth);
  const bool topply = ply == 0 && depth == ONE_PLY * w.Root.GlobalDepth;
  const bool lmr = PERSON_ON(use_lmr) && !incheck && (!pvnode || PERSON_ON(use_pv_lmr)) &&
                   ply > 0 && depth >= LMR_MIN_DEPTH;
  const bool futile = prunable && PERSON_ON(use_futility) && depth <= FUTILITY_MAX_DEPTH &&
                      staticEval + person.futility_margin * (depth / ONE_PLY) <= alpha;
  const bool late = futile || lmr;  // any step that treats quiet moves apart
  const bool quietHistory = PERSON_ON(use_quiet_history);
  MOVE triedQuiet[MAX_TRIED_QUIET];
  int ntriedQuiet = 0;

  int legal = 0;
  bool pv = false;
  for (int i = 0; i < n; i++) {
    SortFrom(entries, i, n);
    const MOVE m = entries[i].move;
    // The root searches only the moves its front end and its lines leave it.
    if (ply == 0 && w.RootFilter && !RootMoveAllowed(w, m)) continue;
    if (topply) w.Root.TopPlyMoveno = i;
    const int from = MoveFrom(m), to = MoveTo(m);
    const int mover = TypeOn(B, from);
    const int victim = TypeOn(B, to);

    const UNDO undo = MakeMove(w, B, m);
    if (!incheck && InCheck(B, side)) {
      UnmakeMove(w, B, m, undo);
      continue;
    }
    legal++;
    if (topply && w.HelperThread == 0) Front.root_move(m, legal);
    HashPrefetch(B);
    const int gc = GivesCheck(B, m);

    // Mate: no need to look further.
    if (gc && InCM(B, gc)) {
      UnmakeMove(w, B, m, undo);
      if (ply > 0 || w.HelperThread == 0) HashUpdate(B, CMSCORE - ply, m, depth, HASH_EXACT, 0, ply);
      w.BestMoveRet = m;
      CountCutoff(w, ply, legal);
      if (ply == 0 && w.HelperThread == 0 && Front.mode().post) PrintThinking(w, CMSCORE, B);
      return CMSCORE - ply;
    }

    w.IsCap[ply] = (victim != EMPTY || IsEnPassant(m)) ? 1 : 0;
    const int newfifty = (IsCastle(m) || w.IsCap[ply] || mover == PAWN) ? 0 : fifty + 1;

    // Extensions of this move
    int ext = base;
    if (gc && Skill > SKILL_NO_HASH_MOVE) {
      ext += person.check_extend;
      w.Stats.CheckExtensions++;
      if (gc != mover) {
        ext += person.revcheck_extend;
        w.Stats.RevCheckExtensions++;
      }
    }
    if (ply > 0 && w.IsCap[ply - 1] && lastmove != NO_MOVE && to == MoveTo(lastmove) &&
        PieceValue[victim] == PieceValue[mover] && Skill > SKILL_NO_NULL) {
      ext += person.recap_extend;
      w.Stats.RecapExtensions++;
    }
    if (mover == PAWN && (to < 16 || to > 47) && Skill > SKILL_NO_PAWNPUSH) {
      ext += person.pawnpush_extend;
      w.Stats.PawnPushExtensions++;
    }
    if (halve) ext /= 2;
    ext = std::min(ext, ONE_PLY);
    int newdepth = depth + ext - ONE_PLY;

    // Razoring: quiet late moves far below alpha lose depth.
    if (razoring && !gc && !w.IsCap[ply] && MovePromote(m) == 0 && alpha >= -MATE_BOUND &&
        alpha <= MATE_BOUND && legal > person.avoid_raz_num && newdepth >= ONE_PLY) {
      const int margin = newdepth * newdepth * person.razor_scale / 10;
      const int gap = alpha - (lazy + margin + person.razor_margin);
      if (gap > 0) {
        newdepth -= gap > person.razor_harsh ? ONE_PLY : gap * ONE_PLY / person.razor_harsh;
        w.Stats.RazorCuts++;
      }
    }

    const bool quiet = late && !gc && !w.IsCap[ply] && MovePromote(m) == 0 && ext == 0 &&
                       m != w.Order.Killer1[ply] && m != w.Order.Killer2[ply];

    // Futility: with one or two plies left and the node far below alpha, a
    // quiet move will not lift it.
    // Shipped in the bundle of four steps (+67.8 +/- 43.7 Elo for the four, see
    // FUTILITY_MAX_DEPTH).
    if (futile && quiet && legal > 1) {
      UnmakeMove(w, B, m, undo);
      best = std::max(best, staticEval + person.futility_margin * (depth / ONE_PLY));
      continue;
    }

    // Late-move reductions: off the main line, quiet moves late in the list
    // are first searched shallower; one that lands above alpha is searched
    // again at full depth.
    // Shipped in the bundle of four steps (+67.8 +/- 43.7 Elo for the four, see
    // FUTILITY_MAX_DEPTH).
    int reduce = 0;
    if (lmr && quiet && legal > person.lmr_moves && newdepth > ONE_PLY) {
      reduce = std::min<int>(kLmrTable[std::min(depth / ONE_PLY, 63)][std::min(legal, 63)],
                             person.lmr_max_plies * ONE_PLY);
      // On the main line a ply less. Measured: 22% fewer nodes to 9 plies,
      // 115-85-100 over 300 games, +34.9 +/- 32.3 Elo, LOS 98.3%; shipped.
      if (pvnode) reduce = std::max(0, reduce - ONE_PLY);
      // A move with a good record is reduced less, one with a bad record more.
      if (quietHistory)
        reduce = std::max(0, reduce - w.QuietHistory[side][from][to] / QUIET_HISTORY_PER_EIGHTH);
      reduce = std::min(reduce, newdepth - ONE_PLY);
    }

    // Child search: the first legal move with the full window, the rest with
    // a null window and a re-search when they land inside.
    int v;
    if (newdepth < ONE_PLY && ply == 0 && PERSON_ON(use_alphabeta)) {
      v = -EnterQuiescence(w, -beta, -alpha, ply + 1, gc, newfifty, m);
    } else if (newdepth < ONE_PLY) {
      v = -Quiesce(w, B, -beta, -alpha, ply + 1, newfifty, gc);
    } else if (legal == 1) {
      v = -Search(w, B, -beta, -alpha, newdepth, ply + 1, gc, newfifty, nullok, m);
    } else {
      v = -Search(w, B, -alpha - 1, -alpha, newdepth - reduce, ply + 1, gc, newfifty, nullok, m);
      if (reduce && v > alpha && w.AbortFlag == 0)
        v = -Search(w, B, -alpha - 1, -alpha, newdepth, ply + 1, gc, newfifty, nullok, m);
      if (v > alpha && v < beta && w.AbortFlag == 0)
        v = -Search(w, B, -beta, -v, newdepth, ply + 1, gc, newfifty, nullok, m);
    }
    UnmakeMove(w, B, m, undo);
    if (w.AbortFlag) break;

    if (v > best) {
      best = v;
      bestmove = m;
      if (v > alpha) {
        IncreaseCounts(w, entries[i], ply);
        if (v >= beta) {
          w.BestMoveRet = m;
          CountCutoff(w, ply, legal);
          if (quietHistory && !w.IsCap[ply] && MovePromote(m) == 0)
            RewardQuietCutoff(w, side, m, depth, triedQuiet, ntriedQuiet);
          HashUpdate(B, SyzygyScoreToHash(v, ply), m, depth, HASH_LOWER, threat, ply);
          return v;
        }
        if (topply && w.HelperThread == 0 && Front.mode().post) {
          HashUpdate(B, SyzygyScoreToHash(v, ply), m, depth, HASH_EXACT, threat, 0);
          HashProbe(B);
          PrintThinking(w, v, B);
        }
        alpha = v;
        pv = true;
      } else if (topply && w.HelperThread == 0 && legal == 1 && Front.mode().post) {
        HashUpdate(B, SyzygyScoreToHash(v, ply), m, depth, HASH_UPPER, threat, 0);
        HashProbe(B);
        PrintThinking(w, v, B);
      }
    }

    if (quietHistory && !w.IsCap[ply] && MovePromote(m) == 0 && ntriedQuiet < MAX_TRIED_QUIET)
      triedQuiet[ntriedQuiet++] = m;

    // Time and input. A helper only listens for the main thread's word.
    if (w.HelperThread != 0) {
      if (HelperMustStop(w)) {
        w.AbortFlag = 1;
        break;
      }
    } else if (w.AbortFlag == 0 && (w.Root.GlobalDepth > Params.depth || PonderState == PONDER_ON) &&
        (ply <= 1 || depth > POLL_MIN_DEPTH)) {
      if (PonderState != PONDER_ON && !Front.mode().analysis) w.AbortFlag = CheckTime(ply, v);
      if (w.AbortFlag == 0 && InputDue(w, ply)) w.AbortFlag = CheckUserInput();
      if (w.AbortFlag) break;
    }
  }

  // Stalemate: mates were caught one ply earlier.
  if (legal == 0) {
    best = DrawScore(w, B);
    bestmove = NO_MOVE;
  }

  // Store. The root's entry names the move to play: only the main thread's.
  if (!w.AbortFlag && (ply > 0 || w.HelperThread == 0)) {
    if (pv)
      HashUpdate(B, SyzygyScoreToHash(best, ply), bestmove, depth, HASH_EXACT, threat, ply);
    else if (ply > 0)
      HashUpdate(B, SyzygyScoreToHash(best, ply), bestmove, depth, HASH_UPPER, threat, ply);
  }

  if (w.AbortFlag && topply && w.HelperThread == 0 && best > NO_BEST) PrintThinking(w, best, B);

  w.BestMoveRet = bestmove;
  return best;
}

int Quiesce(Worker &w, Board *B, int alpha, int beta, int ply, int fifty, int incheck) {
  w.Stats.Qnodes++;
  if (ply > w.SelDepth) w.SelDepth = ply;
  if (ply >= MAX_PLY - 1) return Eval(w.eval, B, NO_SCORE, beta);
  MOVE bestmove = NO_MOVE;
  MOVE hashmove = NO_MOVE;
  bool pv = false;
  const int side = B->side;

  if (IsDrawn(w, B, ply, fifty, 0)) return DrawScore(w, B);

  // Stand pat: in check every evasion must be searched.
  int best = incheck ? NO_BEST : Eval(w.eval, B, NO_SCORE, beta);
  if (Skill < SKILL_FULL) best += RandomBelow(5 * (SKILL_FULL - Skill));
  if (best > alpha) {
    if (best >= beta) return best;
    alpha = best;
  }

  // Table, at any depth
  const std::optional<HashEntry> entry = HashProbe(B);
  if (person.use_hash && entry) {
    hashmove = entry->move;
    const int score = SyzygyScoreFromHash(entry->score, ply);
    switch (entry->type) {
      case HASH_EXACT:
        return score;
      case HASH_UPPER:
        if (score <= alpha) return score;
        if (score < beta) beta = score;
        break;
      case HASH_LOWER:
        if (score >= beta) return score;
        if (score > alpha) alpha = score;
        break;
      default:
        break;
    }
  }

  if (ply - w.Root.GlobalDepth > person.max_qui) return incheck ? Eval(w.eval, B, NO_SCORE, beta) : best;

  // Moves: evasions when in check, else captures and promotions.
  MOVE list[MAX_MOVES];
  MoveScore entries[MAX_MOVES];
  int n;
  if (incheck) {
    MOVE *end = GenerateCheckEvasions(B, side, list, incheck);
    n = FilterMovelist(w, list, end, B, entries, ply, hashmove, incheck);
  } else {
    MOVE *end = GenerateCaptures(B, side, list);
    end = GeneratePromotions(B, side, end);
    n = FilterMovelistQui(w, list, end, B, entries, ply, alpha - best, hashmove);
  }

  for (int i = 0; i < n; i++) {
    SortFrom(entries, i, n);
    const MOVE m = entries[i].move;
    const int newfifty =
        (IsCastle(m) || B->Squares[MoveTo(m)] != EMPTY || TypeOn(B, MoveFrom(m)) == PAWN)
            ? 0
            : fifty + 1;

    const UNDO undo = MakeMove(w, B, m);
    if (!incheck && InCheck(B, side)) {
      UnmakeMove(w, B, m, undo);
      continue;
    }
    HashPrefetch(B);
    const int gc = GivesCheck(B, m);
    if (gc && InCM(B, gc)) {
      UnmakeMove(w, B, m, undo);
      if (QStore) HashUpdate(B, CMSCORE - ply, m, 1, HASH_EXACT, 0, ply);
      return CMSCORE - ply;
    }
    // Deeper quiescence plies stand pat even when in check.
    const int v = -Quiesce(w, B, -beta, -alpha, ply + 1, newfifty, 0);
    UnmakeMove(w, B, m, undo);

    if (v > best) {
      best = v;
      bestmove = m;
      if (v > alpha) {
        IncreaseCounts(w, entries[i], ply);
        if (v >= beta) {
          if (QStore) HashUpdate(B, SyzygyScoreToHash(best, ply), m, 1, HASH_LOWER, 0, ply);
          return best;
        }
        alpha = best;
        pv = true;
      }
    }
  }

  if (QStoreAll)
    HashUpdate(B, SyzygyScoreToHash(best, ply), bestmove, 1, pv ? HASH_EXACT : HASH_UPPER, 0, ply);
  return best;
}

int NullOK(Board *B, int depth) {
  const int fallback = depth <= person.ignore_zugzwang ? ONE_PLY : 0;
  const bool white = B->side == WHITE;
  if ((white ? B->WhiteMaterial : B->BlackMaterial) < person.avoid_null_mat) return fallback;
  if (Count(white ? B->WhitePieces : B->BlackPieces) < person.avoid_null_pieces) return fallback;
  if (Skill > SKILL_NO_IID) {
    int R = depth > 64 ? 16 : depth / ONE_PLY + ONE_PLY;
    if (depth > ONE_PLY) R += 4;
    return R;
  }
  // Weaker levels reduce less: one eighth of a ply per level.
  return Skill;
}

void SortFrom(MoveScore *list, int start, int end) {
  int top = start;
  int topscore = NO_SCORE;
  for (int j = start; j < end; j++) {
    if (list[j].score > topscore) {
      topscore = list[j].score;
      top = j;
    }
  }
  std::swap(list[start], list[top]);
}

void IncreaseCounts(Worker &w, const MoveScore &entry, int ply) {
  const MOVE m = entry.move;
  w.Order.History[MoveFrom(m)][MoveTo(m)]++;
  if (m != w.Order.Killer1[ply]) {
    w.Order.Killer2[ply] = w.Order.Killer1[ply];
    w.Order.Killer1[ply] = m;
  }
}

int FilterMovelist(Worker &w, MOVE *begin, MOVE *end, Board *B, MoveScore *entries, int ply,
                   MOVE hashmove, int incheck) {
  int count = 0;
  const int side = B->side;
  const bool killers = person.use_killers && Skill > SKILL_NO_HASH_MOVE;
  const bool history = person.use_history && Skill > SKILL_NO_NULL;
  const bool quietHistory = PERSON_ON(use_quiet_history);
  for (MOVE *p = begin; p < end; p++) {
    const MOVE m = *p;
    const int from = MoveFrom(m), to = MoveTo(m);
    const int mover = TypeOn(B, from);
    const int victim = IsEnPassant(m) ? PAWN : TypeOn(B, to);
    const int promoted = PromotePiece[MovePromote(m)];

    if (IsCastle(m) && !IsLegalCastle(B, m)) continue;
    if (incheck) {
      const UNDO undo = DoMove(B, m);
      const bool illegal = InCheck(B, side) != 0;
      UndoMove(B, m, undo);
      if (illegal) continue;
    }

    int score = 0;
    if (m == hashmove && Skill > SKILL_NO_HASH_MOVE) {
      score = ORDER_HASH;
    } else if (victim != EMPTY) {
      if (person.use_see) {
        score = 100 * SEE(B, from, to, promoted);
        if (score >= 0 && Skill > SKILL_NO_GOOD_CAPTURE) score += ORDER_GOOD_CAPTURE;
      } else {
        score = CoarseGain(promoted, victim, mover);
        if (Skill > SKILL_NO_GOOD_CAPTURE) score += ORDER_GOOD_CAPTURE;
      }
    }
    if (killers) score += KillerBonus(w, m, ply);
    if (score == 0) score = ORDER_QUIET;
    if (quietHistory && victim == EMPTY && promoted == 0 && m != hashmove)
      score += w.QuietHistory[side][from][to] >> QUIET_HISTORY_ORDER_SHIFT;
    else if (history)
      score += w.Order.History[from][to];
    if (Skill < SKILL_FULL) score += RandomBelow(8 * (SKILL_FULL - Skill));
    entries[count++] = {m, score};
  }
  return count;
}

int FilterMovelistQui(Worker &w, MOVE *begin, MOVE *end, Board *B, MoveScore *entries, int ply,
                      int need, MOVE hashmove) {
  int count = 0;
  const int side = B->side;
  const bool delta = person.use_delta && Skill > SKILL_NO_DELTA;
  const bool killers = person.use_killers && Skill > SKILL_NO_GOOD_CAPTURE;
  // Lazy score before any move, mover's view: the reference of the second
  // delta test, computed when that test first needs it.
  bool haveLazyBefore = false;
  int lazyBefore = 0;
  for (MOVE *p = begin; p < end; p++) {
    const MOVE m = *p;
    const int from = MoveFrom(m), to = MoveTo(m);
    const int mover = TypeOn(B, from);
    const int victim = IsEnPassant(m) ? PAWN : TypeOn(B, to);
    const int promoted = PromotePiece[MovePromote(m)];

    int gain = (person.use_see && victim != EMPTY) ? 100 * SEE(B, from, to, promoted)
                                                   : CoarseGain(promoted, victim, mover);
    if (gain < -person.queen_score) continue;
    if (Skill <= SKILL_NO_NULL) gain += RandomBelow(300) - 100;
    if (delta && m != hashmove && gain + person.delta_level + person.bishop_score < need) {
      w.Stats.DeltaCuts++;
      continue;
    }
    if (gain < 0) {
      w.Stats.SEECuts++;
      continue;
    }

    int score = m == hashmove ? ORDER_HASH : 0;
    // Second delta test: the material the move really changes, by the lazy
    // evaluation, still leaves the node short of alpha with margin to spare.
    // The list is in generation order, so the rest is dropped with it.
    if (delta && gain + score + person.delta_level < need) {
      if (!haveLazyBefore) {
        lazyBefore = side == WHITE ? LazyEval(w.eval, B) : -LazyEval(w.eval, B);
        haveLazyBefore = true;
      }
      const UNDO undo = DoMove(B, m);
      const int lazyAfter = side == WHITE ? LazyEval(w.eval, B) : -LazyEval(w.eval, B);
      UndoMove(B, m, undo);
      if (lazyAfter - lazyBefore + person.delta_level < need) {
        w.Stats.DeltaCuts++;
        break;
      }
    }
    if (Skill > SKILL_NO_NULL) score += gain;
    if (killers) score += KillerBonus(w, m, ply);
    if (Skill < SKILL_FULL) score += RandomBelow(4 * (SKILL_FULL - Skill));
    entries[count++] = {m, score};
  }
  return count;
}
