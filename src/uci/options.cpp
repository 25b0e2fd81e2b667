// The UCI options. Each maps onto a setting the console and the
// configuration sources also reach; the file options load their file with
// the start-up loader, whose messages become "info string" lines.
#include "uci/options.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/tables.h"
#include "book/book.h"
#include "caldrix.h"
#include "front/modes.h"
#include "pers/pers.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/strength.h"
#include "search/threads.h"
#include "search/time.h"
#include "tb/probe.h"
#include "uci/output.h"

// ---------------------------------------------------------------- helpers

namespace {

constexpr int KB_PER_MB_LOG = 10;  // 2^10 kB in a megabyte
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

int HashMegabytes() {
  return Params.hash >= KB_PER_MB_LOG ? 1 << (Params.hash - KB_PER_MB_LOG) : UCI_HASH_MIN_MB;
}

bool ReadCheck(const std::string &text, int *value) {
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

void ReloadBook() {
  FreeOpenings();
  LoadOpeningBook();
}

void ReloadPersonality() {
  LoadPersonalityFile();
  SetCaptureValues();
}

}  // namespace

// ---------------------------------------------------------------- options

bool ReadInteger(const std::string &text, long long *value) {
  if (text.empty() || !isdigit(static_cast<unsigned char>(text.back()))) return false;
  errno = 0;
  char *end = nullptr;
  const long long v = strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0') return false;
  *value = v;
  return true;
}

void PrintOptions() {
  printf("option name Hash type spin default %d min %d max %d\n", HashMegabytes(),
         UCI_HASH_MIN_MB, UCI_HASH_MAX_MB);
  printf("option name Clear Hash type button\n");
  printf("option name Threads type spin default %d min 1 max %d\n", Threads, MaxThreads());
  // The front end decides when to ponder; the option only tells it may.
  printf("option name Ponder type check default %s\n", Ponder ? "true" : "false");
  printf("option name Skill type spin default %d min 1 max 10\n", Params.wskill);
  printf("option name OwnBook type check default %s\n", BookON ? "true" : "false");
  printf("option name Book File type string default %s\n", Shown(BOOK_FILE));
  printf("option name Personality File type string default %s\n", Shown(PERSON_FILE));
  printf("option name Tablebases type check default %s\n", TBON ? "true" : "false");
  printf("option name Tablebase Path type string default %s\n", Shown(TB_PATH));
  printf("option name MultiPV type spin default %d min 1 max %d\n", MultiPV, MAX_LINES);
  printf("option name Move Overhead type spin default %d min 0 max %d\n", MoveOverheadMs,
         MAX_OVERHEAD_MS);
  printf("option name UCI_LimitStrength type check default %s\n", LimitStrength ? "true" : "false");
  printf("option name UCI_Elo type spin default %d min %d max %d\n", StrengthElo, ELO_MIN, ELO_MAX);
  printf("option name UCI_Chess960 type check default %s\n", Chess960 ? "true" : "false");
}

int HashSizeForMegabytes(long long mb) {
  int best = KB_PER_MB_LOG;
  for (int n = KB_PER_MB_LOG; n <= MAX_HASH_SIZE; n++) {
    const long long size = 1LL << (n - KB_PER_MB_LOG);
    const long long gap = size > mb ? size - mb : mb - size;
    const long long bestsize = 1LL << (best - KB_PER_MB_LOG);
    const long long bestgap = bestsize > mb ? bestsize - mb : mb - bestsize;
    if (gap < bestgap) best = n;
  }
  return best;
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

  if (SameName(name, "Clear Hash")) {
    FreeHash();  // the next search starts with empty tables
    return;
  }

  const char *option = name.c_str();
  bool known = false;
  for (const char *n : {"Hash", "Threads", "Ponder", "Skill", "OwnBook", "Book File", "Personality File",
                        "Tablebases", "Tablebase Path", "MultiPV", "Move Overhead",
                        "UCI_LimitStrength", "UCI_Elo", "UCI_Chess960"})
    known = known || SameName(name, n);
  if (!known) {
    UciString("no such option: %.60s", option);
    return;
  }
  if (!given) {
    UciString("setoption %.60s: a value is needed", option);
    return;
  }

  long long number = 0;
  int flag = 0;
  if (SameName(name, "Hash")) {
    if (!ReadInteger(value, &number)) {
      UciString("Hash: a number of megabytes is needed");
      return;
    }
    Params.hash = HashSizeForMegabytes(number);
    FreeHash();  // the next search allocates the new size
    UciString("Hash set to %d MB", HashMegabytes());
  } else if (SameName(name, "Threads")) {
    if (!ReadInteger(value, &number) || number < 1 || number > MaxThreads()) {
      UciString("Threads: a number from 1 to %d", MaxThreads());
      return;
    }
    SetThreads(static_cast<int>(number));
  } else if (SameName(name, "Skill")) {
    if (!ReadInteger(value, &number) || number < 1 || number > 10) {
      UciString("Skill Must Be Between 1-10!");
      return;
    }
    Params.wskill = Params.bskill = static_cast<int>(number);
  } else if (SameName(name, "Ponder")) {
    if (!ReadCheck(value, &flag)) {
      UciString("Ponder: true or false");
      return;
    }
    Ponder = flag;
  } else if (SameName(name, "OwnBook")) {
    if (!ReadCheck(value, &flag)) {
      UciString("OwnBook: true or false");
      return;
    }
    BookON = flag;
  } else if (SameName(name, "Tablebases")) {
    if (!ReadCheck(value, &flag)) {
      UciString("Tablebases: true or false");
      return;
    }
    TBON = flag;
  } else if (SameName(name, "MultiPV")) {
    if (!ReadInteger(value, &number) || number < 1 || number > MAX_LINES) {
      UciString("MultiPV: a number from 1 to %d", MAX_LINES);
      return;
    }
    MultiPV = static_cast<int>(number);
  } else if (SameName(name, "Move Overhead")) {
    if (!ReadInteger(value, &number) || number < 0 || number > MAX_OVERHEAD_MS) {
      UciString("Move Overhead: milliseconds from 0 to %d", MAX_OVERHEAD_MS);
      return;
    }
    MoveOverheadMs = static_cast<int>(number);
  } else if (SameName(name, "UCI_LimitStrength")) {
    if (!ReadCheck(value, &flag)) {
      UciString("UCI_LimitStrength: true or false");
      return;
    }
    LimitStrength = flag;
  } else if (SameName(name, "UCI_Elo")) {
    if (!ReadInteger(value, &number) || number < ELO_MIN || number > ELO_MAX) {
      UciString("UCI_Elo: a number from %d to %d", ELO_MIN, ELO_MAX);
      return;
    }
    StrengthElo = static_cast<int>(number);
  } else if (SameName(name, "UCI_Chess960")) {
    if (!ReadCheck(value, &flag)) {
      UciString("UCI_Chess960: true or false");
      return;
    }
    // The next "position" reads castling the chosen way.
    Chess960 = flag;
    if (flag) Current_Board.chess960 = 1;
  } else if (SameName(name, "Book File")) {
    if (SetFileName(BOOK_FILE, value, "Book File")) AsInfoStrings(ReloadBook);
  } else if (SameName(name, "Personality File")) {
    if (SetFileName(PERSON_FILE, value, "Personality File")) AsInfoStrings(ReloadPersonality);
  } else if (SameName(name, "Tablebase Path")) {
    if (SetFileName(TB_PATH, value, "Tablebase Path")) AsInfoStrings(InitialiseTB);
  }
}
