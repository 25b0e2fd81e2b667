// A tuning run as the command line asks for it, by the method it names.
#pragma once

#include "caldrix.h"
#include "tune/tune.h"

// ---------------------------------------------------------------- functions

// The whole run by s.method: read, fit, write. The personality in force is
// the starting point and is left as it was. 1 when the file was written.
int RunTuner(const TuneSettings &settings);
