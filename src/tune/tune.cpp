// The tuner: quiet positions from games, a logistic fit of the engine's own
// evaluation to the games' results, and coordinate descent over the
// evaluation weights of the personality.
#include "tune/tune.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "board/bits.h"
#include "board/board.h"
#include "board/tables.h"
#include "book/pgn.h"
#include "eval/eval.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "pers/pers.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/search.h"
#include "search/worker.h"
#include "util/files.h"

TuneSettings TuneArgs = [] {
  TuneSettings s = {"", "", TUNE_PASSES, TUNE_POSITIONS, TUNE_SKIP_PLIES,
                    0,  TUNE_UNNAMED, TUNE_LAMBDA, TUNE_BATCH, ""};
  std::snprintf(s.out, sizeof s.out, "%s", TUNE_OUT_FILE);
  std::snprintf(s.weights, sizeof s.weights, "%s", TUNE_WEIGHTS_FILE);
  return s;
}();
volatile std::sig_atomic_t TuneInterrupted = 0;

// Every parameter the evaluation reads as a weight. Left out: the lazy
// cut-off switch and its margin (they decide how much of the evaluation
// runs, not what it scores; the tuner always evaluates in full) and the draw
// score (the value of a draw for the side to move at the root of a search,
// not a feature of the position). The four piece values also fill the
// search's capture-value table; that table is built from the personality
// file when the engine starts, so a tuned file is always read consistently.
const char *const TUNED_PARAMS[] = {
    "person.rook_score",     "person.knight_score",   "person.bishop_score",
    "person.queen_score",    "person.dangerous_pp",   "person.v_dangerous_pp",
    "person.unstoppable_pp", "person.king_safety",    nullptr,
};

const char *const TUNED_EXTRA_PARAMS[] = {"person.rook_mobility", "person.queen_mobility", nullptr};

std::vector<const PersonalityParam *> TunedRows(bool terms) {
  std::vector<const PersonalityParam *> rows;
  for (int i = 0; TUNED_PARAMS[i] != nullptr; ++i) {
    for (const PersonalityParam *row = phunk_list; row->name != nullptr; ++row) {
      if (strcmp(row->name, TUNED_PARAMS[i]) == 0) rows.push_back(row);
    }
  }
  if (!terms) return rows;
  for (const PersonalityParam *row = phunk_extra; row->name != nullptr; ++row) {
    bool listed = strncmp(row->name, "person.w_", 9) == 0;
    for (int i = 0; !listed && TUNED_EXTRA_PARAMS[i] != nullptr; ++i)
      listed = strcmp(row->name, TUNED_EXTRA_PARAMS[i]) == 0;
    if (listed) rows.push_back(row);
  }
  return rows;
}

namespace {

// Wide enough that the lazy evaluation never cuts.
constexpr int WIDE_WINDOW = 100000000;
constexpr int MAX_PACKED_MEN = 32;
// Golden-section bounds of the scale k and the search's final width.
constexpr double SCALE_LOW = 0.05, SCALE_HIGH = 4.0, SCALE_TOLERANCE = 1e-4;
// First step of a weight: this fraction of its range, at least 1.
constexpr int FIRST_STEP_DIVISOR = 20;
constexpr int PROGRESS_GAMES = 10000;
constexpr uint64_t SAMPLE_SEED = 0x9E3779B97F4A7C15ull;

struct Weight {
  const PersonalityParam *row;
  int *field;
  int step;
  int initial;
};

// The first interrupt lets the run finish its step and write what it has;
// a second one ends the program at once (the old file is still whole then).
void OnInterrupt(int) {
  TuneInterrupted = 1;
  std::signal(SIGINT, SIG_DFL);
}

// splitmix64: a fixed sequence, so a run over the same file keeps the same sample.
uint64_t NextRandom(uint64_t *state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Predicted score for White of a White's-view evaluation.
inline double Predict(double k, int score) {
  return 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0));
}

// The quiescence search is run as the engine's own search would run it at
// full skill, without the transposition table (whose entries would carry
// results from other positions); these settings are put back afterwards.
struct QuietSearch {
  int skill, depth, use_hash, store, store_all;
  QuietSearch()
      : skill(Skill), depth(MainWorker.Root.GlobalDepth), use_hash(person.use_hash), store(QStore),
        store_all(QStoreAll) {
    Skill = SKILL_FULL;
    MainWorker.Root.GlobalDepth = 0;
    person.use_hash = 0;
    QStore = QStoreAll = 0;
  }
  ~QuietSearch() {
    Skill = skill;
    MainWorker.Root.GlobalDepth = depth;
    person.use_hash = use_hash;
    QStore = store;
    QStoreAll = store_all;
  }
};

