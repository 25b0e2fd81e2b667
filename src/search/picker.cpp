// The staged move picker.
#include "search/picker.h"

#include <cstdlib>
#include <utility>

#include "board/tables.h"
#include "moves/attacks.h"
#include "moves/lines.h"
#include "moves/moves.h"

namespace {

constexpr int QUEEN_CODE = 1;             // MovePromote of a queen promotion
// Added to a noisy evasion's score in generateEvasions, which ranks it against quiet evasions
// scored by history sums alone.
constexpr int EVASION_CAPTURE = 1 << 20;  // evasions that capture come before the others

// Coarse values for ordering the victims of captures.
constexpr int VictimOrder[7] = {0, 100, 500, 320, 330, 950, 0};

inline int TypeAt(const Board *b, int sq) { return std::abs(b->Squares[sq]); }

// An en passant capture lands on an empty square, so its victim has to be named here. A promotion
// by a push finds EMPTY and so scores no victim.
inline int VictimOf(const Board *b, MOVE m) { return IsEnPassant(m) ? PAWN : TypeAt(b, MoveTo(m)); }

}  // namespace

// ---------------------------------------------------------------- legality

bool IsPseudoLegal(const Board *b, MOVE m) {
  // Stray bits are refused before the squares are extracted and used as indices. The low 15 bits
  // hold the two squares and, in bits 12-14, the promotion code. A true answer from this function
  // does not say whether the mover's own king is left in check.
  if (m == NO_MOVE || m < 0 || (m & ~(MOVE_CASTLE | MOVE_EP | 0x7fff)) != 0) return false;
  const int from = MoveFrom(m), to = MoveTo(m), code = MovePromote(m);
  const int sign = b->side == WHITE ? 1 : -1;
  // Multiplying by the side's sign makes own men positive and opposing men negative, so the tests
  // below serve both colours.
  const int man = b->Squares[from] * sign;
  if (man <= 0 || from == to) return false;
  // Castling and en passant are rare as stored moves: the generator decides.
  if (IsCastle(m) || IsEnPassant(m)) {
    Board copy = *b;
    MOVE list[MAX_MOVES];
    MOVE *end = GenerateMoves(&copy, copy.side, list);
    for (MOVE *p = list; p < end; p++)
      if (*p == m) return true;
    return false;
  }
  const int target = b->Squares[to] * sign;
  if (target > 0) return false;  // own man
  if (man == PAWN) {
    const int forward = b->side == WHITE ? -8 : 8;
    const int lastRow = b->side == WHITE ? 0 : 7;
    const int startRow = b->side == WHITE ? 6 : 1;
    const bool promotes = (to >> 3) == lastRow;
    // A promotion code must be present exactly when the pawn reaches its last row, and only codes
    // 1 to 4 name a piece.
    if (promotes != (code != 0) || code > 4) return false;
    const BITBOARD attacks = b->side == WHITE ? PawnAttacksWhite[from] : PawnAttacksBlack[from];
    // Past this line the target square is empty, so only pushes remain. White's 52 to 36 passes
    // when 52 >> 3 is row 6 and square 44 is empty; a diagonal step without a victim fails.
    if (target < 0) return (attacks & Mask[to]) != 0;
    if (to == from + forward) return true;
    return to == from + 2 * forward && (from >> 3) == startRow &&
           b->Squares[from + forward] == EMPTY;
  }
  if (code != 0) return false;
  switch (man) {
    case KNIGHT: return (KnightMoves[from] & Mask[to]) != 0;
    case KING: return (KingMoves[from] & Mask[to]) != 0;
    case ROOK: return (RookAttacks(b, from) & Mask[to]) != 0;
    case BISHOP: return (BishopAttacks(b, from) & Mask[to]) != 0;
    case QUEEN: return ((RookAttacks(b, from) | BishopAttacks(b, from)) & Mask[to]) != 0;
    default: return false;
  }
}

// ---------------------------------------------------------------- picker

MovePicker::MovePicker(Board *b, const SearchHistories &h, MOVE tableMove, const StackEntry *ss,
                       int incheck)
    : b_(b),
      h_(h),
      cont1_((ss - 1)->cont),
      cont2_((ss - 2)->cont),
      table_(tableMove),
      killer_{ss->killer[0], ss->killer[1]},
      incheck_(incheck),
      step_(Step::Table) {
  // The constructor reads ss - 1 and ss - 2, so the caller's stack needs two valid entries below
  // ss, even at the root.
  const StackEntry *prev = ss - 1;
  if (prev->move != NO_MOVE) counter_ = h.counter[prev->piece][MoveTo(prev->move)];
  if (table_ != NO_MOVE && !IsPseudoLegal(b, table_)) table_ = NO_MOVE;
  if (table_ != NO_MOVE && IsCastle(table_) && !IsLegalCastle(b, table_)) table_ = NO_MOVE;
}

