// The move parser. The text is never trusted: it only sets filters (piece,
// origin, target, promotion), and the answer is the one legal move of the
// position that passes all of them.
#include "moves/moveparse.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/bits.h"
#include "board/board.h"
#include "moves/checks.h"
#include "moves/moves.h"

int ParseFault = PARSE_NOT_A_MOVE;

namespace {

constexpr int B_FILE = 1;
constexpr BITBOARD FILE_A = 0x0101010101010101ULL;

// What the text says about the move. A filter that is not set lets every
// candidate through; `piece` starts at 0, which matches nothing, and -1
// means any piece.
struct Filters {
  int piece = 0;
  bool has_from = false, has_to = false, has_file = false, has_row = false, has_promo = false;
  int from = 0, to = 0, file = 0, row = 0, promo = 0;
  // A leading B that may be the bishop or the b-file.
  bool b_ambiguous = false;
  bool xboard_b = false;  // the reading takes XBoard's b-rule (READ_XBOARD)
};

bool IsFileLetter(char c) { return c >= 'A' && c <= 'H'; }
bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }
bool IsCaptureMark(char c) { return c == 'X' || c == '*'; }
// Letters sort above '<', digits and marks below it.
bool IsLetter(char c) { return static_cast<unsigned char>(c) > '<'; }

int PromotionCode(char c) {
  switch (c) {
    case 'Q': return 1;
    case 'R': return 2;
    case 'N': return 3;
    case 'B': return 4;
    default: return 0;
  }
}

void SetTo(Filters &f, char file, char rank) {
  f.has_to = true;
  f.to = GetSquare(file, rank);
}
void SetFrom(Filters &f, char file, char rank) {
  f.has_from = true;
  f.from = GetSquare(file, rank);
}
void SetFile(Filters &f, char file) {
  f.has_file = true;
  f.file = file - 'A';
}
void SetRow(Filters &f, char rank) {
  f.has_row = true;
  f.row = '8' - rank;
}
// In the longer shapes an unknown promotion letter leaves the filter unset.
void SetPromoLenient(Filters &f, char c) {
  const int code = PromotionCode(c);
  if (code) {
    f.has_promo = true;
    f.promo = code;
  }
}

// Piece letter then origin file or rank: NBD7, N1F3, or the coordinate
// E2E4 (no piece letter). `xboard_b` allows the XBoard reading of B1C2 as
// a move from b1. Returns nothing: a shape here never fails.
void ReadOriginAndPiece(Filters &f, const char *s, bool xboard_b) {
  f.piece = CharToPiece(s[0]);
  if (IsLetter(s[1])) {
    SetFile(f, s[1]);
    return;
  }
  if (f.piece != 0) {
    SetRow(f, s[1]);
  } else {
    SetFrom(f, s[0], s[1]);
  }
  // The b-rule, digit form: B2 may be the bishop on rank 2 or the b2 square.
  if (s[0] == 'B' && IsRankDigit(s[1])) {
    if (xboard_b && f.xboard_b) {
      SetFile(f, 'B');
    } else {
      f.b_ambiguous = true;
    }
  }
  if (f.piece == 0 || f.piece == BISHOP) f.piece = -1;
}

// A pawn's promotion on the square s[0] s[1] (E8Q, E8=Q) to the piece of
// the letter `code`. false: no square or no promotion piece.
bool ReadPromotion(Filters &f, const char *s, char code) {
  if (!IsFileLetter(s[0]) || !IsRankDigit(s[1])) return false;
  f.promo = PromotionCode(code);
  if (f.promo == 0) return false;
  f.has_promo = true;
  f.piece = PAWN;
  SetTo(f, s[0], s[1]);
  SetFile(f, s[0]);
  return true;
}

// Reads the filters from the upper-cased text of length len (marks
// dropped). false: the text has no move shape.
bool ReadFilters(Filters &f, const char *s, int len) {
  switch (len) {
    case 2:
      if (!IsFileLetter(s[0]) || !IsRankDigit(s[1])) return false;
      f.piece = PAWN;
      SetTo(f, s[0], s[1]);
      SetFile(f, s[0]);
      return true;

    case 3:
      if (IsRankDigit(s[2])) {
        if (!IsFileLetter(s[1])) return false;
        f.piece = CharToPiece(s[0]);
        if (f.piece == 0) return false;
        SetTo(f, s[1], s[2]);
        return true;
      }
      return ReadPromotion(f, s, s[2]);

    case 4:
      if (IsCaptureMark(s[1])) {
        SetTo(f, s[2], s[3]);
        f.piece = CharToPiece(s[0]);
        if (f.piece == 0) {
          f.piece = PAWN;
          SetFile(f, s[0]);
        } else if (f.piece == BISHOP) {
          // The b-rule, capture form: BXC3 is the b-pawn for XBoard.
          if (f.xboard_b) {
            f.piece = PAWN;
            SetFile(f, 'B');
          } else {
            f.piece = -1;
            f.b_ambiguous = true;
          }
        }
        return true;
      }
      if (s[2] == '=') return ReadPromotion(f, s, s[3]);
      SetTo(f, s[2], s[3]);
      ReadOriginAndPiece(f, s, true);
      return true;

    case 5:
      if (IsCaptureMark(s[2])) {
        SetTo(f, s[3], s[4]);
        ReadOriginAndPiece(f, s, false);
        return true;
      }
      f.piece = PAWN;
      if (IsCaptureMark(s[1])) {
        SetFile(f, s[0]);
        SetTo(f, s[2], s[3]);
      } else {
        SetFrom(f, s[0], s[1]);
        SetTo(f, s[2], s[3]);
      }
      SetPromoLenient(f, s[4]);
      return true;

    case 6:
      if (IsCaptureMark(s[1])) {
        f.piece = PAWN;
        SetFile(f, s[0]);
        SetTo(f, s[2], s[3]);
        SetPromoLenient(f, s[5]);
      } else if (IsCaptureMark(s[2])) {
        f.piece = PAWN;
        SetFrom(f, s[0], s[1]);
        SetTo(f, s[3], s[4]);
        SetPromoLenient(f, s[5]);
      }
      return true;

    default:
      return false;
  }
}

