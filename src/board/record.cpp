// The game record and the position key from scratch.
#include "board/record.h"

#include <cstdint>

#include "board/board.h"
#include "board/tables.h"

// ---------------------------------------------------------------- data

MOVE MoveHistory[MAX_GAME];
UNDO UndoHistory[MAX_GAME];
int mvno = 0;
Board RecordStart;

namespace {

// An empty record until the first SetBoard.
const bool kRecordCleared = [] {
  for (MOVE &m : MoveHistory) m = NO_MOVE;
  return true;
}();

}  // namespace

void ClearRecord() {
  mvno = 0;
  for (int i = 0; i < MAX_GAME; i++) MoveHistory[i] = NO_MOVE;
  RecordStart = Current_Board;
}

// ---------------------------------------------------------------- hashing

void GenerateHashKey(Board *b) {
  uint64_t key = CastleKey[b->castle & 15];
  for (int n = 0; n < 64; n++) {
    int code = b->Squares[n];
    if (code < -6 || code > 6) code = 0;
    key ^= RandomTable[n][code + 6];
  }
  b->key = key;
}
