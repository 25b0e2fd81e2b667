// The engine options, each declared once in ENGINE_OPTIONS, and UCI's use
// of them. Each maps onto a setting the console and the configuration
// sources also reach; the file options load their file with the start-up
// loader, whose messages become "info string" lines under UCI.
#include "uci/options.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "board/board.h"
#include "board/tables.h"
#include "book/book.h"
#include "caldrix.h"
#include "eval/network.h"
#include "front/modes.h"
#include "pers/pers.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/strength.h"
#include "search/threads.h"
#include "search/time.h"
#include "tb/probe.h"
#include "tb/syzygy.h"
#include "uci/output.h"

// ---------------------------------------------------------------- helpers

namespace {

constexpr int MAX_OVERHEAD_MS = 5000;

bool SameName(const std::string &a, const char *b) {
  if (a.size() != strlen(b)) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string Join(const std::vector<std::string> &words, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to && i < words.size(); i++) {
    if (!text.empty()) text += ' ';
    text += words[i];
  }
  return text;
}

const char *Shown(const char *value) { return value[0] ? value : "<empty>"; }

bool ReadCheck(const std::string &text, long long *value) {
  if (SameName(text, "true")) *value = 1;
  else if (SameName(text, "false")) *value = 0;
  else return false;
  return true;
}

// A file name into a setting of NAME_SIZE characters; false when too long.
bool SetFileName(char *setting, const std::string &value, const char *option) {
  if (value.size() >= NAME_SIZE) {
    UciString("%s: the name is longer than %d characters", option, NAME_SIZE - 1);
    return false;
  }
  memcpy(setting, value.c_str(), value.size() + 1);
  return true;
}


void ReloadPersonality() {
  LoadPersonalityFile();
  SetCaptureValues();
}

void TakeElo(int elo) {
  // 0 plays at full strength; any other number is brought into range.
  LimitStrength = elo > 0;
  if (elo > 0) StrengthElo = std::clamp(elo, ELO_MIN, ELO_MAX);
}

// ---------------------------------------------------------------- the table

// In the order UCI lists them and XBoard offers its share; the
// configuration file's keys are tried in this order too, which decides how
// a key broken off after a shared first letter reads (a "T" then is TBLOC).
// A row's fields in order: name, kind, offered, xboard_own, min, max, value,
// apply, text, load, refusal, nearest, confirm, keys.
const EngineOption ENGINE_OPTIONS[] = {
    // Any size is taken at the command, or refused with the tables kept.
    {"Hash", OPTION_SPIN, OFFER_UCI, "memory", HASH_MIN_MB, [] { return int{HASH_MAX_MB}; },
     [] { return static_cast<int>(HashMegabytes()); },
     [](long long mb) {
       const std::string refused = ResizeHash(mb);
       if (refused.empty()) UciString("Hash set to %lld MB", HashMegabytes());
       else UciString("%s", refused.c_str());
     },
     nullptr, nullptr, "Hash: a number of megabytes is needed", true, nullptr,
     {{"HASH", nullptr, "HASH", &Params.hash, nullptr, nullptr, false, nullptr}}},
    {"Clear Hash", OPTION_BUTTON, OFFER_UCI, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
     ClearHash,  // in place: the next search finds the memory ready
     nullptr, false, nullptr, {}},
    {"Threads", OPTION_SPIN, OFFER_UCI, "cores", 1, MaxThreads, [] { return Threads; },
     [](long long n) { SetThreads(static_cast<int>(n)); }, nullptr, nullptr, nullptr, false,
     nullptr,
     {{"THREADS", nullptr, "THREADS", &Threads, nullptr, nullptr, true,
       "threads<num>       - Search with this many threads (default 1)"}}},
    // The front end decides when to ponder; the option only tells it may.
    {"Ponder", OPTION_CHECK, OFFER_UCI, "hard", 0, nullptr, [] { return Ponder; },
     [](long long on) { Ponder = static_cast<int>(on); }, nullptr, nullptr, nullptr, false,
     nullptr, {}},
    {"Skill", OPTION_SPIN, OFFER_BOTH, nullptr, 1, [] { return 10; },
     [] { return Params.wskill; },
     [](long long n) { Params.wskill = Params.bskill = static_cast<int>(n); }, nullptr, nullptr,
     "Skill Must Be Between 1-10!", false, nullptr,
     {{"WSKILL", nullptr, "WSKILL", &Params.wskill, nullptr, nullptr, false, nullptr},
      {"BSKILL", nullptr, "BSKILL", &Params.bskill, nullptr, nullptr, false, nullptr}}},
    {"OwnBook", OPTION_CHECK, OFFER_BOTH, nullptr, 0, nullptr, [] { return BookON; },
     [](long long on) { BookON = static_cast<int>(on); }, nullptr, nullptr, nullptr, false,
     nullptr, {}},
    {"Book File", OPTION_FILE, OFFER_BOTH, nullptr, 0, nullptr, nullptr, nullptr, BOOK_FILE,
     [] { ChangeOpeningBook(); }, nullptr, false, nullptr,
     {{"OPBOOK", "BOOKFILE", "BOOK=", nullptr, nullptr, BOOK_FILE, false, nullptr}}},
    {"Personality File", OPTION_FILE, OFFER_BOTH, nullptr, 0, nullptr, nullptr, nullptr,
     PERSON_FILE, ReloadPersonality, nullptr, false, nullptr,
     {{"PERSON", "PERSONALITYFILE", "PERSON=", nullptr, nullptr, PERSON_FILE, false, nullptr}}},
    // A network file evaluates as soon as it loads (a user who names one
    // means it to play); "none" leaves the choice to the personality's
    // use_network and the build's own network. A refused file keeps all.
    {"EvalFile", OPTION_FILE, OFFER_BOTH, nullptr, 0, nullptr, nullptr, nullptr, EVAL_FILE,
     LoadEvalFile, nullptr, false, nullptr,
     {{"EVALFILE", "EVALFILE", "EVALFILE=", nullptr, nullptr, EVAL_FILE, false, nullptr}}},
    {"Tablebases", OPTION_CHECK, OFFER_BOTH, nullptr, 0, nullptr, [] { return TBON; },
     [](long long on) { TBON = static_cast<int>(on); }, nullptr, nullptr, nullptr, false,
     nullptr, {}},
    {"Tablebase Path", OPTION_PATH, OFFER_BOTH, nullptr, 0, nullptr, nullptr, nullptr, TB_PATH,
     InitialiseTB, nullptr, false, nullptr,
     {{"TBLOC", "EGTBPATH", "TBLOC=", nullptr, nullptr, TB_PATH, false, nullptr}}},
    // Syzygy tables: the search's win/draw/loss probes and the root's
    // filter (tb/syzygy.h). UCI only: XBoard names them with "egtpath".
    {"SyzygyPath", OPTION_PATH, OFFER_UCI, "egtpath", 0, nullptr, nullptr, nullptr, SyzygyPath,
     LoadSyzygyPath, nullptr, false, nullptr,
     {{"SYZYGY", "SYZYGYPATH", "SYZYGY=", nullptr, nullptr, SyzygyPath, false, nullptr}}},
    {"SyzygyProbeDepth", OPTION_SPIN, OFFER_UCI, nullptr, 1, [] { return 100; },
     [] { return SyzygyProbeDepth; },
     [](long long n) { SyzygyProbeDepth = static_cast<int>(n); }, nullptr, nullptr, nullptr,
     false, nullptr, {}},
    {"Syzygy50MoveRule", OPTION_CHECK, OFFER_UCI, nullptr, 0, nullptr, [] { return SyzygyRule50; },
     [](long long on) { SyzygyRule50 = static_cast<int>(on); }, nullptr, nullptr, nullptr, false,
     nullptr, {}},
    {"SyzygyProbeLimit", OPTION_SPIN, OFFER_UCI, nullptr, 0, [] { return 7; },
     [] { return SyzygyProbeLimit; },
     [](long long n) { SyzygyProbeLimit = static_cast<int>(n); }, nullptr, nullptr, nullptr,
     false, nullptr, {}},
    {"MultiPV", OPTION_SPIN, OFFER_BOTH, nullptr, 1, [] { return MAX_LINES; },
     [] { return MultiPV; }, [](long long n) { MultiPV = static_cast<int>(n); }, nullptr,
     nullptr, nullptr, false, nullptr, {}},
    {"Move Overhead", OPTION_SPIN, OFFER_BOTH, nullptr, 0, [] { return MAX_OVERHEAD_MS; },
     [] { return MoveOverheadMs; }, [](long long ms) { MoveOverheadMs = static_cast<int>(ms); },
     nullptr, nullptr, "%s: milliseconds from %d to %d", false, nullptr, {}},
    {"UCI_LimitStrength", OPTION_CHECK, OFFER_BOTH, nullptr, 0, nullptr,
     [] { return LimitStrength; }, [](long long on) { LimitStrength = static_cast<int>(on); },
     nullptr, nullptr, nullptr, false, nullptr, {}},
    {"UCI_Elo", OPTION_SPIN, OFFER_BOTH, nullptr, ELO_MIN, [] { return ELO_MAX; },
     [] { return StrengthElo; }, [](long long elo) { StrengthElo = static_cast<int>(elo); },
     nullptr, nullptr, nullptr, false, nullptr,
     {{nullptr, nullptr, "ELO", nullptr, TakeElo, nullptr, true,
       "elo<num>           - Play at about this Elo (1000 to 2400; 0 plays at full strength)"}}},
    // XBoard sets the variant with its own command ("variant fischerandom").
    {"UCI_Chess960", OPTION_CHECK, OFFER_UCI, "variant", 0, nullptr, [] { return Chess960; },
     [](long long on) {
       // The next "position" reads castling the chosen way.
       Chess960 = static_cast<int>(on);
       if (on) Current_Board.chess960 = 1;
     },
     nullptr, nullptr, nullptr, false, nullptr, {}},
    // XBoard has no win/draw/loss figures.
    {"UCI_ShowWDL", OPTION_CHECK, OFFER_UCI, nullptr, 0, nullptr, [] { return ShowWDL; },
     [](long long on) { ShowWDL = static_cast<int>(on); }, nullptr, nullptr, nullptr, false,
     nullptr, {}},
};

}  // namespace

