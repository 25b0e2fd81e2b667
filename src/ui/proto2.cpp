// Protocol 2 of the XBoard dialogue: features and engine options, REMOVE,
// BK, EGTPATH and the protocol's refusals.
#include "ui/proto2.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/record.h"
#include "board/tables.h"
#include "book/book.h"
#include "front/modes.h"
#include "moves/moveparse.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "pers/pers.h"
#include "search/root.h"
#include "search/strength.h"
#include "tb/probe.h"
#include "uci/options.h"

int Protover = 0;
int PositionRefused = 0;

namespace {

// The one tablebase format the engine reads, as EGT and EGTPATH name it.
constexpr const char *TABLEBASE_TYPE = "gaviota";

// sigint=0: the engine ignores interrupts and reads its input while it
// thinks. draw=0: it never answers a draw offer. colors=1: WHITE and BLACK
// are understood as protocol 1 defines them. variants: standard chess and
// Chess960 ("variant fischerandom"). done=1 comes after the options.
constexpr const char *FEATURES =
    "feature myname=\"Caldrix %s\" setboard=1 ping=1 sigint=0 usermove=0 san=0 time=1 draw=0 "
    "reuse=1 analyze=1 colors=1 name=0 egt=\"%s\" variants=\"normal,fischerandom\"\n";

// The name of a file option: the front end shows "<empty>" for no name.
const char *Shown(const char *value) { return value[0] ? value : "<empty>"; }

bool SetName(char *setting, const std::string &value) {
  if (value.size() >= NAME_SIZE) return false;
  memcpy(setting, value.c_str(), value.size() + 1);
  return true;
}

void BadValue(const char *text) { printf("Error (bad value): option %s\n", text); }

}  // namespace

bool Protocol2() { return XBoard && Protover >= 2; }

void PrintFeatures() {
  printf(FEATURES, VERSION, TABLEBASE_TYPE);
  // smp=1: "cores N" sets the searching threads; memory=1: "memory MB" the tables.
  printf("feature smp=1 memory=1\n");
  printf("feature option=\"Skill -spin %d 1 10\"\n", Params.wskill);
  printf("feature option=\"OwnBook -check %d\"\n", BookON ? 1 : 0);
  printf("feature option=\"Book File -file %s\"\n", Shown(BOOK_FILE));
  printf("feature option=\"Personality File -file %s\"\n", Shown(PERSON_FILE));
  printf("feature option=\"Tablebases -check %d\"\n", TBON ? 1 : 0);
  printf("feature option=\"Tablebase Path -path %s\"\n", Shown(TB_PATH));
  printf("feature option=\"MultiPV -spin %d 1 %d\"\n", MultiPV, MAX_LINES);
  printf("feature option=\"UCI_LimitStrength -check %d\"\n", LimitStrength);
  printf("feature option=\"UCI_Elo -spin %d %d %d\"\n", StrengthElo, ELO_MIN, ELO_MAX);
  printf("feature done=1\n");
}

void RemoveTwoPlies() {
  if (mvno < 2) {
    printf("Error (command not legal now): remove\n");
    return;
  }
  for (int i = 0; i < 2; i++) {
    mvno--;
    UndoRecordedMove(&Current_Board, MoveHistory[mvno], UndoHistory[mvno]);
  }
}

void PrintBookMoves() {
  MOVE moves[MAX_MOVES];
  int weights[MAX_MOVES];
  const int n = BookMoves(&Current_Board, moves, weights);
  long total = 0;
  for (int k = 0; k < n; k++) total += weights[k];
  if (n == 0) printf(" no book moves\n");
  for (int k = 0; k < n; k++) {
    printf(" ");
    PrintMove(CompleteMove(&Current_Board, moves[k]), 0, stdout);
    printf(" %d (%ld%%)\n", weights[k], total > 0 ? weights[k] * 100L / total : 0L);
  }
  printf("\n");
}

void SetEngineOption(const char *text) {
  const char *eq = strchr(text, '=');
  if (!eq) {
    BadValue(text);
    return;
  }
  const std::string name(text, static_cast<size_t>(eq - text));
  std::string value = eq + 1;
  if (value == "<empty>") value.clear();  // how a file option shows no name
  long long number = 0;
  if (name == "Skill") {
    if (!ReadInteger(value, &number) || number < 1 || number > 10) return BadValue(text);
    Params.wskill = Params.bskill = static_cast<int>(number);
  } else if (name == "MultiPV") {
    if (!ReadInteger(value, &number) || number < 1 || number > MAX_LINES) return BadValue(text);
    MultiPV = static_cast<int>(number);
  } else if (name == "UCI_Elo") {
    if (!ReadInteger(value, &number) || number < ELO_MIN || number > ELO_MAX) return BadValue(text);
    StrengthElo = static_cast<int>(number);
  } else if (name == "OwnBook" || name == "Tablebases" || name == "UCI_LimitStrength") {
    if (!ReadInteger(value, &number) || (number != 0 && number != 1)) return BadValue(text);
    (name == "OwnBook" ? BookON : name == "Tablebases" ? TBON : LimitStrength) =
        static_cast<int>(number);
  } else if (name == "Book File") {
    if (!SetName(BOOK_FILE, value)) return BadValue(text);
    FreeOpenings();
    LoadOpeningBook();
  } else if (name == "Personality File") {
    if (!SetName(PERSON_FILE, value)) return BadValue(text);
    LoadPersonalityFile();
    SetCaptureValues();
  } else if (name == "Tablebase Path") {
    if (!SetName(TB_PATH, value)) return BadValue(text);
    InitialiseTB();
  } else {
    printf("Error (unknown option): option %s\n", text);
  }
}

void SetTablebasePath(const char *type, const char *path) {
  if (strcmp(type, TABLEBASE_TYPE) != 0) {
    printf("Error (unsupported tablebase type): egtpath %s\n", type);
    return;
  }
  if (!SetName(TB_PATH, path)) {
    printf("Error (path too long): egtpath %s\n", type);
    return;
  }
  InitialiseTB();
}

void ReportRefusedPosition(const char *why) {
  if (Protocol2()) {
    PositionRefused = 1;
    printf("tellusererror Illegal position: %s\n", why);
  } else {
    printf("Error - Illegal Position (%s)!\n", why);
  }
}

void ReportIllegalMove(const char *text, int fault) {
  if (PositionRefused) {
    printf("Illegal move (no legal position set up): %s\n", text);
  } else if (fault == PARSE_AMBIGUOUS) {
    printf("Illegal move (ambiguous): %s\n", text);
  } else {
    printf("Illegal move: %s\n", text);
  }
}
