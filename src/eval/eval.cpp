#include "eval/eval.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/tables.h"
#include "eval/control.h"
#include "eval/passed.h"
#include "eval/pawns.h"
#include "pers/pers.h"
#include "tb/probe.h"

thread_local constinit BITBOARD PassedMask = 0;

namespace {

// The Skill and personality that the weights in force were chosen for.
int TermsSkill = -1;
unsigned TermsVersion = 0;

// The weights as they were fixed before the personality could set them: the
// defaults of the person.w_* rows.
#define FIXED_NO_ROW(...)
#define FIXED_TERM(f, def, ...) def,
const EvalTerms kFixedTerms = {PERSON_ADDED_ROWS(FIXED_NO_ROW, FIXED_TERM)};
#undef FIXED_NO_ROW
#undef FIXED_TERM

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

}  // namespace

EvalTerms Terms = kFixedTerms;

void UseEvalTerms() {
  // Until a personality is set, `person` holds no weights at all.
  const EvalTerms &want = Skill == 10 && PersonalityVersion > 0 ? person.terms : kFixedTerms;
  TermsSkill = Skill;
  TermsVersion = PersonalityVersion;
  if (std::memcmp(&Terms, &want, sizeof Terms) == 0) return;
  Terms = want;
  ClearPawnCache();
}

int Eval(Board *b, int alpha, int beta) {
  ++Stats.Evalcount;
  if (b->side == WHITE) return EvalMain(b, alpha, beta);
  return -EvalMain(b, -beta, -alpha);
}

int EvalMain(Board *b, int alpha, int beta) {
  if (Skill != TermsSkill || PersonalityVersion != TermsVersion) UseEvalTerms();
  // Bare kings or a lone minor piece: a draw, valued for the side to move
  // at the root of the search (the game position), in White's view.
  const int total = b->WhiteMaterial + b->BlackMaterial;
  if (total == 0 || (total == LONE_MINOR_POINTS && !(b->WhitePawns | b->BlackPawns)))
    return Current_Board.side == WHITE ? person.draw_score : -person.draw_score;

  // A decided result only counts as a cut here; the score still gets built.
  const int won = IsWonGame(b);
  if (person.use_eval_sc && won &&
      (won > beta + person.eval_futility || won < alpha - person.eval_futility))
    ++Stats.EvalCuts;

  // Lazy exit: far enough outside the window, material decides.
  int score = won + LazyEval(b);
  if (person.use_eval_sc &&
      (score > beta + person.eval_futility || score < alpha - person.eval_futility)) {
    ++Stats.EvalCuts;
    return score;
  }

  score += my_eval(b);

  if (!b->WhitePawns) score -= NO_PAWNS_PENALTY;
  if (!b->BlackPawns) score += NO_PAWNS_PENALTY;

  if (score > 0 && CannotWin(b->WhiteMaterial, b->WhiteKnights | b->WhiteBishops)) score = 0;
  if (score < 0 && CannotWin(b->BlackMaterial, b->BlackKnights | b->BlackBishops)) score = 0;
  return score;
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

int LazyEval(Board *b) {
  const int wpoints = b->WhiteMaterial;
  const int bpoints = b->BlackMaterial;
  // A set-up position may hold more points than the table covers.
  const int points = wpoints + bpoints;
  b->gamestage = Gamestage[points < 0 ? 0 : points > 255 ? 255 : points];

  // Material by piece counts.
  int score = 100 * (Count(b->WhitePawns) - Count(b->BlackPawns)) +
              person.rook_score * (Count(b->WhiteRooks) - Count(b->BlackRooks)) +
              person.knight_score * (Count(b->WhiteKnights) - Count(b->BlackKnights)) +
              person.bishop_score * (Count(b->WhiteBishops) - Count(b->BlackBishops)) +
              person.queen_score * (Count(b->WhiteQueens) - Count(b->BlackQueens));

  // Passed pawns: in the opening stage none are looked for.
  PassedMask = b->gamestage != 0 ? PassedPawns(b->WhitePawns, b->BlackPawns) : 0;

  // Trade-down: the side ahead in material gains as material comes off.
  if (wpoints != bpoints) {
    const int t = (FULL_MATERIAL - wpoints - bpoints) / 2;
    score += wpoints > bpoints ? t : -t;
  }

  if (PassedMask) score += EvalPassedPawns(b);
  return score;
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
  if (!from_tablebase) score = Eval(&b, -WIDE_WINDOW, WIDE_WINDOW);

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
}
