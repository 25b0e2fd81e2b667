// The opening book: positions known by their FEN text, each with its moves
// and their weights; loading, lookup and the in-memory growth used by study.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "caldrix.h"

// ---------------------------------------------------------------- records

struct Opening {
  std::string FEN;        // as BoardToFEN writes it: four fields
  std::vector<MOVE> m;    // moves in file (or learning) order
  std::vector<int> sc;    // weight of each move; 0 is never chosen
};

// ---------------------------------------------------------------- globals

extern std::vector<Opening> Openings;
extern int NPos;

// ---------------------------------------------------------------- functions

// false when the file could not be opened (the book is then empty). A
// BOOK_FILE ending in ".bin" is read as a Polyglot book (book/polyglot.h),
// which then answers CheckOpening and BookMoves in place of Openings.
bool LoadOpeningBook();
// BOOK_FILE was changed by an option: the file replaces the book in force
// when it is a book. A file that is no book (a record whose position line is
// not a playable position of four FEN fields or has no move entry, a
// damaged Polyglot file, a device, a file beyond its size limit) is refused
// with a message, and the book in force stays, BOOK_FILE naming it again. A
// name that is not there leaves no book, as at start-up.
bool ChangeOpeningBook();
// Reads a book from an open stream into Openings (appending); returns the
// number of positions added. The stream is not closed. With `fault`, the
// first record that is no book record stops the reading and is described
// there; without it, such records are read as start-up reads them.
int ReadOpeningBook(FILE *f, std::string *fault = nullptr);
// A book move for b chosen at random by weight, with its share of the
// position's total weight in whole per cent; -1 when the position is not
// in the book, is past the opening stages, or has no playable move.
MOVE CheckOpening(Board *b, int *percent);
// The playable book moves of b, in book order, and their weights (each
// array holds MAX_MOVES); their number, 0 when CheckOpening has no move.
int BookMoves(Board *b, MOVE *moves, int *weights);
void FreeOpenings();

// Index of the first record holding exactly this FEN text, or -1.
int FindOpening(const char *fen);
// Appends a position with its first move; returns its index.
int AddOpening(const char *fen, MOVE m, int weight);
void AddBookMove(int index, MOVE m, int weight);

// A book move as the generator would write it in b: the en-passant flag for
// a pawn moving to another file onto an empty square, the castling flag for a
// king moving from the e-file to the c- or g-file. Flags present stay.
MOVE CompleteMove(const Board *b, MOVE m);
