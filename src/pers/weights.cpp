// The tapered weights file: reading it whole or not at all, writing it, and
// the neutral set that scores as the classic evaluation does.
#include "pers/weights.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "util/files.h"

// ---------------------------------------------------------------- globals

const PhaseWeightRow PHASE_ROWS[PHASE_TERM_COUNT] = {
#define PHASE_W_ROW(f, def, min, max) {#f, min, max},
#define PHASE_NO_ROW(...)
#define PHASE_P_ROW(f) {#f, 0, 0},
#define PHASE_C_ROW(f, neutral, min, max) {#f, min, max},
    PERSON_ADDED_ROWS(PHASE_NO_ROW, PHASE_W_ROW)
    PHASE_EXTRA_ROWS(PHASE_P_ROW, PHASE_C_ROW)
#undef PHASE_W_ROW
#undef PHASE_NO_ROW
#undef PHASE_P_ROW
#undef PHASE_C_ROW
};

// The position of a name here is the piece's index into PhaseWeights::pst. ReadPhaseWeights and
// WritePhaseWeights both go by it, so the order must match whatever else indexes those tables.
const char *const PST_PIECE_NAMES[PST_PIECES] = {"pawn", "rook", "knight", "bishop", "queen", "king"};

// Replaced only as a whole by NamePhaseWeights. A file that fails to load leaves the previous set
// here.
PhaseWeights PhaseFileWeights;

namespace {

// Index 0 selects the mg half of a PhaseScore and index 1 the eg half, in the reader and the
// writer alike.
constexpr const char *PHASE_NAMES[2] = {"opening", "endgame"};

}  // namespace

// Gives row i with its real range. Rows made by PHASE_P_ROW carry 0 to 0 in PHASE_ROWS as a mark
// that their range is that of the personality row "person.<name>". The table is filled once, on
// the first call, and the returned reference stays valid afterwards. The index is not checked, so
// i must lie in 0 to PHASE_TERM_COUNT - 1.
const PhaseWeightRow &PhaseRow(int i) {
  static PhaseWeightRow rows[PHASE_TERM_COUNT];
  static const bool filled = [] {
    for (int k = 0; k < PHASE_TERM_COUNT; ++k) {
      rows[k] = PHASE_ROWS[k];
      // A W row such as lone_queen, 0 to 320, has a nonzero maximum and keeps its own range.
      if (rows[k].min == 0 && rows[k].max == 0) {
        const PersonalityParam *row = FindPersonalityRow(std::string("person.") + rows[k].name);
        if (row) rows[k].min = row->min, rows[k].max = row->max;
      }
    }
    return true;
  }();
  (void)filled;
  return rows[i];
}

namespace {

// The result indexes PHASE_ROWS, PhaseRow and PhaseTerm alike. Names are matched whole and without
// a "person." or "w_" prefix.
int FindTerm(std::string_view name) {
  for (int i = 0; i < PHASE_TERM_COUNT; ++i)
    if (name == PHASE_ROWS[i].name) return i;
  return -1;
}

int FindPiece(std::string_view name) {
  for (int i = 0; i < PST_PIECES; ++i)
    if (name == PST_PIECE_NAMES[i]) return i;
  return -1;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The words of a line up to a '#'; a zero byte is a character of a word.
int Split(const std::string &line, std::string_view *words, int most) {
  int n = 0;
  size_t i = 0;
  // Without a '#', find gives npos, which min turns into the line's length.
  const size_t end = std::min(line.find('#'), line.size());
  while (i < end) {
    while (i < end && Blank(line[i])) ++i;
    if (i >= end) break;
    const size_t from = i;
    while (i < end && !Blank(line[i])) ++i;
    // Words beyond `most` are counted but not stored, so a caller learns of surplus words without
    // the array overflowing. A table row split with room for 4 still returns 8.
    if (n < most) words[n] = std::string_view(line.data() + from, i - from);
    ++n;
  }
  return n;
}

// One line of at most *budget bytes in all; false at the end of the file,
// or with *budget below zero when the file is longer than allowed.
bool ReadBounded(FILE *file, std::string &line, long *budget) {
  line.clear();
  int ch;
  while ((ch = std::fgetc(file)) != EOF) {
    // The byte is charged before it is stored. A file of exactly the allowed size ends with the
    // budget at 0, and one byte more makes it -1, which the caller tells apart from a normal end
    // of file.
    if (--*budget < 0) return false;
    line.push_back(static_cast<char>(ch));
    if (ch == '\n') break;
  }
  // An empty line still holds its newline, so only the end of the file gives false here. A last
  // line without a newline is returned like the others.
  return !line.empty();
}

// A whole word of decimal digits with an optional sign; false otherwise.
bool Number(std::string_view word, int *value) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  // Refuses an empty word and a lone sign.
  if (i == word.size()) return false;
  long long v = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    v = v * 10 + (word[i] - '0');
    // Tested after each digit, so v cannot overflow however long the word is, and what passes, up
    // to 1000000000, fits an int.
    if (v > 1000000000LL) return false;
  }
  *value = static_cast<int>(negative ? -v : v);
  return true;
}

