// The shipped personality, compiled in: run/tuned.per, the file
// run/Caldrix.cfg loads, read by the personality file's own reader. The
// bench signs the engine users run with it, without reading any file.
#include "pers/shipped.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "pers/pers.h"
#include "pers/weights.h"

namespace {

FILE *OpenText(const char *text) {
  return fmemopen(const_cast<char *>(text), std::strlen(text), "r");
}

// In place of the weights unit's loader while the compiled-in text is read:
// the weights file it names comes from the program, never from the disk.
void LoadShippedWeights(const char *name) {
  if (std::strcmp(name, SHIPPED_WEIGHTS_NAME) != 0 || !SHIPPED_WEIGHTS_NAME[0]) return;
  // The text was a weights file that loaded when it was shipped; a unit
  // test keeps it so.
  FILE *f = OpenText(SHIPPED_WEIGHTS_TEXT);
  std::string error;
  if (f && ReadPhaseWeights(f, SHIPPED_WEIGHTS_NAME, &PhaseFileWeights, &error))
    std::snprintf(PHASE_FILE, sizeof PHASE_FILE, "%s", SHIPPED_WEIGHTS_NAME);
  if (f) std::fclose(f);
}

}  // namespace

void LoadShippedPersonality() {
  init_personality();
  FILE *f = OpenText(SHIPPED_PERSONALITY_TEXT);
  if (f) {
    void (*const loader)(const char *) = NamedWeightsLoader;
    NamedWeightsLoader = LoadShippedWeights;
    read_person(f);
    NamedWeightsLoader = loader;
    std::fclose(f);
  }
  ++PersonalityVersion;
}
