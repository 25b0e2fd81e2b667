#include <gtest/gtest.h>

#include <string>

#include "board/bits.h"
#include "board/tables.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "moves_test_util.h"

using namespace movetest;

namespace {

const char *const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

std::string Generated(const char *fen, int which, int side = -1, int extra = 0) {
  Board b = FromFen(fen);
  if (side < 0) side = b.side;
  MOVE list[MAX_MOVES];
  MOVE *end = list;
  switch (which) {
    case 0: end = GenerateMoves(&b, side, list); break;
    case 1: end = GenerateCaptures(&b, side, list); break;
    case 2: end = GeneratePromotions(&b, side, list); break;
    case 3: end = GenerateCheckEvasions(&b, side, list, extra); break;
    case 4: end = GenerateBlockingMoves(&b, side, extra, list); break;
  }
  return ListText(list, end);
}

// ---------------------------------------------------------------- generation

// Orders are contracts: the search breaks ties by list position.
TEST(Generate, Orders) {
  struct Case {
    const char *fen;
    int which;
    int extra;
    const char *moves;
  } cases[] = {
      {kStart, 0, 0,
       "a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 "
       "b1a3 b1c3 g1f3 g1h3"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", 0, 0,
       "a7a6 b7b6 c7c6 d7d6 e7e6 f7f6 g7g6 h7h6 a7a5 b7b5 c7c5 d7d5 e7e5 f7f5 g7g5 h7h5 "
       "b8a6 b8c6 g8f6 g8h6"},
      // Promotions first (q r n b), then captures by target with the
      // lower-file pawn first, then pushes, king, knight, rook, bishop,
      // queen, castling king side before queen side; targets by increasing
      // square, so rank 2 before rank 1.
      {"r3k2r/1P6/8/3p1p2/4P3/8/8/R3K2R w KQkq -", 0, 0,
       "b7b8q b7b8r b7b8n b7b8b b7a8q b7a8r b7a8n b7a8b e4d5 e4f5 e4e5 "
       "e1d2 e1e2 e1f2 e1d1 e1f1 a1a8 a1a7 a1a6 a1a5 a1a4 a1a3 a1a2 a1b1 a1c1 a1d1 "
       "h1h8 h1h7 h1h6 h1h5 h1h4 h1h3 h1h2 h1f1 h1g1 e1g1(c) e1c1(c)"},
      {"4k3/4P3/8/8/8/8/8/4K3 w - -", 0, 0, "e1d2 e1e2 e1f2 e1d1 e1f1"},  // e8 is occupied
      {"k7/4P3/8/8/8/8/8/4K3 w - -", 0, 0, "e7e8q e7e8r e7e8n e7e8b e1d2 e1e2 e1f2 e1d1 e1f1"},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", 1, 0, ""},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", 2, 0, "e7e8b"},
      // Black en passant: the pawn from the lower file first.
      {"4k3/8/8/8/3pPp2/8/8/4K3 b - e3", 0, 0,
       "d4e3(ep) f4e3(ep) d4d3 f4f3 e8d8 e8f8 e8d7 e8e7 e8f7"},
      {"4k3/8/8/8/3pPp2/8/8/4K3 b - e3", 1, 0, "d4e3(ep) f4e3(ep)"},
      // Captures: pawns, king, knight, rook, bishop, queen.
      {"4k3/3p1p2/8/1bn1r3/p2P4/N6B/7p/3Q1RK1 w - -", 1, 0, "d4c5 d4e5 g1h2 a3b5 f1f7 h3d7 d1a4"},
      // A king able to take its checker stands twice among the evasions;
      // against a rook check the blocking moves follow, against a knight not.
      {"4k3/8/8/8/8/8/4r3/R3K3 w - -", 3, ROOK,
       "e1d2 e1e2 e1f2 e1d1 e1f1 e1e2 a1a5 a1b1 a1c1 a1d1"},
      {"4k3/8/8/8/8/5n2/8/R3K3 w - -", 3, KNIGHT, "e1d2 e1e2 e1f2 e1d1 e1f1"},
      // Blocking: empty squares on the king's lines out to the edge, pushes
      // onto those lines, no king moves and no captures; every promotion
      // push when the king stands on the last rank.
      {"4k3/8/8/6N1/8/8/3P2P1/R3K3 w - -", 4, 60, "g2g3 g5e6 g5e4 a1a5 a1b1 a1c1 a1d1"},
      {"4K3/1P6/8/8/8/8/8/k7 w - -", 4, 4, "b7b8q b7b8r b7b8n b7b8b"},
  };
  for (const Case &c : cases) EXPECT_EQ(Generated(c.fen, c.which, -1, c.extra), c.moves) << c.fen;
}