// The constructor has already checked the table move; here it must also be a capture or queen
// promotion, unless the side is in check, when quiet evasions count too.
MovePicker MovePicker::Quiescence(Board *b, const SearchHistories &h, MOVE tableMove,
                                  const StackEntry *ss, int incheck) {
  MovePicker p(b, h, tableMove, ss, incheck);
  p.quiescence_ = true;
  if (!incheck && p.table_ != NO_MOVE &&
      !(IsNoisy(b, p.table_) &&
        (MovePromote(p.table_) == 0 || MovePromote(p.table_) == QUEEN_CODE)))
    p.table_ = NO_MOVE;
  return p;
}

// Keeps generateQuiet from repeating moves that have stages of their own. A killer or counter move
// passed over because skipQuiets was set is left out as well, and does not come back if a later
// call clears the flag.
bool MovePicker::taken(MOVE m) const {
  if (m == table_) return true;
  if (quiescence_ || incheck_) return false;
  return m == killer_[0] || m == killer_[1] || m == counter_;
}

int MovePicker::quietScore(MOVE m) const {
  const int from = MoveFrom(m), to = MoveTo(m);
  const int piece = PieceIndex(b_, from);
  return h_.quiet[b_->side][from][to] + (*cont1_)[piece][to] + (*cont2_)[piece][to];
}

int MovePicker::noisyScore(MOVE m) const {
  const int to = MoveTo(m);
  const int victim = VictimOf(b_, m);
  // The victim dominates and history adjusts: victims worth 320 and 330 score 5120 and 5280, so
  // capture history must differ by about 2560 to reverse them.
  int score = 16 * VictimOrder[victim] + h_.capture[PieceIndex(b_, MoveFrom(m))][to][victim] / 16;
  if (MovePromote(m) == QUEEN_CODE) score += 16 * VictimOrder[QUEEN];
  return score;
}

void MovePicker::generateNoisy() {
  MOVE *end = GenerateCaptures(b_, b_->side, moves_);
  // Promotions by a push come as one move each; every piece it may become.
  MOVE pushes[8];
  MOVE *pend = GeneratePromotions(b_, b_->side, pushes);
  for (MOVE *p = pushes; p < pend; p++)
    for (int code = 1; code <= 4 && end < moves_ + MAX_MOVES; code++)
      *end++ = (*p & ~(7 << 12)) | (code << 12);
  count_ = 0;
  // Filters in place: count_ never runs ahead of p, so no unread move is overwritten.
  for (MOVE *p = moves_; p < end; p++) {
    if (*p == table_) continue;
    // Quiescence wants no under-promotion at all.
    if (quiescence_ && MovePromote(*p) != 0 && MovePromote(*p) != QUEEN_CODE) continue;
    moves_[count_] = *p;
    scores_[count_++] = noisyScore(*p);
  }
  cur_ = 0;
}

void MovePicker::generateQuiet() {
  MOVE all[MAX_MOVES];
  MOVE *end = GenerateMoves(b_, b_->side, all);
  count_ = 0;
  for (MOVE *p = all; p < end; p++) {
    const MOVE m = *p;
    if (IsNoisy(b_, m) || taken(m)) continue;
    // Castling is tested for legality here because the generator's castling moves are only
    // pseudo-legal.
    if (IsCastle(m) && !IsLegalCastle(b_, m)) continue;
    moves_[count_] = m;
    scores_[count_++] = quietScore(m);
  }
  cur_ = 0;
}

void MovePicker::generateEvasions() {
  MOVE all[MAX_MOVES];
  MOVE *end = GenerateCheckEvasions(b_, b_->side, all, incheck_);
  count_ = 0;
  for (MOVE *p = all; p < end; p++) {
    const MOVE m = *p;
    if (m == table_) continue;
    // The generator gives a king's capture twice: as a king move and as a capture.
    bool seen = false;
    for (int k = 0; k < count_ && !seen; k++) seen = moves_[k] == m;
    if (seen) continue;
    moves_[count_] = m;
    scores_[count_++] = IsNoisy(b_, m) ? EVASION_CAPTURE + noisyScore(m) : quietScore(m);
  }
  cur_ = 0;
}

