// The tuner's second method: the coefficients of every weight in every
// position, measured once, then all weights fitted together.
#include "tune/fit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <numeric>
#include <string>
#include <utility>

#include "board/board.h"
#include "eval/eval.h"
#include "pers/weights.h"
#include "moves/checks.h"
#include "moves/position.h"
#include "util/files.h"

namespace {

// Wide enough that the lazy evaluation never cuts: every term is measured.
constexpr int WIDE_WINDOW = 100000000;
// Curvature of a score (its two differences apart) that the integer
// halving inside some terms can explain; more is a term that is not linear.
constexpr int ROUNDING_SLACK = 3;
// The decay rates of the running means of the gradient and of its square, and the term that keeps
// the division in AdamEpoch defined while a weight's mean square is still zero.
constexpr double ADAM_BETA1 = 0.9, ADAM_BETA2 = 0.999, ADAM_EPSILON = 1e-8;
// Both generators start from constants, so the shuffles and the sampling begin from the same state
// in every run.
constexpr uint64_t SHUFFLE_SEED = 0x2545F4914F6CDD1Dull;
constexpr uint64_t SAMPLE_SEED = 0x9E3779B97F4A7C15ull;
constexpr int LABELLED_LINE_SIZE = 4096;
constexpr int PROGRESS_LINES = 1000000;

// The score under the weights in force at the moment of the call. The board is rebuilt from the
// packed form each time, so nothing done to it carries over to the next evaluation.
int Evaluate(const PackedPosition &p) {
  Board b;
  UnpackPosition(p, &b);
  return EvalMain(GameEval, &b, -WIDE_WINDOW, WIDE_WINDOW);
}

// The weight's new value in force: person.w_* rows reach the evaluation
// through UseEvalTerms, which also forgets pawn scores made with the old one.
void SetWeight(FitWeight &w, int value) {
  *w.field = value;
  UseEvalTerms();
}

// Mean squared error of the real evaluation (not the linear model).
double EvalError(const std::vector<PackedPosition> &positions, const std::vector<float> &labels,
                 double k) {
  // An empty set gives zero rather than a division by zero.
  if (positions.empty()) return 0.0;
  UseEvalTerms();
  double sum = 0.0;
  for (size_t i = 0; i < positions.size(); ++i) {
    // Labels and predictions are both expected results on a 0 to 1 scale, so a miss is a share of
    // a point and not a score.
    const double miss = labels[i] - TunePredict(k, Evaluate(positions[i]));
    sum += miss * miss;
  }
  return sum / static_cast<double>(positions.size());
}

// The coefficients of positions from .. to - 1 (absolute numbers), weight
// by weight over all of them (not position by position), so that the pawn
// scores cached with one set of weights serve every position; and each
// weight's count of positions below `checked` where it is not linear.
struct Measured {
  std::vector<int> base;  // evaluations at the weights in force
  // For each weight, pairs of absolute position number and score change per unit of weight. Only
  // positions that reacted to the step are stored, in ascending order.
  std::vector<std::vector<std::pair<uint32_t, float>>> columns;
  std::vector<int64_t> nonlinear;
};

// Runs one pass over the range at the base weights, then one per weight with that weight alone
// raised by FIT_STEP. The score change divided by the step is the coefficient. Each weight is put
// back before the next is moved, so every difference is taken against the same base.
void Measure(const std::vector<PackedPosition> &positions, size_t from, size_t to, size_t checked,
             std::vector<FitWeight> &weights, Measured *m) {
  m->base.resize(to - from);
  for (size_t i = from; i < to; ++i) m->base[i - from] = Evaluate(positions[i]);
  m->columns.assign(weights.size(), {});
  m->nonlinear.assign(weights.size(), 0);
  // How many of this range's positions also get the linearity test. With checked at 80, the range
  // 50 to 100 tests its first 30, while a range starting at 80 or later tests none.
  const size_t checks = checked > from ? std::min(checked, to) - from : 0;
  std::vector<int> up(checks);
  for (size_t k = 0; k < weights.size(); ++k) {
    FitWeight &w = weights[k];
    const int initial = *w.field;
    SetWeight(w, initial + FIT_STEP);
    for (size_t i = from; i < to; ++i) {
      const int e = Evaluate(positions[i]);
      const int base = m->base[i - from];
      // Kept for the curvature test below, which needs the raised and the lowered score of the
      // same position.
      if (i - from < checks) up[i - from] = e;
      // Most of the saving comes from here: a position the weight does not touch leaves no entry
      // and counts as a coefficient of zero.
      if (e != base)
        m->columns[k].push_back({static_cast<uint32_t>(i),
                                 static_cast<float>(e - base) / static_cast<float>(FIT_STEP)});
    }
    // The other side of the base value: a straight line has no curvature.
    SetWeight(w, initial - FIT_STEP);
    for (size_t j = 0; j < checks; ++j) {
      const int e = Evaluate(positions[from + j]);
      // With base 100, up 108 and down 93 the sum is 108 + 93 - 200 = 1, which rounding can
      // explain. With down at 100 it is 8, and the position counts against the weight.
      if (std::abs(up[j] + e - 2 * m->base[j]) > ROUNDING_SLACK) m->nonlinear[k]++;
    }
    SetWeight(w, initial);
  }
}

// A count of zero succeeds without a call, because data() of an empty vector may be null.
template <typename T>
bool Put(FILE *f, const T *data, size_t count) {
  return count == 0 || fwrite(data, sizeof(T), count, f) == count;
}

template <typename T>
bool Get(FILE *f, T *data, size_t count) {
  return count == 0 || fread(data, sizeof(T), count, f) == count;
}

// Writes raw memory: base scores, nonlinear counts, then each column behind its length.
// ReadMeasured must take them in the same order. The format suits only a reader with the same type
// layouts, which a forked copy of this process has.
bool WriteMeasured(const Measured &m, FILE *f) {
  bool ok = Put(f, m.base.data(), m.base.size()) &&
            Put(f, m.nonlinear.data(), m.nonlinear.size());
  for (const auto &column : m.columns) {
    const uint64_t size = column.size();
    ok = ok && Put(f, &size, 1) && Put(f, column.data(), column.size());
  }
  return ok;
}

// The caller supplies the range and the number of weights, as the stream holds no shape except the
// column lengths. On false, *m may be partly filled and must be discarded.
bool ReadMeasured(FILE *f, size_t from, size_t to, size_t weights, Measured *m) {
  m->base.resize(to - from);
  m->nonlinear.resize(weights);
  m->columns.assign(weights, {});
  bool ok = Get(f, m->base.data(), m->base.size()) && Get(f, m->nonlinear.data(), weights);
  for (auto &column : m->columns) {
    uint64_t size = 0;
    // A column has at most one entry per position of the range, so a longer length is refused
    // before it is used to resize the column.
    ok = ok && Get(f, &size, 1) && size <= (to - from);
    if (!ok) break;
    column.resize(size);
    ok = Get(f, column.data(), size);
  }
  return ok;
}

// A result as the labelled file writes it: 1, 0.5 or 0 for White.
bool ReadResult(const char *text, uint8_t *label) {
  char *end = nullptr;
  const double r = strtod(text, &end);
  // strtod leaves end at the start when it finds no number, which separates an empty field from a
  // real 0.
  if (end == text) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0' && *end != '|') return false;
  // Exact comparison works because 1, 0.5 and 0 have exact binary forms. Other numbers are
  // refused, and the label is then left untouched.
  if (r == 1.0) *label = TUNE_WHITE_WINS;
  else if (r == 0.5) *label = TUNE_DRAW;
  else if (r == 0.0) *label = TUNE_BLACK_WINS;
  else return false;
  return true;
}

// Accepts one whole number with nothing but blanks or a line end after it, so a further bar or a
// word refuses the line. The range is tested on the long, before the cast to int.
bool ReadScore(const char *text, int *score) {
  char *end = nullptr;
  const long v = strtol(text, &end, 10);
  if (end == text || v < -INFINITY_SCORE || v > INFINITY_SCORE) return false;
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
  if (*end != '\0') return false;
  *score = static_cast<int>(v);
  return true;
}

}  // namespace

