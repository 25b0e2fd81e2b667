// Polyglot opening books (.bin): the book key of a position, the file's
// 16-byte entries and the translation of their moves into the engine's.
//
// A file is a run of entries sorted by key, each big-endian: key (8 bytes),
// move (2), weight (2), learn (4). A move holds the to-square's file (bits
// 0-2) and rank (3-5), the from-square's file (6-8) and rank (9-11), ranks
// counted from rank 1, and a promotion (12-14: 1 knight, 2 bishop, 3 rook,
// 4 queen). Castling is the king taking its own rook (e1h1).
#pragma once

#include <cstdint>
#include <vector>

#include "caldrix.h"
#include "util/files.h"

// ---------------------------------------------------------------- constants

constexpr int POLYGLOT_ENTRY_BYTES = 16;

// ---------------------------------------------------------------- records

struct PolyglotEntry {
  uint64_t key;
  uint16_t move;
  uint16_t weight;
  uint32_t learn;
};

// ---------------------------------------------------------------- globals

// The loaded book, in file order (sorted by key); empty when none is loaded.
extern std::vector<PolyglotEntry> PolyglotBook;

// ---------------------------------------------------------------- functions

// The Polyglot key of b. The en-passant square counts only when a pawn of
// the side to move stands beside the pawn that has just moved two squares.
uint64_t PolyglotKey(const Board *b);

// True when `name` ends in ".bin": such a book file is read as Polyglot.
bool IsPolyglotName(const char *name);

// Reads the book `name` into PolyglotBook, replacing what was there. A file
// that cannot be opened, that is not a regular file or is larger than
// POLYGLOT_FILE_MAX, whose size is not a whole number of entries, whose keys
// are not in ascending order or that holds an entry with no move in it is
// refused with a message naming the file (false, the book in force kept);
// *opened (when given) tells a file that could not be opened
// (FILE_CANNOT_OPEN) from one refused. *positions receives the number of
// distinct keys.
bool LoadPolyglotBook(const char *name, int *positions, FileFault *opened = nullptr);
void FreePolyglotBook();
bool PolyglotLoaded();

// The legal move of b that Polyglot move code pm names, with the engine's
// flags, or NO_MOVE when no legal move fits.
MOVE PolyglotToMove(Board *b, uint16_t pm);

// The book moves of b in file order with their weights (each array holds
// MAX_MOVES); their number. An entry for b whose move is not legal in b
// means the file is damaged: the book is unloaded with a message and 0
// returned.
int PolyglotMoves(Board *b, MOVE *moves, int *weights);