// A castling right is not enough: the rook must stand on its corner and the
// king on its home square; a position without movable men gives nothing.
TEST(Generate, CastlingNeedsRookAndKingAtHome) {
  struct Case {
    const char *fen;
    const char *castling;  // the castling moves of the list, in order
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1(c) e1c1(c)"},
      {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq -", "e1c1(c)"},   // h1 rook gone
      {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq -", "e1c1(c)"},   // f1 occupied
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq -", "e1g1(c)"},   // b1 occupied
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", ""},           // king off e1
      {"1r2k2r/8/8/8/8/8/8/4K3 b KQkq -", "e8g8(c)"},
      {"r3k2r/8/8/8/8/8/8/4K3 b Kq -", "e8c8(c)"},
      {"r3k2r/8/8/8/8/8/8/4K3 b - -", ""},
  };
  for (const Case &c : cases) {
    std::string castling;
    const std::string all = Generated(c.fen, 0);
    for (size_t p = all.find("(c)"); p != std::string::npos; p = all.find("(c)", p + 1))
    {
      if (!castling.empty()) castling += ' ';
      castling += all.substr(p - 4, 7);
    }
    EXPECT_EQ(castling, c.castling) << c.fen;
  }
}

// A side whose men are all blocked by its own men has no move at all.
TEST(Generate, NoMovesGivesEmptyList) {
  EXPECT_EQ(Generated("6PK/6PP/8/8/8/8/8/k7 w - -", 0), "");
  EXPECT_EQ(Generated("6PK/6PP/8/8/8/8/8/k7 w - -", 1), "");
}

// Pseudo-legal move lists never run past MAX_MOVES, however absurd the
// set-up position; the moves that fit come in the usual order.
TEST(Generate, ListNeverOverflows) {
  // 27 White queens around the edge and in the middle: 278 queen moves.
  const char *fen = "kQQQQQQQ/Q6Q/Q6Q/Q2Q3Q/Q6Q/Q6Q/Q6Q/QQQQQQQK w - -";
  Board b = FromFen(fen);
  MOVE list[MAX_MOVES + 64];
  for (MOVE &m : list) m = 12345;
  MOVE *end = GenerateMoves(&b, WHITE, list);
  EXPECT_EQ(end - list, MAX_MOVES);
  for (MOVE *p = list + MAX_MOVES; p < list + MAX_MOVES + 64; p++) ASSERT_EQ(*p, 12345);

  for (MOVE &m : list) m = 12345;
  end = GenerateCheckEvasions(&b, WHITE, list, QUEEN);
  EXPECT_LE(end - list, MAX_MOVES);
  for (MOVE *p = list + MAX_MOVES; p < list + MAX_MOVES + 64; p++) ASSERT_EQ(*p, 12345);

  // Captures leave room for the promotions the quiescence search appends.
  Board many = FromFen("qqqqqqqq/PPPPPPPP/qqqqqqqq/QQQQQQQQ/qqqqqqqq/QQQQQQQQ/8/K6k w - -");
  for (MOVE &m : list) m = 12345;
  end = GenerateCaptures(&many, WHITE, list);
  EXPECT_LE(end - list, MAX_MOVES - 16);
  end = GeneratePromotions(&many, WHITE, end);
  EXPECT_LE(end - list, MAX_MOVES);
  for (MOVE *p = list + MAX_MOVES; p < list + MAX_MOVES + 64; p++) ASSERT_EQ(*p, 12345);
}

// An en-passant square from text that no double push could have left is
// ignored: capturing onto it would remove a man that is not there.
TEST(Generate, ImpossibleEnPassantSquareIgnored) {
  EXPECT_EQ(Generated("4k3/8/8/8/8/8/3P4/4K3 w - e3", 1), "");           // wrong rank
  EXPECT_EQ(Generated("4k3/8/8/3Pp3/8/8/8/4K3 w - e6", 1), "d5e6(ep)");  // the real one
  EXPECT_EQ(Generated("4k3/8/8/3P4/8/8/8/4K3 w - e6", 1), "");           // no pawn behind
  EXPECT_EQ(Generated("4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6", 1), "d5e6");    // target occupied
}

// ---------------------------------------------------------------- make and unmake

struct Played {
  Board before, after;
  UNDO u;
};

Played Play(const char *fen, MOVE m) {
  Played p;
  p.before = FromFen(fen);
  GenerateHashKey(&p.before);
  p.after = p.before;
  p.u = DoMove(&p.after, m);
  return p;
}

void ExpectUndoRestores(const Played &p, MOVE m) {
  Board back = p.after;
  UndoMove(&back, m, p.u);
  EXPECT_EQ(BoardDiff(p.before, back), "") << MoveText(m);
  Board fresh = p.after;
  GenerateHashKey(&fresh);
  EXPECT_EQ(p.after.key, fresh.key) << MoveText(m);
}

TEST(MakeUnmake, DoublePushSetsEnPassantSquareOnly) {
  Played p = Play(kStart, Mv("e2e4"));
  EXPECT_EQ(p.after.ep, 44);
  EXPECT_EQ(p.after.side, BLACK);
  ExpectUndoRestores(p, Mv("e2e4"));
  Board b = p.after;
  DoMove(&b, Mv("g8f6"));
  EXPECT_EQ(b.ep, -1);
  DoMove(&b, Mv("e4e5"));
  EXPECT_EQ(b.ep, -1);
  DoMove(&b, Mv("d7d5"));
  EXPECT_EQ(b.ep, 19);  // d6
}

TEST(MakeUnmake, EnPassantCaptures) {
  struct Case {
    const char *fen;
    const char *move;
    const char *victim;
    int captured;
  } cases[] = {
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6", "d5e6", "e5", -1},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", "d4e3", "e4", 1},
  };
  for (const Case &c : cases) {
    const MOVE m = Mv(c.move) + MOVE_EP;
    Played p = Play(c.fen, m);
    EXPECT_EQ(p.u.captured, c.captured) << c.move;
    EXPECT_EQ(p.after.Squares[Sq(c.victim)], 0) << c.move;
    EXPECT_EQ(p.after.WhitePawns | p.after.BlackPawns, Mask[MoveTo(m)]) << c.move;
    EXPECT_EQ(p.after.WhiteMaterial + p.after.BlackMaterial, 1) << c.move;
    ExpectUndoRestores(p, m);
  }
}

TEST(MakeUnmake, CastlingMovesKingAndRook) {
  struct Case {
    const char *fen;
    MOVE m;
    const char *king;
    const char *rook;
    int castleAfter;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", CASTLE_WK, "g1", "f1", 12},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", CASTLE_WQ, "c1", "d1", 12},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", CASTLE_BK, "g8", "f8", 3},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", CASTLE_BQ, "c8", "d8", 3},
  };
  for (const Case &c : cases) {
    Played p = Play(c.fen, c.m);
    const int sign = p.before.side == WHITE ? 1 : -1;
    EXPECT_EQ(p.after.Squares[Sq(c.king)], sign * KING);
    EXPECT_EQ(p.after.Squares[Sq(c.rook)], sign * ROOK);
    EXPECT_EQ(sign > 0 ? p.after.WhiteKingSquare : p.after.BlackKingSquare, Sq(c.king));
    EXPECT_EQ(p.after.castle, c.castleAfter);
    EXPECT_EQ(Count(p.after.All), 6);
    // The rotated sets agree with a position set up afresh.
    char fen[FEN_SIZE];
    BoardToFEN(&p.after, fen);
    const Board fresh = FromFen(fen);
    EXPECT_EQ(BoardDiff(fresh, p.after, false), "") << fen;
    ExpectUndoRestores(p, c.m);
  }
}

