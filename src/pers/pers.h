// The personality: the tunable weights and search switches, their
// defaults and ranges, and the file that overrides them at start-up.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

// The 102 rows of the file format, in id order (ids 38 and 39 are unused):
//   P(field, id, default, min, max): a field of Personality, keyword
//   "person.field". Their fields, phunk_list and the ids' fields come from
//   this list alone.
#define PERSON_ROWS(P) \
  P(avoid_null_mat, 1, 5, 0, 20) \
  P(avoid_null_pieces, 2, 3, 0, 10) \
  P(avoid_raz_num, 3, 4, 3, 5) \
  P(back_rank_unsafe, 4, 5, 3, 7) \
  P(backward_pawn_1, 5, 6, 2, 12) \
  P(backward_pawn_2, 6, 8, 4, 16) \
  P(backward_pawn_3, 7, 14, 6, 28) \
  P(base_incr, 8, 15, 10, 20) \
  P(bishop_enprise, 9, 25, 15, 35) \
  P(bishop_score, 10, 325, 275, 375) \
  P(block_pawns, 11, 3, 1, 5) \
  P(centre_pawn_bonus, 12, 3, 1, 5) \
  P(check_extend, 13, 8, 0, 8) \
  P(cmthreat_extend, 14, 6, 0, 8) \
  P(connected_rooks, 15, 5, 3, 8) \
  P(dangerous_pp, 16, 30, 10, 90) \
  P(defended_pawn, 17, 3, 0, 10) \
  P(delta_level, 18, 500, 50, 10000) \
  P(doubled_pawns, 19, 12, 6, 18) \
  P(doubled_pawns_iso, 20, 10, 5, 15) \
  P(doubled_rooks, 21, 10, 5, 15) \
  P(draw_score, 22, 0, -50, 50) \
  P(drive_away_long, 23, 4, 2, 6) \
  P(drive_away_short, 24, 7, 3, 10) \
  P(early_queen, 25, 8, 0, 20) \
  P(early_queen_penalty, 26, 2, 0, 5) \
  P(early_rook_penalty, 27, 4, 0, 6) \
  P(eval_futility, 28, 150, 50, 10000) \
  P(extend_scale, 29, 3, 1, 10) \
  P(extra_minor, 30, 150, 0, 300) \
  P(game_length, 31, 55, 40, 70) \
  P(half_open_file, 32, 4, 2, 8) \
  P(half_open_file_k, 33, 2, 0, 4) \
  P(half_open_file_q, 34, 3, 0, 5) \
  P(hostile_blockade, 35, 5, 3, 9) \
  P(ignore_zugzwang, 36, 56, 24, 72) \
  P(isolated_pawn, 37, 5, 0, 40) \
  P(king_safety, 40, 8, 0, 16) \
  P(king_tropism, 41, 4, 0, 10) \
  P(knight_enprise, 42, 25, 15, 55) \
  P(knight_score, 43, 320, 270, 370) \
  P(late_queen_bonus, 44, 3, 0, 6) \
  P(lone_queen, 45, 30, 0, 90) \
  P(loss_scale, 46, 40, 25, 150) \
  P(max_extend, 47, 4, 0, 20) \
  P(max_qui, 48, 8, 4, 50) \
  P(min_left, 49, 25, 15, 50) \
  P(no_centre_pawns, 50, 6, 3, 9) \
  P(no_king_threat, 51, 25, 0, 50) \
  P(no_pawns, 52, 5, 0, 12) \
  P(onereply_extend, 53, 8, 4, 8) \
  P(open_file, 54, 6, 0, 12) \
  P(open_file_k, 55, 4, 1, 8) \
  P(open_file_q, 56, 4, 1, 8) \
  P(pawn_block, 57, 2, 0, 10) \
  P(pawnpush_extend, 58, 4, 0, 8) \
  P(piece_blockade, 59, 4, 0, 12) \
  P(pp_attacked, 60, 6, 0, 20) \
  P(pp_storm, 61, 20, 0, 50) \
  P(queen_7th_rank, 62, 14, 7, 28) \
  P(queen_attack, 63, 3, 0, 9) \
  P(queen_enprise, 64, 60, 30, 90) \
  P(queen_immobile, 65, 5, 0, 20) \
  P(queen_mobile, 66, 5, 0, 20) \
  P(queen_score, 67, 930, 800, 1100) \
  P(queen_trapped, 68, 4, 0, 20) \
  P(razor_harsh, 69, 100, 50, 200) \
  P(razor_margin, 70, 0, 0, 10) \
  P(razor_scale, 71, 25, 10, 50) \
  P(recap_extend, 72, 4, 2, 8) \
  P(revcheck_extend, 73, 2, 0, 8) \
  P(reward_castle, 74, 8, 0, 16) \
  P(rook_7th_rank, 75, 16, 6, 36) \
  P(rook_attack, 76, 4, 0, 14) \
  P(rook_behind_pp, 77, 8, 0, 16) \
  P(rook_blocked, 78, 3, 0, 15) \
  P(rook_boxed_in, 79, 8, 0, 100) \
  P(rook_enprise, 80, 40, 10, 80) \
  P(rook_score, 81, 500, 400, 600) \
  P(shield_one, 82, 4, 0, 8) \
  P(shield_two, 83, 2, 0, 4) \
  P(shield_zero, 84, 8, 0, 16) \
  P(side_attack, 85, 3, 0, 6) \
  P(space_defended, 86, 8, 0, 16) \
  P(space_won, 87, 4, 0, 8) \
  P(spoilt_castle_1, 88, 8, 0, 16) \
  P(spoilt_castle_2, 89, 10, 0, 25) \
  P(two_bishops, 90, 15, 0, 45) \
  P(unstoppable_pp, 91, 400, 100, 600) \
  P(use_delta, 92, 1, 0, 1) \
  P(use_eval_sc, 93, 1, 0, 1) \
  P(use_hash, 94, 1, 0, 1) \
  P(use_history, 95, 1, 0, 1) \
  P(use_iid, 96, 1, 0, 1) \
  P(use_killers, 97, 1, 0, 1) \
  P(use_null, 98, 1, 0, 1) \
  P(use_razoring, 99, 1, 0, 1) \
  P(use_see, 100, 1, 0, 1) \
  P(use_verification, 101, 1, 0, 1) \
  P(use_window, 102, 1, 0, 1) \
  P(v_dangerous_pp, 103, 150, 75, 300) \
  P(window, 104, 29, 10, 60) \

