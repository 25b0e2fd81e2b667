#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/tables.h"
#include "moves/attacks.h"
#include "moves_test_util.h"

namespace {

using movetest::FromFen;
using movetest::Sq;

BITBOARD Set(std::initializer_list<const char *> names) {
  BITBOARD set = 0;
  for (const char *n : names) set |= BITBOARD{1} << Sq(n);
  return set;
}

// Attackers found by walking rays over the piece array, independent of the
// rotated sets and the sliding tables.
BITBOARD WalkedAttackers(const Board &b, int sq) {
  BITBOARD found = 0;
  const int r = sq >> 3, c = sq & 7;
  auto at = [&](int rr, int cc) { return b.Squares[8 * rr + cc]; };
  auto add = [&](int rr, int cc) { found |= BITBOARD{1} << (8 * rr + cc); };
  auto on_board = [](int rr, int cc) { return rr >= 0 && rr < 8 && cc >= 0 && cc < 8; };

  static const int knight[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                   {1, -2},  {1, 2},  {2, -1},  {2, 1}};
  for (const auto &d : knight)
    if (on_board(r + d[0], c + d[1]) && std::abs(at(r + d[0], c + d[1])) == KNIGHT)
      add(r + d[0], c + d[1]);
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc)
      if ((dr || dc) && on_board(r + dr, c + dc) && std::abs(at(r + dr, c + dc)) == KING)
        add(r + dr, c + dc);
  // A White pawn attacks towards row 0, so it stands one row below.
  for (int dc : {-1, 1}) {
    if (on_board(r + 1, c + dc) && at(r + 1, c + dc) == PAWN) add(r + 1, c + dc);
    if (on_board(r - 1, c + dc) && at(r - 1, c + dc) == -PAWN) add(r - 1, c + dc);
  }
  static const int rays[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0},
                                 {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  for (int i = 0; i < 8; ++i) {
    const bool straight = i < 4;
    int rr = r + rays[i][0], cc = c + rays[i][1];
    while (on_board(rr, cc) && at(rr, cc) == EMPTY) rr += rays[i][0], cc += rays[i][1];
    if (!on_board(rr, cc)) continue;
    const int kind = std::abs(at(rr, cc));
    if (kind == QUEEN || kind == (straight ? ROOK : BISHOP)) add(rr, cc);
  }
  return found;
}

TEST(Attacks, AttacksToFindsEveryAttackerOfBothColours) {
  // e4 is hit by a pawn, knights, a king and sliders of both colours; the
  // rook on e1 stands behind its own queen and does not count.
  const Board b = FromFen("4k3/8/6b1/2np4/4B2r/3K2N1/4Q3/4R3 w - -");
  EXPECT_EQ(AttacksTo(&b, Sq("e4")), Set({"c5", "d5", "g6", "d3", "g3", "e2", "h4"}));
  EXPECT_EQ(AttacksTo(&b, Sq("a8")), BITBOARD{0});
}

TEST(Attacks, AttacksToMatchesRayWalkOnSuitePositions) {
  FILE *f = fopen(CALDRIX_DATA_DIR "/wac.epd", "r");
  ASSERT_NE(f, nullptr);
  char line[512];
  int positions = 0;
  while (fgets(line, sizeof line, f)) {
    // The first four fields are the position.
    std::string fen;
    int fields = 0;
    for (char *tok = strtok(line, " "); tok && fields < 4; tok = strtok(nullptr, " "), ++fields) {
      if (fields) fen += ' ';
      fen += tok;
    }
    const Board b = FromFen(fen.c_str());
    for (int sq = 0; sq < 64; ++sq)
      ASSERT_EQ(AttacksTo(&b, sq), WalkedAttackers(b, sq)) << fen << " square " << sq;
    ++positions;
  }
  fclose(f);
  EXPECT_GT(positions, 100);
}

TEST(Attacks, ReevaluateAttacksAddsTheSliderBehind) {
  // Target d4 throughout; each case vacates a square next to it on a line.
  const Board b = FromFen("7k/3b2q1/1R6/8/Q5r1/R7/3R1K2/b7 w - -");
  struct Case {
    const char *vacated;
    BITBOARD expected;
  } cases[] = {
      {"e4", Set({"g4"})},  // rank, walking towards h: a black rook
      {"c4", Set({"a4"})},  // rank, walking towards a: a White queen
      {"d3", Set({"d2"})},  // file, towards rank 1
      {"d5", 0},            // file: a bishop cannot use it
      {"e5", Set({"g7"})},  // diagonal: a queen
      {"c3", Set({"a1"})},  // diagonal: a bishop
      {"c5", 0},            // diagonal: a rook cannot use it
      {"e3", 0},            // diagonal: kings are never added
      {"h4", 0},            // the walk ends at the edge, not on a3
      {"e6", 0},            // no common line: nothing is looked at
  };
  const BITBOARD given = Set({"b8"});
  for (const Case &c : cases)
    EXPECT_EQ(ReevaluateAttacks(&b, given, Sq(c.vacated), Sq("d4")), given | c.expected)
        << c.vacated;
}

TEST(Attacks, SeeTable) {
  struct Case {
    const char *fen, *from, *to;
    int promotion, expected;
    const char *what;
  } cases[] = {
      {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - -", "e4", "d5", 0, 2, "pawn takes defended knight"},
      {"4k3/8/8/3p4/4N3/5P2/8/4K3 b - -", "d5", "e4", 0, 2, "the same for Black"},
      {"4k3/8/2p5/3p4/8/8/3Q4/4K3 w - -", "d2", "d5", 0, -8, "queen takes defended pawn"},
      {"4k3/8/8/3n4/8/8/8/3RK3 w - -", "d1", "d5", 0, 3, "undefended knight"},
      {"3rk3/8/8/3p4/8/8/3R4/4K3 w - -", "d2", "d5", 0, -4, "defended pawn, one rook"},
      {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - -", "d2", "d5", 0, 1, "second rook joins by x-ray"},
      {"3r2k1/3r4/8/3p4/5N2/2N5/8/6K1 w - -", "c3", "d5", 0, 0,
       "the rook behind the recapturing rook joins by x-ray"},
      {"3q2k1/8/5n2/3p4/8/1B6/8/3R2K1 w - -", "b3", "d5", 0, -2,
       "the knight recaptures before the queen"},
      {"8/8/8/3k4/4p3/8/8/4R1K1 w - -", "e1", "e4", 0, -4, "the king recaptures last"},
      {"8/8/8/3k4/4p3/8/6B1/4R1K1 w - -", "e1", "e4", 0, 1,
       "the king may not recapture into a further attacker"},
      {"r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7", "a8", QUEEN, 13, "capture and promote, undefended"},
      {"rk6/1P6/8/8/8/8/8/4K3 w - -", "b7", "a8", QUEEN, 4, "capture and promote, king retakes"},
      {"4k3/P7/8/8/8/8/8/4K3 w - -", "a7", "a8", QUEEN, 8, "promotion push, undefended"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5", "d6", 0, 0, "en passant, undefended"},
      {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6", "e5", "d6", 0, -1, "en passant, defended"},
      // The owner of the moving man captures, whoever is to move (the
      // passed-pawn scorer asks this for pawns of the side not to move).
      {"r7/4P2k/8/8/8/8/8/4K3 b - -", "e7", "e8", QUEEN, -1, "push of the side not to move"},
  };
  for (const Case &c : cases) {
    const Board b = FromFen(c.fen);
    EXPECT_EQ(SEE(&b, Sq(c.from), Sq(c.to), c.promotion), c.expected) << c.what;
  }
}

}  // namespace
