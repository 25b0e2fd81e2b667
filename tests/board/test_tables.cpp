/*
 * Checks the precomputed board tables against results rebuilt from plain arithmetic, so a wrong
 * table entry shows up as a difference between two independent methods. Squares run from 0 (a8) to
 * 63 (h1), row by row. The attack helpers turn an occupancy into a table index, through a rotated
 * copy for files and diagonals, while a ray walker computes the same set step by step. The
 * remaining tests compare masks, leaper moves, scoring tables and hash keys with hand-listed
 * values, and the random-number tests reseed rand() to replay a known stream.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <set>

#include "board/bits.h"
#include "board/board.h"
#include "board/tables.h"
#include "pers/pers.h"

namespace {

// The one is 64 bits wide before the shift, so squares from 32 up do not overflow an int; n must
// lie in 0 to 63.
BITBOARD Sq(int n) { return BITBOARD{1} << n; }

BITBOARD Squares(std::initializer_list<int> list) {
  BITBOARD set = 0;
  for (int n : list) set |= Sq(n);
  return set;
}

// The rotated copy of an occupancy, built straight from the bit maps.
BITBOARD Rotate(BITBOARD all, const int (&map)[64]) {
  BITBOARD out = 0;
  // map[i] is the board square shown at rotated bit i, so the loop pulls from the board. To go
  // from a square to its rotated bit, the inverse map is needed.
  for (int i = 0; i < 64; ++i)
    if (all & Sq(map[i])) out |= Sq(i);
  return out;
}

// Slider attacks by walking rays square by square.
BITBOARD WalkRays(int n, BITBOARD occ, const int (*dirs)[2], int count) {
  BITBOARD set = 0;
  for (int d = 0; d < count; ++d) {
    int r = n / 8 + dirs[d][0], c = n % 8 + dirs[d][1];
    while (r >= 0 && r < 8 && c >= 0 && c < 8) {
      // The square is added before the blocker test, so the first man on a ray counts as attacked
      // whatever its colour, and the starting square is left out.
      set |= Sq(8 * r + c);
      if (occ & Sq(8 * r + c)) break;
      r += dirs[d][0];
      c += dirs[d][1];
    }
  }
  return set;
}

// Steps are {row, column}. Row 0 is rank 8, so a row step of -1 goes up the board.
constexpr int kRank[2][2] = {{0, -1}, {0, 1}};
constexpr int kFile[2][2] = {{-1, 0}, {1, 0}};
constexpr int kA1H8[2][2] = {{-1, 1}, {1, -1}};  // towards h8, towards a1
constexpr int kA8H1[2][2] = {{-1, -1}, {1, 1}};  // towards a8, towards h1

// The byte of the square's own rank is the index. With men on c1, e1 and g1 and n = 60, the shift
// is 56 and the index is 4 + 16 + 64 = 84.
BITBOARD RankAttacks(int n, BITBOARD all) { return MovesRank[n][(all >> (8 * (n / 8))) & 255]; }
BITBOARD FileAttacks(int n, BITBOARD all) {
  // After the rotation a file fills one byte, the byte numbered by its column, so the index is cut
  // out as for a rank.
  return MovesFile[n][(Rotate(all, RotateR90) >> (8 * (n % 8))) & 255];
}
// Diagonals have 1 to 8 squares, so the shift and the mask depend on the square. The mask keeps
// neighbouring diagonals out of the index.
BITBOARD A1H8Attacks(int n, BITBOARD all) {
  return Movesa1h8[n][(Rotate(all, RotateR45) >> DiagShifts_a1h8[n]) & DiagonalMask_a1h8[n]];
}
BITBOARD A8H1Attacks(int n, BITBOARD all) {
  return Movesa8h1[n][(Rotate(all, RotateL45) >> DiagShifts_a8h1[n]) & DiagonalMask_a8h1[n]];
}

// A fixed pseudo-random stream for occupancies, independent of rand().
uint64_t SplitMix(uint64_t &state) {
  // The state advances by a fixed step through the reference, and the mixing works on a copy. The
  // same start value therefore gives the same boards in each run.
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

TEST(Tables, RotationMapsArePermutationsWithTheirInverses) {
  for (const int *map : {RotateR90, RotateR45, RotateL45}) {
    std::set<int> seen(map, map + 64);
    EXPECT_EQ(seen.size(), 64u);
  }
  // Finding n at the inverse index for each of the 64 squares also proves that the map's values
  // cover 0 to 63, which the count of distinct values alone does not.
  for (int n = 0; n < 64; ++n) {
    EXPECT_EQ(RotateR90[RotateL90[n]], n);
    EXPECT_EQ(RotateR45[InvRotateR45[n]], n);
    EXPECT_EQ(RotateL45[InvRotateL45[n]], n);
    // Square n appears at the rotated bit where RotateR90 yields n, and that index is
    // RotateL90[n].
    EXPECT_EQ(MR90[n], Sq(RotateL90[n]));
    EXPECT_EQ(MR45[n] | IMR45[n], ~BITBOARD{0});
    EXPECT_EQ(MR45[n], Rotate(Sq(n), RotateR45));
    EXPECT_EQ(ML45[n], Rotate(Sq(n), RotateL45));
    EXPECT_EQ(IML45[n], ~ML45[n]);
    EXPECT_EQ(IMR90[n], ~MR90[n]);
  }
}

TEST(Tables, SlidingEdgeCases) {
  // e1 (60) with men on c1, e1, g1.
  EXPECT_EQ(RankAttacks(60, Squares({58, 60, 62})), Squares({58, 59, 61, 62}));
  EXPECT_EQ(RankAttacks(60, 0), RankMask[7] & ~Sq(60));
  // a1 (56) with a man on a4 (32).
  EXPECT_EQ(FileAttacks(56, Sq(32)), Squares({48, 40, 32}));
  EXPECT_EQ(A1H8Attacks(56, 0), Squares({49, 42, 35, 28, 21, 14, 7}));
  // a1 is alone on its diagonal in this direction, so there is nothing to attack and the index
  // mask is 2^1 - 1 = 1. The other diagonal has 8 squares and the mask 2^8 - 1 = 255.
  EXPECT_EQ(A8H1Attacks(56, 0), 0u);
  EXPECT_EQ(DiagonalMask_a8h1[56], 1);
  EXPECT_EQ(DiagonalMask_a1h8[56], 255);
}

TEST(Tables, SlidingTablesMatchRayWalks) {
  uint64_t state = 12345;
  for (int trial = 0; trial < 400; ++trial) {
    // Sparse and dense boards both.
    BITBOARD occ = SplitMix(state);
    // Each extra AND halves the expected number of men: about 32 on even trials, 16 when trial % 4
    // is 1, and 8 when it is 3.
    if (trial % 2) occ &= SplitMix(state);
    if (trial % 4 == 3) occ &= SplitMix(state);
    for (int n = 0; n < 64; ++n) {
      ASSERT_EQ(RankAttacks(n, occ), WalkRays(n, occ, kRank, 2)) << n << " " << occ;
      ASSERT_EQ(FileAttacks(n, occ), WalkRays(n, occ, kFile, 2)) << n << " " << occ;
      ASSERT_EQ(A1H8Attacks(n, occ), WalkRays(n, occ, kA1H8, 2)) << n << " " << occ;
      ASSERT_EQ(A8H1Attacks(n, occ), WalkRays(n, occ, kA8H1, 2)) << n << " " << occ;
    }
  }
}

// A diagonal of length L uses the indices 0 to 2^L - 1, and the rest of its 256 entries must be
// empty. For a1 with mask 1 that means 2 to 255; for a diagonal of 8 squares the inner loop does
// not run.
TEST(Tables, DiagonalIndexBeyondLengthIsEmpty) {
  for (int n = 0; n < 64; ++n)
    for (int x = DiagonalMask_a1h8[n] + 1; x < 256; ++x) ASSERT_EQ(Movesa1h8[n][x], 0u) << n;
  for (int n = 0; n < 64; ++n)
    for (int x = DiagonalMask_a8h1[n] + 1; x < 256; ++x) ASSERT_EQ(Movesa8h1[n][x], 0u) << n;
}

TEST(Tables, EmptyBoardSliderMasks) {
  // A queen on an empty board has 14 rook squares plus her bishop squares: 13 from d4 make 27, and
  // 7 from a1 make 21.
  EXPECT_EQ(Count(QueenMask[35]), 27);  // d4
  EXPECT_EQ(Count(QueenMask[56]), 21);  // a1
  for (int n = 0; n < 64; ++n) {
    EXPECT_EQ(Count(RookMask[n]), 14);
    // The line masks contain the square itself while the slider masks do not, so it is removed
    // before comparing. For the same reason a diagonal's count equals its full length.
    EXPECT_EQ(RookMask[n], (FileMask[n % 8] | RankMask[n / 8]) & ~Sq(n));
    EXPECT_EQ(BishopMask[n], (DiagMaska1h8[n] | DiagMaska8h1[n]) & ~Sq(n));
    EXPECT_EQ(Count(DiagMaska1h8[n]), DiagonalLength_a1h8[n]);
    EXPECT_EQ(Count(DiagMaska8h1[n]), DiagonalLength_a8h1[n]);
  }
  EXPECT_EQ(DiagMaska1h8[42], Squares({56, 49, 42, 35, 28, 21, 14, 7}));  // c3
  EXPECT_EQ(DiagMaska8h1[42], Squares({24, 33, 42, 51, 60}));           // a5..e1
}

TEST(Tables, LeaperAndPawnAttacks) {
  EXPECT_EQ(KnightMoves[0], Squares({17, 10}));
  EXPECT_EQ(Count(KnightMoves[36]), 8);  // e4
  EXPECT_EQ(KnightMoves[63], Squares({46, 53}));
  EXPECT_EQ(KingMoves[0], Squares({1, 8, 9}));
  EXPECT_EQ(Count(KingMoves[36]), 8);
  // White captures go to n - 9 and n - 7. From a2, n - 9 would be 39, which is h4 on the far side,
  // so only b3 may be set.
  EXPECT_EQ(PawnAttacksWhite[48], Sq(41));             // a2 -> b3
  EXPECT_EQ(PawnAttacksWhite[36], Squares({27, 29}));  // e4 -> d5, f5
  EXPECT_EQ(PawnAttacksWhite[3], 0u);                  // rank 8
  EXPECT_EQ(PawnAttacksBlack[15], Sq(22));             // h7 -> g6
  EXPECT_EQ(PawnAttacksBlack[59], 0u);                 // rank 1
}

TEST(Tables, DoubleKnightMoveIsOneOrTwoKnightJumps) {
  constexpr int jumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                               {1, -2},  {1, 2},  {2, -1},  {2, 1}};
  auto one = [&](int n) {
    BITBOARD set = 0;
    for (auto &j : jumps) {
      int r = n / 8 + j[0], c = n % 8 + j[1];
      if (r >= 0 && r < 8 && c >= 0 && c < 8) set |= Sq(8 * r + c);
    }
    return set;
  };
  for (int n = 0; n < 64; ++n) {
    BITBOARD expected = one(n);
    // walk &= walk - 1 clears the lowest set bit, so the loop visits each first jump once and adds
    // the jumps from there.
    for (BITBOARD walk = one(n); walk; walk &= walk - 1) expected |= one(std::countr_zero(walk));
    EXPECT_EQ(DoubleKnightMove[n], expected) << n;
    // The start square belongs to the set because a knight can jump out and straight back.
    EXPECT_TRUE(DoubleKnightMove[n] & Sq(n)) << n;
  }
}

TEST(Tables, LineAndAreaMasks) {
  EXPECT_EQ(FileMask[0], 0x0101010101010101ull);
  EXPECT_EQ(RankMask[0], 0xFFull);
  // Up means towards rank 8, hence towards lower square numbers; the square itself is not
  // included.
  EXPECT_EQ(FileUpMask[36], Squares({28, 20, 12, 4}));
  EXPECT_EQ(FileDownMask[36], Squares({44, 52, 60}));
  EXPECT_EQ(FileUpMask[4], 0u);
  EXPECT_EQ(AboveMask[0], 0u);
  EXPECT_EQ(BelowMask[7], 0u);
  EXPECT_EQ(AboveMask[2], RankMask[0] | RankMask[1]);
  EXPECT_EQ(BelowMask[5], RankMask[6] | RankMask[7]);
  EXPECT_TRUE(WhiteMask & Sq(0));   // a8 light
  EXPECT_TRUE(WhiteMask & Sq(63));  // h1 light
  EXPECT_TRUE(BlackMask & Sq(56));  // a1 dark
  EXPECT_EQ(WhiteMask | BlackMask, ~BITBOARD{0});
  EXPECT_EQ(WhiteMask & BlackMask, 0u);
  // The zone reaches two squares in each direction without the centre: 5 * 5 - 1 = 24 from e4, and
  // 3 * 3 - 1 = 8 from a corner.
  EXPECT_EQ(Count(KingSafetyMask[36]), 24);
  EXPECT_EQ(KingSafetyMask[0], Squares({1, 2, 8, 9, 10, 16, 17, 18}));
  EXPECT_EQ(Mask[63], Sq(63));
}

TEST(Tables, CastleMasksAreTheRotatedSquares) {
  // The order must match the table index: e1 to h1, then the a1 side, then the same two for rank
  // 8. The long side leaves out b1 (57) and b8 (1).
  const BITBOARD squares[4] = {Squares({60, 61, 62, 63}), Squares({56, 58, 59, 60}),
                               Squares({4, 5, 6, 7}), Squares({0, 2, 3, 4})};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(CastleMaskR90[i], Rotate(squares[i], RotateR90)) << i;
    EXPECT_EQ(CastleMaskR45[i], Rotate(squares[i], RotateR45)) << i;
    EXPECT_EQ(CastleMaskL45[i], Rotate(squares[i], RotateL45)) << i;
  }
}

TEST(Tables, ScoringTables) {
  // Distance is the larger of the row and column differences: from 0 to 17 they are 2 and 1,
  // giving 2.
  EXPECT_EQ(Distance[56][7], 7);
  EXPECT_EQ(Distance[36][36], 0);
  EXPECT_EQ(Distance[0][17], 2);
  const int rank8[8] = {1, 2, 3, 3, 3, 3, 2, 1};
  const int rank7[8] = {2, 3, 5, 5, 5, 5, 3, 2};
  const int rank6[8] = {3, 5, 6, 7, 7, 6, 5, 3};
  const int rank5[8] = {3, 5, 7, 9, 9, 7, 5, 3};
  const int *ranks[4] = {rank8, rank7, rank6, rank5};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(CentreBoard[8 * r + c], ranks[r][c]) << r << c;
      // Row 7 - r mirrors row r, so the four listed rows cover the whole board.
      EXPECT_EQ(CentreBoard[8 * (7 - r) + c], ranks[r][c]) << r << c;
      EXPECT_EQ(CentreBoard2[8 * r + c], 2 * ranks[r][c]);
    }
  EXPECT_EQ(Flip[0], 56);
  EXPECT_EQ(Flip[36], 28);
  EXPECT_EQ(Flip[63], 7);
}

TEST(Tables, PieceValue100TakesTheLoadedPersonality) {
  // The index is the piece number without its sign: pawn 1, rook 2, knight 3, bishop 4, queen 5.
  // The king, 6, counts 0 here.
  const int expected[10] = {0, 100, person.rook_score, person.knight_score, person.bishop_score,
                            person.queen_score, 0, 0, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(PieceValue100[i], expected[i]) << i;
  EXPECT_EQ(PieceValue100[2], 500);  // the defaults are loaded before the tables
  EXPECT_EQ(PieceValue100[5], 930);
}

TEST(Tables, GameStageBoundaries) {
  // The pairs stand on both sides of each step, such as 71 and 70, so a limit moved by one fails.
  const int cases[][2] = {{78, 0}, {71, 0}, {70, 1}, {63, 1}, {62, 2}, {55, 2}, {54, 3},
                          {47, 3}, {46, 4}, {23, 4}, {22, 5}, {0, 5}};
  for (auto &c : cases) {
    EXPECT_EQ(GetGamestage(c[0]), c[1]) << c[0];
    EXPECT_EQ(Gamestage[c[0]], c[1]) << c[0];
  }
  EXPECT_EQ(Gamestage[255], 0);
}

TEST(Tables, LlrandJoinsTopSixteenBitsHighestFirst) {
  srand(777);
  uint64_t expected = 0;
  // With a 31-bit rand() the shift by 15 leaves 16 bits, and four draws fill 64. Seeding again
  // with 777 lets llrand() consume the same four draws.
  for (int i = 0; i < 4; ++i) expected = (expected << 16) | (static_cast<uint64_t>(rand()) >> 15);
  srand(777);
  EXPECT_EQ(llrand(), expected);
}

// The generator starts unseeded, which is seed 1: the keys come from that
// stream, RandomTable square by square and then CastleKey.
TEST(Tables, HashNumbersFollowTheUnseededStream) {
  srand(1);
  for (int n = 0; n < 64; ++n)
    for (int p = 0; p < 13; ++p) ASSERT_EQ(RandomTable[n][p], llrand()) << n << " " << p;
  for (int i = 0; i < 16; ++i) ASSERT_EQ(CastleKey[i], llrand()) << i;
  // 64 * 13 + 16 = 848 values must all differ, since equal keys would make two features of a
  // position look the same in a hash.
  std::set<uint64_t> keys(&RandomTable[0][0], &RandomTable[0][0] + 64 * 13);
  keys.insert(CastleKey, CastleKey + 16);
  EXPECT_EQ(keys.size(), 64u * 13 + 16);
}

TEST(Tables, RotatedSetsAgreeWithAllAfterSetBoard) {
  const char *fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "K6k/8/8/8/8/8/8/8 w - -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
  };
  for (const char *fen : fens) {
    Board b{};
    SetBoard(&b, fen);
    EXPECT_EQ(b.R90, Rotate(b.All, RotateR90)) << fen;
    EXPECT_EQ(b.R45, Rotate(b.All, RotateR45)) << fen;
    EXPECT_EQ(b.L45, Rotate(b.All, RotateL45)) << fen;
    for (int n = 0; n < 64; ++n) {
      // Conversion to bool tests for non-zero, so a man on a high square is not lost as it would
      // be by narrowing to int.
      bool occupied = b.All & Mask[n];
      EXPECT_EQ((b.R90 & MR90[n]) != 0, occupied) << fen << " " << n;
      EXPECT_EQ((b.R45 & MR45[n]) != 0, occupied) << fen << " " << n;
      EXPECT_EQ((b.L45 & ML45[n]) != 0, occupied) << fen << " " << n;
    }
  }
}

}  // namespace
