// The position record's routines: FEN in and out, printing.
#pragma once

#include <cstddef>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

// The position every game starts from.
inline constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// ---------------------------------------------------------------- globals

// The game position, the one the user sees. A search works on its worker's
// copy of it (search/worker.h).
extern Board Current_Board;

// ---------------------------------------------------------------- functions

void SetBoard(Board *b, const char *fen);
// SetBoard's reading of the text alone: the game record stays as it was.
void ReadFEN(Board *b, const char *fen);
void BoardToFEN(const Board *b, char *out);  // out holds FEN_SIZE chars
void PrintBoard(Board b);
void PrintPiece(int code);
int Pts(Board b, int side);
int CharToPiece(char c);
int GetSquare(char file, char rank);
// Reads a FEN castling field (KQkq, or rook files as in Shredder-FEN and
// X-FEN) against a placement: the rights, each right's rook square and
// whether castling must take the general (Chess960) way. `chess960` reads
// K and Q as the outermost rooks. 1 when every letter names a king and a
// rook that are there.
int ReadCastling(const int8_t *squares, const char *field, size_t len, int chess960, int32_t *castle,
                 int8_t rook[4], int32_t *general);
// 1 unless the FEN's castling field names a king or rook that is not there
// in a Chess960 game or in rook-file letters (standard KQkq rights are
// taken as they come, the generator checks their rooks).
int CastlingFieldFits(const char *fen);
// Standard chess castling: the rooks of the rights on their corners.
inline void SetStandardCastling(Board *b) {
  b->castleRook[0] = 63;
  b->castleRook[1] = 56;
  b->castleRook[2] = 7;
  b->castleRook[3] = 0;
  b->chess960 = 0;
}
// The FEN letter of a castling right (0 White O-O .. 3 Black O-O-O).
char CastlingLetter(const Board *b, int right);
// Standard numbering of the Chess960 start positions: 0-959, 518 is the
// standard one. Writes the FEN (FEN_SIZE chars), rights as KQkq.
void Chess960Fen(int number, char *out);
