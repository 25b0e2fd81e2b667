// The position record's routines: FEN in and out, printing, bit functions.
#pragma once

#include <bit>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

// The position every game starts from.
inline constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// ---------------------------------------------------------------- globals

extern Board Current_Board;  // the game position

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

// Lowest set square (nearest a8): every walk of a set runs a8 towards h1.
// The set must not be empty.
inline int FirstPiece(BITBOARD set) { return std::countr_zero(set); }
inline int Count(BITBOARD set) { return std::popcount(set); }
