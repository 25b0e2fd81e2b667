// What the fuzz targets share: the engine's tables built once, as start-up
// builds them, and optionally standard output silenced (the readers report
// what they reject, which would flood the terminal).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/board.h"
#include "board/tables.h"
#include "moves/moves.h"
#include "pers/pers.h"
#include "shell/shell.h"
#include "tb/probe.h"

inline void FuzzSetupEngine(bool silence_stdout) {
  init_personality();
  SetupPrecalculatedData();
  if (silence_stdout && !std::freopen("/dev/null", "w", stdout)) std::abort();
}

// For the targets that carry out commands: a scratch working directory
// (removed at exit), so that nothing the commands write lands in the source
// tree; standard input at /dev/null, so that nothing waits on a terminal;
// standard output silenced; and the engine set up as start-up sets it up.
// `dir` is a mkdtemp template.
inline void FuzzCommandSession(char *dir) {
  static std::string scratch;
  if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
  scratch = dir;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  });
  const int null = open("/dev/null", O_RDONLY);
  if (null < 0 || dup2(null, 0) < 0) std::abort();
  close(null);
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();

  init_personality();
  SetupPrecalculatedData();
  Defaults();
  InitialiseTB();
  srand(1);
}

// The game position agrees with itself and the game record stays within its
// slots: moves up to mvno, and the line REDO may replay ends in -1.
inline void FuzzCheckGame() {
  const Board &b = Current_Board;
  if (b.All != (b.WhitePieces | b.BlackPieces)) std::abort();
  for (int sq = 0; sq < 64; sq++) {
    if ((b.Squares[sq] != 0) != (((b.All >> sq) & 1) != 0)) std::abort();
  }
  if (b.castle < 0 || b.castle > 15 || b.ep < -1 || b.ep > 63) std::abort();
  if (mvno < 0 || mvno > MAX_GAME - 1) std::abort();
  for (int k = 0; k < mvno; k++) {
    if (MoveHistory[k] == NO_MOVE) std::abort();
  }
  int end = mvno;
  while (end < MAX_GAME && MoveHistory[end] != NO_MOVE) end++;
  if (end == MAX_GAME) std::abort();
}
