// Set-up positions through every reader: the console's SETBOARD, XBoard's
// under protocol 2, and UCI's "position". One table of refused positions
// serves all three; each refusal must leave the game exactly as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "board/record.h"
#include "front/modes.h"
#include "moves/moves.h"
#include "moves/position.h"
#include "shell/shell.h"
#include "uci/uci.h"
#include "ui/parser.h"
#include "ui/proto2.h"

namespace {

// One row of a table: a position text and the bare reason for refusing it. The tests wrap that
// reason in each reader's own wording.
struct Refused {
  const char *fen;
  // Null marks a position that must be accepted.
  const char *why;
};

// The rows sit close to the limits: a seventeenth black pawn-or-piece on a6 is refused, while the
// last row swaps the h1 rook for a second queen and stays at 16 men.
constexpr Refused kRefused[] = {
    {"8/8/8/8/8/8/8/8 w - -", "each side needs exactly one king"},
    {"4k3/8/8/8/8/8/8/8 w - -", "each side needs exactly one king"},
    {"4k3/8/8/8/8/8/8/3KK3 w - -", "each side needs exactly one king"},
    {"2kk4/8/8/8/8/8/8/4K3 b - -", "each side needs exactly one king"},
    {"4k3/8/8/8/8/8/8/4K2P w - -", "a pawn stands on the first or last rank"},
    {"p3k3/8/8/8/8/8/8/4K3 b - -", "a pawn stands on the first or last rank"},
    {"4k3/4R3/8/8/8/8/8/4K3 w - -", "the side not to move is in check"},
    {"4k3/8/8/8/8/5n2/8/4K3 b - -", "the side not to move is in check"},
    {"4k3/8/8/8/1b6/8/8/4K3 b - -", "the side not to move is in check"},
    {"rnbqkbnr/pppppppp/p7/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "a side has more than 16 men"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNQ w - -", nullptr},  // 16 men: fine
};

// Texts whose form is wrong. UCI and XBoard under protocol 2 refuse them for
// the same reason; the console and protocol 1 read them as best they can.
constexpr Refused kMalformed[] = {
    {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "the board has the character '9'"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -", "the side to move is not w or b"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "the side to move is missing"},
    {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "the board has the character 'x'"},
    {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "the board has more than 8 ranks"},
    {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "the board is not 8 ranks of 8 squares"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -", "the board is not 8 ranks of 8 squares"},
    {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "rank 7 is not 8 squares"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx -",
     "the castling field KQkx is not made of K, Q, k and q"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKkq -",
     "the castling field KKkq is not made of K, Q, k and q"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9", "the en-passant field e9 is not a square"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "the move counters are not numbers"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 7", "the FEN has more than six fields"},
};

constexpr const char *kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The game, its record and the mode flags are globals, so the fixture builds a known game before
// each test and resets them afterwards.
class SetUpPositions : public testing::Test {
 protected:
  // Also called in the middle of a test to rebuild the game and its snapshot. It leaves XBoard and
  // Protover as they are.
  void SetUp() override {
    // A game of two moves that a refusal must keep whole.
    SetBoard(&Current_Board, kStart);
    ASSERT_EQ(ParseInput("e4"), 2);
    ASSERT_EQ(ParseInput("e5"), 2);
    // The snapshot comes after both moves, so it holds the board at mvno 2 and a reset to the
    // start position cannot pass for a kept game.
    before_ = Current_Board;
    before_mvno_ = mvno;
  }
  // PositionRefused must be cleared along with the modes, or a later test could find its moves
  // refused.
  void TearDown() override {
    XBoard = 0;
    Protover = 0;
    PositionRefused = 0;
    SetBoard(&Current_Board, kStart);
  }
  // Compares the whole Board byte by byte, key and counters included. The record is checked
  // separately because it lies outside the Board: setting up a position empties it, which would
  // show as mvno 0 and NO_MOVE in the first entry.
  void ExpectGameKept() {
    EXPECT_EQ(memcmp(&Current_Board, &before_, sizeof before_), 0);
    EXPECT_EQ(mvno, before_mvno_);
    EXPECT_NE(MoveHistory[0], NO_MOVE);
  }
  // Returns what the reader printed and drops its return value; refusals are judged by their exact
  // text and by the state left behind.
  static std::string Run(int (*reader)(const std::string &), const std::string &line) {
    testing::internal::CaptureStdout();
    reader(line);
    return testing::internal::GetCapturedStdout();
  }
  // These two give both readers the one signature that Run takes.
  static int Console(const std::string &line) { return ParseInput(line.c_str()); }
  static int Uci(const std::string &line) { return UciCommand(line); }

  Board before_{};
  int before_mvno_ = 0;
};

TEST_F(SetUpPositions, TheSharedCheck) {
  for (const Refused &r : kRefused) {
    SCOPED_TRACE(r.fen);
    Board b;
    SetBoard(&b, r.fen);
    const char *why = PositionFault(b);
    // Null becomes the empty string on both sides, so the accepted row passes only when
    // PositionFault finds nothing.
    EXPECT_STREQ(why ? why : "", r.why ? r.why : "");
  }
}

TEST_F(SetUpPositions, EveryReaderRefusesTheTableAndKeepsTheGame) {
  for (const Refused &r : kRefused) {
    // The accepted row would replace the game that the checks below expect to find.
    if (!r.why) continue;
    SCOPED_TRACE(r.fen);
    const std::string why = r.why;

    XBoard = 0;
    Protover = 0;
    EXPECT_EQ(Run(Console, std::string("setboard ") + r.fen),
              "Error - Illegal Position (" + why + ")!\n");
    ExpectGameKept();
    EXPECT_EQ(Run(Console, std::string("set ") + r.fen),
              "Error - Illegal Position (" + why + ")!\n");
    ExpectGameKept();

    XBoard = 1;
    Protover = 2;
    EXPECT_EQ(Run(Console, std::string("setboard ") + r.fen),
              "tellusererror Illegal position: " + why + "\n");
    ExpectGameKept();
    // The front end believes in the refused position: moves are refused
    // until a position is set up again.
    EXPECT_EQ(Run(Console, "d2d4"), "Illegal move (no legal position set up): d2d4\n");
    ExpectGameKept();
    XBoard = 0;
    Protover = 0;
    // No legal position has been set up here to end the refusal of moves, so the flag is cleared
    // by hand before the next row.
    PositionRefused = 0;

    // The rows have four fields; the two counters make this a full six-field FEN.
    EXPECT_EQ(Run(Uci, std::string("position fen ") + r.fen + " 0 1"),
              "info string position refused: " + why + "; the position stays as it was\n");
    ExpectGameKept();
  }
}

TEST_F(SetUpPositions, MalformedTextIsRefusedUnderUciAndProtocol2Only) {
  for (const Refused &r : kMalformed) {
    SCOPED_TRACE(r.fen);
    const std::string why = r.why;
    // No counters are added here, since the number of fields is itself the fault in some rows.
    EXPECT_EQ(Run(Uci, std::string("position fen ") + r.fen),
              "info string position refused: " + why + "; the position stays as it was\n");
    ExpectGameKept();

    XBoard = 1;
    Protover = 2;
    EXPECT_EQ(Run(Console, std::string("setboard ") + r.fen),
              "tellusererror Illegal position: " + why + "\n");
    ExpectGameKept();
    EXPECT_EQ(Run(Console, "d2d4"), "Illegal move (no legal position set up): d2d4\n");
    ExpectGameKept();
    PositionRefused = 0;

    // The tolerant reader of the console and protocol 1 has its own word.
    for (const int protover : {0, 1}) {
      // One value serves both flags: 0 and 0 is the console, 1 and 1 is XBoard under protocol 1.
      XBoard = protover;
      Protover = protover;
      // Only the absence of the strict reason is required; whether the text is accepted is left
      // open.
      EXPECT_EQ(Run(Console, std::string("setboard ") + r.fen).find(why), std::string::npos);
      // The tolerant reader may have replaced the game, so it is rebuilt before the next check
      // that it was kept.
      SetUp();
    }
    XBoard = 0;
    Protover = 0;
  }
}

// Rights that the board cannot have are dropped, not refused, by every
// reader alike, and the key is that of the position without them.
TEST_F(SetUpPositions, ImpossibleRightsAreDroppedByEveryReader) {
  // In the second row White keeps K for the h1 rook and Black q for the a8 rook, so KQkq becomes
  // Kq. An en-passant square needs the right side to move, the pushed pawn and an empty target,
  // but no enemy pawn able to capture: e3 stays although Black has only a king.
  static constexpr struct {
    const char *fen, *kept;
  } kCases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w KQkq -", "4k3/8/8/8/8/8/8/4K3 w - -"},
      {"r3k3/8/8/8/8/8/8/4K2R w KQkq -", "r3k3/8/8/8/8/8/8/4K2R w Kq -"},
      {"r3k2r/8/8/8/8/8/8/R2K3R b KQkq -", "r3k2r/8/8/8/8/8/8/R2K3R b kq -"},
      {"4k3/8/8/8/8/8/8/4K3 w - e3", "4k3/8/8/8/8/8/8/4K3 w - -"},       // wrong rank, no pawn
      {"4k3/8/8/8/4P3/8/8/4K3 w - e3", "4k3/8/8/8/4P3/8/8/4K3 w - -"},  // White is to move
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3", "4k3/8/8/8/4P3/8/8/4K3 b - e3"},  // just pushed: kept
      {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3", "4k3/8/8/8/4P3/4N3/8/4K3 b - -"},  // no way through
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "4k3/8/8/3pP3/8/8/8/4K3 w - d6"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.fen);
    for (int reader = 0; reader < 2; reader++) {
      const std::string out = reader == 0 ? Run(Console, std::string("setboard ") + c.fen)
                                          : Run(Uci, std::string("position fen ") + c.fen);
      EXPECT_EQ(out, "");
      char fen[FEN_SIZE];
      BoardToFEN(&Current_Board, fen);
      EXPECT_STREQ(fen, c.kept);
      // Unlike a refusal, an accepted position starts a new record.
      EXPECT_EQ(mvno, 0);
      // The key is recomputed on a copy; a right dropped after hashing would leave the stored key
      // different.
      Board fresh = Current_Board;
      GenerateHashKey(&fresh);
      EXPECT_EQ(Current_Board.key, fresh.key);
    }
  }
}

}  // namespace
