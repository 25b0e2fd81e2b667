#include "eval/eval.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/bits.h"
#include "board/board.h"
#include "board/tables.h"
#include "eval/control.h"
#include "eval/network.h"
#include "eval/passed.h"
#include "eval/pawns.h"
#include "eval/shared.h"
#include "eval/taper.h"
#include "pers/pers.h"
#include "pers/weights.h"
#include "tb/probe.h"

PhaseWeights PhaseInForce{};

namespace {

// The Skill and personality that the weights in force were chosen for.
int TermsSkill = -1;
unsigned TermsVersion = 0;

// Points of both sides in the starting position: the trade-down term is
// zero there and grows for the side ahead as material comes off.
constexpr int FULL_MATERIAL = 78;
constexpr int NO_PAWNS_PENALTY = 25;
constexpr int LONE_MINOR_POINTS = 3;

// The window Analyse evaluates with: wide enough that no lazy cut happens.
constexpr int WIDE_WINDOW = 100000000;

// A lone minor piece (or nothing) cannot win: its side's winning score is
// void. Three points made of pawns are not affected.
bool CannotWin(int points, BITBOARD minors) {
  return points == 0 || (points == LONE_MINOR_POINTS && minors != 0);
}

int ClampUnwinnable(const Board *b, int score) {
  if (score > 0 && CannotWin(b->WhiteMaterial, b->WhiteKnights | b->WhiteBishops)) return 0;
  if (score < 0 && CannotWin(b->BlackMaterial, b->BlackKnights | b->BlackBishops)) return 0;
  return score;
}

// Bare kings or a lone minor piece: a draw, valued for the side to move in
// es.home (the searching thread's board, or the game's), in White's view.
bool DrawnMaterial(const EvalState &es, const Board *b, int *score) {
  const int total = b->WhiteMaterial + b->BlackMaterial;
  if (total != 0 && (total != LONE_MINOR_POINTS || (b->WhitePawns | b->BlackPawns))) return false;
  *score = es.home->side == WHITE ? person.draw_score : -person.draw_score;
  return true;
}

template <class S>
S Pawnless(const Board *b) {
  using Wt = EvalWeights<S>;
  S score = 0;
  if (!b->WhitePawns) score -= Wt::Scale(NO_PAWNS_PENALTY, Wt::F().pawnless);
  if (!b->BlackPawns) score += Wt::Scale(NO_PAWNS_PENALTY, Wt::F().pawnless);
  return score;
}

// Material, trade-down and passed pawns; see LazyEval.
template <class S>
S LazyScore(EvalState &es, Board *b) {
  using Wt = EvalWeights<S>;
  const auto &P = Wt::P();
  const auto &F = Wt::F();
  const int wpoints = b->WhiteMaterial;
  const int bpoints = b->BlackMaterial;
  // A set-up position may hold more points than the table covers.
  const int points = wpoints + bpoints;
  b->gamestage = Gamestage[points < 0 ? 0 : points > 255 ? 255 : points];

  // Material by piece counts.
  S score = F.pawn_score * (Count(b->WhitePawns) - Count(b->BlackPawns)) +
            P.rook_score * (Count(b->WhiteRooks) - Count(b->BlackRooks)) +
            P.knight_score * (Count(b->WhiteKnights) - Count(b->BlackKnights)) +
            P.bishop_score * (Count(b->WhiteBishops) - Count(b->BlackBishops)) +
            P.queen_score * (Count(b->WhiteQueens) - Count(b->BlackQueens));

  // Passed pawns: in the opening stage none are looked for.
  es.PassedMask = b->gamestage != 0 ? PassedPawns(es, b->WhitePawns, b->BlackPawns) : 0;

  // Trade-down: the side ahead in material gains as material comes off.
  if (wpoints != bpoints) {
    const int t = (FULL_MATERIAL - wpoints - bpoints) / 2;
    score += Wt::Scale(wpoints > bpoints ? t : -t, F.trade_down);
  }

  if (es.PassedMask) score += EvalPassedPawns<S>(b, es.PassedMask);
  return score;
}

// Each side's men in the order of the tables (piece code - 1).
void MenByPiece(const Board *b, BITBOARD *white, BITBOARD *black) {
  const BITBOARD w[PST_PIECES] = {b->WhitePawns,   b->WhiteRooks,  b->WhiteKnights,
                                  b->WhiteBishops, b->WhiteQueens, Mask[b->WhiteKingSquare]};
  const BITBOARD k[PST_PIECES] = {b->BlackPawns,   b->BlackRooks,  b->BlackKnights,
                                  b->BlackBishops, b->BlackQueens, Mask[b->BlackKingSquare]};
  for (int p = 0; p < PST_PIECES; ++p) white[p] = w[p], black[p] = k[p];
}

// The piece-square tables: White's men by their square, Black's by the
// mirror square.
PhaseScore PieceSquares(const Board *b) {
  BITBOARD white[PST_PIECES], black[PST_PIECES];
  MenByPiece(b, white, black);
  PhaseScore score;
  for (int p = 0; p < PST_PIECES; ++p) {
    const PhaseScore *table = PhaseInForce.pst[p];
    for (BITBOARD set = white[p]; set; set &= set - 1) score += table[FirstPiece(set)];
    for (BITBOARD set = black[p]; set; set &= set - 1) score -= table[FirstPiece(set) ^ 56];
  }
  return score;
}

// The tapered evaluation: both phases summed, mixed once. `won` is the
// decided-material score, counted whole in either phase.
int TaperedEval(EvalState &es, Board *b, int alpha, int beta, int won, int *unclamped) {
  const int phase = GamePhase(b);
  const PhaseScore lazy = LazyScore<PhaseScore>(es, b);
  int score = won + MixPhases(lazy, phase);
  if (person.use_eval_sc &&
      (score > beta + person.eval_futility || score < alpha - person.eval_futility)) {
    ++es.stats->EvalCuts;
    if (unclamped) *unclamped = score;
    return score;
  }
  EvalInfo e;
  const PhaseScore sum = lazy + my_eval<PhaseScore>(es, b, e) + PieceSquares(b) + Pawnless<PhaseScore>(b);
  score = won + MixPhases(sum, phase);
  if (unclamped) *unclamped = score;
  return ClampUnwinnable(b, score);
}

// The network's score in White's view, under the same rules for material
// that cannot win or is decisive as the hand-written score.
int NetworkEval(EvalState &es, const Board *b) {
  const int mover = NetworkScore(es, *NetworkActive, *b);
  return ClampUnwinnable(b, IsWonGame(b) + (b->side == WHITE ? mover : -mover));
}

}  // namespace

