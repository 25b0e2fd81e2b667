// The position record: FEN in and out, printing, material.
#include "board/board.h"

#include <cctype>
#include <cstring>

#include "board/record.h"
#include "board/tables.h"

Board Current_Board;

// Reads a FEN text into b and forgets the game so far.
void SetBoard(Board *b, const char *fen) {
  ReadFEN(b, fen);
  ClearRecord();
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

  // Castling rights, then the en-passant square.
  if (p < len) {
    while (p < len && fen[p] != ' ') {
      switch (fen[p]) {
        case 'K': b->castle |= 1; break;
        case 'Q': b->castle |= 2; break;
        case 'k': b->castle |= 4; break;
        case 'q': b->castle |= 8; break;
        default: break;
      }
      p++;
    }
    if (p + 1 < len) {
      p++;
      if (fen[p] != '-') {
        const char file = fen[p], rank = at(p + 1);
        if (file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8')
          b->ep = (file - 'a') + 8 * ('8' - rank);
      }
    }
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
  if (b->castle & 1) out[n++] = 'K';
  if (b->castle & 2) out[n++] = 'Q';
  if (b->castle & 4) out[n++] = 'k';
  if (b->castle & 8) out[n++] = 'q';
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
