// Game-record navigation, the position editor, the help screen and hints.
#include "ui/nav.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "front/modes.h"
#include "moves/moves.h"
#include "moves/position.h"
#include "moves/perft.h"
#include "search/comp.h"
#include "search/hash.h"
#include "ui/proto2.h"
#include "util/text.h"

// Moves the current position along the recorded game and lists that record, takes a position typed
// piece by piece, prints the command list and suggests a move. Stepping and listing share
// MoveHistory, where mvno is the index of the next ply to play; stepping also relies on
// UndoHistory, which holds what is needed to take each played ply back. Moves beyond mvno stay
// recorded after a step back, so they can be replayed and still appear in a listing. The editor
// works on its own board and hands the result over as FEN text, while a hint looks in the opening
// book before the hash table.
void GotoMove(Board *b, const char *number, const char *side) {
  std::string s = side;
  for (char &c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  const long n = ReadNumber(number);
  long target;
  if (s == "B" || s == "BLACK") {
    // The target is the number of plies played before that side's move: 3 B gives 5, 3 W gives 4.
    target = 2 * n - 1;
  } else if (s == "W" || s == "WHITE") {
    target = 2 * n - 2;
  } else {
    printf("Error - Illegal Side!\n");
    return;
  }
  // Move 0 lands here too, since it gives -1 for Black and -2 for White.
  if (target < 0 || target > MAX_GAME - 1) {
    printf("Error - Illegal Move Number!\n");
    return;
  }
  if (target > mvno) {
    // The whole stretch is checked before any move is played, so a gap in the record leaves board
    // and mvno untouched.
    for (long k = mvno; k < target; k++) {
      if (MoveHistory[k] == NO_MOVE) {
        printf("Error - Illegal Move Number!\n");
        return;
      }
    }
    while (mvno < target) {
      // Replaying stores fresh undo data for the ply, which the backward loop below depends on.
      UndoHistory[mvno] = DoRecordedMove(b, MoveHistory[mvno]);
      mvno++;
    }
  }
  while (mvno > target) {
    // mvno points one past the last played ply, so it has to drop before it can index the move to
    // take back.
    mvno--;
    UndoRecordedMove(b, MoveHistory[mvno], UndoHistory[mvno]);
  }
  PrintBoard(*b);
}

// Lists numbered move pairs from the record, whatever the current mvno. The first pair must be
// reachable, but the last may lie past the end of the game.
void MoveList(const char *first_text, const char *last_text) {
  const long first = ReadNumber(first_text), last = ReadNumber(last_text);
  if (first < 1 || first > 499) {
    printf("Error - Illegal Starting Move!\n");
    return;
  }
  if (last < first || last > 499) {
    printf("Error - Illegal Ending Move!\n");
    return;
  }
  // Every ply up to White's move of the first pair must be recorded: for first = 3 that is indexes
  // 0 to 4.
  for (long k = 0; k <= 2 * first - 2; k++) {
    if (MoveHistory[k] == NO_MOVE) {
      printf("Error - Illegal Starting Move!\n");
      return;
    }
  }
  for (long n = first; n <= last; n++) {
    printf("\n%ld.  ", n);
    // Pads numbers to three columns: 7 gets two extra spaces, 42 gets one.
    if (n <= 99) printf(" ");
    if (n <= 9) printf(" ");
    const MOVE white = MoveHistory[2 * n - 2], black = MoveHistory[2 * n - 1];
    PrintMove(white, 1, stdout);
    printf("   ");
    PrintMove(black, 1, stdout);
    // Tested after printing, so a final pair with only White's move is still shown before the list
    // stops.
    if (white == NO_MOVE || black == NO_MOVE) break;
  }
  printf("\n\n");
}

// The edits go to a copy: a position the end refuses leaves the game as it
// was.
void EditMode() {
  Board edit = Current_Board;
  // Sign given to the pieces placed: 1 for White, -1 for Black, flipped by each "c" line.
  int colour = 1;
  bool cleared = false;
  char line[LINE_SIZE];
  int got;
  while ((got = ReadTypedLine(stdin, line, sizeof line)) != TYPED_END) {
    if (got == TYPED_TOO_LONG) {
      RefuseLongLine();
      continue;
    }
    line[strcspn(line, "\r\n")] = '\0';
    if (strcmp(line, "#") == 0) {
      // Only squares, castling rights and the en passant square are reset; the side to move stays
      // that of the current game.
      memset(edit.Squares, 0, sizeof edit.Squares);
      edit.castle = 0;
      edit.ep = -1;
      cleared = true;
    }
    if (strcmp(line, "c") == 0 || strcmp(line, "C") == 0) colour = -colour;
    // A placement is piece letter, file and rank, such as "Ke1"; the one-character commands above
    // never match this length.
    if (strlen(line) == 3) {
      const char file = static_cast<char>(toupper(static_cast<unsigned char>(line[1])));
      const char rank = line[2];
      if (file < 'A' || file > 'H' || rank < '1' || rank > '8') {
        printf("Illegal Location!\n");
        break;
      }
      const int piece = CharToPiece(static_cast<char>(toupper(static_cast<unsigned char>(line[0]))));
      if (piece > 0) {
        // Black pieces are stored as negative codes, so a rook entered after one "c" becomes
        // -ROOK.
        edit.Squares[GetSquare(file, rank)] = static_cast<int8_t>(piece * colour);
      } else {
        printf("Illegal Piece!\n");
      }
    }
    if (line[0] == '.') break;
  }
  // A front end clears the board before every set-up, and its edit protocol
  // gives a king and rook on their home squares their castling right.
  if (cleared) edit.castle = HomeCastlingRights(edit);

  // Rebuild every derived field from the edited piece codes.
  char fen[FEN_SIZE];
  BoardToFEN(&edit, fen);
  // A null result means the position was accepted. Under protocol 2 a refusal also sets
  // PositionRefused, and moves are then answered as illegal until a new set-up clears it.
  if (const char *why = SetUpPosition(fen)) ReportRefusedPosition(why);
}

// The text is separate from the comparisons in the command dispatcher, so a new command has to be
// added here by hand. Each string is a printf format, so a literal percent sign must be doubled.
void PrintHelp() {
  printf("Command Help\n------------\n\n");
  printf("Board, B               Show the Current Board Position\n");
  printf("FEN, DFEN              Show the FEN code for the current board position\n");
  printf("New, Reset             Start a new game\n");
  printf("Comp                   Fully search the current position\n");
  printf("Help                   Display this screen!\n");
  printf("Book                   Toggle Opening Book ON/OFF\n");
  printf("Tablebases, TB         Toggle Endgame Tablebases ON/OFF\n");
  printf("Test                   Run an EPD test suite\n");
  printf("XBoard                 Enter XBoard Mode\n");
  printf("Eval, Analyse          Return Analysis of Current Position\n");
  printf("Undo, U, Retake, Back  Retake the last move\n");
  printf("Redo, R, Forward       Redo the current move\n");
  printf("Post                   Post thinking ON\n");
  printf("Nopost                 Post thinking OFF\n");
  printf("White, Black           Set the computer to play the specified side\n");
  printf("Force, Stop, Coff      Turn the automatic computer play off\n");
  printf("Movegen, Perft         Test the move generator\n");
  printf("Depth, SD              Set the default (minimum) search depth\n");
  printf("Limit, ST              Set the default (maximum) search time\n");
  printf("Time, Otim             Set the time left on your clock/Opponent's clock\n");
  printf("Skill                  Set the computer skill (1-10)\n");
  printf("Hash                   Set up the hash table size\n");
  printf("Setboard, set          Set the board to a FEN position\n");
  printf("Study                  Study a PGN file for new openings\n");
  printf("Savebook               Save the current opening book\n");
  printf("Goto                   Skip to another place in the move list\n");
  printf("Moves                  Print off a movelist\n");
  printf("Quit, Exit, Resign     Quit the program\n\n");
  printf("e2e4, e4, Nf3 etc.     Play a move.  Most formats can be parsed\n");
  printf("\n(Plus specific XBoard-only commands)\n");
  printf("All Commands are case insensitive, including move parsing\n\n");
  printf("More commands:\n");
  printf("Chess960 [<n>]         Set up Chess960 position n (0-959), or one at random\n");
  printf("Variant <name>         Play normal chess or fischerandom (Chess960)\n");
  printf("Cores <n>              Search with n threads\n");
  printf("Memory <MB>            Set the hash table size in megabytes\n");
  printf("UCI                    Speak the UCI protocol (as the first command)\n\n");
}

void GetHint() {
  const char *prefix = XBoard ? "Hint: " : "I suggest you play ";
  int percent = 0;
  const MOVE book = CheckOpening(&Current_Board, &percent);
  if (book != NO_MOVE) {
    printf("%s", prefix);
    PrintMove(CheckMove(book), 0, stdout);
    printf("\n");
    return;
  }
  // The key is generated on a copy, leaving the game's own board unchanged, and must be in place
  // before the probe.
  Board b = Current_Board;
  GenerateHashKey(&b);
  const std::optional<HashEntry> entry = HashProbe(&b);
  if (entry) {
    // A key collision may name a move of another position: never suggest it.
    if (entry->move != NO_MOVE && IsLegalMove(&b, entry->move)) {
      printf("%s", prefix);
      PrintMove(entry->move, 0, stdout);
      printf("\n");
    }
    return;
  }
  // Under XBoard the lack of a hint is passed over in silence.
  if (!XBoard) printf("No Suggested Move Available\n");
}
