// The book reader takes any bytes as a book file: every record it keeps has
// a move for each weight and only on-board squares, the index finds each
// record's text, and a lookup in any of its positions offers only a legal
// move with a share between 0 and 100 per cent. Read as an option reads a
// book, a file found sound gives the same records, each a playable position.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_util.h"
#include "board/board.h"
#include "book/book.h"
#include "moves/moves.h"
#include "moves/position.h"

namespace {

constexpr size_t kLookups = 8;  // positions of the book looked up per input

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetupEngine(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FreeOpenings();
  // An in-memory stream cannot be empty; an empty input goes through a file.
  FILE *f = size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : std::tmpfile();
  if (!f) return 0;
  const int added = ReadOpeningBook(f);
  std::fclose(f);

  if (added != NPos || static_cast<size_t>(NPos) != Openings.size()) abort();
  for (const Opening &o : Openings) {
    if (o.m.empty() || o.m.size() != o.sc.size()) abort();
    for (size_t k = 0; k < o.m.size(); k++) {
      if (o.m[k] < 0 || o.m[k] >= 5 * 4096 || o.sc[k] < 0) abort();
    }
    const int index = FindOpening(o.FEN.c_str());
    if (index < 0 || Openings[index].FEN != o.FEN) abort();
  }

  for (size_t i = 0; i < Openings.size() && i < kLookups; i++) {
    Board b{};
    SetBoard(&b, Openings[i].FEN.c_str());
    int percent = -1;
    const MOVE m = CheckOpening(&b, &percent);
    if (m == NO_MOVE) continue;
    if (percent < 0 || percent > 100) abort();
    if (!IsLegalMove(&b, CompleteMove(&b, m))) abort();
  }

  // Read as a book named by an option is read: a file found to be a book
  // gives the records start-up reads, each a position the engine plays from.
  FreeOpenings();
  f = size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : std::tmpfile();
  if (!f) return 0;
  std::string fault;
  const int strict = ReadOpeningBook(f, &fault);
  std::fclose(f);
  if (fault.empty() && strict != added) abort();
  for (const Opening &o : Openings) {
    if (!PositionTextFault(o.FEN).empty()) abort();
  }
  FreeOpenings();
  return 0;
}
