// Chess960 castling: reading and writing its FEN rights, the start-position
// numbering, castling moves that overlap their own squares, and perft
// against counts from another engine.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "board/record.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "moves_test_util.h"

using namespace movetest;

namespace {

// Sets Chess960 for one scope: set-ups read K and Q as the outermost rooks.
struct Variant {
  explicit Variant(int on) { Chess960 = on; }
  ~Variant() { Chess960 = 0; }
};

Board SetUpFen(const char *fen, int chess960) {
  Variant v(chess960);
  return FromFen(fen);
}

std::string CastlingField(const Board &b) {
  char fen[FEN_SIZE];
  BoardToFEN(&b, fen);
  std::string s(fen);
  const size_t a = s.find(' ', s.find(' ') + 1) + 1;
  return s.substr(a, s.find(' ', a) - a);
}

// Depth 5 of every line is counted by bench_perft; here each line runs the
// deepest depth that fits the budget (3 or 4 in release builds).
TEST(Chess960, PerftMatchesStoredCounts) {
  const std::vector<PerftLine> suite = LoadPerftSuite("perft960.epd");
  ASSERT_GE(suite.size(), 20u) << "perft960.epd not found";
  for (const PerftLine &line : suite) {
    ASSERT_EQ(line.counts.size(), 5u) << line.fen;
    const size_t depth = DepthWithinBudget(line.counts);
    Board b = SetUpFen(line.fen.c_str(), 1);
    EXPECT_EQ(b.chess960, 1) << line.fen;
    const Board before = b;
    EXPECT_EQ(CountMoves(&b, static_cast<int>(depth), 1), line.counts[depth - 1]) << line.fen << " depth " << depth;
    EXPECT_EQ(BoardDiff(before, b), "") << line.fen;
  }
}

TEST(Chess960, CastlingFieldsReadAndWritten) {
  struct Case {
    const char *fen;
    int chess960;
    int castle;
    const char *rooks;    // the four rooks' squares, "-" where the right is not given
    int general;
    const char *written;  // the castling field BoardToFEN writes
  } cases[] = {
      // Standard chess: KQkq and the rook files mean the same, written KQkq.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 15, "h1a1h8a8", 0, "KQkq"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha -", 0, 15, "h1a1h8a8", 0, "KQkq"},
      // Outside a Chess960 game K still means the h-rook, there or not.
      {"4k3/8/8/8/8/8/8/4K1R1 w K -", 0, 1, "h1------", 0, "K"},
      // Chess960: K and Q are the outermost rooks, letters name files.
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq -", 1, 15, "h1f1h8f8", 1, "KQkq"},
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf -", 0, 15, "h1f1h8f8", 1, "KQkq"},
      {"4k3/8/8/8/8/8/8/4K1R1 w K -", 1, 1, "g1------", 1, "K"},
      // X-FEN: an inner rook is written by its file.
      {"4k3/8/8/8/8/8/8/R3KR1R w FA -", 1, 3, "f1a1----", 1, "FQ"},
      {"4k3/8/8/8/8/8/8/R3KR1R w KQ -", 1, 3, "h1a1----", 1, "KQ"},
      // A right without its rook is dropped in Chess960.
      {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w HAha -", 1, 10, "--a1--a8", 1, "Qq"},
  };
  for (const Case &c : cases) {
    const Board b = SetUpFen(c.fen, c.chess960);
    EXPECT_EQ(b.castle, c.castle) << c.fen;
    EXPECT_EQ(b.chess960, c.general) << c.fen;
    for (int right = 0; right < 4; right++) {
      const std::string want(c.rooks + 2 * right, 2);
      if (want == "--") continue;
      EXPECT_EQ(b.castleRook[right], Sq(want.c_str())) << c.fen << " right " << right;
    }
    EXPECT_EQ(CastlingField(b), c.written) << c.fen;
  }

  // Standard chess through rook files keeps its key.
  EXPECT_EQ(SetUpFen(cases[0].fen, 0).key, SetUpFen(cases[1].fen, 0).key);
}

TEST(Chess960, CastlingFieldFitsTheBoard) {
  Variant v(1);
  EXPECT_EQ(CastlingFieldFits("rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca -"), 1);
  EXPECT_EQ(CastlingFieldFits("rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq -"), 1);
  EXPECT_EQ(CastlingFieldFits("rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w HAha -"), 0);
  EXPECT_EQ(CastlingFieldFits("rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/1KRNNQBB w Q -"), 0);
  EXPECT_EQ(CastlingFieldFits("rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w - -"), 1);
  Chess960 = 0;
  // Standard letters are taken as they come outside Chess960.
  EXPECT_EQ(CastlingFieldFits("4k3/8/8/8/8/8/8/4K3 w KQkq -"), 1);
  EXPECT_EQ(CastlingFieldFits("4k3/8/8/8/8/8/8/4K3 w H -"), 0);
}

TEST(Chess960, StartPositionsByNumber) {
  char fen[FEN_SIZE];
  Chess960Fen(518, fen);
  EXPECT_STREQ(fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  Chess960Fen(0, fen);
  EXPECT_STREQ(fen, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq -");
  Chess960Fen(959, fen);
  EXPECT_STREQ(fen, "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq -");
  std::set<std::string> seen;
  for (int n = 0; n < 960; n++) {
    Chess960Fen(n, fen);
    const std::string back(fen + strlen(fen) - 17, 8);
    seen.insert(back);
    const size_t k = back.find('K'), r1 = back.find('R'), r2 = back.rfind('R');
    const size_t b1 = back.find('B'), b2 = back.rfind('B');
    EXPECT_TRUE(r1 < k && k < r2) << n << " " << back;
    EXPECT_NE(b1 % 2, b2 % 2) << n << " " << back;
  }
  EXPECT_EQ(seen.size(), 960u);
}

// Castling whose squares overlap: the king lands on its rook's square, the
// king stays put, the rook stays put. The board and key after the move are
// those of the position set up directly, and taking it back restores all.
TEST(Chess960, CastlingMovesWhereSquaresOverlap) {
  struct Case {
    const char *fen;
    bool queenSide;
    const char *after;  // the position after castling
  } cases[] = {
      {"1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb -", false, "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 b gb -"},
      {"1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb -", true, "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/2KR2R1 b gb -"},
      {"r5kr/8/8/8/8/8/8/R5KR w HAha -", false, "r5kr/8/8/8/8/8/8/R4RK1 b ha -"},
      {"4k3/8/8/8/8/8/8/1RK5 w B -", true, "4k3/8/8/8/8/8/8/2KR4 b - -"},
      {"4k3/8/8/8/8/8/8/4KR2 w F -", false, "4k3/8/8/8/8/8/8/5RK1 b - -"},
      {"rk6/8/8/8/8/8/8/4K3 b a -", true, "2kr4/8/8/8/8/8/8/4K3 w - -"},
  };
  for (const Case &c : cases) {
    Board b = SetUpFen(c.fen, 1);
    const Board before = b;
    const MOVE m = LegalCastling(&b, c.queenSide);
    ASSERT_NE(m, NO_MOVE) << c.fen;
    EXPECT_EQ(MoveTo(m) & 7, c.queenSide ? 2 : 6) << c.fen;
    const UNDO u = DoMove(&b, m);
    Board want = SetUpFen(c.after, 1);
    // The rooks of rights that are gone mean nothing; the set-up cannot name them.
    memcpy(want.castleRook, b.castleRook, sizeof want.castleRook);
    EXPECT_EQ(BoardDiff(want, b), "") << c.fen;
    UndoMove(&b, m, u);
    EXPECT_EQ(BoardDiff(before, b), "") << c.fen;
  }
}

// Chess960 legality: the king's path and destination must be safe, the
// castling rook may hide a check, and every square between must be free.
TEST(Chess960, CastlingLegality) {
  struct Case {
    const char *fen;
    bool queenSide;
    bool legal;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/1RK5 w B -", true, true},
      {"2r1k3/8/8/8/8/8/8/1RK5 w B -", true, false},   // in check
      {"4k3/8/8/8/8/8/8/R5KR w A -", true, true},
      {"4k3/8/8/8/5r2/8/8/R5KR w A -", true, false},   // the king passes f1
      {"4k3/8/8/8/8/8/8/RN4KR w A -", true, false},    // b1 is on the rook's path
      {"4k3/8/8/8/8/8/8/NR2K3 w B -", true, true},     // a1 is on neither path
      {"4k3/8/8/8/8/8/8/R1N3KR w A -", true, false},   // c1 is the king's destination
      {"4k3/8/8/8/8/8/8/qRK5 w B -", true, false},     // the rook shielded c1 from a1
      {"4k3/8/8/8/8/8/8/5KRq w G -", false, false},    // and g1 from h1
      {"4k3/8/8/8/8/8/4r3/6KR w H -", false, true},    // the king stays on g1
      {"4k3/8/8/8/8/8/6r1/6KR w H -", false, false},
  };
  for (const Case &c : cases) {
    Board b = SetUpFen(c.fen, 1);
    EXPECT_EQ(LegalCastling(&b, c.queenSide) != NO_MOVE, c.legal) << c.fen;
  }
}

// A capture on a rook's start square ends that right in Chess960 (the
// rook's file is the right); standard chess keeps its own rule.
TEST(Chess960, CaptureOnRookSquareEndsTheRight) {
  Board b = SetUpFen("4k3/8/8/8/8/8/6b1/R3K2R b HA -", 1);
  const MOVE capture = Sq("g2") + 64 * Sq("h1");
  DoMove(&b, capture);
  EXPECT_EQ(b.castle, 2);
  Board s = SetUpFen("4k3/8/8/8/8/8/6b1/R3K2R b KQ -", 0);
  DoMove(&s, capture);
  EXPECT_EQ(s.castle, 3);
}

// Printing: O-O-O whenever the king goes to the c-file, even rightwards.
TEST(Chess960, CastlingPrintsByWing) {
  Board b = SetUpFen("4k3/8/8/8/8/8/8/RK5R w HA -", 1);
  const MOVE queen = LegalCastling(&b, 1), king = LegalCastling(&b, 0);
  ASSERT_NE(queen, NO_MOVE);
  ASSERT_NE(king, NO_MOVE);
  EXPECT_EQ(CastlingRookSquare(&b, queen), Sq("a1"));
  EXPECT_EQ(CastlingRookSquare(&b, king), Sq("h1"));
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  PrintMove(queen, 0, f);
  fputc(' ', f);
  PrintMove(king, 0, f);
  rewind(f);
  char buf[32] = {};
  fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  EXPECT_STREQ(buf, "O-O-O O-O");
}

}  // namespace