// ---------------------------------------------------------------- options

std::string SettingsReport;

std::span<const EngineOption> EngineOptions() { return ENGINE_OPTIONS; }

bool ReadInteger(const std::string &text, long long *value) {
  if (text.empty() || !isdigit(static_cast<unsigned char>(text.back()))) return false;
  errno = 0;
  char *end = nullptr;
  const long long v = strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0') return false;
  *value = v;
  return true;
}

const EngineOption *FindOption(const std::string &name, bool anycase) {
  for (const EngineOption &o : EngineOptions()) {
    if (anycase ? SameName(name, o.name) : name == o.name) return &o;
  }
  return nullptr;
}

void PrintOptions() {
  for (const EngineOption &o : EngineOptions()) {
    if (!(o.offered & OFFER_UCI)) continue;
    switch (o.kind) {
      case OPTION_SPIN:
        printf("option name %s type spin default %d min %d max %d\n", o.name, o.value(), o.min,
               o.max());
        break;
      case OPTION_CHECK:
        printf("option name %s type check default %s\n", o.name, o.value() ? "true" : "false");
        break;
      case OPTION_FILE:
      case OPTION_PATH:
        printf("option name %s type string default %s\n", o.name, Shown(o.text));
        break;
      case OPTION_BUTTON:
        printf("option name %s type button\n", o.name);
        break;
    }
  }
}

