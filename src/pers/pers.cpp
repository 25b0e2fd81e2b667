#include "pers/pers.h"

#include <cctype>
#include <climits>
#include <initializer_list>
#include <cstring>
#include <string>
#include <string_view>

#include "caldrix.h"
#include "util/text.h"

// ---------------------------------------------------------------- globals

Personality person;
unsigned PersonalityVersion = 0;
char PHASE_FILE[NAME_SIZE] = "";
void (*NamedWeightsLoader)(const char *file) = nullptr;

const PersonalityParam phunk_list[PERSON_COUNT + 1] = {
    {"person.avoid_null_mat", 1, 5, 0, 20},
    {"person.avoid_null_pieces", 2, 3, 0, 10},
    {"person.avoid_raz_num", 3, 4, 3, 5},
    {"person.back_rank_unsafe", 4, 5, 3, 7},
    {"person.backward_pawn_1", 5, 6, 2, 12},
    {"person.backward_pawn_2", 6, 8, 4, 16},
    {"person.backward_pawn_3", 7, 14, 6, 28},
    {"person.base_incr", 8, 15, 10, 20},
    {"person.bishop_enprise", 9, 25, 15, 35},
    {"person.bishop_score", 10, 325, 275, 375},
    {"person.block_pawns", 11, 3, 1, 5},
    {"person.centre_pawn_bonus", 12, 3, 1, 5},
    {"person.check_extend", 13, 8, 0, 8},
    {"person.cmthreat_extend", 14, 6, 0, 8},
    {"person.connected_rooks", 15, 5, 3, 8},
    {"person.dangerous_pp", 16, 30, 10, 90},
    {"person.defended_pawn", 17, 3, 0, 10},
    {"person.delta_level", 18, 500, 50, 10000},
    {"person.doubled_pawns", 19, 12, 6, 18},
    {"person.doubled_pawns_iso", 20, 10, 5, 15},
    {"person.doubled_rooks", 21, 10, 5, 15},
    {"person.draw_score", 22, 0, -50, 50},
    {"person.drive_away_long", 23, 4, 2, 6},
    {"person.drive_away_short", 24, 7, 3, 10},
    {"person.early_queen", 25, 8, 0, 20},
    {"person.early_queen_penalty", 26, 2, 0, 5},
    {"person.early_rook_penalty", 27, 4, 0, 6},
    {"person.eval_futility", 28, 150, 50, 10000},
    {"person.extend_scale", 29, 3, 1, 10},
    {"person.extra_minor", 30, 150, 0, 300},
    {"person.game_length", 31, 55, 40, 70},
    {"person.half_open_file", 32, 4, 2, 8},
    {"person.half_open_file_k", 33, 2, 0, 4},
    {"person.half_open_file_q", 34, 3, 0, 5},
    {"person.hostile_blockade", 35, 5, 3, 9},
    {"person.ignore_zugzwang", 36, 56, 24, 72},
    {"person.isolated_pawn", 37, 5, 0, 40},
    {"person.king_safety", 40, 8, 0, 16},
    {"person.king_tropism", 41, 4, 0, 10},
    {"person.knight_enprise", 42, 25, 15, 55},
    {"person.knight_score", 43, 320, 270, 370},
    {"person.late_queen_bonus", 44, 3, 0, 6},
    {"person.lone_queen", 45, 30, 0, 90},
    {"person.loss_scale", 46, 40, 25, 150},
    {"person.max_extend", 47, 4, 0, 20},
    {"person.max_qui", 48, 8, 4, 50},
    {"person.min_left", 49, 25, 15, 50},
    {"person.no_centre_pawns", 50, 6, 3, 9},
    {"person.no_king_threat", 51, 25, 0, 50},
    {"person.no_pawns", 52, 5, 0, 12},
    {"person.onereply_extend", 53, 8, 4, 8},
    {"person.open_file", 54, 6, 0, 12},
    {"person.open_file_k", 55, 4, 1, 8},
    {"person.open_file_q", 56, 4, 1, 8},
    {"person.pawn_block", 57, 2, 0, 10},
    {"person.pawnpush_extend", 58, 4, 0, 8},
    {"person.piece_blockade", 59, 4, 0, 12},
    {"person.pp_attacked", 60, 6, 0, 20},
    {"person.pp_storm", 61, 20, 0, 50},
    {"person.queen_7th_rank", 62, 14, 7, 28},
    {"person.queen_attack", 63, 3, 0, 9},
    {"person.queen_enprise", 64, 60, 30, 90},
    {"person.queen_immobile", 65, 5, 0, 20},
    {"person.queen_mobile", 66, 5, 0, 20},
    {"person.queen_score", 67, 930, 800, 1100},
    {"person.queen_trapped", 68, 4, 0, 20},
    {"person.razor_harsh", 69, 100, 50, 200},
    {"person.razor_margin", 70, 0, 0, 10},
    {"person.razor_scale", 71, 25, 10, 50},
    {"person.recap_extend", 72, 4, 2, 8},
    {"person.revcheck_extend", 73, 2, 0, 8},
    {"person.reward_castle", 74, 8, 0, 16},
    {"person.rook_7th_rank", 75, 16, 6, 36},
    {"person.rook_attack", 76, 4, 0, 14},
    {"person.rook_behind_pp", 77, 8, 0, 16},
    {"person.rook_blocked", 78, 3, 0, 15},
    {"person.rook_boxed_in", 79, 8, 0, 100},
    {"person.rook_enprise", 80, 40, 10, 80},
    {"person.rook_score", 81, 500, 400, 600},
    {"person.shield_one", 82, 4, 0, 8},
    {"person.shield_two", 83, 2, 0, 4},
    {"person.shield_zero", 84, 8, 0, 16},
    {"person.side_attack", 85, 3, 0, 6},
    {"person.space_defended", 86, 8, 0, 16},
    {"person.space_won", 87, 4, 0, 8},
    {"person.spoilt_castle_1", 88, 8, 0, 16},
    {"person.spoilt_castle_2", 89, 10, 0, 25},
    {"person.two_bishops", 90, 15, 0, 45},
    {"person.unstoppable_pp", 91, 400, 100, 600},
    {"person.use_delta", 92, 1, 0, 1},
    {"person.use_eval_sc", 93, 1, 0, 1},
    {"person.use_hash", 94, 1, 0, 1},
    {"person.use_history", 95, 1, 0, 1},
    {"person.use_iid", 96, 1, 0, 1},
    {"person.use_killers", 97, 1, 0, 1},
    {"person.use_null", 98, 1, 0, 1},
    {"person.use_razoring", 99, 1, 0, 1},
    {"person.use_see", 100, 1, 0, 1},
    {"person.use_verification", 101, 1, 0, 1},
    {"person.use_window", 102, 1, 0, 1},
    {"person.v_dangerous_pp", 103, 150, 75, 300},
    {"person.window", 104, 29, 10, 60},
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

// The field of each row, in table order.
constexpr int Personality::*kFields[PERSON_COUNT] = {
    &Personality::avoid_null_mat,
    &Personality::avoid_null_pieces,
    &Personality::avoid_raz_num,
    &Personality::back_rank_unsafe,
    &Personality::backward_pawn_1,
    &Personality::backward_pawn_2,
    &Personality::backward_pawn_3,
    &Personality::base_incr,
    &Personality::bishop_enprise,
    &Personality::bishop_score,
    &Personality::block_pawns,
    &Personality::centre_pawn_bonus,
    &Personality::check_extend,
    &Personality::cmthreat_extend,
    &Personality::connected_rooks,
    &Personality::dangerous_pp,
    &Personality::defended_pawn,
    &Personality::delta_level,
    &Personality::doubled_pawns,
    &Personality::doubled_pawns_iso,
    &Personality::doubled_rooks,
    &Personality::draw_score,
    &Personality::drive_away_long,
    &Personality::drive_away_short,
    &Personality::early_queen,
    &Personality::early_queen_penalty,
    &Personality::early_rook_penalty,
    &Personality::eval_futility,
    &Personality::extend_scale,
    &Personality::extra_minor,
    &Personality::game_length,
    &Personality::half_open_file,
    &Personality::half_open_file_k,
    &Personality::half_open_file_q,
    &Personality::hostile_blockade,
    &Personality::ignore_zugzwang,
    &Personality::isolated_pawn,
    &Personality::king_safety,
    &Personality::king_tropism,
    &Personality::knight_enprise,
    &Personality::knight_score,
    &Personality::late_queen_bonus,
    &Personality::lone_queen,
    &Personality::loss_scale,
    &Personality::max_extend,
    &Personality::max_qui,
    &Personality::min_left,
    &Personality::no_centre_pawns,
    &Personality::no_king_threat,
    &Personality::no_pawns,
    &Personality::onereply_extend,
    &Personality::open_file,
    &Personality::open_file_k,
    &Personality::open_file_q,
    &Personality::pawn_block,
    &Personality::pawnpush_extend,
    &Personality::piece_blockade,
    &Personality::pp_attacked,
    &Personality::pp_storm,
    &Personality::queen_7th_rank,
    &Personality::queen_attack,
    &Personality::queen_enprise,
    &Personality::queen_immobile,
    &Personality::queen_mobile,
    &Personality::queen_score,
    &Personality::queen_trapped,
    &Personality::razor_harsh,
    &Personality::razor_margin,
    &Personality::razor_scale,
    &Personality::recap_extend,
    &Personality::revcheck_extend,
    &Personality::reward_castle,
    &Personality::rook_7th_rank,
    &Personality::rook_attack,
    &Personality::rook_behind_pp,
    &Personality::rook_blocked,
    &Personality::rook_boxed_in,
    &Personality::rook_enprise,
    &Personality::rook_score,
    &Personality::shield_one,
    &Personality::shield_two,
    &Personality::shield_zero,
    &Personality::side_attack,
    &Personality::space_defended,
    &Personality::space_won,
    &Personality::spoilt_castle_1,
    &Personality::spoilt_castle_2,
    &Personality::two_bishops,
    &Personality::unstoppable_pp,
    &Personality::use_delta,
    &Personality::use_eval_sc,
    &Personality::use_hash,
    &Personality::use_history,
    &Personality::use_iid,
    &Personality::use_killers,
    &Personality::use_null,
    &Personality::use_razoring,
    &Personality::use_see,
    &Personality::use_verification,
    &Personality::use_window,
    &Personality::v_dangerous_pp,
    &Personality::window,
};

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

// The field that a row id selects; ids 38 and 39 are unused, so later ids
// sit two places lower in the record. Null for an id that selects nothing.
int *FieldById(int id) {
  if (id >= PERSON_FIRST_ADDED_ID) return AddedField(id);
  int index = id <= 37 ? id - 1 : id - 3;
  if (id < 1 || id == 38 || id == 39 || index >= PERSON_COUNT) return nullptr;
  return &(person.*kFields[index]);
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

int read_person(FILE *file) {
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
          if (NamedWeightsLoader) NamedWeightsLoader(file.c_str());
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
  init_personality();
  FILE *file = std::fopen(PERSON_FILE, "r");
  if (file == nullptr) {
    printf("Could Not Find Personality File %s.  Continuing...\n", PERSON_FILE);
    return false;
  }
  printf("Loading Personality File %s ... ", PERSON_FILE);
  read_person(file);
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
