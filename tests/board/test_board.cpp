#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/bits.h"
#include "board/board.h"
#include "moves/moves.h"

namespace {

std::string Fen(const Board &b) {
  char out[FEN_SIZE];
  BoardToFEN(&b, out);
  return out;
}

// Every derived set must describe exactly the men of the piece array.
void ExpectConsistent(const Board &b) {
  BITBOARD white = 0, black = 0;
  for (int sq = 0; sq < 64; sq++) {
    if (b.Squares[sq] > 0) white |= BITBOARD{1} << sq;
    if (b.Squares[sq] < 0) black |= BITBOARD{1} << sq;
  }
  EXPECT_EQ(b.WhitePieces, white);
  EXPECT_EQ(b.BlackPieces, black);
  EXPECT_EQ(b.All, white | black);
  EXPECT_EQ(Count(b.R90), Count(b.All));
  EXPECT_EQ(Count(b.R45), Count(b.All));
  EXPECT_EQ(Count(b.L45), Count(b.All));
}

struct FenCase {
  const char *in;
  const char *out;
  int castle, ep, side, white_material, black_material;
};

TEST(Board, SetBoardFieldsAndRoundTrip) {
  const FenCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 15, -1, 0, 39, 39},
      {"8/8/8/8/8/8/8/K6k w - -", "8/8/8/8/8/8/8/K6k w - -", 0, -1, 0, 0, 0},
      {"4k3/8/8/8/8/8/8/4K3 w Kq -", "4k3/8/8/8/8/8/8/4K3 w Kq -", 9, -1, 0, 0, 0},
      // Move counters are ignored; the en-passant square is kept.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 15, 44, 1, 39, 39},
      // Any side letter but w means Black.
      {"4k3/8/8/8/8/8/8/4K3 x - -", "4k3/8/8/8/8/8/8/4K3 b - -", 0, -1, 1, 0, 0},
  };
  for (const FenCase &c : cases) {
    SCOPED_TRACE(c.in);
    Board b{};
    SetBoard(&b, c.in);
    EXPECT_EQ(Fen(b), c.out);
    EXPECT_EQ(b.castle, c.castle);
    EXPECT_EQ(b.ep, c.ep);
    EXPECT_EQ(b.side, c.side);
    EXPECT_EQ(b.WhiteMaterial, c.white_material);
    EXPECT_EQ(b.BlackMaterial, c.black_material);
    ExpectConsistent(b);
  }
}

TEST(Board, InitialPositionKings) {
  Board b{};
  SetBoard(&b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(b.WhiteKingSquare, 60);
  EXPECT_EQ(b.BlackKingSquare, 4);
  EXPECT_EQ(Count(b.WhitePawns), 8);
  EXPECT_EQ(b.BlackRooks, (BITBOARD{1} << 0) | (BITBOARD{1} << 7));
}

// Short and overlong ranks: a short rank leaves the rest empty silently, a
// rank past the h-file prints the message; nothing lands outside its rank.
TEST(Board, MalformedRanks) {
  Board b{};
  testing::internal::CaptureStdout();
  SetBoard(&b, "ppp/8/8/8/8/8/8/4K2k w - -");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Fen(b), "ppp5/8/8/8/8/8/8/4K2k w - -");

  testing::internal::CaptureStdout();
  SetBoard(&b, "ppppppppp/8/8/8/8/8/8/4K2k w - -");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "BAD FEN!\n");
  EXPECT_EQ(b.Squares[8], 0);  // the ninth pawn never reaches rank 7

  // Junk that is neither a letter nor a digit 1 to 8 is skipped.
  SetBoard(&b, "4k3/8/8/8/8/8/8/4K3 w - -");
  std::string junk = "9!0k/8/8/8/8/8/8/4K3 w - -";
  SetBoard(&b, junk.c_str());
  EXPECT_EQ(b.Squares[0], -6);
  ExpectConsistent(b);

  // Text that stops early is never read past its end.
  const char *truncated[] = {"", "8/8", "rnbqkbnr", "4k3/8/8/8/8/8/8/4K3", "4k3/8/8/8/8/8/8/4K3 w",
                             "4k3/8/8/8/8/8/8/4K3 w KQ", "4k3/8/8/8/8/8/8/4K3 w - e"};
  for (const char *t : truncated) {
    SCOPED_TRACE(t);
    std::string exact(t);  // no slack after the terminator
    SetBoard(&b, exact.c_str());
    EXPECT_EQ(b.ep, -1);
    ExpectConsistent(b);
  }
}

TEST(Board, SetBoardResetsGameRecord) {
  Board b{};
  mvno = 7;
  MoveHistory[3] = 1234;
  SetBoard(&b, "4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(mvno, 0);
  EXPECT_EQ(MoveHistory[3], NO_MOVE);
}

TEST(Board, BitFunctionsAndSquares) {
  EXPECT_EQ(FirstPiece((BITBOARD{1} << 5) | (BITBOARD{1} << 40)), 5);
  EXPECT_EQ(FirstPiece(BITBOARD{1} << 63), 63);
  EXPECT_EQ(Count(~BITBOARD{0}), 64);
  EXPECT_EQ(GetSquare('a', '8'), 0);
  EXPECT_EQ(GetSquare('h', '1'), 63);
  EXPECT_EQ(GetSquare('e', '3'), 44);
  EXPECT_EQ(GetSquare('E', '3'), 44);
  EXPECT_EQ(CharToPiece('N'), 3);
  EXPECT_EQ(CharToPiece('r'), -2);
  EXPECT_EQ(CharToPiece('x'), 0);
}

TEST(Board, PrintBoardLayout) {
  Board b{};
  SetBoard(&b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  testing::internal::CaptureStdout();
  PrintBoard(b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nr n b q k b n r \np p p p p p p p \n. . . . . . . . \n. . . . . . . . \n"
            ". . . . . . . . \n. . . . . . . . \nP P P P P P P P \nR N B Q K B N R \n\n");
}

}  // namespace
