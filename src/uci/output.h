// What the UCI front end prints: info lines, the best move, and other
// units' messages passed on as "info string" lines.
#pragma once

#include <string>

#include "caldrix.h"
#include "search/root.h"

// ---------------------------------------------------------------- globals

extern int ShowWDL;  // UCI_ShowWDL: info lines with a score carry "wdl W D L"

// ---------------------------------------------------------------- functions

// One "info string" line; the text is cut at a sane length.
void UciString(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Win, draw and loss per mille, summing to 1000, of the side whose score
// (centipawns, or a mate score of the search) is `score`, with `material`
// points (pawn 1, knight and bishop 3, rook 5, queen 9) of both sides on
// the board: a model fitted to the engine's self-play games
// (scripts/fit-wdl, docs/wdl-model.md).
void WinDrawLoss(int score, int material, int wdl[3]);
// "e2e4", "e7e8q", castling as the king's move ("e1g1"), in Chess960 as the
// king taking its own rook ("e1h1").
std::string UciMoveText(MOVE m);
// The info line of a new best root line of B with score `score`.
void UciThinking(int score, Board *B);
// The info line of one of several root lines, "multipv number" when numbered.
void UciLine(const RootLine &line, int number, bool numbered);
// "info ... currmove M currmovenumber N", once the search has run a second.
void UciCurrentMove(MOVE m, int number);
void UciNoMove(int incheck);
void UciBookMove(MOVE m, int percent);
// "bestmove M [ponder P]", "bestmove 0000" when best is -1.
void UciBestMove(MOVE best, MOVE ponder);
// Runs `action`; whatever it prints on standard output is passed on as
// "info string" lines, so the start-up loaders speak to a UCI front end.
void AsInfoStrings(void (*action)());
