#include "pers/pers.h"

#include <cctype>
#include <climits>
#include <initializer_list>
#include <cstring>
#include <string>
#include <string_view>

#include "caldrix.h"
#include "util/files.h"
#include "util/text.h"

// ---------------------------------------------------------------- globals

Personality person;
unsigned PersonalityVersion = 0;
char PHASE_FILE[NAME_SIZE] = "";
void (*NamedWeightsLoader)(const char *file) = nullptr;

namespace {
// The setting the personality in force came from (its file, or a name not
// found, which gave the defaults); empty before any.
std::string PersonalityInForce;
}  // namespace

const PersonalityParam phunk_list[PERSON_COUNT + 1] = {
#define PERSON_ROW(f, id, def, min, max) {"person." #f, id, def, min, max},
    PERSON_ROWS(PERSON_ROW)
#undef PERSON_ROW
    {nullptr, 105, 0, 0, 0},
};

const PersonalityParam phunk_extra[PERSON_EXTRA + 1] = {
#define PERSON_S_ROW(f, def, min, max, skill) {"person." #f, PERSON_ID_##f, def, min, max},
#define PERSON_W_ROW(f, def, min, max) {"person.w_" #f, PERSON_ID_##f, def, min, max},
    PERSON_ADDED_ROWS(PERSON_S_ROW, PERSON_W_ROW)
#undef PERSON_S_ROW
#undef PERSON_W_ROW
    {nullptr, PERSON_ID_AFTER_ADDED, 0, 0, 0},
};

