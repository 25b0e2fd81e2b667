#include "pers/pers.h"

#include <cctype>
#include <climits>
#include <initializer_list>
#include <cstring>
#include <string>
#include <string_view>

#include "caldrix.h"

// ---------------------------------------------------------------- globals

Personality person;
unsigned PersonalityVersion = 0;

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
    {"person.use_clock_plan", 106, 0, 0, 1},
    {"person.use_lmr", 107, 0, 0, 1},
    {"person.lmr_moves", 108, 3, 1, 20},
    {"person.use_futility", 109, 0, 0, 1},
    {"person.futility_margin", 110, 100, 25, 500},
    {"person.use_static_null", 111, 0, 0, 1},
    {"person.use_lmp", 112, 0, 0, 1},
    {"person.lmp_moves", 113, 4, 2, 30},
    {"person.use_quiet_history", 114, 0, 0, 1},
    {"person.rook_mobility", 115, 0, 0, 10},
    {"person.queen_mobility", 116, 0, 0, 10},
    {"person.use_deep_null", 117, 0, 0, 1},
    {"person.use_countermove", 118, 0, 0, 1},
    {"person.input_poll_nodes", 119, 0, 0, 65536},
    {"person.lmr_max_plies", 120, 2, 1, 6},
    {"person.use_iir", 121, 0, 0, 1},
    // The evaluation's weights (EvalTerms, in order): defaults as fixed before.
    {"person.w_lone_queen", 122, 80, 0, 320},
    {"person.w_extra_piece", 123, 160, 0, 640},
    {"person.w_trapped_bishop", 124, 180, 0, 720},
    {"person.w_undeveloped_minor", 125, 17, 0, 68},
    {"person.w_queen_behind_pawn", 126, 12, 0, 48},
    {"person.w_blocked_c_pawn", 127, 20, 0, 80},
    {"person.w_blocked_centre_pawn", 128, 25, 0, 100},
    {"person.w_king_approach", 129, 16, 0, 64},
    {"person.w_low_mobility", 130, 15, 0, 60},
    {"person.w_knight_mobility", 131, 2, 0, 40},
    {"person.w_bishop_mobility", 132, 3, 0, 40},
    {"person.w_bishop_pair", 133, 11, 0, 44},
    {"person.w_bishop_pawn_colour", 134, 2, 0, 40},
    {"person.w_winged_bishop", 135, 30, 0, 120},
    {"person.w_queen_only_one", 136, 25, 0, 100},
    {"person.w_doubled_rook", 137, 10, 0, 40},
    {"person.w_seventh_rank", 138, 27, 0, 108},
    {"person.w_seventh_rank_pair", 139, 40, 0, 160},
    {"person.w_doubled", 140, 6, 0, 40},
    {"person.w_isolated", 141, 6, 0, 40},
    {"person.w_blocked", 142, 2, 0, 40},
    {"person.w_phalanx", 143, 6, 0, 40},
    {"person.w_one_defender", 144, 6, 0, 40},
    {"person.w_two_defenders", 145, 3, 0, 40},
    {"person.w_advance", 146, 2, 0, 40},
    {"person.w_island", 147, 20, 0, 80},
    {"person.w_centre_pawn", 148, 5, 0, 40},
    {"person.w_no_centre_pawn", 149, 6, 0, 40},
    {"person.w_unmoved_centre", 150, 8, 0, 40},
    {"person.w_open_file_rook", 151, 24, 0, 96},
    {"person.w_half_open_file_rook", 152, 6, 0, 40},
    {"person.w_rooks_together", 153, 35, 0, 140},
    {"person.w_rook_behind", 154, 19, 0, 76},
    {"person.w_king_near", 155, 33, 0, 132},
    {"person.w_king_nearer", 156, 15, 0, 60},
    {"person.w_passer_blocked", 157, 6, 0, 40},
    {"person.w_connected_defended", 158, 10, 0, 40},
    {"person.w_connected_ahead", 159, 5, 0, 40},
    {"person.w_passer_advance", 160, 6, 0, 40},
    {"person.w_snug_king", 161, 13, 0, 52},
    {"person.w_no_escape", 162, 12, 0, 48},
    {"person.w_sheltered", 163, 23, 0, 92},
    {"person.w_uncastled", 164, 25, 0, 100},
    {"person.w_lost_castling", 165, 110, 0, 440},
    {"person.w_lost_castling_base", 166, 35, 0, 140},
    {"person.w_one_right_left", 167, 45, 0, 180},
    {"person.w_shut_in_rook_late", 168, 35, 0, 140},
    {"person.w_shut_in_rook", 169, 25, 0, 100},
    {"person.w_missing_shield", 170, 45, 0, 180},
    {"person.w_advanced_shield", 171, 8, 0, 40},
    {"person.w_pawn_storm", 172, 19, 0, 76},
    {"person.w_queen_away", 173, 17, 0, 68},
    {"person.w_open_king_file", 174, 15, 0, 60},
    {"person.w_king_up_base", 175, 20, 0, 80},
    {"person.w_king_up_row", 176, 2, 0, 40},
    {"person.w_cover_near", 177, 16, 0, 64},
    {"person.w_cover_far", 178, 8, 0, 40},
    {"person.w_tempo", 179, 0, 0, 60},
    {"person.w_king_attack_minor", 180, 0, 0, 60},
    {"person.w_king_attack_rook", 181, 0, 0, 60},
    {"person.w_king_attack_queen", 182, 0, 0, 60},
    {"person.w_pawn_threat", 183, 0, 0, 200},
    {"person.w_minor_threat", 184, 0, 0, 200},
    {"person.w_hanging", 185, 0, 0, 200},
    {"person.w_outpost", 186, 0, 0, 80},
    {"person.use_qchecks", 187, 0, 0, 1},
    {"person.use_see_prune", 188, 0, 0, 1},
    {"person.use_pv_lmr", 189, 0, 0, 1},
    {"person.use_cont_history", 190, 0, 0, 1},
    {nullptr, 190, 0, 0, 0},
};