// The castling text's move when that castling is legal now, else -1.
MOVE CastlingMove(Board *b, bool queen_side) {
  if (b->chess960) return LegalCastling(b, queen_side);
  const int s = b->side;
  const int right = 1 << ((queen_side ? 1 : 0) + 2 * s);
  const int king_home = (s == WHITE) ? 60 : 4;
  const int king_square = (s == WHITE) ? b->WhiteKingSquare : b->BlackKingSquare;
  if (!(b->castle & right) || king_square != king_home) return NO_MOVE;

  const MOVE wanted = (s == WHITE) ? (queen_side ? CASTLE_WQ : CASTLE_WK)
                                   : (queen_side ? CASTLE_BQ : CASTLE_BK);
  // The generator checks the rook and the empty squares between.
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(b, s, list);
  for (MOVE *m = list; m < end; m++) {
    if (*m == wanted) return IsLegalCastle(b, wanted) ? wanted : NO_MOVE;
  }
  return NO_MOVE;
}

// Would a bishop's rank be needed to tell it from another bishop of the
// mover standing on the same file and also reaching `to`? b is the
// position after the move.
bool RankWasNeeded(const Board *b, int mover, int from, int to) {
  BITBOARD others = (mover == WHITE) ? b->WhiteBishops : b->BlackBishops;
  others &= FILE_A << (from & 7);
  if (!others) return false;
  const int other = FirstPiece(others);
  return abs((other >> 3) - (to >> 3)) == abs((other & 7) - (to & 7));
}

bool Matches(const Filters &f, const Board *b, int mover, MOVE m) {
  const int from = MoveFrom(m), to = MoveTo(m), promo = MovePromote(m);
  const int type = promo ? PAWN : abs(b->Squares[to]);
  const int file = from & 7, row = from >> 3;
  const bool to_ok = !f.has_to || to == f.to;

  if (!f.b_ambiguous) {
    return (f.piece == -1 || f.piece == type) && (!f.has_from || from == f.from) && to_ok &&
           (!f.has_file || file == f.file) && (!f.has_row || row == f.row) &&
           (!f.has_promo || promo == f.promo);
  }

  const bool row_ok = !f.has_row || row == f.row;
  if (type == BISHOP && row_ok && to_ok) {
    if (file == B_FILE || !f.has_row) return true;
    if (RankWasNeeded(b, mover, from, to)) return true;
    // Otherwise the text reads as a coordinate move from the b-file.
  }
  if (type == PAWN && !promo && file == B_FILE && row_ok && to_ok) return true;
  return f.has_row && file == B_FILE && row == f.row && to_ok &&
         (!f.has_promo || promo == f.promo);
}

}  // namespace

MOVE ParseMove(const char *text, Board b, int verbose, int reading) {
  ParseFault = PARSE_NOT_A_MOVE;
  if (mvno >= MAX_GAME - 1) return NO_MOVE;

  char s[MOVE_TEXT_MAX + 1];
  int n = 0;
  for (; n < MOVE_TEXT_MAX && text[n]; n++)
    s[n] = static_cast<char>(toupper(static_cast<unsigned char>(text[n])));
  s[n] = '\0';

  // Castling, wherever the pattern stands (O-O+ and 0-0! included).
  if (strstr(s, "O-O-O") || strstr(s, "0-0-0") || strstr(s, "O-O") || strstr(s, "0-0")) {
    const bool queen_side = strstr(s, "O-O-O") || strstr(s, "0-0-0");
    const MOVE m = CastlingMove(&b, queen_side);
    if (m == NO_MOVE) ParseFault = PARSE_ILLEGAL;
    if (m == NO_MOVE && verbose) printf("Error - Illegal Move!\n");
    return m;
  }

  // One check or mate mark is ignored.
  int len = n;
  if (strchr(s, '+') || strchr(s, '#')) len--;
  if (len < 2 || len > 6) return NO_MOVE;

  Filters f;
  f.xboard_b = (reading & READ_XBOARD) != 0;
  if (!ReadFilters(f, s, len)) return NO_MOVE;

  // PGN text keeps its case: a lower-case b is the pawn, B the bishop.
  if ((reading & READ_PGN) && f.b_ambiguous) {
    f.b_ambiguous = false;
    if (text[0] == 'b') {
      f.piece = PAWN;
      SetFile(f, 'B');
    } else {
      f.piece = BISHOP;
    }
  }

  const int mover = b.side;
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&b, mover, list);
  MOVE found = NO_MOVE;
  int matches = 0;
  for (MOVE *p = list; p < end && matches < 2; p++) {
    const MOVE m = *p;
    if (IsCastle(m)) continue;
    const UNDO u = DoMove(&b, m);
    if (!InCheck(&b, mover) && Matches(f, &b, mover, m)) {
      matches++;
      found = m;
    }
    UndoMove(&b, m, u);
  }

  if (matches == 1) return found;
  ParseFault = matches ? PARSE_AMBIGUOUS : PARSE_ILLEGAL;
  if (verbose) printf(matches ? "Error - Ambiguous Move!\n" : "Error - Illegal Move!\n");
  return NO_MOVE;
}