void UseEvalTerms() {
  UpdateNetworkInForce();
  // Until a personality is set, `person` holds no weights at all.
  const EvalTerms &want = Skill == SKILL_FULL && PersonalityVersion > 0 ? person.terms : FIXED_TERMS;
  TermsSkill = Skill;
  TermsVersion = PersonalityVersion;
  bool changed = std::memcmp(&Terms, &want, sizeof Terms) != 0;
  Terms = want;
  // The tapered weights: the named file's, else those that score as the
  // classic weights in force do.
  if (PERSON_ON(use_phase)) {
    const PhaseWeights next = PHASE_FILE[0] ? PhaseFileWeights : NeutralPhaseWeights(Terms, person);
    if (std::memcmp(&PhaseInForce, &next, sizeof next) != 0) {
      PhaseInForce = next;
      changed = true;
    }
  }
  if (changed) ClearPawnCache();
}

int Eval(EvalState &es, Board *b, int alpha, int beta) {
  ++es.stats->Evalcount;
  if (b->side == WHITE) return EvalMain(es, b, alpha, beta);
  return -EvalMain(es, b, -beta, -alpha);
}

// Inlined into EvalMain: the search's evaluation makes no extra call.
static inline int HandWrittenScore(EvalState &es, Board *b, int alpha, int beta) {
  // A decided result only counts as a cut here; the score still gets built.
  const int won = IsWonGame(b);
  if (person.use_eval_sc && won &&
      (won > beta + person.eval_futility || won < alpha - person.eval_futility))
    ++es.stats->EvalCuts;

  if (PERSON_ON(use_phase)) return TaperedEval(es, b, alpha, beta, won, nullptr);

  // Lazy exit: far enough outside the window, material decides.
  int score = won + LazyEval(es, b);
  if (person.use_eval_sc &&
      (score > beta + person.eval_futility || score < alpha - person.eval_futility)) {
    ++es.stats->EvalCuts;
    return score;
  }

  score += my_eval(es, b);

  if (!b->WhitePawns) score -= NO_PAWNS_PENALTY;
  if (!b->BlackPawns) score += NO_PAWNS_PENALTY;

  return ClampUnwinnable(b, score);
}

// Not inlined into Eval: so the compiler keeps the material score inline in
// the hand-written path, 0.3% fewer instructions over the bench.
__attribute__((noinline)) int EvalMain(EvalState &es, Board *b, int alpha, int beta) {
  if (Skill != TermsSkill || PersonalityVersion != TermsVersion) UseEvalTerms();
  int draw;
  if (DrawnMaterial(es, b, &draw)) return draw;
  if (NetworkActive) [[unlikely]]
    return NetworkEval(es, b);
  return HandWrittenScore(es, b, alpha, beta);
}

int HandWrittenEval(EvalState &es, Board *b, int alpha, int beta) {
  return HandWrittenScore(es, b, alpha, beta);
}

