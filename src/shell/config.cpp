// Configuration file, environment variables and command-line switches.
#include "shell/config.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "caldrix.h"
#include "search/strength.h"
#include "search/threads.h"
#include "tune/selfplay.h"
#include "tune/tune.h"

const char *const CONFIG_FILE = "Caldrix.cfg";

int BookNamed = 0;
int PersonNamed = 0;

namespace {

// Copies at most NAME_SIZE - 1 characters: longer names are cut.
void CopyName(char *dest, const char *text, size_t len) {
  if (len > NAME_SIZE - 1) len = NAME_SIZE - 1;
  memcpy(dest, text, len);
  dest[len] = '\0';
}

bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// Reads an optionally signed decimal number at text[*pos] (after white space
// when skipSpace), saturating instead of overflowing; text that is no number
// reads as 0 and nothing of it is consumed.
int ReadNumber(const char *text, size_t size, size_t *pos, bool skipSpace) {
  size_t p = *pos;
  if (skipSpace) {
    while (p < size && IsSpace(text[p])) p++;
  }
  bool negative = false;
  if (p < size && (text[p] == '-' || text[p] == '+')) {
    negative = text[p] == '-';
    p++;
  }
  if (p >= size || !isdigit(static_cast<unsigned char>(text[p]))) return 0;
  long long value = 0;
  while (p < size && isdigit(static_cast<unsigned char>(text[p]))) {
    if (value <= INT_MAX) value = value * 10 + (text[p] - '0');
    p++;
  }
  *pos = p;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(negative ? -value : value);
}

struct ConfigKey {
  const char *name;
  int *number;  // exactly one of number and text is set
  char *text;
};

}  // namespace

void GetConfigFile() {
  Params.wskill = 10;
  Params.bskill = 10;
  Params.hash = 14;

  FILE *f = fopen(CONFIG_FILE, "rb");
  if (!f) {
    printf("Could not Load Config File %s.  Continuing...\n", CONFIG_FILE);
    return;
  }
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
  fclose(f);
  ParseConfigText(text.data(), text.size());
}

// The file is a stream of characters in which the keys are looked for
// anywhere; every other character is skipped. A key that breaks off is
// abandoned at the first differing character, which may start a key itself.
// Of two keys with one first letter, the one written in full is taken; one
// that breaks off is read as the later of the two.
void ParseConfigText(const char *text, size_t size) {
  const ConfigKey keys[] = {
      {"HASH", &Params.hash, nullptr},   {"THREADS", &Threads, nullptr},
      {"TBLOC", nullptr, TB_PATH},
      {"OPBOOK", nullptr, BOOK_FILE},    {"PERSON", nullptr, PERSON_FILE},
      {"WSKILL", &Params.wskill, nullptr}, {"BSKILL", &Params.bskill, nullptr},
  };
  size_t pos = 0;
  while (pos < size) {
    const ConfigKey *key = nullptr;
    for (const ConfigKey &k : keys) {
      if (text[pos] == k.name[0]) key = &k;
    }
    for (const ConfigKey &k : keys) {
      const size_t len = strlen(k.name);
      if (size - pos >= len && memcmp(text + pos, k.name, len) == 0) key = &k;
    }
    pos++;
    if (!key) continue;

    const char *rest = key->name + 1;
    while (*rest && pos < size && text[pos] == *rest) {
      rest++;
      pos++;
    }
    if (*rest) continue;

    if (key->number) {
      *key->number = ReadNumber(text, size, &pos, true);
    } else {
      while (pos < size && IsSpace(text[pos])) pos++;
      const size_t start = pos;
      while (pos < size && !IsSpace(text[pos])) pos++;
      // A key with no word after it before the end leaves the setting alone.
      if (pos > start) CopyName(key->text, text + start, pos - start);
    }
    while (pos < size && IsSpace(text[pos])) pos++;
  }
}

