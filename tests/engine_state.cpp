#include "engine_state.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/record.h"
#include "board/tables.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "caldrix.h"
#include "eval/network.h"
#include "eval/pawns.h"
#include "eval/shared.h"
#include "eval/taper.h"
#include "front/modes.h"
#include "moves/moveparse.h"
#include "pers/pers.h"
#include "pers/weights.h"
#include "search/frontend.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/root.h"
#include "search/strength.h"
#include "search/threads.h"
#include "search/time.h"
#include "search/worker.h"
#include "shell/config.h"
#include "tb/syzygy.h"
#include "tune/selfplay.h"
#include "tune/tune.h"
#include "uci/output.h"
#include "uci/uci.h"
#include "ui/proto2.h"

namespace {

// One entry per plain setting: it writes back the value it was taken with.
std::vector<std::function<void()>> Restores;
int64_t StartingEntries = 0;
int StartingThreads = 1;

template <class T>
void Keep(T &setting) {
  Restores.push_back([&setting, value = setting] { setting = value; });
}

template <class T, size_t N>
void Keep(T (&setting)[N]) {
  std::array<T, N> value;
  std::copy(std::begin(setting), std::end(setting), value.begin());
  Restores.push_back([&setting, value] { std::copy(value.begin(), value.end(), setting); });
}

}  // namespace

void KeepStartingSettings() {
  Restores.clear();
  // The personality, its weights and the names of the files in force.
  Keep(person), Keep(PhaseFileWeights), Keep(PHASE_FILE), Keep(NamedWeightsLoader);
  Keep(PERSON_FILE), Keep(BOOK_FILE), Keep(TB_PATH), Keep(EPD_FILE), Keep(EVAL_FILE);
  Keep(EvalFileInUse), Keep(PersonNamed), Keep(BookNamed), Keep(ConfigSource);
  // The weights in force: an evaluation takes them afresh from the
  // personality when it has changed, but the scorers called on their own
  // read them as the last evaluation left them.
  Keep(Terms), Keep(PhaseInForce);
  // Skill and strength, book and tablebases.
  Keep(Skill), Keep(LimitStrength), Keep(StrengthElo), Keep(BookON), Keep(TBON);
  Keep(SyzygyPath), Keep(SyzygyMessage), Keep(SyzygyProbeDepth), Keep(SyzygyRule50);
  Keep(SyzygyProbeLimit);
  // The protocol mode and the front end.
  Keep(Front), Keep(XBoard), Keep(UCI), Keep(Protover), Keep(PositionRefused), Keep(Post);
  Keep(Computer), Keep(ComputerGO), Keep(AutoMove), Keep(automoves), Keep(Ponder);
  Keep(AnalyseMode), Keep(UciDebug), Keep(ShowWDL), Keep(Go), Keep(Chess960);
  // The search's limits, lines and requests.
  Keep(Params), Keep(MaxSearchDepth), Keep(MultiPV), Keep(RootOnlyCount), Keep(PonderState);
  Keep(PonderEOF), Keep(PendingRequest), Keep(QuitRequested), Keep(MaxTime), Keep(Gift);
  Keep(OffClock), Keep(UseClocks), Keep(MovesToGo), Keep(NodeLimit), Keep(MoveOverheadMs);
  Keep(ExactMoveTime), Keep(QStore), Keep(QStoreAll), Keep(testtime), Keep(CMFound);
  Keep(ParseFault);
  // The game, and the tools' command lines.
  Keep(Current_Board), Keep(Game), Keep(TuneArgs), Keep(SelfPlayArgs);
  StartingEntries = NHash;
  StartingThreads = Threads;
}

void RestoreStartingSettings() {
  for (const auto &restore : Restores) restore();
  // What the evaluation and the captures derive from the personality.
  ++PersonalityVersion;
  SetCaptureValues();
  ClearPawnCache();
  UpdateNetworkInForce();
  // Tables and files loaded since start-up go.
  if (NHash != StartingEntries) FreeHash();
  if (Threads != StartingThreads) SetThreads(StartingThreads);
  if (SyzygyLargest > 0) FreeSyzygy();
  FreeOpenings();
  FreePolyglotBook();
  // The main worker starts with no statistics, orders or histories of a
  // search before, and the random stream from its start.
  MainWorker.clear();
  std::memset(MainWorker.QuietHistory, 0, sizeof MainWorker.QuietHistory);
  std::srand(1);
}