namespace {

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

constexpr int FIRST_EXTRA_ID = 106;
constexpr int FIRST_TERM_ID = FIRST_EXTRA_ID + SEARCH_EXTRA_COUNT;
constexpr int FIRST_LATE_ID = FIRST_TERM_ID + EVAL_TERM_COUNT;

constexpr int Personality::*kExtraFields[FIRST_TERM_ID - FIRST_EXTRA_ID] = {
    &Personality::use_clock_plan,  &Personality::use_lmr,         &Personality::lmr_moves,
    &Personality::use_futility,    &Personality::futility_margin, &Personality::use_static_null,
    &Personality::use_lmp,         &Personality::lmp_moves,       &Personality::use_quiet_history,
    &Personality::rook_mobility,   &Personality::queen_mobility,
    &Personality::use_deep_null,   &Personality::use_countermove, &Personality::input_poll_nodes,
    &Personality::lmr_max_plies,   &Personality::use_iir,
};

constexpr int Personality::*kLateFields[LATE_EXTRA_COUNT] = {
    &Personality::use_qchecks,
    &Personality::use_see_prune,
    &Personality::use_pv_lmr,
    &Personality::use_cont_history,
};

static_assert(sizeof(Personality) == (PERSON_COUNT + PERSON_EXTRA) * sizeof(int),
              "one int per parameter");

// The field that a row id selects; ids 38 and 39 are unused, so later ids
// sit two places lower in the record. Null for an id that selects nothing.
int *FieldById(int id) {
  if (id >= FIRST_TERM_ID && id < FIRST_TERM_ID + EVAL_TERM_COUNT)
    return reinterpret_cast<int *>(&person.terms) + (id - FIRST_TERM_ID);
  if (id >= FIRST_LATE_ID && id < FIRST_LATE_ID + LATE_EXTRA_COUNT)
    return &(person.*kLateFields[id - FIRST_LATE_ID]);
  if (id >= FIRST_EXTRA_ID && id < FIRST_TERM_ID)
    return &(person.*kExtraFields[id - FIRST_EXTRA_ID]);
  int index = id <= 37 ? id - 1 : id - 3;
  if (id < 1 || id == 38 || id == 39 || index >= PERSON_COUNT) return nullptr;
  return &(person.*kFields[index]);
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

// Reads one line, its newline included, whatever its length. False at the
// end of the file when nothing was read.
bool ReadLine(FILE *file, std::string &line) {
  line.clear();
  int ch;
  while ((ch = std::fgetc(file)) != EOF) {
    line.push_back(static_cast<char>(ch));
    if (ch == '\n') break;
  }
  return !line.empty();
}

}  // namespace

// ---------------------------------------------------------------- functions

void init_personality() {
  ++PersonalityVersion;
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
    size_t end = line.find_first_of(" \t\r\n", start);
    if (end == std::string::npos) end = line.size();
    std::string_view keyword(line.data() + start, end - start);

    const PersonalityParam *row = FindPersonalityRow(keyword);
    int *field = row ? FieldById(row->id) : nullptr;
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
  written = written && !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(tmp.c_str(), name) != 0) {
    std::remove(tmp.c_str());
    return 0;
  }
  return 1;
}
