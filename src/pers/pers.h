// The personality: the tunable weights and search switches, their
// defaults and ranges, and the file that overrides them at start-up.
#pragma once

#include <cstdio>
#include <string_view>

// ---------------------------------------------------------------- constants

constexpr int PERSON_COUNT = 102;  // parameters, without the end row
// Parameters added for playing strength, after the 102 above, in their own
// table phunk_extra. Each is off in its default, so the defaults play as
// before; they act at full skill (10) only.
// The first SEARCH_EXTRA_COUNT are search switches and settings, the next
// EVAL_TERM_COUNT the evaluation's weights (EvalTerms), the last
// LATE_EXTRA_COUNT switches added after those.
constexpr int SEARCH_EXTRA_COUNT = 16;
constexpr int EVAL_TERM_COUNT = 65;
constexpr int LATE_EXTRA_COUNT = 4;
constexpr int PERSON_EXTRA = SEARCH_EXTRA_COUNT + EVAL_TERM_COUNT + LATE_EXTRA_COUNT;

// ---------------------------------------------------------------- records

// Weights of the positional evaluation, settable from the personality (rows
// person.w_*, in this order). Their defaults are the evaluation's fixed
// weights; the evaluation scores with the personality's values at full
// skill only.
struct EvalTerms {
  int lone_queen;  // a queen against none when the armies are otherwise equal

  int extra_piece;  // a piece more than the other army

  int trapped_bishop;  // a bishop shut in on a7/h7 (a2/h2) by a pawn

  int undeveloped_minor;  // per minor piece on its back rank, early

  int queen_behind_pawn;  // the queen behind its own pawn while minors sleep

  int blocked_c_pawn;  // a c-pawn held back while a d-pawn stands in the centre

  int blocked_centre_pawn;  // an unmoved d- or e-pawn with a man on the square ahead

  int king_approach;  // endgame: material ahead over the kings' distance

  int low_mobility;  // a minor piece reaching three squares or fewer

  int knight_mobility;  // half-points per square a knight attacks

  int bishop_mobility;  // half-points per square a bishop attacks

  int bishop_pair;  // both bishops

  int bishop_pawn_colour;  // a lone bishop, per pawn of the balance on its colour

  int winged_bishop;  // a lone bishop against no bishop with pawns on both wings

  int queen_only_one;  // the only queen on the board

  int doubled_rook;  // rooks doubled on a file

  int seventh_rank;  // heavy pieces on the seventh, per heavy piece beyond the first

  int seventh_rank_pair;  // two heavy pieces on the seventh

  int doubled;  // per pawn on a file with two or more

  int isolated;  // per pawn without a neighbour file's pawn

  int blocked;  // per pawn with a man on the square ahead

  int phalanx;  // a pawn with a neighbour beside it

  int one_defender;  // a pawn guarded by one pawn

  int two_defenders;  // a pawn guarded by two pawns

  int advance;  // per row, pawns away from their king's wing

  int island;  // per pawn island

  int centre_pawn;  // a pawn on the d- or e-file, early

  int no_centre_pawn;  // neither a d- nor an e-pawn, early

  int unmoved_centre;  // a d- or e-pawn still on its start square

  int open_file_rook;  // a rook on a file without pawns

  int half_open_file_rook;  // a rook on a file with only enemy pawns

  int rooks_together;  // two rooks on such a file

  int rook_behind;  // a heavy piece behind its passed pawn

  int king_near;  // a king beside a passed pawn

  int king_nearer;  // the own king nearer the passed pawn than the enemy king

  int passer_blocked;  // a passed pawn with a man ahead

  int connected_defended;  // per row, a passed pawn with a pawn beside or behind

  int connected_ahead;  // per row, a passed pawn with a pawn only ahead of it

  int passer_advance;  // per row a passed pawn has advanced

  int snug_king;  // the king on b1/g1 (b8/g8)

  int no_escape;  // the king's escape squares all taken

  int sheltered;  // the king behind a closed wing

  int uncastled;  // the king on its start square without castling rights

  int lost_castling;  // rights lost with the king at home, per enemy queen and one

  int lost_castling_base;  // added to the above

  int one_right_left;  // one castling right left, for each way it is worse

  int shut_in_rook_late;  // a rook shut in by the king, later on

  int shut_in_rook;  // a rook shut in by the king

  int missing_shield;  // per missing shield pawn, twice on an open file

  int advanced_shield;  // per row a shield pawn advanced, times the enemy strength

  int pawn_storm;  // per enemy pawn storming the king's wing

  int queen_away;  // the queen on the other wing of a weak king

  int open_king_file;  // a file next to the king without own pawns, twice without any

  int king_up_base;  // a king that has left its back rank

  int king_up_row;  // per row such a king stands back

  int cover_near;  // per own pawn next to such a king

  int cover_far;  // per own pawn further in its zone

  // Activity and threats (all 0 by default: the evaluation skips them then).
  int tempo;  // the side to move

  int king_attack_minor;  // per square next to the enemy king a knight or bishop attacks

  int king_attack_rook;  // the same for a rook

  int king_attack_queen;  // the same for a queen

  int pawn_threat;  // a piece an enemy pawn attacks

  int minor_threat;  // a rook or queen an enemy knight or bishop attacks

  int hanging;  // a piece attacked and not defended

  int outpost;  // a knight or bishop on the enemy half, pawn-guarded, out of enemy pawns' reach

};
static_assert(sizeof(EvalTerms) == EVAL_TERM_COUNT * sizeof(int), "one int per term");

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
  EvalTerms terms;       // the rows person.w_*
  int use_qchecks;       // quiescence's first ply also tries quiet checks
  int use_see_prune;     // near the leaves, moves that lose material by exchange are skipped
  int use_pv_lmr;        // late quiet moves on the main line are reduced too, a ply less
  int use_cont_history;  // quiet moves also ordered by their record after the last two moves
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
// Counts the loads and resets of `person`, so that what is derived from it
// can tell when to derive it again.
extern unsigned PersonalityVersion;
extern const PersonalityParam phunk_list[PERSON_COUNT + 1];
extern const PersonalityParam phunk_extra[PERSON_EXTRA + 1];

// ---------------------------------------------------------------- functions

// Sets every parameter to its default.
void init_personality();
// Applies every line of `file` it understands; 1 if any line was
// understood, else 0. A null file is reported and gives 0.
int read_person(FILE *file);
// The row, specified or added, whose keyword is `keyword`; null for none.
const PersonalityParam *FindPersonalityRow(std::string_view keyword);
// Clamps *value into the row's range, reporting each reset.
void check_range(int *value, const PersonalityParam *row);
// Defaults, then the overrides of PERSON_FILE if it can be opened; false
// when it cannot.
bool LoadPersonalityFile();
// The field of `p` that a row of phunk_list selects; null for none.
int *PersonalityField(Personality *p, const PersonalityParam *row);
// Writes every parameter of `p`, the specified rows and then the added
// ones, one "value keyword" line per row in table order, to a temporary file that replaces `name` only once every write and
// the close succeeded. 1 on success; on failure 0, with any old file kept
// and no temporary left behind. Prints nothing.
int WritePersonalityFile(const char *name, const Personality &p);
