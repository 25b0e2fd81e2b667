// The move parser on a table of texts and positions: every notation, the
// b-file rule in each mode, castling, marks, ambiguity and the messages.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "moves/moveparse.h"
#include "moves/moves.h"

namespace {

// A move code from coordinates ("e7e8q"), built independently of the parser.
MOVE Coord(const char *s, int flags = 0) {
  const int from = (s[0] - 'a') + 8 * ('8' - s[1]);
  const int to = (s[2] - 'a') + 8 * ('8' - s[3]);
  int code = 0;
  switch (s[4]) {
    case 'q': code = 1; break;
    case 'r': code = 2; break;
    case 'n': code = 3; break;
    case 'b': code = 4; break;
    default: break;
  }
  return from + 64 * to + 4096 * code + flags;
}

enum Mode { CONSOLE, XBOARD, PGN };

struct Case {
  const char *fen;
  const char *text;
  Mode mode;
  MOVE expected;
  const char *message;  // what the parser prints (verbose)
};

constexpr const char *kIllegal = "Error - Illegal Move!\n";
constexpr const char *kAmbiguous = "Error - Ambiguous Move!\n";

const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// White pawn e7 (e8 empty, Black rook d8).
const char *const PROMO = "3r3k/4P3/8/8/8/8/8/K7 w - -";
// Black knights b8 and f6 can both reach d7.
const char *const KNIGHTS_B = "rn1qkb1r/ppp2ppp/5n2/3pp3/8/8/PPPPPPPP/RNBQKBNR b KQkq -";
// White knights g1 and g5 can both reach f3.
const char *const KNIGHTS_W = "4k3/8/8/6N1/8/8/8/4K1N1 w - -";
const char *const EP = "4k3/8/8/3pP3/8/8/8/4K3 w - d6";
const char *const SCHOLAR = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -";
// Bishop d2 and pawn b2 can both take the knight on c3.
const char *const BXC3 = "4k3/8/8/8/8/2n5/1P1B4/4K3 w - -";
// Queen b1 and bishops f1, f5 can all reach d3.
const char *const B1D3 = "4k3/8/8/5B2/8/8/8/1Q2KB2 w - -";
const char *const B1D3_ONE_BISHOP = "4k3/8/8/8/8/8/8/1Q2KB2 w - -";
const char *const CASTLE = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
const char *const CASTLE_NO_RIGHTS = "r3k2r/8/8/8/8/8/8/R3K2R w kq -";
const char *const CASTLE_CHECK = "r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq -";
const char *const CASTLE_THROUGH = "r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq -";

const Case kCases[] = {
    // Coordinates and plain SAN give the same move.
    {START, "e2e4", CONSOLE, Coord("e2e4"), ""},
    {START, "E2E4", CONSOLE, Coord("e2e4"), ""},
    {START, "e4", CONSOLE, Coord("e2e4"), ""},
    {START, "Nf3", CONSOLE, Coord("g1f3"), ""},
    {START, "g1f3", XBOARD, Coord("g1f3"), ""},
    {START, "Nf3+", CONSOLE, Coord("g1f3"), ""},
    {START, "e2-e4", CONSOLE, NO_MOVE, kIllegal},  // len 5, no such shape: matches nothing
    {START, "Qh5", CONSOLE, NO_MOVE, kIllegal},
    {START, "e5", CONSOLE, NO_MOVE, kIllegal},
    {START, "e4e9", CONSOLE, NO_MOVE, kIllegal},  // a square that does not exist
    // No move shape: silent.
    {START, "e", CONSOLE, NO_MOVE, ""},
    {START, "e2e4e5e6", CONSOLE, NO_MOVE, ""},
    {START, "Zf3", CONSOLE, NO_MOVE, ""},
    {START, "e9", CONSOLE, NO_MOVE, ""},
    {START, "hello", CONSOLE, NO_MOVE, kIllegal},  // len 5 falls to the coordinate shape
    {START, "e8k", CONSOLE, NO_MOVE, ""},
    {START, "e8=K", CONSOLE, NO_MOVE, ""},
    {START, "", CONSOLE, NO_MOVE, ""},
    // Promotions in every notation.
    {PROMO, "e7e8", CONSOLE, NO_MOVE, kAmbiguous},
    {PROMO, "e8", CONSOLE, NO_MOVE, kAmbiguous},
    {PROMO, "e7e8q", CONSOLE, Coord("e7e8q"), ""},
    {PROMO, "e8q", CONSOLE, Coord("e7e8q"), ""},
    {PROMO, "e8=Q", CONSOLE, Coord("e7e8q"), ""},
    {PROMO, "E8=q", CONSOLE, Coord("e7e8q"), ""},
    {PROMO, "e8=N+", CONSOLE, Coord("e7e8n"), ""},
    {PROMO, "e7e8r", XBOARD, Coord("e7e8r"), ""},
    {PROMO, "e7d8q", CONSOLE, Coord("e7d8q"), ""},
    {PROMO, "exd8q", CONSOLE, Coord("e7d8q"), ""},
    {PROMO, "exd8=B", CONSOLE, Coord("e7d8b"), ""},
    {PROMO, "e7xd8n", CONSOLE, Coord("e7d8n"), ""},
    {PROMO, "exd8", CONSOLE, NO_MOVE, kAmbiguous},
    {PROMO, "e7e8z", CONSOLE, NO_MOVE, kAmbiguous},  // unknown letter leaves the code open
    {PROMO, "e7xd8=q", CONSOLE, NO_MOVE, ""},       // seven characters
    // Origin by file or rank; ambiguity.
    {KNIGHTS_B, "Nd7", CONSOLE, NO_MOVE, kAmbiguous},
    {KNIGHTS_B, "Nbd7", CONSOLE, Coord("b8d7"), ""},
    {KNIGHTS_B, "nfd7", CONSOLE, Coord("f6d7"), ""},
    {KNIGHTS_B, "N8d7", CONSOLE, Coord("b8d7"), ""},
    {KNIGHTS_B, "Nbxd7", CONSOLE, Coord("b8d7"), ""},
    {KNIGHTS_B, "N6xd7", CONSOLE, Coord("f6d7"), ""},
    {KNIGHTS_W, "Nf3", CONSOLE, NO_MOVE, kAmbiguous},
    {KNIGHTS_W, "Ngf3", CONSOLE, NO_MOVE, kAmbiguous},
    {KNIGHTS_W, "N1f3", CONSOLE, Coord("g1f3"), ""},
    {KNIGHTS_W, "N5f3", CONSOLE, Coord("g5f3"), ""},
    // En passant carries its flag; captures and mates with their marks.
    {EP, "exd6", CONSOLE, Coord("e5d6", MOVE_EP), ""},
    {EP, "e5d6", XBOARD, Coord("e5d6", MOVE_EP), ""},
    {EP, "ed6", CONSOLE, NO_MOVE, ""},  // 3 characters: no pawn-capture shape
    {SCHOLAR, "Qxf7#", CONSOLE, Coord("h5f7"), ""},
    {SCHOLAR, "Q*f7", CONSOLE, Coord("h5f7"), ""},
    {SCHOLAR, "Bxf7+", CONSOLE, Coord("c4f7"), ""},
    // The b-file rule.
    {START, "b2b4", CONSOLE, Coord("b2b4"), ""},
    {START, "b4", CONSOLE, Coord("b2b4"), ""},
    {START, "b1c3", CONSOLE, Coord("b1c3"), ""},
    {START, "b1c3", XBOARD, Coord("b1c3"), ""},
    {BXC3, "bxc3", CONSOLE, NO_MOVE, kAmbiguous},
    {BXC3, "Bxc3", CONSOLE, NO_MOVE, kAmbiguous},
    {BXC3, "bxc3", XBOARD, Coord("b2c3"), ""},
    {BXC3, "Bxc3", XBOARD, Coord("b2c3"), ""},
    {BXC3, "Bxc3", PGN, Coord("d2c3"), ""},
    {BXC3, "bxc3", PGN, Coord("b2c3"), ""},
    {BXC3, "b2c3", CONSOLE, Coord("b2c3"), ""},
    {BXC3, "Bdxc3", CONSOLE, Coord("d2c3"), ""},
    {B1D3, "B1d3", CONSOLE, NO_MOVE, kAmbiguous},
    {B1D3, "b1d3", XBOARD, Coord("b1d3"), ""},
    {B1D3, "B1d3", PGN, Coord("f1d3"), ""},
    {B1D3, "B5d3", PGN, Coord("f5d3"), ""},
    {B1D3_ONE_BISHOP, "B1d3", CONSOLE, Coord("b1d3"), ""},
    {B1D3_ONE_BISHOP, "Bd3", CONSOLE, Coord("f1d3"), ""},
    // Castling text, and castling only through it.
    {CASTLE, "O-O", CONSOLE, CASTLE_WK, ""},
    {CASTLE, "0-0", CONSOLE, CASTLE_WK, ""},
    {CASTLE, "o-o+", CONSOLE, CASTLE_WK, ""},
    {CASTLE, "0-0!", CONSOLE, CASTLE_WK, ""},
    {CASTLE, "O-O-O", CONSOLE, CASTLE_WQ, ""},
    {CASTLE, "0-0-0#", CONSOLE, CASTLE_WQ, ""},
    {CASTLE, "e1g1", CONSOLE, NO_MOVE, kIllegal},
    {CASTLE, "Kg1", CONSOLE, NO_MOVE, kIllegal},
    {CASTLE_NO_RIGHTS, "O-O", CONSOLE, NO_MOVE, kIllegal},
    {CASTLE_NO_RIGHTS, "O-O-O", CONSOLE, NO_MOVE, kIllegal},
    {CASTLE_CHECK, "O-O", CONSOLE, NO_MOVE, kIllegal},
    {CASTLE_THROUGH, "O-O", CONSOLE, NO_MOVE, kIllegal},
    {CASTLE_THROUGH, "O-O-O", CONSOLE, CASTLE_WQ, ""},
    // Legality: a pinned man may not move.
    {"4k3/4r3/8/8/8/8/4N3/4K3 w - -", "Nc3", CONSOLE, NO_MOVE, kIllegal},
};

class MoveParse : public testing::Test {
 protected:
  void TearDown() override {
    SetBoard(&Current_Board, START);
  }
};

TEST_F(MoveParse, TableOfTexts) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.fen) + " | " + c.text + " | mode " + std::to_string(c.mode));
    Board b;
    SetBoard(&b, c.fen);
    SetBoard(&Current_Board, c.fen);  // empties the game record
    const Board before = b;
    const int reading = c.mode == XBOARD ? READ_XBOARD : c.mode == PGN ? READ_PGN : READ_PLAIN;

    testing::internal::CaptureStdout();
    const MOVE m = ParseMove(c.text, b, 1, reading);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(m, c.expected);
    EXPECT_EQ(out, c.message);
    EXPECT_EQ(memcmp(&b, &before, sizeof b), 0);

    // Silent mode gives the same answer and prints nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseMove(c.text, b, 0, reading), c.expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

