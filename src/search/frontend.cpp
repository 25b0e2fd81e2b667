// The silent front end, the table's value until a real one is installed.
#include "search/frontend.h"

namespace {

// Stubs that do nothing, matched to the table's callback signatures, let the search call through
// Front without testing for null; entries with the same signature share one.
void Quiet() {}
void QuietLine(int, Board *) {}
void QuietBook(MOVE, int) {}
void QuietInt(int) {}
void QuietMove(MOVE) {}
void QuietRootMove(MOVE, int) {}
// As analysis_next, the zero ends AnalysisSession's loop after one Think.
int NoStop() { return 0; }
// With plays false, Think returns its move without appending it to the game.
SearchMode Plain() {
  return {.analysis = false,
          .post = false,
          .plays = false,
          .clocks = false,
          .may_resign = true,
          .endless = false};
}

}  // namespace

// Has external linkage, unlike the stubs above, so other files can compare Front.input with it.
int NoInput() { return 0; }

namespace {

// Initializers must follow FrontEnd's member order; an entry left out would be a null pointer.
constexpr FrontEnd SILENT = {.mode = Plain,
                             .search_start = Quiet,
                             .thinking = QuietLine,
                             .root_move = QuietRootMove,
                             .lines = Quiet,
                             .book_move = QuietBook,
                             .no_move = QuietInt,
                             .no_root_entry = Quiet,
                             .statistics = QuietMove,
                             .played = QuietMove,
                             .resign = Quiet,
                             .input = NoInput,
                             .wait_ponder = Quiet,
                             .analysis_next = NoStop,
                             .search_end = Quiet,
                             .leave = Quiet};

}  // namespace

// A writable copy, constant-initialized, so it is usable before other files' dynamic initializers
// run.
FrontEnd Front = SILENT;

FrontEnd SilentFrontEnd() { return SILENT; }