// Quiet: no capture sequence the quiescence search finds improves on the
// static score, so the material stays as it is.
bool IsQuiet(Board *b) {
  const int standing = Eval(MainWorker.eval, b, -WIDE_WINDOW, WIDE_WINDOW);
  return Quiesce(MainWorker, b, -INFINITY_SCORE, INFINITY_SCORE, 0, 0, 0) == standing;
}

uint8_t ResultLabel(int winner) {
  return winner == WHITE ? TUNE_WHITE_WINS : winner == BLACK ? TUNE_BLACK_WINS : TUNE_DRAW;
}

// Reservoir sampling: every usable position has the same chance to be kept.
void Keep(const PackedPosition &p, int limit, std::vector<PackedPosition> &out,
          TuneCounts *counts, uint64_t *random) {
  counts->usable++;
  if (static_cast<int64_t>(out.size()) < limit) {
    out.push_back(p);
    return;
  }
  const uint64_t slot = NextRandom(random) % static_cast<uint64_t>(counts->usable);
  if (slot < static_cast<uint64_t>(limit)) out[slot] = p;
}

void TakePositions(const std::vector<MOVE> &moves, int winner, int skip, int limit,
                   std::vector<PackedPosition> &out, TuneCounts *counts, uint64_t *random) {
  Board b;
  SetBoard(&b, START_FEN);
  const uint8_t result = ResultLabel(winner);
  const int plies = static_cast<int>(moves.size());
  for (int p = 0; p < plies; ++p) {
    if (p < skip) {
      counts->opening++;
    } else if (InCheck(&b, b.side)) {
      counts->in_check++;
    } else if (!IsQuiet(&b)) {
      counts->noisy++;
    } else {
      PackedPosition packed;
      if (PackPosition(&b, result, &packed)) Keep(packed, limit, out, counts, random);
    }
    DoMove(&b, moves[p]);
  }
}

// The weights of the tuned rows that the table knows, each with its first
// step.
std::vector<Weight> TunedWeights(bool terms) {
  std::vector<Weight> weights;
  for (const PersonalityParam *row : TunedRows(terms)) {
    int *field = PersonalityField(&person, row);
    if (field == nullptr) continue;
    const int step = (row->max - row->min) / FIRST_STEP_DIVISOR;
    weights.push_back({row, field, step > 0 ? step : 1, *field});
  }
  return weights;
}

// Tries the weight one step up and one step down and keeps walking the way
// that lowers the error; a step that helps in neither direction is halved.
bool ImproveWeight(Weight &w, const std::vector<PackedPosition> &positions, double k,
                   double *error) {
  bool improved = false;
  for (int direction : {1, -1}) {
    for (;;) {
      if (TuneInterrupted) return improved;
      const int old = *w.field;
      int value = old + direction * w.step;
      if (value > w.row->max) value = w.row->max;
      if (value < w.row->min) value = w.row->min;
      if (value == old) break;
      *w.field = value;
      const double e = TuneError(positions, k);
      if (e >= *error) {
        *w.field = old;
        break;
      }
      *error = e;
      improved = true;
    }
    if (improved) break;
  }
  if (!improved && w.step > 1) w.step /= 2;
  return improved;
}

bool AllStepsAreOne(const std::vector<Weight> &weights) {
  for (const Weight &w : weights) {
    if (w.step > 1) return false;
  }
  return true;
}

}  // namespace

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void ReportTuneCounts(const TuneCounts &c, bool labelled, double seconds) {
  if (labelled) {
    printf("Labelled positions read: %d (%d lines refused) in %.1f s\n", c.games, c.bad_games,
           seconds);
    printf("Positions left out: %lld in check, %lld not quiet\n",
           static_cast<long long>(c.in_check), static_cast<long long>(c.noisy));
  } else {
    printf("Games read: %d (%d refused) in %.1f s\n", c.games, c.bad_games, seconds);
    printf("Positions left out: %lld opening, %lld in check, %lld not quiet\n",
           static_cast<long long>(c.opening), static_cast<long long>(c.in_check),
           static_cast<long long>(c.noisy));
  }
  printf("Positions read: %lld quiet, %lld taken\n", static_cast<long long>(c.usable),
         static_cast<long long>(c.taken));
}

