// The opening book: reading the file, the weighted random lookup, and the
// index from FEN text to the first record holding it, which keeps lookups
// fast for a book of any size while the first record with a FEN still wins.
#include "book/book.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "board/board.h"
#include "board/tables.h"
#include "book/polyglot.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "moves/position.h"
#include "util/fenform.h"
#include "util/files.h"
#include "util/text.h"

std::vector<Opening> Openings;
int NPos = 0;

namespace {

std::unordered_map<std::string, int> BookIndex;

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

// Parses a move line into moves and weights. An entry that is not four
// square characters is skipped up to the next blank.
void ParseMoveLine(const std::string &line, std::vector<MOVE> &moves, std::vector<int> &weights) {
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    if (line[i] == ' ') {
      i++;
      continue;
    }
    if (i + 4 > n || !IsFile(line[i]) || !IsRank(line[i + 1]) || !IsFile(line[i + 2]) ||
        !IsRank(line[i + 3])) {
      while (i < n && line[i] != ' ') i++;
      continue;
    }
    const int from = (line[i] - 'a') + 8 * ('8' - line[i + 1]);
    const int to = (line[i + 2] - 'a') + 8 * ('8' - line[i + 3]);
    i += 4;
    int promote = 0;
    if (i < n && line[i] != '{') {
      switch (toupper(static_cast<unsigned char>(line[i]))) {
        case 'Q': promote = 1; break;
        case 'R': promote = 2; break;
        case 'N': promote = 3; break;
        case 'B': promote = 4; break;
        default: break;
      }
      i++;
    }
    if (i >= n || line[i] != '{') {
      while (i < n && line[i] != ' ') i++;
      continue;
    }
    i++;
    long weight = 0;
    while (i < n && line[i] >= '0' && line[i] <= '9') {
      weight = std::min(weight * 10 + (line[i] - '0'), static_cast<long>(INT_MAX));
      i++;
    }
    if (i < n && line[i] == '}') {
      i++;
    } else {
      while (i < n && line[i] != ' ') i++;
      continue;
    }
    moves.push_back(from + 64 * to + 4096 * promote);
    weights.push_back(static_cast<int>(weight));
  }
}

// The name of the book in force, for the message when another is refused.
std::string BookInForce;

// Opens BOOK_FILE as a text book, or says why not.
FILE *OpenBook(FileFault *fault) {
  std::string why;
  FILE *f = OpenBoundedFile(BOOK_FILE, BOOK_FILE_MAX, "r", &why, fault);
  if (f) return f;
  if (*fault == FILE_CANNOT_OPEN) printf("Could not find Opening Book %s!\n", BOOK_FILE);
  else printf("Opening Book %s refused (%s) - not used\n", BOOK_FILE, why.c_str());
  return nullptr;
}

void ReportLoaded(int positions) {
  printf("Loading Opening Book %s ... OK\n[%d Position%s]\n", BOOK_FILE, positions,
         positions == 1 ? "" : "s");
  BookInForce = BOOK_FILE;
}

void DropTextBook() {
  Openings.clear();
  BookIndex.clear();
  NPos = 0;
}

// A refused book leaves the one in force, and the setting names it again.
bool KeepBookInForce() {
  std::snprintf(BOOK_FILE, sizeof BOOK_FILE, "%s", BookInForce.c_str());
  printf("The book in force stays: %s\n", BookInForce.empty() ? "none" : BookInForce.c_str());
  return false;
}

// Why a position line of a book is none: not a FEN's four fields, or a
// position the engine cannot play from.
std::string PositionLineFault(const std::string &line) {
  // A book's positions are looked up by BoardToFEN's text: four fields, one
  // blank between each, nothing else on the line.
  if (FenFields(line).size() != 4) return "not a position of four FEN fields";
  std::string four;
  if (const std::string why = PositionTextFault(line, &four); !why.empty()) return why;
  if (four != line) return "not written as four FEN fields with one blank between each";
  return "";
}

}  // namespace

bool LoadOpeningBook() {
  NPos = 0;
  // A .bin file is a Polyglot book; every other name is our own format.
  if (IsPolyglotName(BOOK_FILE)) {
    int positions = 0;
    if (!LoadPolyglotBook(BOOK_FILE, &positions)) return false;
    ReportLoaded(positions);
    return true;
  }
  FileFault fault;
  FILE *f = OpenBook(&fault);
  if (!f) return false;
  printf("Loading Opening Book %s ... ", BOOK_FILE);
  ReadOpeningBook(f);
  fclose(f);
  printf("OK\n[%d Position%s]\n", NPos, NPos == 1 ? "" : "s");
  BookInForce = BOOK_FILE;
  return true;
}

