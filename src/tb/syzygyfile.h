// The structure of a Syzygy table file, checked the way Debian's Fathom
// library will read it: every byte of layout the library follows to reach
// a value (the piece and order bytes, the symbol tables and their codes,
// the block index and block lengths, the distance maps, and the last
// blocks' bit streams against the file's end) lies inside the file and
// leads only to what it may. The library itself trusts all of it: a
// damaged but well-sized file stops or crashes the program on its first
// probe.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- constants

// Piece codes of the library's file format: 1-6 White's pawn, knight,
// bishop, rook, queen, king, and 9-14 Black's; SYZYGY_PIECE_CODES indexes
// the counts below.
constexpr int SYZYGY_PIECE_CODES = 16;

// ---------------------------------------------------------------- functions

// Why the table file in data[0 .. size) cannot be read safely, or nullptr
// when it can. `counts` gives the men of each piece code of the table's
// material as its file name spells it (White is the name's first side);
// `dtz` whether it is the distance (.rtbz) file rather than the win/draw/
// loss (.rtbw) one. The magic and the size's form are the caller's checks.
// Without `deep` only the headers and the layout are checked, from the
// file's first bytes; with it also the symbols, the codes, the value maps,
// the block index walks over the block-length tables and the last blocks'
// bit streams, which read a few percent of the file.
const char *SyzygyStructureFault(const uint8_t *data, size_t size,
                                 const int counts[SYZYGY_PIECE_CODES], bool dtz, bool deep);