// Only the moving side's home squares touch the rights: a capture on a
// corner leaves them, and the generator's rook test stops the castling.
TEST(MakeUnmake, CastlingRights) {
  struct Case {
    const char *fen;
    const char *move;
    int castleAfter;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h4", 15 & ~1},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a4", 15 & ~2},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1e2", 12},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8d8", 3},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "a8a5", 15 & ~8},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h8", 15 & ~1},  // takes the h8 rook
  };
  for (const Case &c : cases) {
    Played p = Play(c.fen, Mv(c.move));
    EXPECT_EQ(p.after.castle, c.castleAfter) << c.move;
    ExpectUndoRestores(p, Mv(c.move));
  }
  Played p = Play("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", Mv("h1h8"));
  MOVE list[MAX_MOVES];
  const std::string black = ListText(list, GenerateMoves(&p.after, BLACK, list));
  EXPECT_EQ(black.find("e8g8"), std::string::npos);
  EXPECT_NE(black.find("e8c8(c)"), std::string::npos);
}

TEST(MakeUnmake, Promotions) {
  // a7xb8=Q taking a knight: White +8, Black -3, captured -3.
  Played p = Play("1n2k3/P7/8/8/8/8/8/4K3 w - -", Mv("a7b8q"));
  EXPECT_EQ(p.after.WhiteMaterial, p.before.WhiteMaterial + 8);
  EXPECT_EQ(p.after.BlackMaterial, p.before.BlackMaterial - 3);
  EXPECT_EQ(p.u.captured, -KNIGHT);
  EXPECT_EQ(p.after.Squares[Sq("b8")], QUEEN);
  EXPECT_EQ(p.after.WhiteQueens, Mask[Sq("b8")]);
  EXPECT_EQ(p.after.WhitePawns | p.after.BlackKnights, 0u);
  ExpectUndoRestores(p, Mv("a7b8q"));

  struct Case {
    const char *fen;
    const char *move;
    int piece;
    int gain;
  } cases[] = {
      {"4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8r", ROOK, 4},
      {"4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8n", KNIGHT, 2},
      {"4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8b", BISHOP, 2},
      {"4k3/8/8/8/8/8/p7/1R2K3 b - -", "a2b1q", -QUEEN, 8},
      {"4k3/8/8/8/8/8/p7/1R2K3 b - -", "a2a1n", -KNIGHT, 2},
  };
  for (const Case &c : cases) {
    Played q = Play(c.fen, Mv(c.move));
    EXPECT_EQ(q.after.Squares[MoveTo(Mv(c.move))], c.piece) << c.move;
    const int mover = c.piece > 0 ? 0 : 1;
    EXPECT_EQ(mover ? q.after.BlackMaterial - q.before.BlackMaterial
                    : q.after.WhiteMaterial - q.before.WhiteMaterial,
              c.gain)
        << c.move;
    ExpectUndoRestores(q, Mv(c.move));
  }
}

