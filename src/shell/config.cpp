// Configuration file, environment variables and command-line switches.
#include "shell/config.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "caldrix.h"
#include "uci/options.h"
#include "tune/selfplay.h"
#include "tune/tune.h"
#include "util/files.h"

const char *const CONFIG_FILE = "Caldrix.cfg";

int BookNamed = 0;
int PersonNamed = 0;
std::string ConfigSource;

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

}  // namespace

void GetConfigFile() {
  Params.wskill = 10;
  Params.bskill = 10;
  Params.hash = 14;

  ConfigSource.clear();
  std::string dir, why;
  FileFault fault;
  FILE *f = OpenBoundedFile(CONFIG_FILE, CONFIG_FILE_MAX, "rb", &why, &fault);
  if (f) {
    ConfigSource = CONFIG_FILE;
  } else if (fault == FILE_CANNOT_OPEN) {
    // A GUI starts the engine in a directory of its own: an installed engine
    // then reads the settings installed beside it.
    dir = InstalledDataDir();
    if (!dir.empty()) f = OpenBoundedFile((dir + CONFIG_FILE).c_str(), CONFIG_FILE_MAX, "rb", &why, &fault);
    if (!f && fault == FILE_CANNOT_OPEN) {
      printf("Could not Load Config File %s.  Continuing...\n", CONFIG_FILE);
      return;
    }
  }
  if (!f) {
    printf("Config File %s%s refused (%s).  Continuing...\n", dir.c_str(), CONFIG_FILE, why.c_str());
    return;
  }
  if (ConfigSource.empty()) ConfigSource = dir + CONFIG_FILE;
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
  fclose(f);

  ParseConfigText(text.data(), text.size(), dir);
}

std::string InstalledDataDir() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  exe[n] = '\0';
  std::string path(exe);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  const std::string dir = path.substr(0, slash) + "/../share/caldrix";
  char real[4096];
  if (!realpath(dir.c_str(), real)) return "";
  return std::string(real) + "/";
}

// The file is a stream of characters in which the keys are looked for
// anywhere; every other character is skipped. A key that breaks off is
// abandoned at the first differing character, which may start a key itself.
// Of two keys with one first letter, the one written in full is taken; one
// that breaks off is read as the later of the two.
void ParseConfigText(const char *text, size_t size, const std::string &dir) {
  std::vector<const StartupKey *> keys;
  for (const EngineOption &o : EngineOptions()) {
    for (const StartupKey &k : o.keys) {
      if (k.file) keys.push_back(&k);
    }
  }
  size_t pos = 0;
  while (pos < size) {
    const StartupKey *key = nullptr;
    for (const StartupKey *k : keys) {
      if (text[pos] == k->file[0]) key = k;
    }
    for (const StartupKey *k : keys) {
      const size_t len = strlen(k->file);
      if (size - pos >= len && memcmp(text + pos, k->file, len) == 0) key = k;
    }
    pos++;
    if (!key) continue;

    const char *rest = key->file + 1;
    while (*rest && pos < size && text[pos] == *rest) {
      rest++;
      pos++;
    }
    if (*rest) continue;

    if (!key->text) {
      const int value = ReadNumber(text, size, &pos, true);
      if (key->take) key->take(value);
      else *key->number = value;
    } else {
      while (pos < size && IsSpace(text[pos])) pos++;
      const size_t start = pos;
      while (pos < size && !IsSpace(text[pos])) pos++;
      // A key with no word after it before the end leaves the setting alone.
      if (pos > start) {
        std::string name(text + start, pos - start);
        if (name[0] != '/') name = dir + name;
        CopyName(key->text, name.data(), name.size());
      }
    }
    while (pos < size && IsSpace(text[pos])) pos++;
  }
}

void GetEnvironmentVars() {
  for (const EngineOption &o : EngineOptions()) {
    for (const StartupKey &k : o.keys) {
      const char *value = k.env ? getenv(k.env) : nullptr;
      if (value) CopyName(k.text, value, strlen(value));
    }
  }
}

