// Protocol 2 of the XBoard dialogue: features and engine options, REMOVE,
// BK, EGTPATH and the protocol's refusals.
#include "ui/proto2.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "board/board.h"
#include "board/record.h"
#include "board/tables.h"
#include "book/book.h"
#include "front/modes.h"
#include "moves/moveparse.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "search/root.h"
#include "tb/probe.h"
#include "tb/syzygy.h"
#include "uci/options.h"
#include "util/text.h"

int Protover = 0;
int PositionRefused = 0;

namespace {

// The tablebase formats, as EGT and EGTPATH name them: Gaviota tables and
// Syzygy tables.
constexpr const char *TABLEBASE_TYPE = "gaviota";
constexpr const char *SYZYGY_TYPE = "syzygy";

// The iteration every search completes before its clock may stop it.
constexpr int FIRST_ITERATION = 2;

// sigint=0: the engine ignores interrupts and reads its input while it
// thinks. draw=0: it never answers a draw offer. colors=1: WHITE and BLACK
// are understood as protocol 1 defines them. variants: standard chess and
// Chess960 ("variant fischerandom"). done=1 comes after the options.
constexpr const char *FEATURES =
    "feature myname=\"Caldrix %s\" setboard=1 ping=1 sigint=0 usermove=0 san=0 time=1 draw=0 "
    "reuse=1 analyze=1 colors=1 name=0 egt=\"%s\" variants=\"normal,fischerandom\" debug=1\n";

// The name of a file option: the front end shows "<empty>" for no name.
const char *Shown(const char *value) { return value[0] ? value : "<empty>"; }

bool SetName(char *setting, const std::string &value) {
  if (value.size() >= NAME_SIZE) return false;
  memcpy(setting, value.c_str(), value.size() + 1);
  return true;
}

void BadValue(const char *text) { printf("Error (bad value): option %s\n", text); }

// Whether a line is already one of the protocol's: a comment, an error, a
// message for the user.
bool ProtocolLine(const std::string &line) {
  for (const char *start : {"#", "Error", "tellusererror", "telluser", "askuser"})
    if (line.compare(0, strlen(start), start) == 0) return true;
  return false;
}

// Runs `change` (the loaders speak to the console), and sends what it
// printed on as comment lines, except the lines the protocol defines.
// Without a scratch file the text goes out as it is.
template <typename F>
void WithNotes(F change) {
  fflush(stdout);
  FILE *scratch = tmpfile();
  const int saved = scratch ? dup(STDOUT_FILENO) : -1;
  if (saved < 0 || dup2(fileno(scratch), STDOUT_FILENO) < 0) {
    if (saved >= 0) close(saved);
    if (scratch) fclose(scratch);
    change();
    return;
  }
  change();
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  rewind(scratch);
  std::string line;
  for (int c = fgetc(scratch); c != EOF; c = fgetc(scratch)) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (!line.empty()) printf(ProtocolLine(line) ? "%s\n" : "# %s\n", line.c_str());
    line.clear();
  }
  if (!line.empty()) printf(ProtocolLine(line) ? "%s\n" : "# %s\n", line.c_str());
  fclose(scratch);
}

}  // namespace

bool Protocol2() { return XBoard && Protover >= 2; }

void PrintFeatures() {
  printf(FEATURES, VERSION, "gaviota,syzygy");
  // smp=1: "cores N" sets the searching threads; memory=1: "memory MB" the tables.
  printf("feature smp=1 memory=1\n");
  for (const EngineOption &o : EngineOptions()) {
    if (!(o.offered & OFFER_XBOARD)) continue;
    switch (o.kind) {
      case OPTION_SPIN:
        printf("feature option=\"%s -spin %d %d %d\"\n", o.name, o.value(), o.min, o.max());
        break;
      case OPTION_CHECK:
        printf("feature option=\"%s -check %d\"\n", o.name, o.value() ? 1 : 0);
        break;
      case OPTION_FILE:
      case OPTION_PATH:
        printf("feature option=\"%s -%s %s\"\n", o.name, o.kind == OPTION_FILE ? "file" : "path",
               Shown(o.text));
        break;
      case OPTION_BUTTON:
        printf("feature option=\"%s -button\"\n", o.name);
        break;
    }
  }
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
    // A button is sent by its name alone.
    const EngineOption *button = FindOption(text, false);
    if (button && button->kind == OPTION_BUTTON && (button->offered & OFFER_XBOARD))
      WithNotes(button->load);
    else
      BadValue(text);
    return;
  }
  const std::string name(text, static_cast<size_t>(eq - text));
  std::string value = eq + 1;
  if (value == "<empty>") value.clear();  // how a file option shows no name
  const EngineOption *o = FindOption(name, false);
  if (!o || !(o->offered & OFFER_XBOARD)) {
    printf("Error (unknown option): option %s\n", text);
    return;
  }
  if (o->kind == OPTION_FILE || o->kind == OPTION_PATH) {
    if (!SetName(o->text, value)) return BadValue(text);
  } else if (o->kind != OPTION_BUTTON) {
    long long number = 0;
    if (!ReadInteger(value, &number) || number < o->min ||
        number > (o->kind == OPTION_CHECK ? 1 : o->max()))
      return BadValue(text);
    WithNotes([&] { o->apply(number); });
    return;
  }
  WithNotes(o->load);
}

void SetTablebasePath(const char *type, const char *path) {
  if (strcmp(type, SYZYGY_TYPE) == 0) {
    const std::string dirs = strcmp(path, "<empty>") == 0 ? "" : path;  // unloads
    if (!SetName(SyzygyPath, dirs)) {
      printf("Error (path too long): egtpath %s\n", type);
      return;
    }
    WithNotes(LoadSyzygyPath);
    return;
  }
  if (strcmp(type, TABLEBASE_TYPE) != 0) {
    printf("Error (unsupported tablebase type): egtpath %s\n", type);
    return;
  }
  if (!SetName(TB_PATH, path)) {
    printf("Error (path too long): egtpath %s\n", type);
    return;
  }
  WithNotes(InitialiseTB);
}

void SetDepthLimit(const char *text) {
  const long depth = ReadNumber(text);
  if (depth <= 0) {
    printf("Error (bad depth): sd %s\n", text);
    return;
  }
  MaxSearchDepth = static_cast<int>(std::min(depth, static_cast<long>(MAX_ITERATION_DEPTH)));
  Params.depth = FIRST_ITERATION;
}

void ClearDepthLimit() { MaxSearchDepth = MAX_ITERATION_DEPTH; }

void PrintNote(const char *line) { printf(Protocol2() ? "# %s\n" : "%s\n", line); }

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

void RefuseLongLine() {
  if (Protocol2()) {
    printf("Error (line too long): longer than %d characters\n", LINE_SIZE - 1);
  } else {
    printf("Error - Illegal Input!\n");
  }
}