// Each entry points straight into the global person, so writing through field changes the live
// weights. The value found now is kept as initial, and rows without a field are passed over.
std::vector<FitWeight> FitWeights() {
  std::vector<FitWeight> weights;
  for (const PersonalityParam *row : TunedRows(true)) {
    int *field = PersonalityField(&person, row);
    if (field != nullptr) weights.push_back({row, field, *field, 0, true});
  }
  return weights;
}

// The entries point into *w, which must therefore outlive them. Their order is fixed: opening
// terms, endgame terms, opening tables, endgame tables. BuildPhaseLinearSet numbers its weights
// the same way, so the two must change together.
std::vector<FitWeight> PhaseFitWeights(PhaseWeights *w) {
  // Rows for the fitter's ranges and reports, named "term.opening",
  // "pst.knight.endgame.e4" and so on; made once.
  static std::vector<std::string> names;
  static std::vector<PersonalityParam> rows;
  if (rows.empty()) {
    static const char *const kHalves[2] = {"opening", "endgame"};
    for (int half = 0; half < 2; ++half) {
      for (int i = 0; i < PHASE_TERM_COUNT; ++i) {
        names.push_back(std::string(PHASE_ROWS[i].name) + "." + kHalves[half]);
        rows.push_back({nullptr, 0, 0, PhaseRow(i).min, PhaseRow(i).max});
      }
    }
    for (int half = 0; half < 2; ++half) {
      for (int p = 0; p < PST_PIECES; ++p) {
        for (int sq = 0; sq < 64; ++sq) {
          // Square 0 is a8 and the numbers run along the ranks: 36 gives file 36 % 8 = 4, so e,
          // and rank 8 - 36 / 8 = 4, so e4.
          const char square[3] = {static_cast<char>('a' + sq % 8), static_cast<char>('8' - sq / 8), 0};
          names.push_back(std::string("pst.") + PST_PIECE_NAMES[p] + "." + kHalves[half] + "." + square);
          rows.push_back({nullptr, 0, 0, PST_MIN, PST_MAX});
        }
      }
    }
    // The name pointers are set only once all names exist. Growing the vector moves its strings,
    // which could leave an earlier c_str() pointing at freed memory.
    for (size_t k = 0; k < rows.size(); ++k) rows[k].name = names[k].c_str();
  }
  std::vector<FitWeight> weights;
  for (int half = 0; half < 2; ++half) {
    for (int i = 0; i < PHASE_TERM_COUNT; ++i) {
      PhaseScore &v = PhaseTerm(w->terms, i);
      int *field = half ? &v.eg : &v.mg;
      // The current length of weights is the number of the next row, so these loops must visit
      // terms and squares in the same order as those that built the rows.
      weights.push_back({&rows[weights.size()], field, *field, 0, true});
    }
  }
  for (int half = 0; half < 2; ++half) {
    for (int p = 0; p < PST_PIECES; ++p) {
      for (int sq = 0; sq < 64; ++sq) {
        int *field = half ? &w->pst[p][sq].eg : &w->pst[p][sq].mg;
        weights.push_back({&rows[weights.size()], field, *field, 0, true});
      }
    }
  }
  return weights;
}

