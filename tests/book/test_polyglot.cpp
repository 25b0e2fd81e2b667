/*
 * Checks the Polyglot opening book from key to chosen move: position keys, the moves and weights
 * read from a book, the weighted draw, and how damaged files are handled. Most tests go through
 * Load, which names the file in the global BOOK_FILE, drops the book in force and captures what
 * the loader prints. The expected moves are rebuilt from the PGN the book was made from, so the
 * reader is measured against the games. Broken books are cut from the good one's bytes and written
 * to the temporary directory. The loaded book is global state, so the fixture frees it after each
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "moves/moveparse.h"
#include "moves/moves.h"

namespace {

// tests/data/book/polyglot.bin was made from polyglot.pgn beside it by
// Debian's polyglot 2.0.4:
//   polyglot make-book -pgn polyglot.pgn -bin polyglot.bin -min-game 1
const std::string BOOK = CALDRIX_DATA_DIR "/book/polyglot.bin";
const std::string PGN = CALDRIX_DATA_DIR "/book/polyglot.pgn";

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Scratch(const char *name) {
  return (std::filesystem::temp_directory_path() / (std::string("caldrix_polyglot_") + name))
      .string();
}

// Loads `path` as BOOK_FILE; returns what the loader printed.
std::string Load(const std::string &path, bool *loaded = nullptr) {
  snprintf(BOOK_FILE, sizeof BOOK_FILE, "%s", path.c_str());
  // Freed before the capture starts, so the returned text holds the loader's own output and a
  // failed load cannot pass on the strength of an earlier book.
  FreeOpenings();
  testing::internal::CaptureStdout();
  const bool ok = LoadOpeningBook();
  if (loaded) *loaded = ok;
  return testing::internal::GetCapturedStdout();
}

struct Game {
  std::vector<std::string> moves;  // SAN
  int whitePoints;                 // 2 win, 1 draw, 0 loss
};

// Takes each line that is neither blank nor a tag as one whole game, so the movetext of a game
// must stand on a single line.
std::vector<Game> ReadGames(const std::string &path) {
  std::vector<Game> games;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '[') continue;
    // The -1 stays if the line holds no result; the book test asserts on it before using the
    // points.
    Game g{{}, -1};
    std::istringstream words(line);
    std::string w;
    // A word ending in a dot is a move number and is dropped. The number must be set apart by a
    // blank: "1. e4" gives the move e4, while "1.e4" would be kept whole as a move.
    while (words >> w) {
      if (w == "1-0") g.whitePoints = 2;
      else if (w == "0-1") g.whitePoints = 0;
      else if (w == "1/2-1/2") g.whitePoints = 1;
      else if (w.back() != '.') g.moves.push_back(w);
    }
    games.push_back(g);
  }
  return games;
}

class Polyglot : public testing::Test {
 protected:
  void TearDown() override { FreeOpenings(); }
};

// The format counts the en-passant file only when a pawn of the side to move stands ready to
// capture. The e3 and d6 rows have no such pawn, the f6 and c3 rows do, so both branches are
// covered.
TEST_F(Polyglot, KeysOfThePublishedTestPositions) {
  const struct {
    const char *fen;
    uint64_t key;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL},
      {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ULL},
      {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ULL},
      {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ULL},
  };
  for (const auto &c : cases) {
    Board b;
    SetBoard(&b, c.fen);
    EXPECT_EQ(PolyglotKey(&b), c.key) << c.fen;
  }
  // The same positions reached by moves: the rights and the en-passant
  // square as the move maker leaves them.
  Board b;
  SetBoard(&b, START_FEN);
  for (const char *m : {"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}) {
    DoMove(&b, ParseMove(m, b, 0));
  }
  EXPECT_EQ(PolyglotKey(&b), 0x00fdd303c946bdd9ULL);
}

// Every position of the games the book was made from is found under our key,
// with the moves and weights polyglot gives them: 2 points a won game, 1 a
// drawn one, moves of no points left out.
TEST_F(Polyglot, BookMadeByPolyglotHoldsItsGames) {
  bool loaded = false;
  EXPECT_EQ(Load(BOOK, &loaded), "Loading Opening Book " + BOOK + " ... OK\n[30 Positions]\n");
  ASSERT_TRUE(loaded);

  std::map<std::string, std::map<MOVE, int>> expected;
  std::map<std::string, Board> boards;
  for (const Game &g : ReadGames(PGN)) {
    ASSERT_GE(g.whitePoints, 0);
    Board b;
    SetBoard(&b, START_FEN);
    for (const std::string &san : g.moves) {
      const MOVE m = ParseMove(san.c_str(), b, 0);
      ASSERT_NE(m, NO_MOVE) << san;
      char fen[FEN_SIZE];
      BoardToFEN(&b, fen);
      // Points are seen from the side to move: a White win gives 2 to White's moves and 0 to
      // Black's, a draw 1 to both.
      const int points = b.side == WHITE ? g.whitePoints : 2 - g.whitePoints;
      // A move repeated in several games adds up, so one win and one draw make a weight of 3. The
      // board is stored before DoMove because an entry belongs to the position the move is played
      // from.
      expected[fen][m] += points;
      boards[fen] = b;
      DoMove(&b, m);
    }
  }
  int castles = 0, promotions = 0;
  for (auto &[fen, want] : expected) {
    // The position itself stays in the map, so where no move scored, BookMoves has to return none.
    std::erase_if(want, [](const auto &kv) { return kv.second == 0; });
    MOVE moves[MAX_MOVES];
    int weights[MAX_MOVES];
    const int n = BookMoves(&boards[fen], moves, weights);
    std::map<MOVE, int> got;
    for (int k = 0; k < n; k++) {
      got[moves[k]] = weights[k];
      // Polyglot stores castling as the king taking its own rook, so this count shows that such
      // entries come back as the engine's castling moves.
      castles += IsCastle(moves[k]);
      promotions += MovePromote(moves[k]) != 0;
    }
    EXPECT_EQ(got, want) << fen;
  }
  // The PGN has both castlings and a queen and a knight promotion.
  EXPECT_EQ(castles, 3);
  EXPECT_EQ(promotions, 2);
}

TEST_F(Polyglot, ChoosesMovesInProportionToTheirWeights) {
  Load(BOOK);
  Board b;
  SetBoard(&b, START_FEN);
  MOVE moves[MAX_MOVES];
  int weights[MAX_MOVES];
  const int n = BookMoves(&b, moves, weights);
  ASSERT_GE(n, 3);
  long total = 0;
  for (int k = 0; k < n; k++) total += weights[k];

  std::map<MOVE, int> drawn;
  // A fixed seed repeats the same draws on a given C library, so the statistical check below does
  // not fail now and then.
  srand(12345);
  constexpr int DRAWS = 1000;
  for (int i = 0; i < DRAWS; i++) {
    int percent = -1;
    const MOVE m = CheckOpening(&b, &percent);
    drawn[m]++;
    for (int k = 0; k < n; k++) {
      if (moves[k] == m) {
        // Integer division cuts the share: weight 5 of 12 is reported as 41.
        EXPECT_EQ(percent, weights[k] * 100 / total);
      }
    }
  }
  // Each move within 4.5 standard deviations of its binomial expectation
  // (for the book's largest share, 5/12, that is +-70 draws of 1000).
  int counted = 0;
  for (int k = 0; k < n; k++) {
    const double p = static_cast<double>(weights[k]) / total;
    // For p = 5/12 the expectation is 416.7 and the deviation 15.6, so counts from 347 to 486
    // pass.
    const double sd = std::sqrt(DRAWS * p * (1 - p));
    EXPECT_NEAR(drawn[moves[k]], DRAWS * p, 4.5 * sd) << "move " << moves[k];
    counted += drawn[moves[k]];
  }
  EXPECT_EQ(counted, DRAWS);  // nothing outside the book's moves
}

TEST_F(Polyglot, DamagedBookIsRefusedWithAMessage) {
  const std::string good = ReadFile(BOOK);
  ASSERT_EQ(good.size() % POLYGLOT_ENTRY_BYTES, 0u);
  const size_t last = good.size() - POLYGLOT_ENTRY_BYTES;
  // Each case breaks one rule and keeps the others: the swap of first and last entry leaves the
  // size right. In a stored move the low six bits are the target and the next six the origin;
  // 0x0d34 holds 52 in both.
  const struct {
    const char *name;
    std::string bytes;
    const char *why;
  } cases[] = {
      {"size", good + '\0', "its size is not a multiple of 16 bytes"},
      {"order", good.substr(last) + good.substr(POLYGLOT_ENTRY_BYTES, last - POLYGLOT_ENTRY_BYTES) +
                    good.substr(0, POLYGLOT_ENTRY_BYTES),
       "its keys are not in ascending order"},
      // The first entry's move made e7e7.
      {"nomove", good.substr(0, 8) + std::string("\x0d\x34", 2) + good.substr(10),
       "an entry holds no move"},
  };
  for (const auto &c : cases) {
    const std::string path = Scratch(c.name) + ".bin";
    // The temporary stream closes at the end of the statement, so the bytes are on file before
    // Load reads them.
    std::ofstream(path, std::ios::binary) << c.bytes;
    bool loaded = true;
    EXPECT_EQ(Load(path, &loaded),
              "Opening Book " + path + " is damaged (" + c.why + ") - not used\n");
    EXPECT_FALSE(loaded) << c.name;
    EXPECT_FALSE(PolyglotLoaded()) << c.name;
    std::filesystem::remove(path);
  }

  bool loaded = true;
  EXPECT_EQ(Load(Scratch("missing.bin"), &loaded),
            "Could not find Opening Book " + Scratch("missing.bin") + "!\n");
  EXPECT_FALSE(loaded);
}

TEST_F(Polyglot, RefusedFileLeavesTheBookInForce) {
  bool loaded = false;
  Load(BOOK, &loaded);
  ASSERT_TRUE(loaded);
  const std::vector<PolyglotEntry> before = PolyglotBook;
  const std::string path = Scratch("short.bin");
  // One whole entry and one stray byte: the size check has to refuse the file although its first
  // entry is good.
  std::ofstream(path, std::ios::binary) << ReadFile(BOOK).substr(0, 17);
  // Set by hand, since Load would free the book that has to survive.
  snprintf(BOOK_FILE, sizeof BOOK_FILE, "%s", path.c_str());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(ChangeOpeningBook());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Opening Book " + path + " is damaged (its size is not a multiple of 16 bytes) - not used\n" +
                "The book in force stays: " + BOOK + "\n");
  EXPECT_EQ(std::string(BOOK_FILE), BOOK);
  ASSERT_EQ(PolyglotBook.size(), before.size());
  EXPECT_EQ(std::memcmp(PolyglotBook.data(), before.data(), before.size() * sizeof before[0]), 0);
  std::filesystem::remove(path);
}

TEST_F(Polyglot, MoveNotLegalInItsPositionUnloadsTheBookOnce) {
  // The start position's e2e4 entry made e2e5, well formed but not legal.
  std::string bytes = ReadFile(BOOK);
  // Both moves start from square 12 (e2); 0x031c ends on 28 (e4), 0x0324 on 36 (e5).
  const std::string e2e4("\x03\x1c", 2), e2e5("\x03\x24", 2);
  bool patched = false;
  // Steps by whole entries, so a match cannot straddle two of them. The eight bytes are the start
  // position's key, highest byte first.
  for (size_t at = 0; at + POLYGLOT_ENTRY_BYTES <= bytes.size(); at += POLYGLOT_ENTRY_BYTES) {
    if (bytes.compare(at, 8, "\x46\x3b\x96\x18\x16\x91\xfc\x9c") == 0 &&
        bytes.compare(at + 8, 2, e2e4) == 0) {
      bytes.replace(at + 8, 2, e2e5);
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  const std::string path = Scratch("illegal.bin");
  std::ofstream(path, std::ios::binary) << bytes;
  bool loaded = false;
  Load(path, &loaded);
  ASSERT_TRUE(loaded);

  Board b;
  SetBoard(&b, START_FEN);
  MOVE moves[MAX_MOVES];
  int weights[MAX_MOVES];
  testing::internal::CaptureStdout();
  // The first call meets the illegal move, prints the message and unloads the book; the second
  // finds no book and prints nothing, so the captured text holds the message once.
  EXPECT_EQ(BookMoves(&b, moves, weights), 0);
  EXPECT_EQ(BookMoves(&b, moves, weights), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Opening Book " + path +
                " is damaged (a move stored for this position is not legal) - not used\n");
  EXPECT_FALSE(PolyglotLoaded());
  std::filesystem::remove(path);
}

}  // namespace