namespace {

constexpr std::string_view WEIGHTS_KEYWORD = "person.weights";

// Every S row before the W rows, so that the record's fields (the S rows,
// then `terms`) lie in id order, as the files list them.
constexpr bool SRowsFirst() {
  bool seenW = false, ok = true;
#define PERSON_S_ORDER(...) ok = ok && !seenW;
#define PERSON_W_ORDER(...) seenW = true;
  PERSON_ADDED_ROWS(PERSON_S_ORDER, PERSON_W_ORDER)
#undef PERSON_S_ORDER
#undef PERSON_W_ORDER
  return ok;
}
static_assert(SRowsFirst(), "S rows come before W rows in PERSON_ADDED_ROWS");

// The field of an added row's id; null for another id.
int *AddedField(int id) {
  switch (id) {
#define PERSON_S_CASE(f, ...) \
  case PERSON_ID_##f:         \
    return &person.f;
#define PERSON_W_CASE(f, ...) \
  case PERSON_ID_##f:         \
    return &person.terms.f;
    PERSON_ADDED_ROWS(PERSON_S_CASE, PERSON_W_CASE)
#undef PERSON_S_CASE
#undef PERSON_W_CASE
    default:
      return nullptr;
  }
}

static_assert(sizeof(Personality) == (PERSON_COUNT + PERSON_EXTRA) * sizeof(int),
              "one int per parameter");

// The field that a row id selects; null for an id that selects nothing.
int *FieldById(int id) {
  switch (id) {
#define PERSON_CASE(f, id, ...) \
  case id:                      \
    return &person.f;
    PERSON_ROWS(PERSON_CASE)
#undef PERSON_CASE
    default:
      return AddedField(id);
  }
}

// Rows of additions that lost or stayed neutral in their matches and were
// removed (docs/lab-notebook.md). A file written before still names them:
// each such line is skipped with a note, and the rest of the file loads.
constexpr std::string_view kRetiredRows[] = {
    "person.use_lmp",
    "person.lmp_moves",
    "person.use_deep_null",
    "person.use_countermove",
    "person.use_iir",
    "person.use_qchecks",
    "person.use_see_prune",
    "person.use_cont_history",
    "person.w_tempo",
    "person.w_king_attack_minor",
    "person.w_king_attack_rook",
    "person.w_king_attack_queen",
    "person.w_pawn_threat",
    "person.w_minor_threat",
    "person.w_hanging",
    "person.w_outpost",
};

bool Retired(std::string_view keyword) {
  for (std::string_view name : kRetiredRows)
    if (keyword == name) return true;
  return false;
}

// The leading decimal integer of a line: blanks, an optional sign, digits.
// Text that is no number reads as 0; values beyond int saturate, so the
// range check that follows sees them as far out of range.
int LeadingNumber(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  long long value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + (line[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

}  // namespace

// ---------------------------------------------------------------- functions

void init_personality() {
  ++PersonalityVersion;
  PHASE_FILE[0] = '\0';
  for (const PersonalityParam *table : {phunk_list, phunk_extra}) {
    for (int i = 0; table[i].name != nullptr; ++i) {
      int *field = FieldById(table[i].id);
      if (field) *field = table[i].def;
    }
  }
}

const PersonalityParam *FindPersonalityRow(std::string_view keyword) {
  for (const PersonalityParam *table : {phunk_list, phunk_extra}) {
    for (const PersonalityParam *row = table; row->name != nullptr; ++row) {
      if (keyword == row->name) return row;
    }
  }
  return nullptr;
}

void check_range(int *value, const PersonalityParam *row) {
  if (*value > row->max) {
    printf("\n%s was outside the allowed range of %d to %d (given at %d) and was reset to %d\n",
           row->name, row->min, row->max, *value, row->max);
    *value = row->max;
  }
  if (*value < row->min) {
    printf("\n%s was outside the allowed range of %d to %d (given at %d) and was reset to %d\n",
           row->name, row->min, row->max, *value, row->min);
    *value = row->min;
  }
}

int read_person(FILE *file, const std::string &dir) {
  if (file == nullptr) {
    printf("Error reading from personality file\n");
    return 0;
  }
  int understood = 0;
  std::string line;
  while (ReadLine(file, line)) {
    // The keyword runs from the first "person" to the next blank or line
    // end; a carriage return counts as a line end so CRLF files read well.
    size_t start = line.find("person");
    if (start == std::string::npos) continue;  // blank lines, comments
    // "<file> person.weights": the value is a file name.
    if (std::string_view(line).substr(start).starts_with(WEIGHTS_KEYWORD)) {
      const size_t after = start + WEIGHTS_KEYWORD.size();
      if (after == line.size() || std::isspace(static_cast<unsigned char>(line[after]))) {
        const size_t from = line.find_first_not_of(" \t");
        const size_t to = line.find_first_of(" \t", from);
        const std::string file = line.substr(from, (to < start ? to : start) - from);
        if (from >= start || file.size() >= NAME_SIZE) {
          printf("\nperson.weights needs a file name before it; line skipped\n");
        } else {
          // A relative name is a file beside the personality: the two travel
          // together.
          const std::string path = file[0] == '/' ? file : dir + file;
          if (NamedWeightsLoader) NamedWeightsLoader(path.c_str());
          understood = 1;
        }
        continue;
      }
    }
    size_t end = line.find_first_of(" \t\r\n", start);
    if (end == std::string::npos) end = line.size();
    std::string_view keyword(line.data() + start, end - start);

    const PersonalityParam *row = FindPersonalityRow(keyword);
    int *field = row ? FieldById(row->id) : nullptr;
    if (field == nullptr && Retired(keyword)) {
      printf("\n%.*s is no longer used; line skipped\n", static_cast<int>(keyword.size()),
             keyword.data());
      continue;
    }
    if (field == nullptr) {
      printf("\nERROR reading personality.  Did not understand file entry %s\n", line.c_str());
      continue;
    }

    int value = LeadingNumber(line);
    check_range(&value, row);
    *field = value;
    understood = 1;
    ++PersonalityVersion;
  }
  return understood;
}

bool LoadPersonalityFile() {
  std::string why;
  FileFault fault;
  FILE *file = OpenBoundedFile(PERSON_FILE, PERSONALITY_FILE_MAX, "r", &why, &fault);
  // A device or a runaway file changes nothing: the personality in force
  // stays (the defaults, when none was set yet), and so does its name.
  if (file == nullptr && fault == FILE_REFUSED) {
    printf("Personality File %s refused (%s).  Continuing...\n", PERSON_FILE, why.c_str());
    if (PersonalityVersion == 0) init_personality();
    if (!PersonalityInForce.empty())
      std::snprintf(PERSON_FILE, sizeof PERSON_FILE, "%s", PersonalityInForce.c_str());
    return false;
  }
  init_personality();
  PersonalityInForce = PERSON_FILE;
  if (file == nullptr) {
    printf("Could Not Find Personality File %s.  Continuing...\n", PERSON_FILE);
    return false;
  }
  printf("Loading Personality File %s ... ", PERSON_FILE);
  const char *slash = std::strrchr(PERSON_FILE, '/');
  read_person(file, slash ? std::string(PERSON_FILE, static_cast<size_t>(slash + 1 - PERSON_FILE)) : std::string());
  std::fclose(file);
  printf("OK\n");
  return true;
}

int *PersonalityField(Personality *p, const PersonalityParam *row) {
  const int *field = FieldById(row->id);
  if (field == nullptr) return nullptr;
  // Every field is an int (see the static_assert): the same place in `p`.
  return reinterpret_cast<int *>(p) + (field - reinterpret_cast<const int *>(&person));
}

int ReplaceWithTemporary(FILE *file, const std::string &tmp, const char *name, bool written) {
  written = written && !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(tmp.c_str(), name) != 0) {
    std::remove(tmp.c_str());
    return 0;
  }
  return 1;
}

int WritePersonalityFile(const char *name, const Personality &p) {
  const std::string tmp = std::string(name) + ".tmp";
  FILE *file = std::fopen(tmp.c_str(), "w");
  if (file == nullptr) return 0;
  Personality copy = p;
  bool written = true;
  for (const PersonalityParam *table : {phunk_list, phunk_extra}) {
    for (const PersonalityParam *row = table; row->name != nullptr; ++row) {
      const int *field = PersonalityField(&copy, row);
      if (field != nullptr && std::fprintf(file, "%d %s\n", *field, row->name) < 0) written = false;
    }
  }
  if (PHASE_FILE[0] && std::fprintf(file, "%s %s\n", PHASE_FILE, WEIGHTS_KEYWORD.data()) < 0)
    written = false;
  return ReplaceWithTemporary(file, tmp, name, written);
}