// One step of a selection sort, so a cut-off after a few moves spares sorting the rest. Scores 5,
// 9, 7 give the 9 first, then the 7. On equal scores the lowest index wins. Callers must ensure
// cur_ < count_.
MOVE MovePicker::selectBest() {
  int top = cur_;
  for (int k = cur_ + 1; k < count_; k++)
    if (scores_[k] > scores_[top]) top = k;
  std::swap(moves_[cur_], moves_[top]);
  std::swap(scores_[cur_], scores_[top]);
  return moves_[cur_++];
}

// Each call resumes at step_; a stage with nothing to give breaks out of the switch and the loop
// enters the next one. In check the path is table move, then evasions, and skipQuiets has no
// effect there.
MOVE MovePicker::next(bool skipQuiets) {
  for (;;) {
    switch (step_) {
      case Step::Table:
        step_ = incheck_ ? Step::GenEvasions : Step::GenNoisy;
        if (table_ != NO_MOVE) {
          yielded_ = PickStage::TableMove;
          return table_;
        }
        break;

      case Step::GenNoisy:
        generateNoisy();
        step_ = Step::GoodNoisy;
        break;

      case Step::GoodNoisy:
        while (cur_ < count_) {
          const MOVE m = selectBest();
          const int code = MovePromote(m);
          const bool underPromotion = code != 0 && code != QUEEN_CODE;
          // An even exchange, SEE 0, still counts as good. Under-promotions are put off without
          // asking SEE.
          if (underPromotion ||
              (!IsEnPassant(m) && SEE(b_, MoveFrom(m), MoveTo(m), PromotePiece[code]) < 0)) {
            // Set aside in a separate array because generateQuiet reuses moves_ and scores_. They
            // arrive best first, so BadNoisy needs no sorting.
            if (!quiescence_) bad_[nbad_++] = m;
            continue;
          }
          yielded_ = PickStage::GoodNoisy;
          return m;
        }
        step_ = quiescence_ ? Step::Done : Step::Killer1;
        break;

      case Step::Killer1:
      case Step::Killer2: {
        const int k = step_ == Step::Killer1 ? 0 : 1;
        step_ = step_ == Step::Killer1 ? Step::Killer2 : Step::Counter;
        const MOVE m = killer_[k];
        if (skipQuiets || m == NO_MOVE || m == table_ || (k == 1 && m == killer_[0])) break;
        // A killer was stored at another node, so it may not fit this board; a noisy one has
        // already been handled by the capture stages.
        if (!IsPseudoLegal(b_, m) || IsNoisy(b_, m)) break;
        if (IsCastle(m) && !IsLegalCastle(b_, m)) break;
        yielded_ = PickStage::Killer;
        return m;
      }

      case Step::Counter: {
        step_ = Step::GenQuiet;
        const MOVE m = counter_;
        if (skipQuiets || m == NO_MOVE || m == table_ || m == killer_[0] || m == killer_[1]) break;
        if (!IsPseudoLegal(b_, m) || IsNoisy(b_, m)) break;
        if (IsCastle(m) && !IsLegalCastle(b_, m)) break;
        yielded_ = PickStage::Counter;
        return m;
      }

      case Step::GenQuiet:
        if (skipQuiets) {
          step_ = Step::BadNoisy;
          break;
        }
        generateQuiet();
        step_ = Step::Quiet;
        break;

      case Step::Quiet:
        // The flag is read on every call, so a caller can set it midway and drop the remaining
        // quiet moves.
        if (!skipQuiets && cur_ < count_) {
          yielded_ = PickStage::Quiet;
          return selectBest();
        }
        step_ = Step::BadNoisy;
        break;

      case Step::BadNoisy:
        if (badCur_ < nbad_) {
          yielded_ = PickStage::BadNoisy;
          return bad_[badCur_++];
        }
        step_ = Step::Done;
        break;

      case Step::GenEvasions:
        generateEvasions();
        step_ = Step::Evasions;
        break;

      case Step::Evasions:
        if (cur_ < count_) {
          yielded_ = PickStage::Evasion;
          return selectBest();
        }
        step_ = Step::Done;
        break;

      // step_ stays at Done, so further calls keep answering NO_MOVE.
      case Step::Done: yielded_ = PickStage::Done; return NO_MOVE;
    }
  }
}