void GetEnvironmentVars() {
  const struct {
    const char *name;
    char *setting;
  } vars[] = {{"EGTBPATH", TB_PATH}, {"BOOKFILE", BOOK_FILE}, {"PERSONALITYFILE", PERSON_FILE}};
  for (const auto &v : vars) {
    const char *value = getenv(v.name);
    if (value) CopyName(v.setting, value, strlen(value));
  }
}

// Switches are looked for in the part of an argument up to and including
// its first "=": a file name after it (say "STS1.epd") sets nothing itself.
int ParseCommandLine(int argc, char **argv) {
  if (argc <= 1) return 1;
  printf("%d Argument(s) Obtained\n", argc - 1);
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i] ? argv[i] : "";
    const size_t eq = arg.find('=');
    const size_t head = eq == std::string::npos ? arg.size() : eq + 1;
    for (size_t c = 0; c < head; c++) {
      arg[c] = static_cast<char>(toupper(static_cast<unsigned char>(arg[c])));
    }
    printf("Argument %d: %s\n", i, arg.c_str());
    if (arg.find("HELP") != std::string::npos || arg.find('?') != std::string::npos) {
      PrintArgs();
      return 0;
    }

    const std::string sw = arg.substr(0, head);
    const char *value = arg.c_str() + head;
    const size_t valueLen = arg.size() - head;
    const struct {
      const char *name;
      int *setting;
    } numbers[] = {{"HASH", &Params.hash},
                   {"THREADS", &Threads},
                   {"WSKILL", &Params.wskill},
                   {"BSKILL", &Params.bskill}};
    for (const auto &n : numbers) {
      const size_t at = sw.find(n.name);
      if (at == std::string::npos) continue;
      size_t pos = at + strlen(n.name);
      *n.setting = ReadNumber(arg.c_str(), arg.size(), &pos, true);
    }
    // "ELO<n>": play at n Elo (ELO_MIN to ELO_MAX); 0 plays at full strength.
    if (const size_t at = sw.find("ELO"); at != std::string::npos) {
      size_t pos = at + 3;
      const int elo = ReadNumber(arg.c_str(), arg.size(), &pos, true);
      LimitStrength = elo > 0;
      if (elo > 0) StrengthElo = std::clamp(elo, ELO_MIN, ELO_MAX);
    }
    const struct {
      const char *name;
      char *setting;
    } names[] = {{"TBLOC=", TB_PATH}, {"BOOK=", BOOK_FILE}, {"PERSON=", PERSON_FILE},
                 {"EPDTEST=", EPD_FILE}};
    for (const auto &n : names) {
      if (sw.find(n.name) == std::string::npos) continue;
      CopyName(n.setting, value, valueLen);
      if (n.setting == BOOK_FILE) BookNamed = 1;
      if (n.setting == PERSON_FILE) PersonNamed = 1;
    }
    // The tuner's switches: "TUNE=" names the games, the others are
    // "TUNEOUT=<file>", "TUNEPASSES<n>", "TUNEPOSITIONS<n>", "TUNESKIP<n>"
    // (a "=" before the number is allowed).
    if (sw.find("TUNE=") != std::string::npos) CopyName(TuneArgs.pgn, value, valueLen);
    if (sw.find("TUNEOUT=") != std::string::npos) CopyName(TuneArgs.out, value, valueLen);
    // "TUNEWEIGHTS=<file>": the tapered weights the Adam method writes.
    if (sw.find("TUNEWEIGHTS=") != std::string::npos) CopyName(TuneArgs.weights, value, valueLen);
    // "TUNETERMS": the positional weights are tuned too.
    if (sw.find("TUNETERMS") != std::string::npos) TuneArgs.terms = 1;
    // "TUNEMETHOD=ADAM": every weight at once instead of one at a time.
    if (sw.find("TUNEMETHOD=") != std::string::npos)
      TuneArgs.method = strcasecmp(value, "adam") == 0 ? TUNE_ADAM : TUNE_DESCENT;
    const struct {
      const char *name;
      int *setting;
    } tuneNumbers[] = {{"TUNEPASSES", &TuneArgs.passes},
                       {"TUNEPOSITIONS", &TuneArgs.positions},
                       {"TUNESKIP", &TuneArgs.skip},
                       {"TUNELAMBDA", &TuneArgs.lambda},
                       {"TUNEBATCH", &TuneArgs.batch}};
    for (const auto &n : tuneNumbers) {
      const size_t at = sw.find(n.name);
      if (at == std::string::npos) continue;
      size_t pos = at + strlen(n.name);
      if (pos < arg.size() && arg[pos] == '=') pos++;
      *n.setting = ReadNumber(arg.c_str(), arg.size(), &pos, true);
    }
    // Self-play: "SELFPLAY=<file>", "OPENINGS=<file>", and "GAMES<n>",
    // "NODES<n>", "SEED<n>", "PROCESSES<n>", "RANDOMPLIES<n>".
    if (sw.find("SELFPLAY=") != std::string::npos) CopyName(SelfPlayArgs.out, value, valueLen);
    if (sw.find("OPENINGS=") != std::string::npos) CopyName(SelfPlayArgs.openings, value, valueLen);
    int seed = -1;
    const struct {
      const char *name;
      int *setting;
    } playNumbers[] = {{"GAMES", &SelfPlayArgs.games},         {"NODES", &SelfPlayArgs.nodes},
                       {"SEED", &seed},                        {"PROCESSES", &SelfPlayArgs.processes},
                       {"RANDOMPLIES", &SelfPlayArgs.random_plies}};
    for (const auto &n : playNumbers) {
      const size_t at = sw.find(n.name);
      if (at == std::string::npos) continue;
      size_t pos = at + strlen(n.name);
      if (pos < arg.size() && arg[pos] == '=') pos++;
      *n.setting = ReadNumber(arg.c_str(), arg.size(), &pos, true);
    }
    if (seed >= 0) SelfPlayArgs.seed = seed;
    // "ST" but not the one inside "EPDTEST=".
    const size_t epd = sw.find("EPDTEST=");
    for (size_t at = sw.find("ST"); at != std::string::npos; at = sw.find("ST", at + 1)) {
      if (epd != std::string::npos && at >= epd && at < epd + strlen("EPDTEST=")) continue;
      size_t pos = at + 2;
      testtime = ReadNumber(arg.c_str(), arg.size(), &pos, true);
      break;
    }
  }
  return 1;
}