// The parameters added for playing strength, after the 102 above, in table
// phunk_extra with ids from 106 on. Each is declared here once, and its field,
// id, row (keyword, default, range) and gate come from this line alone:
//   S(field, default, min, max, skill): a field of Personality, keyword
//     "person.field", acting from that skill on (PERSON_ON);
//   W(term, default, min, max): a weight of the evaluation (EvalTerms),
//     keyword "person.w_term"; the weights act together, at full skill only
//     (UseEvalTerms), and their defaults are the evaluation's fixed weights.
// Every S row comes before the W rows. A switch is off in its default, so
// the defaults play as the 102 alone; tests/pers checks that docs/personality.md lists
// every row with its default and range.
#define PERSON_ADDED_ROWS(S, W) \
  /* spend the increment, keep searching on a low clock */ \
  S(use_clock_plan, 0, 0, 1, 10) \
  /* late quiet moves searched shallower first */ \
  S(use_lmr, 0, 0, 1, 10) \
  /* moves searched at full depth before reducing */ \
  S(lmr_moves, 3, 1, 20, 10) \
  /* quiet moves skipped near the leaves far below alpha */ \
  S(use_futility, 0, 0, 1, 10) \
  /* per ply left, for futility and static null move */ \
  S(futility_margin, 100, 25, 500, 10) \
  /* cut near the leaves far above beta */ \
  S(use_static_null, 0, 0, 1, 10) \
  /* quiet moves ordered by depth-weighted cut-offs and failures */ \
  S(use_quiet_history, 0, 0, 1, 10) \
  /* per safe square a rook reaches, 0 = not scored */ \
  S(rook_mobility, 0, 0, 10, 10) \
  /* per safe square a queen reaches, 0 = not scored */ \
  S(queen_mobility, 0, 0, 10, 10) \
  /* nodes between looks at the input away from the root, 0 = every poll */ \
  S(input_poll_nodes, 0, 0, 65536, 10) \
  /* the largest late-move reduction */ \
  S(lmr_max_plies, 2, 1, 6, 10) \
  /* late quiet moves on the main line are reduced too, a ply less */ \
  S(use_pv_lmr, 0, 0, 1, 10) \
  /* every term by opening and endgame weights mixed by the material left, */ \
  /* and piece-square tables: the weights file the personality names */ \
  S(use_phase, 0, 0, 1, 10) \
  /* the learnt network scores instead of the hand-written terms, at every */ \
  /* skill: the build's own network, or the one EvalFile names */ \
  S(use_network, 0, 0, 1, 1) \
  /* below the root, the principal-variation search over a per-ply stack */ \
  /* with the staged move picker and its pruning, instead of the one above */ \
  S(use_alphabeta, 0, 0, 1, 10) \
  /* a queen against none when the armies are otherwise equal */ \
  W(lone_queen, 80, 0, 320) \
  /* a piece more than the other army */ \
  W(extra_piece, 160, 0, 640) \
  /* a bishop shut in on a7/h7 (a2/h2) by a pawn */ \
  W(trapped_bishop, 180, 0, 720) \
  /* per minor piece on its back rank, early */ \
  W(undeveloped_minor, 17, 0, 68) \
  /* the queen behind its own pawn while minors sleep */ \
  W(queen_behind_pawn, 12, 0, 48) \
  /* a c-pawn held back while a d-pawn stands in the centre */ \
  W(blocked_c_pawn, 20, 0, 80) \
  /* an unmoved d- or e-pawn with a man on the square ahead */ \
  W(blocked_centre_pawn, 25, 0, 100) \
  /* endgame: material ahead over the kings' distance */ \
  W(king_approach, 16, 0, 64) \
  /* a minor piece reaching three squares or fewer */ \
  W(low_mobility, 15, 0, 60) \
  /* half-points per square a knight attacks */ \
  W(knight_mobility, 2, 0, 40) \
  /* half-points per square a bishop attacks */ \
  W(bishop_mobility, 3, 0, 40) \
  /* both bishops */ \
  W(bishop_pair, 11, 0, 44) \
  /* a lone bishop, per pawn of the balance on its colour */ \
  W(bishop_pawn_colour, 2, 0, 40) \
  /* a lone bishop against no bishop with pawns on both wings */ \
  W(winged_bishop, 30, 0, 120) \
  /* the only queen on the board */ \
  W(queen_only_one, 25, 0, 100) \
  /* rooks doubled on a file */ \
  W(doubled_rook, 10, 0, 40) \
  /* heavy pieces on the seventh, per heavy piece beyond the first */ \
  W(seventh_rank, 27, 0, 108) \
  /* two heavy pieces on the seventh */ \
  W(seventh_rank_pair, 40, 0, 160) \
  /* per pawn on a file with two or more */ \
  W(doubled, 6, 0, 40) \
  /* per pawn without a neighbour file's pawn */ \
  W(isolated, 6, 0, 40) \
  /* per pawn with a man on the square ahead */ \
  W(blocked, 2, 0, 40) \
  /* a pawn with a neighbour beside it */ \
  W(phalanx, 6, 0, 40) \
  /* a pawn guarded by one pawn */ \
  W(one_defender, 6, 0, 40) \
  /* a pawn guarded by two pawns */ \
  W(two_defenders, 3, 0, 40) \
  /* per row, pawns away from their king's wing */ \
  W(advance, 2, 0, 40) \
  /* per pawn island */ \
  W(island, 20, 0, 80) \
  /* a pawn on the d- or e-file, early */ \
  W(centre_pawn, 5, 0, 40) \
  /* neither a d- nor an e-pawn, early */ \
  W(no_centre_pawn, 6, 0, 40) \
  /* a d- or e-pawn still on its start square */ \
  W(unmoved_centre, 8, 0, 40) \
  /* a rook on a file without pawns */ \
  W(open_file_rook, 24, 0, 96) \
  /* a rook on a file with only enemy pawns */ \
  W(half_open_file_rook, 6, 0, 40) \
  /* two rooks on such a file */ \
  W(rooks_together, 35, 0, 140) \
  /* a heavy piece behind its passed pawn */ \
  W(rook_behind, 19, 0, 76) \
  /* a king beside a passed pawn */ \
  W(king_near, 33, 0, 132) \
  /* the own king nearer the passed pawn than the enemy king */ \
  W(king_nearer, 15, 0, 60) \
  /* a passed pawn with a man ahead */ \
  W(passer_blocked, 6, 0, 40) \
  /* per row, a passed pawn with a pawn beside or behind */ \
  W(connected_defended, 10, 0, 40) \
  /* per row, a passed pawn with a pawn only ahead of it */ \
  W(connected_ahead, 5, 0, 40) \
  /* per row a passed pawn has advanced */ \
  W(passer_advance, 6, 0, 40) \
  /* the king on b1/g1 (b8/g8) */ \
  W(snug_king, 13, 0, 52) \
  /* the king's escape squares all taken */ \
  W(no_escape, 12, 0, 48) \
  /* the king behind a closed wing */ \
  W(sheltered, 23, 0, 92) \
  /* the king on its start square without castling rights */ \
  W(uncastled, 25, 0, 100) \
  /* rights lost with the king at home, per enemy queen and one */ \
  W(lost_castling, 110, 0, 440) \
  /* added to the above */ \
  W(lost_castling_base, 35, 0, 140) \
  /* one castling right left, for each way it is worse */ \
  W(one_right_left, 45, 0, 180) \
  /* a rook shut in by the king, later on */ \
  W(shut_in_rook_late, 35, 0, 140) \
  /* a rook shut in by the king */ \
  W(shut_in_rook, 25, 0, 100) \
  /* per missing shield pawn, twice on an open file */ \
  W(missing_shield, 45, 0, 180) \
  /* per row a shield pawn advanced, times the enemy strength */ \
  W(advanced_shield, 8, 0, 40) \
  /* per enemy pawn storming the king's wing */ \
  W(pawn_storm, 19, 0, 76) \
  /* the queen on the other wing of a weak king */ \
  W(queen_away, 17, 0, 68) \
  /* a file next to the king without own pawns, twice without any */ \
  W(open_king_file, 15, 0, 60) \
  /* a king that has left its back rank */ \
  W(king_up_base, 20, 0, 80) \
  /* per row such a king stands back */ \
  W(king_up_row, 2, 0, 40) \
  /* per own pawn next to such a king */ \
  W(cover_near, 16, 0, 64) \
  /* per own pawn further in its zone */ \
  W(cover_far, 8, 0, 40)