// Gets the coefficients from one traced evaluation per position, with no weight ever moved. The
// result is stored by rows: the entries of position i lie in weight and coef from start[i] up to
// start[i + 1].
void BuildPhaseLinearSet(const std::vector<PackedPosition> &positions,
                         const std::vector<float> &labels, LinearSet *set) {
  const int skill = Skill;
  // The coefficients are taken at full skill, whatever the setting. The old value comes back at
  // the end, again followed by UseEvalTerms.
  Skill = SKILL_FULL;
  UseEvalTerms();
  const size_t n = positions.size();
  constexpr int TABLES = 2 * PHASE_TERM_COUNT;  // the first table weight
  set->checked = 0;
  set->start.assign(n + 1, 0);
  set->weight.clear();
  set->coef.clear();
  set->constant.assign(n, 0.0f);
  TracedEval t;
  for (size_t i = 0; i < n; ++i) {
    Board b;
    UnpackPosition(positions[i], &b);
    TraceEval(GameEval, &b, &t);
    // The two shares add up to 1. A phase of half PHASE_MAX gives 0.5 each, so a term with
    // coefficient 2 adds 1 to its opening weight and 1 to its endgame weight.
    const float opening = static_cast<float>(t.phase) / PHASE_MAX;
    const float endgame = 1.0f - opening;
    auto add = [set](int weight, float coef) {
      if (coef == 0.0f) return;
      // Weight numbers are stored in 16 bits to keep the entries small, so the number of weights
      // must stay within 65536.
      set->weight.push_back(static_cast<uint16_t>(weight));
      set->coef.push_back(coef);
    };
    for (int q = 0; q < PHASE_TERM_COUNT; ++q) {
      if (t.form.c[q] == 0.0f) continue;
      add(q, t.form.c[q] * opening);
      add(PHASE_TERM_COUNT + q, t.form.c[q] * endgame);
    }
    // A White man and a Black one on mirrored squares share a table value.
    for (int m = 0; m < t.men; ++m) {
      int men = t.pst_sign[m];
      bool seen = false;
      // An earlier man with the same index has already counted this one, and a second entry would
      // count it twice.
      for (int k = 0; k < m; ++k) seen = seen || t.pst_index[k] == t.pst_index[m];
      if (seen) continue;
      // Adds up the signs of all later men on the same table value. Signs of +1 and -1 give 0, and
      // add then stores nothing, as the two cancel whatever the value is.
      for (int k = m + 1; k < t.men; ++k)
        if (t.pst_index[k] == t.pst_index[m]) men += t.pst_sign[k];
      add(TABLES + t.pst_index[m], static_cast<float>(men) * opening);
      add(TABLES + PST_SIZE + t.pst_index[m], static_cast<float>(men) * endgame);
    }
    set->constant[i] = t.form.constant;
    set->start[i + 1] = set->weight.size();
  }
  set->label = labels;
  Skill = skill;
  UseEvalTerms();
}

