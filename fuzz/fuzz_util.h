// What the fuzz targets share: the engine's tables built once, as start-up
// builds them, and optionally standard output silenced (the readers report
// what they reject, which would flood the terminal).
#pragma once

#include <cstdio>
#include <cstdlib>

#include "board/tables.h"
#include "pers/pers.h"

inline void FuzzSetupEngine(bool silence_stdout) {
  init_personality();
  SetupPrecalculatedData();
  if (silence_stdout && !std::freopen("/dev/null", "w", stdout)) std::abort();
}