constexpr int PERSON_FIRST_ADDED_ID = 106;

// The ids of the added rows, in list order.
enum PersonAddedId {
  PERSON_ID_BEFORE_ADDED = PERSON_FIRST_ADDED_ID - 1,
#define PERSON_ID_ROW(f, ...) PERSON_ID_##f,
  PERSON_ADDED_ROWS(PERSON_ID_ROW, PERSON_ID_ROW)
#undef PERSON_ID_ROW
  PERSON_ID_AFTER_ADDED
};

#define PERSON_COUNT_ROW(...) +1
#define PERSON_NO_ROW(...)
constexpr int PERSON_COUNT = 0 PERSON_ROWS(PERSON_COUNT_ROW);  // rows, without the end row
static_assert(PERSON_COUNT == 102, "the file format's rows");
constexpr int EVAL_TERM_COUNT = 0 PERSON_ADDED_ROWS(PERSON_NO_ROW, PERSON_COUNT_ROW);
constexpr int SEARCH_EXTRA_COUNT = 0 PERSON_ADDED_ROWS(PERSON_COUNT_ROW, PERSON_NO_ROW);
#undef PERSON_COUNT_ROW
constexpr int PERSON_EXTRA = PERSON_ID_AFTER_ADDED - PERSON_FIRST_ADDED_ID;
static_assert(PERSON_EXTRA == SEARCH_EXTRA_COUNT + EVAL_TERM_COUNT);