// Finds the coefficients by moving each weight and evaluating again, then turns the per-weight
// columns into per-position rows. It also decides which weights are linear enough to be fitted.
// The weights in force and Skill are back at their old values on return.
void BuildLinearSet(const std::vector<PackedPosition> &positions, const std::vector<float> &labels,
                    std::vector<FitWeight> &weights, LinearSet *set) {
  const int skill = Skill;
  Skill = SKILL_FULL;
  UseEvalTerms();
  const size_t n = positions.size();
  const size_t checked = std::min(n, static_cast<size_t>(FIT_CHECK_POSITIONS));

  // The second half is measured by a second process, which hands its
  // results back through a temporary file; without one, this process
  // measures it too.
  const size_t half = n / 2;
  Measured mine, theirs;
  FILE *handover = n >= 2 ? tmpfile() : nullptr;
  // Empties the output buffer before the fork, so that the child does not inherit text it could
  // print a second time.
  fflush(stdout);
  const pid_t pid = handover ? fork() : -1;
  if (pid == 0) {
    // The child moves weights in its own copy of the memory, so the parent's measurements are not
    // disturbed. Only the file and the exit status come back.
    Measure(positions, half, n, checked, weights, &mine);
    // _exit leaves out the exit handlers and buffers inherited from the parent. It does not flush
    // handover either, hence the explicit fflush, whose success is part of the status.
    _exit(WriteMeasured(mine, handover) && fflush(handover) == 0 ? 0 : 1);
  }
  // Without a child, because of a missing file or a failed fork, this covers all n positions and
  // theirs stays empty.
  Measure(positions, 0, pid > 0 ? half : n, checked, weights, &mine);
  if (pid > 0) {
    int status = 0;
    // The order matters: the file is complete only after the child has ended. The two processes
    // share one file offset, which the child left at the end, so it must be rewound before
    // reading.
    const bool done = waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                      WEXITSTATUS(status) == 0 && fseek(handover, 0, SEEK_SET) == 0 &&
                      ReadMeasured(handover, half, n, weights.size(), &theirs);
    // A partial read is thrown away whole and the half measured again here, so a failed child
    // costs time but no positions.
    if (!done) {
      theirs = Measured{};
      Measure(positions, half, n, checked, weights, &theirs);
    }
  }
  if (handover) fclose(handover);
  Skill = skill;
  UseEvalTerms();

  std::vector<int> base = std::move(mine.base);
  // The first half goes first, so that index i is again the absolute position number the columns
  // use.
  base.insert(base.end(), theirs.base.begin(), theirs.base.end());
  std::vector<std::vector<std::pair<uint32_t, float>>> columns = std::move(mine.columns);
  for (size_t k = 0; k < weights.size(); ++k) {
    FitWeight &w = weights[k];
    if (!theirs.columns.empty()) {
      columns[k].insert(columns[k].end(), theirs.columns[k].begin(), theirs.columns[k].end());
      // Swapping with an empty vector gives the memory back at once. clear() would keep it while
      // the rows are being built.
      std::vector<std::pair<uint32_t, float>>().swap(theirs.columns[k]);
    }
    w.nonlinear = mine.nonlinear[k] + (theirs.nonlinear.empty() ? 0 : theirs.nonlinear[k]);
    // Both halves' counts are set against all checked positions, since the checked range may reach
    // into the second half.
    w.fitted = checked == 0 ||
               static_cast<double>(w.nonlinear) <= FIT_MAX_NONLINEAR * static_cast<double>(checked);
  }

  // Columns to rows.
  set->checked = static_cast<int64_t>(checked);
  set->start.assign(n + 1, 0);
  for (const auto &column : columns) {
    // Counting into slot i + 1 lets the running sum turn counts into starts: rows of 2, 0 and 3
    // entries give 0, 2, 0, 3 and then 0, 2, 2, 5.
    for (const auto &[i, c] : column) set->start[i + 1]++;
  }
  std::partial_sum(set->start.begin(), set->start.end(), set->start.begin());
  const uint64_t entries = set->start[n];
  set->weight.assign(entries, 0);
  set->coef.assign(entries, 0.0f);
  // The next free slot of each row. It is a copy, because start itself must keep the row limits.
  std::vector<uint64_t> next(set->start.begin(), set->start.end() - 1);
  for (size_t k = 0; k < columns.size(); ++k) {
    for (const auto &[i, c] : columns[k]) {
      set->weight[next[i]] = static_cast<uint16_t>(k);
      set->coef[next[i]++] = c;
    }
    std::vector<std::pair<uint32_t, float>>().swap(columns[k]);
  }
  // What the weights do not explain is the constant.
  set->constant.resize(n);
  for (size_t i = 0; i < n; ++i) {
    double s = base[i];
    // Makes the model equal the real evaluation at the starting weights, up to float rounding. A
    // base of 50 with coefficient 2 on a weight of 10 leaves a constant of 30.
    for (uint64_t e = set->start[i]; e < set->start[i + 1]; ++e)
      s -= set->coef[e] * weights[set->weight[e]].initial;
    set->constant[i] = static_cast<float>(s);
  }
  set->label = labels;
}

