#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "moves/moves.h"
#include "moves/verify.h"
#include "moves_test_util.h"

using namespace movetest;

namespace {

const char *const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// 1.e4 e5 2.Nf3, then two moves taken back: a played line and a redo line.
void PlayGame() {
  SetBoard(&Current_Board, kStart);
  for (const char *m : {"e2e4", "e7e5", "g1f3"}) ASSERT_EQ(AppendMove(Mv(m)), 1);
  for (int i = 0; i < 2; i++) {
    mvno--;
    UndoRecordedMove(&Current_Board, MoveHistory[mvno], UndoHistory[mvno]);
  }
}

std::string Fault() {
  const char *f = GameFault();
  return f ? f : "";
}

}  // namespace

TEST(GameFault, SoundGameAndSideChangesPass) {
  PlayGame();
  EXPECT_EQ(Fault(), "");
  // WHITE with Black to move, then back over the record and forward again.
  Current_Board.side = WHITE;
  EXPECT_EQ(Fault(), "");
  mvno--;
  UndoRecordedMove(&Current_Board, MoveHistory[mvno], UndoHistory[mvno]);
  EXPECT_EQ(Current_Board.side, WHITE);
  for (int i = 0; i < 3; i++) {
    UndoHistory[mvno] = DoRecordedMove(&Current_Board, MoveHistory[mvno]);
    mvno++;
  }
  EXPECT_EQ(Current_Board.side, BLACK);
  EXPECT_EQ(Fault(), "");
}

// Each corruption names what it broke.
TEST(GameFault, FindsEachKindOfCorruption) {
  const struct {
    const char *name;
    void (*spoil)();
    const char *expected;
  } cases[] = {
      {"kept bitboard", [] { Current_Board.WhiteKnights ^= 1; }, "WhiteKnights"},
      {"rotated set", [] { Current_Board.R45 ^= 1ULL << 20; }, "R45"},
      {"material", [] { Current_Board.BlackMaterial++; }, "BlackMaterial"},
      {"king square", [] { Current_Board.WhiteKingSquare = 59; }, "WhiteKingSquare"},
      {"key", [] { Current_Board.key ^= 1; }, "key"},
      // A consistent board that is not the replayed one.
      {"unrecorded move", [] { DoMove(&Current_Board, Mv("d7d5")); }, "differs from the replayed record"},
      {"castling", [] { Current_Board.castle = 3; GenerateHashKey(&Current_Board); },
       "castle differs from the replayed record"},
      {"stored UNDO", [] { UndoHistory[0].ep = 20; }, "recorded UNDO differs"},
      {"illegal record", [] { MoveHistory[0] = Mv("e2e5"); }, "recorded move not legal"},
      {"illegal redo line", [] { MoveHistory[2] = Mv("g1g3"); }, "redo line not legal"},
  };
  for (const auto &c : cases) {
    PlayGame();
    ASSERT_EQ(Fault(), "") << c.name;
    c.spoil();
    EXPECT_NE(Fault().find(c.expected), std::string::npos) << c.name << ": " << Fault();
  }
  SetBoard(&Current_Board, kStart);
}

// A set-up position may hold two kings of a colour: make and unmake of
// either king's moves give the kept square back.
TEST(GameFault, SecondKingKeepsTheKeptSquare) {
  SetBoard(&Current_Board, "r3k2r/8/8/r3k2r/8/8/8/4K3 b kq -");
  const int kept = Current_Board.BlackKingSquare;
  for (const char *m : {"e8d8", "e5d5"}) {
    const UNDO u = DoMove(&Current_Board, Mv(m));
    UndoMove(&Current_Board, Mv(m), u);
    EXPECT_EQ(Current_Board.BlackKingSquare, kept) << m;
  }
  const UNDO u = DoMove(&Current_Board, CASTLE_BK);
  UndoMove(&Current_Board, CASTLE_BK, u);
  EXPECT_EQ(Current_Board.BlackKingSquare, kept);
  EXPECT_EQ(Fault(), "");
  SetBoard(&Current_Board, kStart);
}