void SetOption(const std::vector<std::string> &words) {
  if (words.empty() || words[0] != "name") {
    UciString("setoption: \"name\" expected");
    return;
  }
  size_t v = 1;
  while (v < words.size() && words[v] != "value") v++;
  const std::string name = Join(words, 1, v);
  const bool given = v < words.size();
  std::string value = Join(words, v + 1, words.size());
  if (value == "<empty>") value.clear();  // how front ends send an empty string

  const EngineOption *o = FindOption(name, true);
  if (o && !(o->offered & OFFER_UCI)) o = nullptr;
  if (!o) {
    UciString("no such option: %.60s", name.c_str());
    return;
  }
  if (o->kind == OPTION_BUTTON) {
    o->load();
    return;
  }
  if (!given) {
    UciString("setoption %.60s: a value is needed", name.c_str());
    return;
  }

  if (o->kind == OPTION_FILE || o->kind == OPTION_PATH) {
    if (SetFileName(o->text, value, o->name)) AsInfoStrings(o->load);
    return;
  }
  long long number = 0;
  const bool read = o->kind == OPTION_CHECK ? ReadCheck(value, &number) : ReadInteger(value, &number);
  const int max = o->kind == OPTION_SPIN ? o->max() : 1;
  const bool inside = o->nearest || (number >= o->min && number <= max);
  if (!read || !inside) {
    const char *refusal = o->refusal                ? o->refusal
                          : o->kind == OPTION_CHECK ? "%s: true or false"
                                                    : "%s: a number from %d to %d";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    UciString(refusal, o->name, o->min, max);
#pragma GCC diagnostic pop
    return;
  }
  o->apply(number);
  if (o->confirm) UciString(o->confirm, o->value());
}