int IsWonGame(const Board *b) {
  if (b->WhiteMaterial > 0 && b->BlackMaterial > 0) return 0;
  if (b->WhiteMaterial == 0) {
    const BITBOARD bishops = b->BlackBishops;
    if (b->BlackQueens || b->BlackRooks || ((bishops & WhiteMask) && (bishops & BlackMask)))
      return -WON_GAME_SCORE;
    return 0;
  }
  const BITBOARD bishops = b->WhiteBishops;
  if (b->WhiteQueens || b->WhiteRooks || ((bishops & WhiteMask) && (bishops & BlackMask)))
    return WON_GAME_SCORE;
  return 0;
}

int LazyEval(EvalState &es, Board *b) { return LazyScore<int>(es, b); }

int GamePhase(const Board *b) {
  const int phase = PHASE_MINOR * Count(b->WhiteKnights | b->WhiteBishops | b->BlackKnights |
                                        b->BlackBishops) +
                    PHASE_ROOK * Count(b->WhiteRooks | b->BlackRooks) +
                    PHASE_QUEEN * Count(b->WhiteQueens | b->BlackQueens);
  return phase < PHASE_MAX ? phase : PHASE_MAX;
}

const PhaseTermsOf<EvalTrace> &TraceUnits() {
  static const PhaseTermsOf<EvalTrace> *units = [] {
    static PhaseTermsOf<EvalTrace> u;
    EvalTrace *field = reinterpret_cast<EvalTrace *>(&u);
    for (int i = 0; i < PHASE_TERM_COUNT; ++i) field[i].c[i] = 1.0f;
    return &u;
  }();
  return *units;
}

void TraceEval(EvalState &es, Board *b, TracedEval *t) {
  if (Skill != TermsSkill || PersonalityVersion != TermsVersion) UseEvalTerms();
  *t = TracedEval{};
  t->phase = GamePhase(b);
  int draw;
  if (DrawnMaterial(es, b, &draw)) {
    t->form = EvalTrace(draw);
    return;
  }
  // Where the weights in force leave a side that cannot win at zero, the
  // score is zero whatever the weights nearby.
  const int won = IsWonGame(b);
  int unclamped = 0;
  if (TaperedEval(es, b, -TRACE_WINDOW, TRACE_WINDOW, won, &unclamped) != unclamped) return;
  EvalInfo e;
  t->form = EvalTrace(won) + LazyScore<EvalTrace>(es, b);
  t->form += my_eval<EvalTrace>(es, b, e);
  t->form += Pawnless<EvalTrace>(b);
  BITBOARD white[PST_PIECES], black[PST_PIECES];
  MenByPiece(b, white, black);
  for (int p = 0; p < PST_PIECES; ++p) {
    for (int colour = 0; colour < 2; ++colour) {
      for (BITBOARD set = colour ? black[p] : white[p]; set; set &= set - 1) {
        if (t->men == MAX_TRACED_MEN) break;
        const int sq = FirstPiece(set);
        t->pst_index[t->men] = static_cast<uint16_t>(64 * p + (colour ? sq ^ 56 : sq));
        t->pst_sign[t->men++] = static_cast<int8_t>(colour ? -1 : 1);
      }
    }
  }
}

void Analyse(Board b) {
  const int wpoints = b.WhiteMaterial;
  const int bpoints = b.BlackMaterial;
  printf("Current Position\n----------------\n\n");
  printf("White Points: %d\n", wpoints);
  printf("Black Points: %d\n", bpoints);
  if (wpoints == bpoints) {
    printf("(Even Sides");
  } else {
    const int diff = std::abs(wpoints - bpoints);
    printf("(%s is Ahead by %d Pt%s", wpoints > bpoints ? "White" : "Black", diff,
           diff > 1 ? "s" : "");
  }
  printf(")\n");

  UseEvalTerms();
  int score = 0;
  const bool from_tablebase = TBON && ProbeEGTB(&b, &score, 0);
  if (!from_tablebase) score = Eval(GameEval, &b, -WIDE_WINDOW, WIDE_WINDOW);

  printf("\nStatic Analysis Score\n");
  if (score == 0) {
    printf("Exactly Even Sides");
  } else {
    // The score is the side to move's: positive means the mover is ahead.
    const bool mover_ahead = score > 0;
    const bool white_ahead = (b.side == WHITE) == mover_ahead;
    printf("%s is Ahead by %.2f Pawns", white_ahead ? "White" : "Black",
           std::abs(score) / 100.0);
  }
  if (from_tablebase) printf("  <TB>");
  printf("\n\n");
  if (NetworkActive && !from_tablebase) {
    // The hand-written score beside the network's, in White's view.
    int hand = 0;
    if (!DrawnMaterial(GameEval, &b, &hand)) hand = HandWrittenEval(GameEval, &b, -WIDE_WINDOW, WIDE_WINDOW);
    printf("Scored by the network: %s\nHand-written evaluation: %+.2f Pawns for White\n\n",
           NetworkInForceName(), hand / 100.0);
  }
}