// Clears fitted for the men's values, recognised by the start of their row names, and for weights
// with too few entries. Held weights still count in the scores at their starting value. The return
// value leaves out the men and weights already held.
int HoldUnlearnable(const LinearSet &set, std::vector<FitWeight> &weights) {
  static const char *const kMen[] = {"pawn_score.", "knight_score.", "bishop_score.",
                                     "rook_score.", "queen_score."};
  std::vector<int64_t> seen(weights.size(), 0);
  for (const uint16_t q : set.weight) seen[q]++;
  // At least 1, so that a weight no position uses is held even in a small set.
  const int64_t rare = std::max<int64_t>(static_cast<int64_t>(set.constant.size()) / FIT_RARE_SHARE, 1);
  int rarely_seen = 0;
  for (size_t q = 0; q < weights.size(); ++q) {
    bool man = false;
    for (const char *m : kMen) man = man || strncmp(weights[q].row->name, m, strlen(m)) == 0;
    if (!man && seen[q] < rare && weights[q].fitted) ++rarely_seen;
    if (man || seen[q] < rare) weights[q].fitted = false;
  }
  return rarely_seen;
}

double LinearScore(const LinearSet &set, size_t i, const std::vector<double> &w) {
  double s = set.constant[i];
  for (uint64_t e = set.start[i]; e < set.start[i + 1]; ++e) s += set.coef[e] * w[set.weight[e]];
  return s;
}