// Walks every suite position's legal tree to depth 3. After each DoMove the
// kept key equals the key from scratch and the board equals the one set up
// from its own FEN text; after each UndoMove every field is back.
void Walk(Board *b, int depth, const std::string &line, int *checked) {
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(b, b->side, list);
  for (MOVE *p = list; p < end; p++) {
    const Board before = *b;
    const UNDO u = DoMove(b, *p);
    Board fresh = *b;
    GenerateHashKey(&fresh);
    ASSERT_EQ(b->key, fresh.key) << line << " " << MoveText(*p);
    char fen[FEN_SIZE];
    BoardToFEN(b, fen);
    Board set{};
    SetBoard(&set, fen);
    set.key = b->key;
    set.gamestage = b->gamestage;
    ASSERT_EQ(BoardDiff(set, *b), "") << line << " " << MoveText(*p);
    (*checked)++;
    Board copy = before;
    const bool legal = InCheck(b, before.side) == 0 && (!IsCastle(*p) || IsLegalCastle(&copy, *p));
    if (depth > 1 && legal) Walk(b, depth - 1, line + " " + MoveText(*p), checked);
    UndoMove(b, *p, u);
    ASSERT_EQ(BoardDiff(before, *b), "") << line << " " << MoveText(*p);
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(MakeUnmake, SuiteTreesRestoreEveryField) {
  const std::vector<PerftLine> suite = LoadPerftSuite();
  ASSERT_FALSE(suite.empty());
  int checked = 0;
  for (const PerftLine &line : suite) {
    Board b = FromFen(line.fen.c_str());
    GenerateHashKey(&b);
    b.gamestage = 3;
    Walk(&b, 3, line.fen, &checked);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(checked, 100000);
}

// ---------------------------------------------------------------- game record

TEST(GameRecord, AppendProtocol) {
  SetBoard(&Current_Board, kStart);
  EXPECT_EQ(mvno, 0);
  EXPECT_EQ(AppendMove(Mv("e2e4")), 1);
  EXPECT_EQ(AppendMove(Mv("e7e5")), 1);
  EXPECT_EQ(mvno, 2);
  EXPECT_EQ(MoveHistory[0], Mv("e2e4"));
  EXPECT_EQ(MoveHistory[1], Mv("e7e5"));
  EXPECT_EQ(MoveHistory[2], NO_MOVE);
  EXPECT_EQ(UndoHistory[0].ep, -1);
  EXPECT_EQ(UndoHistory[1].ep, 44);
  EXPECT_EQ(Current_Board.Squares[Sq("e5")], -PAWN);

  // Taking a move back keeps it for replaying; a new move cuts the old line.
  mvno--;
  UndoMove(&Current_Board, MoveHistory[mvno], UndoHistory[mvno]);
  mvno--;
  UndoMove(&Current_Board, MoveHistory[mvno], UndoHistory[mvno]);
  EXPECT_EQ(MoveHistory[1], Mv("e7e5"));
  EXPECT_EQ(AppendMove(Mv("d2d4")), 1);
  EXPECT_EQ(MoveHistory[1], NO_MOVE);

  // The record is full at 999 moves: nothing more is played.
  SetBoard(&Current_Board, kStart);
  const Board before = Current_Board;
  mvno = MAX_GAME - 1;
  EXPECT_EQ(AppendMove(Mv("e2e4")), 0);
  EXPECT_EQ(mvno, MAX_GAME - 1);
  EXPECT_EQ(BoardDiff(before, Current_Board), "");
  SetBoard(&Current_Board, kStart);
}

TEST(Castling, IsLegalCastle) {
  struct Case {
    const char *fen;
    MOVE m;
    int legal;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", CASTLE_WK, 1},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", CASTLE_WQ, 1},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", CASTLE_BK, 1},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", CASTLE_BQ, 1},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", CASTLE_WK, 1},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - ", CASTLE_WQ, 1},
      {"1r2k3/8/8/8/8/8/8/R3K2R w KQ -", CASTLE_WQ, 1},   // only b1 attacked
      {"2r1k3/8/8/8/8/8/8/R3K2R w KQ -", CASTLE_WQ, 0},   // c1 attacked
      {"3rk3/8/8/8/8/8/8/R3K2R w KQ -", CASTLE_WQ, 0},    // d1 attacked
      {"4k3/8/8/8/8/8/8/R3K1rR w KQ -", CASTLE_WQ, 0},    // in check
      {"4k3/8/8/8/2b5/8/8/R3K2R w KQ -", CASTLE_WK, 0},   // f1 attacked
      {"4k3/8/8/8/8/8/7n/R3K2R w KQ -", CASTLE_WK, 0},    // g1 attacked
      {"4k3/8/8/8/8/8/5P1n/R3K2R w KQ -", CASTLE_WK, 0},
      {"r3k2r/8/8/8/8/8/8/5R2 b kq -", CASTLE_BK, 0},     // f8 attacked
      {"r3k2r/8/8/8/8/8/8/1R6 b kq -", CASTLE_BQ, 1},     // b8 only
  };
  for (const Case &c : cases) {
    Board b = FromFen(c.fen);
    const Board before = b;
    EXPECT_EQ(IsLegalCastle(&b, c.m), c.legal) << c.fen;
    EXPECT_EQ(BoardDiff(before, b), "") << c.fen;
  }
}