bool WantsVersion(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    if (argv[i] && strcmp(argv[i], "--version") == 0) return true;
  }
  return false;
}

void PrintArgs() {
  printf("Command Line Arguments:\n\n");
  printf("?, help            - Print this file\n");
  printf("hash<num>          - Set the hash table size (2^n kb)\n");
  printf("tbloc=<directory>  - Set the tablebase location\n");
  printf("book=<filename>    - Set the opening book\n");
  printf("person=<filename>  - Set the personality file\n");
  printf("wskill<num>        - Set the skill level for white (1 to 10)\n");
  printf("bskill<num>        - Set the skill level for black (1 to 10)\n");
  printf("epdtest=<file>     - Run an EPD test and quit immediately\n");
  printf("st<num>            - Set the time per move for an EPD test (default 5s)\n");
  printf("tune=<file>        - Tune the personality from the games of a PGN file and quit\n");
  printf("tuneout=<file>     - Set the personality file the tuner writes (default tuned.per)\n");
  printf("threads<num>       - Search with this many threads (default 1)\n");
  printf("elo<num>           - Play at about this Elo (1000 to 2400; 0 plays at full strength)\n");
  printf("selfplay=<file>    - Play the engine against itself, write labelled positions and quit\n");
  printf("bench              - Run the search benchmark and quit (first argument only)\n");
  printf("--version          - Print the name and version and quit\n");
}
