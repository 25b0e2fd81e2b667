// A tuning run as the command line asks for it.
#include "tune/run.h"

#include "tune/fit.h"

int RunTuner(const TuneSettings &s) {
  return s.method == TUNE_ADAM ? RunFitTuner(s) : RunDescentTuner(s);
}