bool ChangeOpeningBook() {
  // A Polyglot book keeps the one in force when it is refused.
  // As at start-up, a file that cannot be opened leaves no book.
  FileFault fault = FILE_OPENED;
  if (IsPolyglotName(BOOK_FILE)) {
    int positions = 0;
    if (!LoadPolyglotBook(BOOK_FILE, &positions, &fault)) {
      if (fault == FILE_CANNOT_OPEN) FreeOpenings();
      return fault == FILE_CANNOT_OPEN ? false : KeepBookInForce();
    }
    DropTextBook();
    ReportLoaded(positions);
    return true;
  }
  FILE *f = OpenBook(&fault);
  if (!f) {
    if (fault == FILE_CANNOT_OPEN) FreeOpenings();
    return fault == FILE_CANNOT_OPEN ? false : KeepBookInForce();
  }
  // Read aside, so that a file that is no book leaves the book in force.
  std::vector<Opening> kept = std::move(Openings);
  std::unordered_map<std::string, int> kept_index = std::move(BookIndex);
  const int kept_count = NPos;
  DropTextBook();
  std::string bad;
  ReadOpeningBook(f, &bad);
  fclose(f);
  if (!bad.empty()) {
    Openings = std::move(kept);
    BookIndex = std::move(kept_index);
    NPos = kept_count;
    printf("Opening Book %s is not a book (%s) - not used\n", BOOK_FILE, bad.c_str());
    return KeepBookInForce();
  }
  FreePolyglotBook();
  ReportLoaded(NPos);
  return true;
}

int ReadOpeningBook(FILE *f, std::string *fault) {
  const int before = NPos;
  std::string fen, moveline;
  std::vector<MOVE> moves;
  std::vector<int> weights;
  long long line = 0;
  while (ReadWholeLine(f, fen)) {
    ++line;
    if (fen.find("#END#") != std::string::npos) break;
    if (fault) {
      if (const std::string why = PositionLineFault(fen); !why.empty()) {
        *fault = "line " + std::to_string(line) + ": " + why;
        break;
      }
    }
    if (!ReadWholeLine(f, moveline)) {
      if (fault) *fault = "line " + std::to_string(line) + ": a position without its move line";
      break;
    }
    ++line;
    moves.clear();
    weights.clear();
    ParseMoveLine(moveline, moves, weights);
    if (moves.empty()) {
      if (fault) {
        *fault = "line " + std::to_string(line) + ": no move entry (such as e2e4{10})";
        break;
      }
      continue;
    }
    const int index = AddOpening(fen.c_str(), moves[0], weights[0]);
    for (size_t k = 1; k < moves.size(); k++) AddBookMove(index, moves[k], weights[k]);
  }
  return NPos - before;
}

int BookMoves(Board *b, MOVE *moves, int *weights) {
  // A Polyglot book holds its own depth: no opening-stage limit.
  if (PolyglotLoaded()) return PolyglotMoves(b, moves, weights);
  const int points = b->WhiteMaterial + b->BlackMaterial;
  if (points < 0 || points > 255 || Gamestage[points] > 2) return 0;
  char fen[FEN_SIZE];
  BoardToFEN(b, fen);
  const int index = FindOpening(fen);
  if (index < 0) return 0;
  const Opening &o = Openings[index];

  // A damaged or hand-edited book may hold moves that are not legal here:
  // they take no part in the choice.
  int count = 0;
  for (size_t k = 0; k < o.m.size() && count < MAX_MOVES; k++) {
    if (!IsLegalMove(b, CompleteMove(b, o.m[k]))) continue;
    moves[count] = o.m[k];
    weights[count] = o.sc[k];
    count++;
  }
  return count;
}

MOVE CheckOpening(Board *b, int *percent) {
  MOVE legal[MAX_MOVES];
  int weight[MAX_MOVES];
  const int count = BookMoves(b, legal, weight);
  long total = 0;
  for (int k = 0; k < count; k++) total += weight[k];
  if (total <= 0) return NO_MOVE;

  long r = static_cast<long>(static_cast<double>(total) * (rand() / 2147483648.0));
  for (int k = 0; k < count; k++) {
    r -= weight[k];
    if (r < 0) {
      *percent = static_cast<int>(weight[k] * 100L / total);
      return legal[k];
    }
  }
  return NO_MOVE;
}

void FreeOpenings() {
  FreePolyglotBook();
  Openings.clear();
  Openings.shrink_to_fit();
  BookIndex.clear();
  NPos = 0;
  BookInForce.clear();
}

int FindOpening(const char *fen) {
  const auto it = BookIndex.find(fen);
  return it == BookIndex.end() ? -1 : it->second;
}

int AddOpening(const char *fen, MOVE m, int weight) {
  Openings.push_back(Opening{fen, {m}, {weight}});
  const int index = static_cast<int>(Openings.size()) - 1;
  BookIndex.emplace(fen, index);  // an earlier record with this FEN keeps winning
  NPos = index + 1;
  return index;
}

void AddBookMove(int index, MOVE m, int weight) {
  Openings[index].m.push_back(m);
  Openings[index].sc.push_back(weight);
}

MOVE CompleteMove(const Board *b, MOVE m) {
  if (m < 0) return m;
  const int from = MoveFrom(m), to = MoveTo(m);
  const int piece = b->Squares[from];
  if ((piece == PAWN || piece == -PAWN) && (from & 7) != (to & 7) && b->Squares[to] == 0)
    m |= MOVE_EP;
  if ((piece == KING || piece == -KING) && (from & 7) == 4 && ((to & 7) == 2 || (to & 7) == 6))
    m |= MOVE_CASTLE;
  return m;
}

