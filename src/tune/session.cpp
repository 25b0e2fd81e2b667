// The session settings of a run that no front end watches.
#include "tune/session.h"

#include <cstring>

#include "caldrix.h"
#include "eval/pawns.h"
#include "front/modes.h"
#include "search/hash.h"
#include "search/worker.h"

void SetUpUnattendedSession() {
  XBoard = UCI = Post = AnalyseMode = AutoMove = Ponder = 0;
  Computer[0] = Computer[1] = 0;
  ComputerGO = 0;
  BookON = 0;
  Params.wskill = Params.bskill = Skill = SKILL_FULL;
  Params.test = Params.moves = 0;
  Params.inc = 0.0f;
  // 30000 centiseconds come to 300 seconds, five minutes for each side.
  Params.mytime = Params.otime = UNATTENDED_CLOCK;
}

void ForgetSearches() {
  // Comes before ClearHash, which needs the tables in place to empty them.
  SetupHash();
  ClearHash();
  // sizeof covers the whole table only while QuietHistory is an array member; for a pointer it
  // would give the pointer's own size.
  std::memset(MainWorker.QuietHistory, 0, sizeof MainWorker.QuietHistory);
  std::memset(&MainWorker.hist, 0, sizeof MainWorker.hist);
  MainWorker.Order = {};
  ClearPawnCache();
}