// ---------------------------------------------------------------- records

// Weights of the positional evaluation, settable from the personality (rows
// person.w_*, in list order).
struct EvalTerms {
#define PERSON_FIELD_ROW(f, ...) int f;
  PERSON_ADDED_ROWS(PERSON_NO_ROW, PERSON_FIELD_ROW)
};
static_assert(sizeof(EvalTerms) == EVAL_TERM_COUNT * sizeof(int), "one int per term");

// One field per row of phunk_list, in the same order; the keyword
// "person.window" sets the field `window`.
struct Personality {
  PERSON_ROWS(PERSON_FIELD_ROW)
  // The added rows: the S rows of PERSON_ADDED_ROWS, then the W rows.
  PERSON_ADDED_ROWS(PERSON_FIELD_ROW, PERSON_NO_ROW)
  EvalTerms terms;
#undef PERSON_FIELD_ROW
#undef PERSON_NO_ROW
};

// A row of phunk_list. `id` selects the field (1-37 and 40-104); the end row
// has a null name and id 105. The rows of phunk_extra use ids from 106 on,
// PersonAddedId.
struct PersonalityParam {
  const char *name;
  int id;
  int def;
  int min;
  int max;
};

// ---------------------------------------------------------------- globals

extern Personality person;  // zero until LoadPersonalityFile
// Counts the loads and resets of `person`, so that what is derived from it
// can tell when to derive it again.
extern unsigned PersonalityVersion;
// The weights file the personality names ("<file> person.weights"; "" for
// none). Reading a personality hands the name to NamedWeightsLoader, which
// the weights unit installs: it loads the file and keeps the name only when
// the file loads.
extern char PHASE_FILE[NAME_SIZE];
extern void (*NamedWeightsLoader)(const char *file);
extern const PersonalityParam phunk_list[PERSON_COUNT + 1];
extern const PersonalityParam phunk_extra[PERSON_EXTRA + 1];

