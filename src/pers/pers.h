// The personality: the tunable weights and search switches, their
// defaults and ranges, and the file that overrides them at start-up.
#pragma once

#include <cstdio>

// ---------------------------------------------------------------- constants

constexpr int PERSON_COUNT = 102;  // parameters, without the end row
// Parameters added for playing strength, after the 102 above, in their own
// table phunk_extra. Each is off in its default, so the defaults play as
// before; they act at full skill (10) only.
constexpr int PERSON_EXTRA = 16;

// ---------------------------------------------------------------- records

// One field per row of phunk_list, in the same order; the keyword
// "person.window" sets the field `window`.
struct Personality {
  int avoid_null_mat;
  int avoid_null_pieces;
  int avoid_raz_num;
  int back_rank_unsafe;
  int backward_pawn_1;
  int backward_pawn_2;
  int backward_pawn_3;
  int base_incr;
  int bishop_enprise;
  int bishop_score;
  int block_pawns;
  int centre_pawn_bonus;
  int check_extend;
  int cmthreat_extend;
  int connected_rooks;
  int dangerous_pp;
  int defended_pawn;
  int delta_level;
  int doubled_pawns;
  int doubled_pawns_iso;
  int doubled_rooks;
  int draw_score;
  int drive_away_long;
  int drive_away_short;
  int early_queen;
  int early_queen_penalty;
  int early_rook_penalty;
  int eval_futility;
  int extend_scale;
  int extra_minor;
  int game_length;
  int half_open_file;
  int half_open_file_k;
  int half_open_file_q;
  int hostile_blockade;
  int ignore_zugzwang;
  int isolated_pawn;
  int king_safety;
  int king_tropism;
  int knight_enprise;
  int knight_score;
  int late_queen_bonus;
  int lone_queen;
  int loss_scale;
  int max_extend;
  int max_qui;
  int min_left;
  int no_centre_pawns;
  int no_king_threat;
  int no_pawns;
  int onereply_extend;
  int open_file;
  int open_file_k;
  int open_file_q;
  int pawn_block;
  int pawnpush_extend;
  int piece_blockade;
  int pp_attacked;
  int pp_storm;
  int queen_7th_rank;
  int queen_attack;
  int queen_enprise;
  int queen_immobile;
  int queen_mobile;
  int queen_score;
  int queen_trapped;
  int razor_harsh;
  int razor_margin;
  int razor_scale;
  int recap_extend;
  int revcheck_extend;
  int reward_castle;
  int rook_7th_rank;
  int rook_attack;
  int rook_behind_pp;
  int rook_blocked;
  int rook_boxed_in;
  int rook_enprise;
  int rook_score;
  int shield_one;
  int shield_two;
  int shield_zero;
  int side_attack;
  int space_defended;
  int space_won;
  int spoilt_castle_1;
  int spoilt_castle_2;
  int two_bishops;
  int unstoppable_pp;
  int use_delta;
  int use_eval_sc;
  int use_hash;
  int use_history;
  int use_iid;
  int use_killers;
  int use_null;
  int use_razoring;
  int use_see;
  int use_verification;
  int use_window;
  int v_dangerous_pp;
  int window;
  // Additions, one field per row of phunk_extra.
  int use_clock_plan;    // spend the increment, keep searching on a low clock
  int use_lmr;           // late quiet moves searched shallower first
  int lmr_moves;         // moves searched at full depth before reducing
  int use_futility;      // quiet moves skipped near the leaves far below alpha
  int futility_margin;   // per ply left, for futility and static null move
  int use_static_null;   // cut near the leaves far above beta
  int use_lmp;           // late quiet moves skipped near the leaves
  int lmp_moves;         // quiet moves kept at one ply left
  int use_quiet_history; // quiet moves ordered by depth-weighted cut-offs and failures
  int rook_mobility;     // per safe square a rook reaches, 0 = not scored
  int queen_mobility;    // per safe square a queen reaches, 0 = not scored
  int use_deep_null;     // null move reduced more, and only from a static score at beta
  int use_countermove;   // the quiet reply that last refuted the opponent's move tried early
  int input_poll_nodes;  // nodes between looks at the input away from the root, 0 = every poll
  int lmr_max_plies;     // the largest late-move reduction
  int use_iir;           // off the main line, no table move: a ply shallower instead of a first search
};

// A row of phunk_list. `id` selects the field (1-37 and 40-104); the end row
// has a null name and id 105. The rows of phunk_extra use ids from 106 on.
struct PersonalityParam {
  const char *name;
  int id;
  int def;
  int min;
  int max;
};

// ---------------------------------------------------------------- globals

extern Personality person;  // zero until LoadPersonalityFile
extern const PersonalityParam phunk_list[PERSON_COUNT + 1];
extern const PersonalityParam phunk_extra[PERSON_EXTRA + 1];

// ---------------------------------------------------------------- functions

// Sets every parameter to its default.
void init_personality();
// Applies every line of `file` it understands; 1 if any line was
// understood, else 0. A null file is reported and gives 0.
int read_person(FILE *file);
// Clamps *value into the row's range, reporting each reset.
void check_range(int *value, const PersonalityParam *row);
// Defaults, then the overrides of PERSON_FILE if it can be opened.
void LoadPersonalityFile();
// The field of `p` that a row of phunk_list selects; null for none.
int *PersonalityField(Personality *p, const PersonalityParam *row);
// Writes every parameter of `p`, the specified rows and then the added
// ones, one "value keyword" line per row in table order, to a temporary file that replaces `name` only once every write and
// the close succeeded. 1 on success; on failure 0, with any old file kept
// and no temporary left behind. Prints nothing.
int WritePersonalityFile(const char *name, const Personality &p);