// The model's counterpart of EvalError. It takes fractional weights and evaluates no board, which
// makes it cheap enough to run after each epoch.
double LinearError(const LinearSet &set, const std::vector<double> &w, double k) {
  const size_t n = set.constant.size();
  if (n == 0) return 0.0;
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double miss = set.label[i] - TunePredict(k, LinearScore(set, i, w));
    sum += miss * miss;
  }
  return sum / static_cast<double>(n);
}

// Goes once through all positions in a new random order, with one Adam step per batch. The caller
// keeps w, m, v and t between epochs; resetting one of the last three alone would upset the bias
// correction.
void AdamEpoch(const LinearSet &set, const std::vector<FitWeight> &weights, double k, double rate,
               int batch, uint64_t *random, std::vector<double> &w, std::vector<double> &m,
               std::vector<double> &v, int64_t *t) {
  const size_t n = set.constant.size();
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // A Fisher-Yates shuffle: the last open slot is swapped with one at or below it, then closed.
  for (size_t i = n; i > 1; --i) std::swap(order[i - 1], order[TuneRandom(random) % i]);
  // d sigmoid / d score = p (1 - p) k ln10 / 400.
  const double slope = k * std::log(10.0) / 400.0;
  // A batch of zero or less means one step over the whole set.
  const size_t step = batch > 0 ? static_cast<size_t>(batch) : n;
  std::vector<double> grad(w.size());
  for (size_t from = 0; from < n; from += step) {
    const size_t to = std::min(n, from + step);
    std::fill(grad.begin(), grad.end(), 0.0);
    for (size_t j = from; j < to; ++j) {
      const size_t i = order[j];
      const double p = TunePredict(k, LinearScore(set, i, w));
      // The chain rule for the squared miss. With p = 0.5 and a label of 1 this is 2 * -0.5 * 0.25
      // * slope, which is negative, so the step below raises weights with a positive coefficient.
      const double g = 2.0 * (p - set.label[i]) * p * (1.0 - p) * slope;
      for (uint64_t e = set.start[i]; e < set.start[i + 1]; ++e) grad[set.weight[e]] += g * set.coef[e];
    }
    ++*t;
    // Divides by the true size of the batch, as the last one may be shorter.
    const double scale = 1.0 / static_cast<double>(to - from);
    // Both means start at zero and are too small at first. At step 1, m is 0.1 g and c1 is 0.1, so
    // the quotient is g again.
    const double c1 = 1.0 - std::pow(ADAM_BETA1, static_cast<double>(*t));
    const double c2 = 1.0 - std::pow(ADAM_BETA2, static_cast<double>(*t));
    for (size_t q = 0; q < w.size(); ++q) {
      if (!weights[q].fitted) continue;
      const double g = grad[q] * scale;
      m[q] = ADAM_BETA1 * m[q] + (1.0 - ADAM_BETA1) * g;
      v[q] = ADAM_BETA2 * v[q] + (1.0 - ADAM_BETA2) * g * g;
      w[q] -= rate * (m[q] / c1) / (std::sqrt(v[q] / c2) + ADAM_EPSILON);
      w[q] = std::clamp(w[q], static_cast<double>(weights[q].row->min),
                        static_cast<double>(weights[q].row->max));
    }
  }
}

// The first line that is not blank decides: it must hold a bar and not open with '[', as a PGN tag
// does. A file that cannot be opened counts as not labelled, and the reader that follows reports
// it.
bool IsLabelledFile(const char *name) {
  std::string why;
  FILE *f = OpenBoundedFile(name, POSITIONS_TEXT_MAX, "r", &why);
  if (!f) return false;
  char line[LABELLED_LINE_SIZE];
  bool labelled = false;
  while (fgets(line, sizeof line, f)) {
    const char *p = line;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (*p == '\0') continue;
    labelled = *p != '[' && strchr(p, '|') != nullptr;
    break;
  }
  fclose(f);
  return labelled;
}