// The skill from which each S row of PERSON_ADDED_ROWS acts.
#define PERSON_GATE_ROW(f, def, min, max, skill) constexpr int PERSON_GATE_##f = skill;
#define PERSON_NO_GATE(...)
PERSON_ADDED_ROWS(PERSON_GATE_ROW, PERSON_NO_GATE)
#undef PERSON_GATE_ROW
#undef PERSON_NO_GATE

// An added S row in force: set (nonzero) and the skill at or above its gate.
#define PERSON_ON(f) (person.f != 0 && Skill >= PERSON_GATE_##f)

// ---------------------------------------------------------------- functions

// Sets every parameter to its default.
void init_personality();
// Applies every line of `file` it understands; 1 if any line was
// understood, else 0. A null file is reported and gives 0. A weights file
// named by a relative name is looked for in `dir` (empty, or ending in "/").
int read_person(FILE *file, const std::string &dir = std::string());
// The row, specified or added, whose keyword is `keyword`; null for none.
const PersonalityParam *FindPersonalityRow(std::string_view keyword);
// Clamps *value into the row's range, reporting each reset.
void check_range(int *value, const PersonalityParam *row);
// Defaults, then the overrides of PERSON_FILE if it can be opened; false
// when it cannot. A file that is not a regular file or is larger than
// PERSONALITY_FILE_MAX is refused with a message and changes nothing: the
// personality in force stays (the defaults before any), and PERSON_FILE
// names its file again.
bool LoadPersonalityFile();
// The field of `p` that a row of phunk_list selects; null for none.
int *PersonalityField(Personality *p, const PersonalityParam *row);
// Writes every parameter of `p`, the specified rows and then the added
// ones, one "value keyword" line per row in table order, and the weights
// file named (PHASE_FILE, "<file> person.weights") if any, to a temporary file that replaces `name` only once every write and
// the close succeeded. 1 on success; on failure 0, with any old file kept
// and no temporary left behind. Prints nothing.
int WritePersonalityFile(const char *name, const Personality &p);
// Ends a write to the temporary file `tmp`: closes `file` and renames it
// over `name` when `written` and the close succeeded; else removes it. 1 on
// success.
int ReplaceWithTemporary(FILE *file, const std::string &tmp, const char *name, bool written);