TEST(Castling, CheckCastleTypedByUser) {
  struct Case {
    const char *fen;
    int type;
    int result;
    MOVE recorded;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 1, 2, CASTLE_WK},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 2, 2, CASTLE_WQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", 1, 2, CASTLE_BK},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", 2, 2, CASTLE_BQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", 1, 0, NO_MOVE},    // no right
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq -", 2, 0, NO_MOVE},  // b1 occupied
      {"r3k2r/8/8/8/8/8/8/4K2B w KQkq -", 1, 0, NO_MOVE},    // no rook on h1
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", 1, 0, NO_MOVE},   // king not on e1
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", 3, 0, NO_MOVE},   // no such type
      {"r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq -", 1, 0, NO_MOVE}, // g1 attacked
      {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq -", 2, 0, NO_MOVE}, // in check
      {"1r2k2r/8/8/8/8/8/8/R3K2R w KQkq -", 2, 2, CASTLE_WQ},
  };
  for (const Case &c : cases) {
    SetBoard(&Current_Board, c.fen);
    EXPECT_EQ(Check_Castle(&Current_Board, c.type), c.result) << c.fen << " type " << c.type;
    EXPECT_EQ(mvno, c.result ? 1 : 0) << c.fen;
    EXPECT_EQ(MoveHistory[0], c.recorded) << c.fen;
    EXPECT_EQ(MoveHistory[1], NO_MOVE) << c.fen;
  }

  // With 999 moves in the record the castling is refused with a message.
  SetBoard(&Current_Board, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  const Board before = Current_Board;
  mvno = MAX_GAME - 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Check_Castle(&Current_Board, 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error - Already On Last Move!\n");
  EXPECT_EQ(BoardDiff(before, Current_Board), "");
  SetBoard(&Current_Board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

}  // namespace
