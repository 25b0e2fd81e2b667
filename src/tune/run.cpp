// A tuning run as the command line asks for it.
#include "tune/run.h"

#include <cstdio>

#include "eval/eval.h"
#include "pers/pers.h"
#include "tune/fit.h"
#include "util/files.h"

int RunTuner(const TuneSettings &s) {
  // The tapered weights replace the piece values and the terms the descent
  // moves, so a descent over them would change nothing the engine scores.
  const bool tapered = person.use_phase != 0;
  if (s.method == TUNE_DESCENT && tapered) {
    printf("The personality scores with tapered weights (person.use_phase 1), which only "
           "tunemethod=adam fits. Nothing written.\n");
    return 0;
  }
  // The run's files are checked before hours go into them.
  if (!OutputWritable(s.out) || (tapered && !OutputWritable(s.weights))) return 0;
  // The fit moves hand-written weights: a network would hide them all. The
  // personality written keeps the network setting it had (BeginTuning).
  if (person.use_network)
    printf("tune= fits the hand-written evaluation; the network (person.use_network) is off "
           "for this run.\n");
  const bool adam = s.method == TUNE_ADAM || (s.method == TUNE_UNNAMED && tapered);
  return adam ? RunFitTuner(s) : RunDescentTuner(s);
}