// Switches are looked for in the part of an argument up to and including
// its first "=": a file name after it (say "STS1.epd") sets nothing itself.
// An argument in which no switch is found is named in one warning line
// after the others, and start-up goes on.
int ParseCommandLine(int argc, char **argv) {
  if (argc <= 1) return 1;
  printf("%d Argument(s) Obtained\n", argc - 1);
  std::string unknown;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i] ? argv[i] : "";
    const size_t eq = arg.find('=');
    const size_t head = eq == std::string::npos ? arg.size() : eq + 1;
    for (size_t c = 0; c < head; c++) {
      arg[c] = static_cast<char>(toupper(static_cast<unsigned char>(arg[c])));
    }
    printf("Argument %d: %s\n", i, arg.c_str());
    if (arg.find("HELP") != std::string::npos || arg.find('?') != std::string::npos ||
        arg == "-H") {
      PrintArgs();
      return 0;
    }

    const std::string sw = arg.substr(0, head);
    const char *value = arg.c_str() + head;
    const size_t valueLen = arg.size() - head;
    bool known = false;
    // The number right after a switch; `equals` lets a "=" come first.
    auto number = [&](size_t at, const char *name, bool equals) {
      known = true;
      size_t pos = at + strlen(name);
      if (equals && pos < arg.size() && arg[pos] == '=') pos++;
      return ReadNumber(arg.c_str(), arg.size(), &pos, true);
    };
    // Whether the switch text occurs before the value: a file switch.
    auto named = [&](const char *name) {
      const bool found = sw.find(name) != std::string::npos;
      known = known || found;
      return found;
    };
    // The options' switches: "HASH14" and never "HASH=14" (that reads as
    // 0); the switches added since ("THREADS", "ELO") also take "=" before
    // the number.
    for (const EngineOption &o : EngineOptions()) {
      for (const StartupKey &k : o.keys) {
        if (!k.sw) continue;
        if (k.text) {
          if (!named(k.sw)) continue;
          CopyName(k.text, value, valueLen);
          if (k.text == BOOK_FILE) BookNamed = 1;
          if (k.text == PERSON_FILE) PersonNamed = 1;
          continue;
        }
        const size_t at = sw.find(k.sw);
        if (at == std::string::npos) continue;
        const int n = number(at, k.sw, k.equals);
        if (k.take) k.take(n);
        else *k.number = n;
      }
    }
    if (named("EPDTEST=")) CopyName(EPD_FILE, value, valueLen);
    // The tuner's switches: "TUNE=" names the games, the others are
    // "TUNEOUT=<file>", "TUNEPASSES<n>", "TUNEPOSITIONS<n>", "TUNESKIP<n>"
    // (a "=" before the number is allowed).
    if (named("TUNE=")) CopyName(TuneArgs.pgn, value, valueLen);
    if (named("TUNEOUT=")) CopyName(TuneArgs.out, value, valueLen);
    // "TUNEWEIGHTS=<file>": the tapered weights the Adam method writes.
    if (named("TUNEWEIGHTS=")) CopyName(TuneArgs.weights, value, valueLen);
    // "TUNETERMS": the positional weights are tuned too.
    if (named("TUNETERMS")) TuneArgs.terms = 1;
    // "TUNEMETHOD=ADAM": every weight at once; "TUNEMETHOD=DESCENT": one at
    // a time. Unnamed, the run takes the one that fits the personality.
    if (named("TUNEMETHOD="))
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
      if (at != std::string::npos) *n.setting = number(at, n.name, true);
    }
    // Self-play: "SELFPLAY=<file>", "OPENINGS=<file>", and "GAMES<n>",
    // "NODES<n>", "SEED<n>", "PROCESSES<n>", "RANDOMPLIES<n>".
    if (named("SELFPLAY=")) CopyName(SelfPlayArgs.out, value, valueLen);
    if (named("OPENINGS=")) CopyName(SelfPlayArgs.openings, value, valueLen);
    int seed = -1;
    const struct {
      const char *name;
      int *setting;
    } playNumbers[] = {{"GAMES", &SelfPlayArgs.games},         {"NODES", &SelfPlayArgs.nodes},
                       {"SEED", &seed},                        {"PROCESSES", &SelfPlayArgs.processes},
                       {"RANDOMPLIES", &SelfPlayArgs.random_plies}};
    for (const auto &n : playNumbers) {
      const size_t at = sw.find(n.name);
      if (at != std::string::npos) *n.setting = number(at, n.name, true);
    }
    if (seed >= 0) SelfPlayArgs.seed = seed;
    // "ST" but not the one inside "EPDTEST=".
    const size_t epd = sw.find("EPDTEST=");
    for (size_t at = sw.find("ST"); at != std::string::npos; at = sw.find("ST", at + 1)) {
      if (epd != std::string::npos && at >= epd && at < epd + strlen("EPDTEST=")) continue;
      testtime = number(at, "ST", false);
      break;
    }
    if (!known) unknown += std::string(" ") + (argv[i] ? argv[i] : "");
  }
  if (!unknown.empty()) printf("Unknown argument(s) ignored:%s\n", unknown.c_str());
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
  printf("tuneout=<file>     - Set the personality file the tuner writes (default %s)\n", TUNE_OUT_FILE);
  for (const EngineOption &o : EngineOptions()) {
    for (const StartupKey &k : o.keys) {
      if (k.help) printf("%s\n", k.help);
    }
  }
  printf("selfplay=<file>    - Play the engine against itself, write labelled positions and quit\n");
  printf("bench              - Run the search benchmark and quit (first argument only)\n");
  printf("--version          - Print the name and version and quit\n");
}