bool PackPosition(const Board *b, uint8_t result, PackedPosition *p) {
  memset(p, 0, sizeof *p);
  p->occupied = b->All;
  int n = 0;
  for (BITBOARD men = b->All; men; men &= men - 1, ++n) {
    if (n >= MAX_PACKED_MEN) return false;
    const int nibble = b->Squares[FirstPiece(men)] + 6;
    p->men[n >> 1] |= static_cast<uint8_t>(nibble << ((n & 1) * 4));
  }
  p->ep = static_cast<int8_t>(b->ep);
  p->side_castle = static_cast<uint8_t>(b->side | (b->castle << 1));
  p->result = result;
  return true;
}

void UnpackPosition(const PackedPosition &p, Board *b) {
  memset(b, 0, sizeof *b);
  SetStandardCastling(b);  // games of standard chess only
  BITBOARD *const white[KING] = {nullptr,          &b->WhitePawns,   &b->WhiteRooks,
                                 &b->WhiteKnights, &b->WhiteBishops, &b->WhiteQueens};
  BITBOARD *const black[KING] = {nullptr,          &b->BlackPawns,   &b->BlackRooks,
                                 &b->BlackKnights, &b->BlackBishops, &b->BlackQueens};
  int n = 0;
  for (BITBOARD men = p.occupied; men; men &= men - 1, ++n) {
    const int sq = FirstPiece(men);
    const int code = ((p.men[n >> 1] >> ((n & 1) * 4)) & 15) - 6;
    const BITBOARD bit = BITBOARD{1} << sq;
    b->Squares[sq] = static_cast<int8_t>(code);
    b->R90 |= BITBOARD{1} << RotateL90[sq];
    b->R45 |= BITBOARD{1} << InvRotateR45[sq];
    b->L45 |= BITBOARD{1} << InvRotateL45[sq];
    if (code > 0) {
      b->WhitePieces |= bit;
      if (code == KING) b->WhiteKingSquare = sq;
      else {
        *white[code] |= bit;
        b->WhiteMaterial += PieceValue[code];
      }
    } else if (code < 0) {
      b->BlackPieces |= bit;
      if (code == -KING) b->BlackKingSquare = sq;
      else {
        *black[-code] |= bit;
        b->BlackMaterial += PieceValue[-code];
      }
    }
  }
  b->All = p.occupied;
  b->ep = p.ep;
  b->side = p.side_castle & 1;
  b->castle = p.side_castle >> 1;
}

bool ReadTunePositions(const char *pgn, int skip, int limit, std::vector<PackedPosition> &out,
                       TuneCounts *counts) {
  out.clear();
  *counts = TuneCounts{};
  FILE *f = OpenReportedFile(pgn, PGN_FILE_MAX, "r");
  if (!f) return false;

  const QuietSearch quiet;
  uint64_t random = SAMPLE_SEED;
  std::vector<MOVE> moves;
  int winner = 2, rating = 0;
  while (!TuneInterrupted) {
    const long before = ftell(f);
    if (!ImportPGNGame(f, moves, &winner, &rating)) {
      // The reader leaves a refused game part-read; the next call finds
      // the following game's move text.
      if (feof(f) || ftell(f) == before) break;
      counts->bad_games++;
      continue;
    }
    counts->games++;
    TakePositions(moves, winner, skip, limit, out, counts, &random);
    if (counts->games % PROGRESS_GAMES == 0)
      printf("Games read: %d, positions: %lld\n", counts->games,
             static_cast<long long>(counts->usable));
  }
  fclose(f);
  counts->taken = static_cast<int64_t>(out.size());
  return true;
}

// The evaluation keeps nothing between calls (no pawn or evaluation cache),
// so each call sees the weights in force at that moment.
double TuneError(const std::vector<PackedPosition> &positions, double k) {
  if (positions.empty()) return 0.0;
  UseEvalTerms();  // the weights were just written into `person`
  Board b;
  double sum = 0.0;
  for (const PackedPosition &p : positions) {
    UnpackPosition(p, &b);
    const double miss = p.result * 0.5 - Predict(k, EvalMain(GameEval, &b, -WIDE_WINDOW, WIDE_WINDOW));
    sum += miss * miss;
  }
  return sum / static_cast<double>(positions.size());
}

