// The position record: FEN in and out, printing, material.
#include "board/board.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/record.h"
#include "board/tables.h"

Board Current_Board{};

// Reads a FEN text into b and forgets the game so far.
void SetBoard(Board *b, const char *fen) {
  ReadFEN(b, fen);
  ClearRecord(Current_Board);
}

// Never reads past the end of the text and never places a man outside the
// rank being read.
void ReadFEN(Board *b, const char *fen) {
  const size_t len = strlen(fen);
  size_t p = 0;
  auto at = [&](size_t i) -> char { return i < len ? fen[i] : '\0'; };

  memset(b->Squares, 0, sizeof b->Squares);
  b->castle = 0;
  b->ep = -1;

  // Piece placement, rank 8 first.
  for (int row = 0; row < 8; row++) {
    int column = 0;
    bool separated = false;
    while (column <= 7 && p < len) {
      const char c = fen[p++];
      if (isalpha(static_cast<unsigned char>(c))) {
        const int sq = 8 * row + column;
        b->Squares[sq] = static_cast<int8_t>(CharToPiece(c));
        if (c == 'K') b->WhiteKingSquare = sq;
        if (c == 'k') b->BlackKingSquare = sq;
        column++;
      } else if (c >= '1' && c <= '8') {
        column += c - '0';
      }
      if (at(p) == '/' || at(p) == ' ') {
        separated = true;
        break;
      }
    }
    if (!separated && column > 7 && p < len) printf("BAD FEN!\n");
    if (p < len) p++;
  }

  // Side to move.
  b->side = (toupper(static_cast<unsigned char>(at(p))) == 'W') ? WHITE : BLACK;
  p += 2;

  // Castling rights (read once the placement is known: a Chess960 right
  // names its rook), then the en-passant square.
  if (p < len) {
    const size_t field = p;
    while (p < len && fen[p] != ' ') p++;
    ReadCastling(b->Squares, fen + field, p - field, Chess960, &b->castle, b->castleRook, &b->chess960);
    if (p + 1 < len) {
      p++;
      if (fen[p] != '-') {
        const char file = fen[p], rank = at(p + 1);
        if (file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8')
          b->ep = (file - 'a') + 8 * ('8' - rank);
      }
    }
  } else {
    ReadCastling(b->Squares, "", 0, Chess960, &b->castle, b->castleRook, &b->chess960);
  }

  // A placement without a king keeps the old king square; a board that never
  // had one must still index the tables safely.
  if (b->WhiteKingSquare < 0 || b->WhiteKingSquare > 63) b->WhiteKingSquare = 0;
  if (b->BlackKingSquare < 0 || b->BlackKingSquare > 63) b->BlackKingSquare = 0;

  b->WhiteMaterial = Pts(*b, WHITE);
  b->BlackMaterial = Pts(*b, BLACK);

  // Bitboards from the piece array.
  b->BlackPieces = b->WhitePieces = 0;
  b->BlackPawns = b->WhitePawns = b->BlackRooks = b->WhiteRooks = 0;
  b->BlackKnights = b->WhiteKnights = b->BlackBishops = b->WhiteBishops = 0;
  b->BlackQueens = b->WhiteQueens = 0;
  BITBOARD *const white[6] = {&b->WhitePawns, &b->WhiteRooks, &b->WhiteKnights,
                              &b->WhiteBishops, &b->WhiteQueens, nullptr};
  BITBOARD *const black[6] = {&b->BlackPawns, &b->BlackRooks, &b->BlackKnights,
                              &b->BlackBishops, &b->BlackQueens, nullptr};
  for (int sq = 0; sq < 64; sq++) {
    const int code = b->Squares[sq];
    if (code == 0) continue;
    const BITBOARD bit = BITBOARD{1} << sq;
    if (code > 0) {
      b->WhitePieces |= bit;
      if (white[code - 1]) *white[code - 1] |= bit;
    } else {
      b->BlackPieces |= bit;
      if (black[-code - 1]) *black[-code - 1] |= bit;
    }
  }

  // Occupancy and its rotated copies.
  b->All = b->WhitePieces | b->BlackPieces;
  b->R90 = b->R45 = b->L45 = 0;
  for (int i = 0; i < 64; i++) {
    if (b->All >> RotateR90[i] & 1) b->R90 |= BITBOARD{1} << i;
    if (b->All >> RotateR45[i] & 1) b->R45 |= BITBOARD{1} << i;
    if (b->All >> RotateL45[i] & 1) b->L45 |= BITBOARD{1} << i;
  }

  // Moves keep the key up to date from here on, and taking one back restores
  // the key it found: it must be right from the start.
  GenerateHashKey(b);
}

void BoardToFEN(const Board *b, char *out) {
  static const char letters[] = "kqbnrp.PRNBQK";
  int n = 0;
  for (int row = 0; row < 8; row++) {
    int empty = 0;
    for (int column = 0; column < 8; column++) {
      const int code = b->Squares[8 * row + column];
      if (code == 0) {
        empty++;
        continue;
      }
      if (empty > 0) out[n++] = static_cast<char>('0' + empty);
      empty = 0;
      out[n++] = (code >= -6 && code <= 6) ? letters[code + 6] : '?';
    }
    if (empty > 0) out[n++] = static_cast<char>('0' + empty);
    if (row < 7) out[n++] = '/';
  }
  out[n++] = ' ';
  out[n++] = b->side == WHITE ? 'w' : 'b';
  out[n++] = ' ';
  for (int right = 0; right < 4; right++) {
    if (b->castle & (1 << right)) out[n++] = CastlingLetter(b, right);
  }
  if (b->castle == 0) out[n++] = '-';
  out[n++] = ' ';
  if (b->ep < 0 || b->ep > 63) {
    out[n++] = '-';
  } else {
    out[n++] = static_cast<char>('a' + b->ep % 8);
    out[n++] = static_cast<char>('8' - b->ep / 8);
  }
  out[n] = '\0';
}

// Standard chess writes KQkq. Chess960 writes X-FEN: K or Q for the
// outermost rook on its wing, the rook's file where another rook stands
// further out.
char CastlingLetter(const Board *b, int right) {
  static const char kLetters[] = "KQkq";
  if (!b->chess960) return kLetters[right];
  const int side = right >> 1, rook = b->castleRook[right];
  const int code = side == WHITE ? ROOK : -ROOK;
  const int step = (right & 1) ? -1 : 1;
  bool outermost = true;
  for (int f = (rook & 7) + step; f >= 0 && f <= 7; f += step) {
    if (b->Squares[(rook & ~7) + f] == code) outermost = false;
  }
  if (outermost) return kLetters[right];
  return static_cast<char>((side == WHITE ? 'A' : 'a') + (rook & 7));
}

// Every letter of the field, one right each: KQkq (in Chess960 the
// outermost rook on that wing; in standard chess the corner rook, whether
// or not it is there, as the generator checks), or a rook's file
// (Shredder-FEN, X-FEN), upper case for White. Rights whose king or rook
// is missing are not given in Chess960.
int ReadCastling(const int8_t *squares, const char *field, size_t len, int chess960, int32_t *castle,
                 int8_t rook[4], int32_t *general) {
  static const int8_t kCorner[4] = {63, 56, 7, 0};
  int fits = 1;
  *castle = 0;
  *general = chess960 ? 1 : 0;
  for (int i = 0; i < 4; i++) rook[i] = kCorner[i];
  for (size_t i = 0; i < len; i++) {
    const char c = field[i];
    if (c == '-') continue;
    const int lower = c >= 'a' && c <= 'z';
    const int upper = c >= 'A' && c <= 'Z';
    if (!lower && !upper) {
      fits = 0;
      continue;
    }
    const int side = upper ? WHITE : BLACK;
    const int back = side == WHITE ? 56 : 0;
    const int king = side == WHITE ? KING : -KING, ownRook = side == WHITE ? ROOK : -ROOK;
    const char letter = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    int kingFile = -1;
    for (int f = 0; f < 8; f++) {
      if (squares[back + f] == king) kingFile = f;
    }
    if ((letter == 'K' || letter == 'Q') && !chess960) {
      const int right = 2 * side + (letter == 'Q');
      *castle |= 1 << right;
      if (kingFile != 4 || squares[kCorner[right]] != ownRook) fits = 0;
      continue;
    }
    int rookFile = -1;
    if (letter == 'K' || letter == 'Q') {
      const int step = letter == 'K' ? -1 : 1;
      for (int f = letter == 'K' ? 7 : 0; kingFile >= 0 && f != kingFile; f += step) {
        if (squares[back + f] == ownRook) {
          rookFile = f;
          break;
        }
      }
    } else if (letter <= 'H' && kingFile >= 0 && squares[back + (letter - 'A')] == ownRook) {
      rookFile = letter - 'A';
    }
    if (rookFile < 0 || kingFile < 0 || rookFile == kingFile) {
      fits = 0;
      continue;
    }
    const int right = 2 * side + (rookFile < kingFile);
    *castle |= 1 << right;
    rook[right] = static_cast<int8_t>(back + rookFile);
    if (kingFile != 4 || rook[right] != kCorner[right]) *general = 1;
  }
  return fits;
}

void PrintBoard(Board b) {
  printf("\n");
  for (int row = 0; row < 8; row++) {
    for (int column = 0; column < 8; column++) {
      PrintPiece(b.Squares[8 * row + column]);
      printf(" ");
    }
    printf("\n");
  }
  printf("\n");
}

void PrintPiece(int code) {
  static const char letters[] = "kqbnrp.PRNBQK";
  if (code >= -6 && code <= 6) printf("%c", letters[code + 6]);
}

int Pts(Board b, int side) {
  int points = 0;
  for (int sq = 0; sq < 64; sq++) {
    const int code = b.Squares[sq];
    if (code == 6 || code == -6) continue;
    if (side == WHITE ? code >= 0 : code <= 0) points += PieceValue[code < 0 ? -code : code];
  }
  return points;
}

int CharToPiece(char c) {
  switch (c) {
    case 'P': return 1;
    case 'R': return 2;
    case 'N': return 3;
    case 'B': return 4;
    case 'Q': return 5;
    case 'K': return 6;
    case 'p': return -1;
    case 'r': return -2;
    case 'n': return -3;
    case 'b': return -4;
    case 'q': return -5;
    case 'k': return -6;
    default: return 0;
  }
}

int GetSquare(char file, char rank) {
  return (toupper(static_cast<unsigned char>(file)) - 'A') + 8 * ('8' - rank);
}

void Chess960Fen(int number, char *out) {
  static const char kKnights[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                       {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  int n = number < 0 ? 0 : number % 960;
  char rank[9] = {};
  rank[2 * (n % 4) + 1] = 'B';  // the light-squared bishop: b, d, f or h
  n /= 4;
  rank[2 * (n % 4)] = 'B';      // the dark-squared one: a, c, e or g
  n /= 4;
  // The queen, then the knights, then rook, king, rook on the empty
  // squares that remain, counted from the a-file.
  auto place = [&](int nth, char piece) {
    for (int f = 0; f < 8; f++) {
      if (rank[f]) continue;
      if (nth-- == 0) {
        rank[f] = piece;
        return;
      }
    }
  };
  place(n % 6, 'Q');
  n /= 6;
  place(kKnights[n][1], 'N');
  place(kKnights[n][0], 'N');
  place(0, 'R');
  place(0, 'K');
  place(0, 'R');
  char black[9];
  for (int f = 0; f < 8; f++) black[f] = static_cast<char>(tolower(static_cast<unsigned char>(rank[f])));
  black[8] = '\0';
  snprintf(out, FEN_SIZE, "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w KQkq -", black, rank);
}

int CastlingFieldFits(const char *fen) {
  // The placement, as far as it reads; SetBoard reports a bad one itself.
  int8_t squares[64] = {};
  const char *p = fen;
  for (int sq = 0; *p && *p != ' ' && sq < 64; p++) {
    if (*p >= '1' && *p <= '8') {
      sq += *p - '0';
    } else if (isalpha(static_cast<unsigned char>(*p))) {
      squares[sq++] = static_cast<int8_t>(CharToPiece(*p));
    }
  }
  while (*p && *p != ' ') p++;
  while (*p == ' ') p++;  // the side to move
  while (*p && *p != ' ') p++;
  while (*p == ' ') p++;
  const char *field = p;
  while (*p && *p != ' ') p++;
  const size_t len = static_cast<size_t>(p - field);
  bool standard = true;
  for (size_t i = 0; i < len; i++) standard = standard && strchr("KQkq-", field[i]) != nullptr;
  if (standard && !Chess960) return 1;
  int32_t castle = 0, general = 0;
  int8_t rook[4];
  return ReadCastling(squares, field, len, Chess960, &castle, rook, &general);
}