// Makes a word from the file fit for a one-line message: at most 40 characters, with anything
// outside printable ASCII shown as '?'.
std::string Quote(std::string_view word) {
  constexpr size_t SHOWN = 40;
  std::string s(word.substr(0, SHOWN));
  for (char &c : s)
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') c = '?';
  return word.size() > SHOWN ? s + "..." : s;
}

std::string NotANumber(std::string_view word) {
  std::string m = "\"";
  m += Quote(word);
  m += "\" is no number";
  return m;
}

}  // namespace

// ---------------------------------------------------------------- functions

PhaseWeights NeutralPhaseWeights(const EvalTerms &terms, const Personality &p) {
  // Only the terms are assigned below: W rows from `terms`, P rows from the field of the same name
  // in `p`, C rows from the neutral value in their own row. The piece-square tables stay
  // value-initialised.
  PhaseWeights w{};
#define PHASE_NO_ROW(...)
#define PHASE_W_NEUTRAL(f, ...) w.terms.f = PhaseScore(terms.f);
#define PHASE_P_NEUTRAL(f) w.terms.f = PhaseScore(p.f);
#define PHASE_C_NEUTRAL(f, neutral, ...) w.terms.f = PhaseScore(neutral);
  PERSON_ADDED_ROWS(PHASE_NO_ROW, PHASE_W_NEUTRAL)
  PHASE_EXTRA_ROWS(PHASE_P_NEUTRAL, PHASE_C_NEUTRAL)
#undef PHASE_NO_ROW
#undef PHASE_W_NEUTRAL
#undef PHASE_P_NEUTRAL
#undef PHASE_C_NEUTRAL
  return w;
}

// Reads line by line in one of two states: inside a table, when table_piece is 0 or more, or
// between entries. Entries may come in any order, but each weight and each table must appear
// exactly once. Everything is collected in a local set, so *out is untouched unless the whole file
// passes. `name` serves only the messages.
bool ReadPhaseWeights(FILE *file, const char *name, PhaseWeights *out, std::string *error) {
  PhaseWeights w{};
  bool seen_term[PHASE_TERM_COUNT] = {};
  bool seen_table[PST_PIECES][2] = {};
  int table_piece = -1, table_phase = 0, table_row = 0;
  std::string line;
  long budget = PHASE_FILE_MAX_BYTES;
  int number = 0;
  // Captures `number` by reference, so a message names the line being read. The checks after the
  // loop report the last line read.
  auto fail = [&](const std::string &what) {
    *error = std::string(name) + ":" + std::to_string(number) + ": " + what;
    return false;
  };
  while (ReadBounded(file, line, &budget)) {
    ++number;
    std::string_view words[4];
    const int n = Split(line, words, 4);
    if (n == 0) continue;

    // The rows of a table.
    if (table_piece >= 0) {
      // `words` holds only the first four, though n counts them all, so the line is split again
      // into eight.
      if (n != 8) return fail("a table row needs 8 values, found " + std::to_string(n));
      std::string_view row[8];
      Split(line, row, 8);
      for (int file_index = 0; file_index < 8; ++file_index) {
        int v;
        if (!Number(row[file_index], &v)) return fail(NotANumber(row[file_index]));
        if (v < PST_MIN || v > PST_MAX)
          return fail("table value " + std::to_string(v) + " is outside " + std::to_string(PST_MIN) +
                      " to " + std::to_string(PST_MAX));
        // Rows fill the table in file order: the fourth value of the third row has table_row 2 and
        // file_index 3, and goes to cell 8 * 2 + 3 = 19.
        PhaseScore &cell = w.pst[table_piece][8 * table_row + file_index];
        (table_phase == 0 ? cell.mg : cell.eg) = v;
      }
      // The eighth row closes the table, and the next line is read as a new entry.
      if (++table_row == 8) table_piece = -1;
      continue;
    }

    if (words[0] == "pst") {
      if (n != 3) return fail("a table starts with \"pst <piece> opening|endgame\"");
      const int piece = FindPiece(words[1]);
      if (piece < 0) return fail("no piece \"" + Quote(words[1]) + "\"");
      const int phase = words[2] == PHASE_NAMES[0] ? 0 : words[2] == PHASE_NAMES[1] ? 1 : -1;
      if (phase < 0) return fail("the phase is opening or endgame, not \"" + Quote(words[2]) + "\"");
      if (seen_table[piece][phase])
        return fail(std::string("the ") + PST_PIECE_NAMES[piece] + " " + PHASE_NAMES[phase] +
                    " table comes twice");
      seen_table[piece][phase] = true;
      table_piece = piece;
      table_phase = phase;
      table_row = 0;
      continue;
    }

    const int i = FindTerm(words[0]);
    if (i < 0) return fail("no weight \"" + Quote(words[0]) + "\"");
    if (n != 3) return fail(std::string(PHASE_ROWS[i].name) + " needs an opening and an endgame value");
    if (seen_term[i]) return fail(std::string(PHASE_ROWS[i].name) + " comes twice");
    seen_term[i] = true;
    // The range must come from PhaseRow: in PHASE_ROWS a P row still has 0 to 0, which would
    // refuse every nonzero value.
    const PhaseWeightRow &r = PhaseRow(i);
    int v[2];
    for (int k = 0; k < 2; ++k) {
      if (!Number(words[1 + k], &v[k])) return fail(NotANumber(words[1 + k]));
      if (v[k] < r.min || v[k] > r.max)
        return fail(std::string(r.name) + ": " + std::to_string(v[k]) + " is outside " +
                    std::to_string(r.min) + " to " + std::to_string(r.max));
    }
    PhaseTerm(w.terms, i) = PhaseScore(v[0], v[1]);
  }
  // The loop also stops on an oversized file or a read error. Both are tested before completeness,
  // or a cut-off file would be reported as lacking weights.
  if (budget < 0) return fail("the file is longer than " + std::to_string(PHASE_FILE_MAX_BYTES) + " bytes");
  if (std::ferror(file)) return fail("read error");
  if (table_piece >= 0) return fail("the file ends inside a table");
  for (int i = 0; i < PHASE_TERM_COUNT; ++i)
    if (!seen_term[i]) return fail(std::string("weight ") + PHASE_ROWS[i].name + " is missing");
  for (int p = 0; p < PST_PIECES; ++p)
    for (int phase = 0; phase < 2; ++phase)
      if (!seen_table[p][phase])
        return fail(std::string("the ") + PST_PIECE_NAMES[p] + " " + PHASE_NAMES[phase] +
                    " table is missing");
  *out = w;
  return true;
}

