// The game record and the position key from scratch.
#include "board/record.h"

#include <cstdint>

#include "board/tables.h"

// ---------------------------------------------------------------- data

GameRecord Game;  // empty until the first SetBoard

void ClearRecord(const Board &start) {
  Game = {};
  Game.RecordStart = start;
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