TEST_F(MoveParse, BlackCastlesWithBlackSquares) {
  Board b;
  SetBoard(&b, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
  SetBoard(&Current_Board, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
  EXPECT_EQ(ParseMove("O-O", b, 0), CASTLE_BK);
  EXPECT_EQ(ParseMove("O-O-O", b, 0), CASTLE_BQ);
}

TEST_F(MoveParse, FullGameRecordRefusesEveryText) {
  Board b;
  SetBoard(&b, START);
  mvno = MAX_GAME - 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParseMove("e2e4", b, 1), NO_MOVE);
  EXPECT_EQ(ParseMove("O-O", b, 1), NO_MOVE);
  EXPECT_EQ(ParseMove("Qh5", b, 1), NO_MOVE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  mvno = MAX_GAME - 2;
  EXPECT_EQ(ParseMove("e2e4", b, 1), Coord("e2e4"));
  mvno = 0;
}

TEST_F(MoveParse, OverlongTextIsReadSafely) {
  Board b;
  SetBoard(&b, START);
  const std::string text(5000, 'e');
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParseMove(text.c_str(), b, 1), NO_MOVE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Only the first 258 characters are read: the castling pattern beyond
  // them is not seen.
  const std::string late = std::string(300, ' ') + "O-O";
  EXPECT_EQ(ParseMove(late.c_str(), b, 0), NO_MOVE);
}

}  // namespace