namespace {
// XBoard takes any engine line holding "not found", "No such file" or
// "Permission denied" (among a few others) for the shell's report of a program
// that failed to start, and drops the engine; so these reasons are told in
// other words.
const char *OpenErrorText(int err) {
  if (err == ENOENT) return "missing";
  if (err == EACCES) return "not readable (no permission)";
  return std::strerror(err);
}
}  // namespace

bool LoadPhaseWeights(const char *name, PhaseWeights *out, std::string *error) {
  // Only a regular file: a pipe or a device could block or never end.
  std::string why;
  FileFault fault;
  FILE *file = OpenBoundedFile(name, WEIGHTS_FILE_MAX, "r", &why, &fault);
  if (file == nullptr) {
    *error = std::string(name) + ": " + (fault == FILE_CANNOT_OPEN ? OpenErrorText(errno) : why);
    return false;
  }
  const bool ok = ReadPhaseWeights(file, name, out, error);
  std::fclose(file);
  return ok;
}

// Writes all terms, then an opening and an endgame table for each piece, in the form
// ReadPhaseWeights accepts. Once a write fails, `written` stays false and the remaining writes are
// skipped.
int WritePhaseWeights(const char *name, const PhaseWeights &w) {
  const std::string tmp = std::string(name) + ".tmp";
  FILE *file = std::fopen(tmp.c_str(), "w");
  if (file == nullptr) return 0;
  // The reader drops this heading because it starts with '#'.
  bool written = std::fprintf(file, "# name opening endgame\n") >= 0;
  for (int i = 0; i < PHASE_TERM_COUNT; ++i) {
    const PhaseScore v = PhaseTerm(w.terms, i);
    written = written && std::fprintf(file, "%s %d %d\n", PHASE_ROWS[i].name, v.mg, v.eg) >= 0;
  }
  for (int p = 0; p < PST_PIECES; ++p) {
    for (int phase = 0; phase < 2; ++phase) {
      written = written &&
                std::fprintf(file, "pst %s %s\n", PST_PIECE_NAMES[p], PHASE_NAMES[phase]) >= 0;
      for (int r = 0; r < 8; ++r) {
        for (int f = 0; f < 8; ++f) {
          const PhaseScore v = w.pst[p][8 * r + f];
          written = written && std::fprintf(file, f ? " %d" : "%d", phase ? v.eg : v.mg) >= 0;
        }
        written = written && std::fputc('\n', file) != EOF;
      }
    }
  }
  // Closes the file in every case, and replaces `name` only if all writes succeeded.
  return ReplaceWithTemporary(file, tmp, name, written);
}

// Loads into a local set first, so a failure prints the reason and leaves the weights, PHASE_FILE
// and the version as they were.
void NamePhaseWeights(const char *file) {
  PhaseWeights w;
  std::string error;
  if (!LoadPhaseWeights(file, &w, &error)) {
    printf("\nWeights file not loaded: %s\n", error.c_str());
    return;
  }
  PhaseFileWeights = w;
  std::snprintf(PHASE_FILE, sizeof PHASE_FILE, "%s", file);
  // read_person does not count a weights line itself, so this step is what tells users of derived
  // values that the weights changed.
  ++PersonalityVersion;
}

namespace {
// Reading a personality needs nothing of this unit; a weights file it names
// comes here through the hook.
[[maybe_unused]] const bool LOADER_INSTALLED = (NamedWeightsLoader = NamePhaseWeights, true);
}  // namespace