// Reads lines of position, result and score separated by bars. Once limit positions are held,
// later ones replace random earlier ones, so the sample spans the whole file. An interruption also
// returns true, so the caller must test TuneInterrupted.
bool ReadLabelledPositions(const char *name, int limit, std::vector<PackedPosition> &out,
                           std::vector<int> &scores, TuneCounts *counts) {
  out.clear();
  scores.clear();
  *counts = TuneCounts{};
  FILE *f = OpenReportedFile(name, POSITIONS_TEXT_MAX, "r");
  if (!f) return false;
  uint64_t random = SAMPLE_SEED;
  char line[LABELLED_LINE_SIZE];
  int64_t lines = 0;
  while (!TuneInterrupted && fgets(line, sizeof line, f)) {
    // The rest of an overlong line is refused as a line of its own.
    if (++lines % PROGRESS_LINES == 0)
      printf("Lines read: %lld, positions: %lld\n", static_cast<long long>(lines),
             static_cast<long long>(counts->usable));
    char *bar1 = strchr(line, '|');
    char *bar2 = bar1 ? strchr(bar1 + 1, '|') : nullptr;
    uint8_t result = 0;
    int score = 0;
    if (!bar2 || !ReadResult(bar1 + 1, &result) || !ReadScore(bar2 + 1, &score)) {
      const char *p = line;
      while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
      // Blank lines are skipped without being counted as bad.
      if (*p) counts->bad_games++;
      continue;
    }
    *bar1 = '\0';
    // Sets up Current_Board, so the board that was there before is lost. Text before the first bar
    // is all it sees.
    if (SetUpPosition(line) != nullptr) {
      counts->bad_games++;
      continue;
    }
    counts->games++;
    Board b = Current_Board;
    if (InCheck(&b, b.side)) {
      counts->in_check++;
      continue;
    }
    if (!QuietForTuning(&b)) {
      counts->noisy++;
      continue;
    }
    PackedPosition packed;
    if (!PackPosition(&b, result, &packed)) continue;
    counts->usable++;
    if (static_cast<int64_t>(out.size()) < limit) {
      out.push_back(packed);
      scores.push_back(score);
      continue;
    }
    // usable already includes this position. With a limit of 2, the fifth usable one draws a slot
    // from 0 to 4 and is kept for 0 or 1, a chance of 2 in 5, which leaves all five equally likely
    // to be in the sample.
    const uint64_t slot = TuneRandom(&random) % static_cast<uint64_t>(counts->usable);
    if (slot < static_cast<uint64_t>(limit)) {
      out[slot] = packed;
      // Scores and positions share their index, so both must be replaced together.
      scores[slot] = score;
    }
  }
  fclose(f);
  counts->taken = static_cast<int64_t>(out.size());
  return true;
}