double FitScale(const std::vector<PackedPosition> &positions) {
  // The scores do not depend on k: evaluate once, then search k on them.
  std::vector<int> scores(positions.size());
  UseEvalTerms();
  Board b;
  for (size_t i = 0; i < positions.size(); ++i) {
    UnpackPosition(positions[i], &b);
    scores[i] = EvalMain(GameEval, &b, -WIDE_WINDOW, WIDE_WINDOW);
  }
  auto error = [&](double k) {
    double sum = 0.0;
    for (size_t i = 0; i < scores.size(); ++i) {
      const double miss = positions[i].result * 0.5 - Predict(k, scores[i]);
      sum += miss * miss;
    }
    return sum;
  };
  // Golden-section search: the error is smooth and has one minimum in k.
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  double lo = SCALE_LOW, hi = SCALE_HIGH;
  double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
  double e1 = error(x1), e2 = error(x2);
  while (hi - lo > SCALE_TOLERANCE) {
    if (e1 <= e2) {
      hi = x2;
      x2 = x1;
      e2 = e1;
      x1 = hi - ratio * (hi - lo);
      e1 = error(x1);
    } else {
      lo = x1;
      x1 = x2;
      e1 = e2;
      x2 = lo + ratio * (hi - lo);
      e2 = error(x2);
    }
  }
  return (lo + hi) / 2.0;
}

int RunDescentTuner(const TuneSettings &s) {
  const TuneSession session = BeginTuning();
  const auto began = std::chrono::steady_clock::now();
  bool write = false;

  printf("Tuning from %s\n", s.pgn);
  std::vector<PackedPosition> positions;
  TuneCounts c;
  if (!ReadTunePositions(s.pgn, s.skip, s.positions > 0 ? s.positions : 0, positions, &c)) {
    printf("Can't Open File %s! Nothing written.\n", s.pgn);
  } else if (TuneInterrupted) {
    printf("Interrupted while reading the games. Nothing written.\n");
  } else if (positions.empty()) {
    printf("No usable positions in %s (%d games read, %d refused). Nothing written.\n", s.pgn,
           c.games, c.bad_games);
  } else {
    ReportTuneCounts(c, false, Seconds(began));

    const double k = FitScale(positions);
    printf("Scaling constant K: %.4f\n", k);
    std::vector<Weight> weights = TunedWeights(s.terms != 0);
    const double before = TuneError(positions, k);
    double error = before;
    printf("Error before: %.7f\n", before);
    const auto tuning = std::chrono::steady_clock::now();
    int pass = 0;
    while (pass < s.passes && !TuneInterrupted) {
      ++pass;
      bool improved = false;
      for (Weight &w : weights) improved = ImproveWeight(w, positions, k, &error) || improved;
      printf("Pass %d: error %.7f (%.1f s)\n", pass, error, Seconds(tuning));
      if (!improved && AllStepsAreOne(weights)) break;
    }
    if (TuneInterrupted) printf("Interrupted: writing the best weights found so far.\n");
    printf("Error after: %.7f (%d passes, %.1f s)\n", error, pass, Seconds(tuning));
    for (const Weight &w : weights) printf("%s %d -> %d\n", w.row->name, w.initial, *w.field);
    write = true;
  }
  return EndTuning(session, s, write);
}

TuneSession BeginTuning() {
  TuneSession t{person, Skill, std::signal(SIGINT, OnInterrupt), PhaseFileWeights, ""};
  std::memcpy(t.phase_file, PHASE_FILE, sizeof t.phase_file);
  Skill = SKILL_FULL;
  // The fit measures the hand-written evaluation, whatever plays.
  if (person.use_network) {
    person.use_network = 0;
    UseEvalTerms();
  }
  return t;
}

int EndTuning(const TuneSession &t, const TuneSettings &s, bool write) {
  int written = 0;
  if (write) {
    // What the run switched off for itself is no result of it.
    Personality tuned = person;
    tuned.use_network = t.start.use_network;
    person = t.start;
    written = WritePersonalityFile(s.out, tuned);
    if (written) printf("Personality written to %s\n", s.out);
    else printf("Error writing personality file %s! Nothing written.\n", s.out);
  }
  person = t.start;
  PhaseFileWeights = t.phase_weights;
  std::memcpy(PHASE_FILE, t.phase_file, sizeof PHASE_FILE);
  ++PersonalityVersion;
  Skill = t.skill;
  UseEvalTerms();
  std::signal(SIGINT, t.previous == SIG_ERR ? SIG_DFL : t.previous);
  TuneInterrupted = 0;
  return written;
}

bool QuietForTuning(Board *b) {
  const QuietSearch quiet;
  return !InCheck(b, b->side) && IsQuiet(b);
}

uint64_t TuneRandom(uint64_t *state) { return NextRandom(state); }

double TunePredict(double k, double score) {
  return 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0));
}
