// Shared set-up for the positional evaluation tests: a position from FEN at a
// chosen game stage, with its passed pawns marked as the lazy score would.
#pragma once

#include <cctype>
#include <string>

#include "board/board.h"
#include "board/tables.h"
#include "eval/control.h"
#include "eval/eval.h"
#include "eval/king.h"
#include "eval/pawns.h"
#include "eval/shared.h"

namespace evaltest {

// Passed pawns by the usual rule: no enemy pawn in front on the pawn's file
// or a neighbouring one.
inline BITBOARD Passers(const Board &b) {
  BITBOARD passed = 0;
  for (int sq = 0; sq < 64; sq++) {
    const int code = b.Squares[sq];
    if (code != PAWN && code != -PAWN) continue;
    const int row = sq >> 3, col = sq & 7;
    bool stopped = false;
    for (int r = 0; r < 8; r++) {
      if (code == PAWN ? r >= row : r <= row) continue;
      for (int c = col - 1; c <= col + 1; c++)
        if (c >= 0 && c < 8 && b.Squares[8 * r + c] == -code) stopped = true;
    }
    if (!stopped) passed |= BITBOARD{1} << sq;
  }
  return passed;
}

// stage < 0 takes the stage of the material on the board.
inline Board Position(const char *fen, int stage = -1) {
  Board b{};
  SetBoard(&b, fen);
  b.gamestage = stage >= 0 ? stage : Gamestage[b.WhiteMaterial + b.BlackMaterial];
  GameEval.PassedMask = Passers(b);
  return b;
}

// The same position with the colours exchanged and the board turned over
// rank for rank; side to move and castling rights follow the colours.
inline std::string MirrorFen(const std::string &fen) {
  const size_t space = fen.find(' ');
  const std::string placement = fen.substr(0, space);
  std::string ranks[8];
  int n = 0;
  for (char c : placement) {
    if (c == '/') n++;
    else ranks[n] += std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
  }
  std::string out;
  for (int i = n; i >= 0; i--) {
    out += ranks[i];
    if (i) out += '/';
  }
  std::string rest = fen.substr(space + 1);
  out += rest[0] == 'w' ? " b" : " w";
  std::string castle;
  size_t p = 2;
  while (p < rest.size() && rest[p] != ' ') castle += rest[p++];
  std::string swapped;
  for (char c : std::string("KQkq")) {
    const char from = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
    if (castle.find(from) != std::string::npos) swapped += c;
  }
  out += ' ';
  out += swapped.empty() ? std::string("-") : swapped;
  out += " -";
  return out;
}

// What my_eval adds by itself, without the king and pawn scorers, which
// take the counts my_eval left in e.
inline int OwnTerms(Board &b) {
  EvalInfo e;
  const int total = my_eval(GameEval, &b, e);
  const int king = KingSafety(&b, e);
  return total - king - ScorePawns(GameEval, &b, e);
}

}  // namespace evaltest