// Reads positions, fits K, builds the linear set, runs the epochs, then rounds and stores the
// weights. Every path, including the failures, ends in EndTuning, and write tells it whether there
// is a result to keep.
int RunFitTuner(const TuneSettings &s) {
  const TuneSession session = BeginTuning();
  const auto began = std::chrono::steady_clock::now();
  bool write = false;

  printf("Tuning all weights at once from %s\n", s.pgn);
  std::vector<PackedPosition> positions;
  std::vector<int> scores;
  TuneCounts c;
  const bool labelled = IsLabelledFile(s.pgn);
  const int limit = s.positions > 0 ? s.positions : 0;
  const bool read = labelled ? ReadLabelledPositions(s.pgn, limit, positions, scores, &c)
                             : ReadTunePositions(s.pgn, s.skip, limit, positions, &c);
  if (!read) {
    printf("Can't Open File %s! Nothing written.\n", s.pgn);
  } else if (TuneInterrupted) {
    printf("Interrupted while reading the positions. Nothing written.\n");
  } else if (positions.empty()) {
    printf("No usable positions in %s. Nothing written.\n", s.pgn);
  } else {
    ReportTuneCounts(c, labelled, Seconds(began));

    const double k = FitScale(positions);
    printf("Scaling constant K: %.4f\n", k);
    // A labelled position's label blends its game's result with its own
    // search's score, read as an expected result on the same curve.
    std::vector<float> labels(positions.size());
    const double lambda = s.lambda / 100.0;
    for (size_t i = 0; i < positions.size(); ++i) {
      // Stored results count half points, 0 to 2. With lambda 70, a win whose score predicts 0.6
      // gets the label 0.7 * 1 + 0.3 * 0.6 = 0.88.
      const double result = positions[i].result * 0.5;
      labels[i] = static_cast<float>(
          labelled ? lambda * result + (1.0 - lambda) * TunePredict(k, scores[i]) : result);
    }
    if (labelled) printf("Labels: %d%% result, %d%% search score\n", s.lambda, 100 - s.lambda);

    // The tapered weights in force are the starting point; the fit moves a
    // copy, put in force for the real evaluation's error at the end.
    const bool tapered = PERSON_ON(use_phase);
    UseEvalTerms();
    PhaseWeights fit_weights = PhaseInForce;
    std::vector<FitWeight> weights = tapered ? PhaseFitWeights(&fit_weights) : FitWeights();
    const auto measuring = std::chrono::steady_clock::now();
    LinearSet set;
    if (tapered) {
      BuildPhaseLinearSet(positions, labels, &set);
      printf("Held at their start: the men's values, and %d weights met in fewer than 1 position in %d\n",
             HoldUnlearnable(set, weights), FIT_RARE_SHARE);
    } else {
      BuildLinearSet(positions, labels, weights, &set);
    }
    int fitted = 0;
    for (const FitWeight &w : weights) {
      fitted += w.fitted;
      if (w.nonlinear > 0)
        printf("%s: not linear in %lld of %lld positions%s\n", w.row->name,
               static_cast<long long>(w.nonlinear), static_cast<long long>(set.checked),
               w.fitted ? "" : ", left out");
    }
    printf(tapered ? "Coefficients recorded: %llu in %zu positions, %d of %zu tapered weights fitted (%.1f s)\n"
                   : "Coefficients: %llu in %zu positions, %d of %zu weights fitted (%.1f s)\n",
           static_cast<unsigned long long>(set.coef.size()), positions.size(), fitted,
           weights.size(), Seconds(measuring));

    std::vector<double> w(weights.size()), m(weights.size(), 0.0), v(weights.size(), 0.0);
    for (size_t q = 0; q < weights.size(); ++q) w[q] = weights[q].initial;
    // The gap between the two figures shows how far the linear model departs from the real
    // evaluation.
    printf("Error before: %.7f (evaluation %.7f)\n", LinearError(set, w, k),
           EvalError(positions, labels, k));
    const auto tuning = std::chrono::steady_clock::now();
    uint64_t random = SHUFFLE_SEED;
    int64_t t = 0;
    double rate = FIT_RATE;
    int epoch = 0;
    // An interruption is noticed between epochs, so the running one is finished and w is never
    // left in the middle of a pass.
    while (epoch < s.passes && !TuneInterrupted) {
      ++epoch;
      AdamEpoch(set, weights, k, rate, s.batch, &random, w, m, v, &t);
      printf("Epoch %d: error %.7f (%.1f s)\n", epoch, LinearError(set, w, k), Seconds(tuning));
      fflush(stdout);
      rate *= FIT_DECAY;
    }
    if (TuneInterrupted) printf("Interrupted: writing the weights found so far.\n");

    // Whole weights, checked with the real evaluation.
    for (size_t q = 0; q < weights.size(); ++q) {
      // w takes the rounded value too, so both errors printed below are for the whole weights that
      // are stored.
      w[q] = std::round(w[q]);
      *weights[q].field = static_cast<int>(w[q]);
    }
    if (tapered) {
      // Until here the tapered fit has changed only the local copy. UseEvalTerms must follow
      // before the real evaluation is measured.
      PhaseFileWeights = fit_weights;
      std::snprintf(PHASE_FILE, sizeof PHASE_FILE, "%s", s.weights);
      ++PersonalityVersion;
    }
    UseEvalTerms();
    printf("Error after: %.7f (evaluation %.7f, %d epochs, %.1f s)\n", LinearError(set, w, k),
           EvalError(positions, labels, k), epoch, Seconds(tuning));
    for (const FitWeight &fw : weights) {
      if (fw.fitted && (!tapered || fw.initial != *fw.field))
        printf("%s %d -> %d\n", fw.row->name, fw.initial, *fw.field);
    }
    write = true;
    if (tapered) {
      write = WritePhaseWeights(s.weights, fit_weights) == 1;
      if (write) printf("Weights written to %s\n", s.weights);
      else printf("Error writing weights file %s! Nothing written.\n", s.weights);
    }
  }
  return EndTuning(session, s, write);
}
