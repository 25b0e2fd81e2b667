// The network tools' command line:
//   caldrix net convert <text in> <binary out>
//   caldrix net pack <binary in> <games out>
//   caldrix net train <binary data> <network out> [key=value ...]
//   caldrix net relabel <PGN> <binary out> [positions=N] [nodes=N]
//   caldrix net eval <network> <FEN>
//   caldrix net merge <binary out> <binary in> ...
#include "tune/nnuetool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/tables.h"
#include "eval/nnue.h"
#include "moves/position.h"
#include "pers/pers.h"
#include "pers/shipped.h"
#include "tune/gamedata.h"
#include "tune/nnuedata.h"
#include "tune/nnuetrain.h"
#include "tune/relabel.h"
#include "tune/selfplay.h"
#include "util/files.h"

namespace {

void Usage() {
  // The defaults are printed from the constants, so their order below must follow the
  // placeholders; TRAIN_RATE is the one that goes to a %g.
  printf(
      "Usage:\n"
      "  caldrix net convert <selfplay text> <training file>\n"
      "  caldrix net pack <training file> <games file>\n"
      "  caldrix net train <training or games file> <network file> [key=value ...]\n"
      "      hidden=%d activation=crelu|screlu epochs=%d batch=%d rate=%g lambda=%d\n"
      "      validation=%d scale=%d threads=%d k=<fitted> seed=1 csv=<file> warm=<network>\n"
      "      drop=<epoch from which the rate is a tenth> data=<further file>\n"
      "  caldrix net relabel <PGN file> <training file> [positions=%d] [nodes=%d]\n"
      "  caldrix net eval <network file> <FEN>\n"
      "  caldrix net merge <merged file> <training file> ...\n",
      TRAIN_HIDDEN, TRAIN_EPOCHS, TRAIN_BATCH, TRAIN_RATE, TRAIN_LAMBDA, TRAIN_VALIDATION,
      TRAIN_SCALE, TRAIN_THREADS, RELABEL_POSITIONS, RELABEL_NODES);
}

// Accepts the text only if the whole of it is a number within [min, max]; otherwise *out is left
// alone.
bool Number(const char *text, double min, double max, double *out) {
  char *end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  // Written as a negated range test so that "nan", which strtod accepts and which fails every
  // comparison, is refused too.
  if (end == text || *end || errno || !(v >= min && v <= max)) return false;
  *out = v;
  return true;
}

// One key=value of the trainer; false (with a message) for anything else.
bool TrainOption(const std::string &arg, TrainSettings *s) {
  const size_t eq = arg.find('=');
  // Without an equals sign the key is the whole argument and the block below is skipped, which
  // leads to the message at the end.
  const std::string key = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
  if (eq != std::string::npos) {
    if (key == "csv") return s->csv = value, !value.empty();
    if (key == "warm") return s->warm = value, !value.empty();
    // Each data= adds a further file, whereas the other keys overwrite, so the last one given
    // wins.
    if (key == "data") return s->more_data.push_back(value), !value.empty();
    if (key == "activation") {
      if (value == "crelu") return s->activation = NNUE_CRELU, true;
      if (value == "screlu") return s->activation = NNUE_SCRELU, true;
    }
    // Each row has one target, `whole` or `real`, and the other pointer is null; a new numeric
    // option needs only a row here.
    const struct {
      const char *name;
      double min, max;
      int *whole;
      double *real;
    } numbers[] = {{"hidden", 16, NNUE_MAX_HIDDEN, &s->hidden, nullptr},
                   {"epochs", 1, 100000, &s->epochs, nullptr},
                   {"drop", 0, 100000, &s->drop, nullptr},
                   {"batch", 1, 1 << 24, &s->batch, nullptr},
                   {"lambda", 0, 100, &s->lambda, nullptr},
                   {"validation", 0, 90, &s->validation, nullptr},
                   {"scale", 1, NNUE_MAX_SCALE, &s->scale, nullptr},
                   {"threads", 1, 64, &s->threads, nullptr},
                   {"rate", 1e-9, 1.0, nullptr, &s->rate},
                   {"k", 0.0, 100.0, nullptr, &s->k}};
    for (const auto &n : numbers) {
      double v;
      if (key != n.name) continue;
      // A value out of range leaves the loop and ends at the message below, like an unknown key.
      if (!Number(value.c_str(), n.min, n.max, &v)) break;
      // Fractions are cut off, so epochs=2.7 trains 2 epochs.
      if (n.whole) *n.whole = static_cast<int>(v);
      else *n.real = v;
      return true;
    }
    double seed;
    // The limit lies below 2^53 (about 9.007e15), up to which a double holds every whole number,
    // so the seed is used exactly as typed.
    if (key == "seed" && Number(value.c_str(), 0, 9e15, &seed)) return s->seed = static_cast<uint64_t>(seed), true;
  }
  printf("Not understood: %s\n", arg.c_str());
  return false;
}

int Eval(const char *file, const char *text) {
  std::string fen;
  // An empty string means the text is a position; `fen` then holds the form that SetBoard reads.
  if (const std::string why = PositionTextFault(text, &fen); !why.empty()) {
    printf("Not a position: %s\n", why.c_str());
    return 1;
  }
  // The network is a large block of weight arrays, so it goes on the heap and not on the stack.
  auto net = std::make_unique<NnueNetwork>();
  std::string error;
  if (!NnueLoadFile(file, net.get(), &error)) {
    printf("%s\n", error.c_str());
    return 1;
  }
  Board b{};
  SetBoard(&b, fen.c_str());
  NnueAccumulator acc;
  // The accumulator has to be filled from this board before NnueEvaluate can use it, and both
  // calls are given the same code path.
  NnueRefresh(*net, b, &acc, NnueBestPath());
  printf("%d\n", NnueEvaluate(*net, acc, b.side, NnueBestPath()));
  return 0;
}

// The shards of a self-play run into one file, in the order named.
int MergeCommand(const char *out, const std::vector<std::string> &inputs) {
  // Tested before any input is read, so a long merge does not end at an output that cannot be
  // written.
  if (!OutputWritable(out)) return 1;
  int64_t positions = 0;
  std::string error;
  if (!MergeTrainingFiles(out, inputs, &positions, &error)) {
    printf("%s! Nothing written.\n", error.c_str());
    return 1;
  }
  printf("%lld positions from %zu files written to %s\n", static_cast<long long>(positions),
         inputs.size(), out);
  return 0;
}

}  // namespace

int NetCommand(int argc, char **argv) {
  // These two run before every subcommand, since several of them set up boards. The relabel branch
  // repeats the table setup after it changes the personality.
  init_personality();
  SetupPrecalculatedData();
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "convert" && argc == 4) {
    if (!OutputWritable(argv[3])) return 1;
    ConvertCounts counts;
    std::string error;
    const bool ok = ConvertSelfPlayText(argv[2], argv[3], &counts, &error);
    if (!ok) printf("%s\n", error.c_str());
    // Printed after a failed conversion as well, since the counts hold whatever was seen up to the
    // failure.
    if (counts.refused)
      printf("%lld lines refused (the first is line %lld)\n", static_cast<long long>(counts.refused),
             static_cast<long long>(counts.first_refused));
    if (ok) printf("%lld positions written to %s\n", static_cast<long long>(counts.written), argv[3]);
    return ok ? 0 : 1;
  }
  if (what == "pack" && argc == 4) {
    if (!OutputWritable(argv[3])) return 1;
    PackCounts counts;
    std::string error;
    if (!PackTrainingFile(argv[2], argv[3], &counts, &error)) {
      printf("%s\n", error.c_str());
      return 1;
    }
    printf("%lld positions in %lld games written to %s: %lld bytes, %.2f a position\n",
           static_cast<long long>(counts.positions), static_cast<long long>(counts.games), argv[3],
           static_cast<long long>(counts.bytes),
           counts.positions
               ? static_cast<double>(counts.bytes) / static_cast<double>(counts.positions)
               : 0.0);
    return 0;
  }
  if (what == "train" && argc >= 4) {
    TrainSettings s;
    s.data = argv[2];
    s.out = argv[3];
    // The first option not understood ends the command before any training starts.
    for (int i = 4; i < argc; i++)
      if (!TrainOption(argv[i], &s)) return 1;
    // RunTrainer returns 1 for success, the reverse of an exit status; RunRelabel's result is
    // turned round in the same way.
    return RunTrainer(s) ? 0 : 1;
  }
  if (what == "relabel" && argc >= 4) {
    RelabelSettings s;
    s.pgn = argv[2];
    s.out = argv[3];
    for (int i = 4; i < argc; i++) {
      const std::string arg = argv[i];
      double v;
      // rfind with position 0 is a prefix test, and the 10 skips the length of "positions=" (6 for
      // "nodes="). The upper limits fit an int, so the casts cannot overflow. A bad number falls
      // through to the message.
      if (arg.rfind("positions=", 0) == 0 && Number(arg.c_str() + 10, 1, 1e8, &v)) s.positions = static_cast<int>(v);
      else if (arg.rfind("nodes=", 0) == 0 && Number(arg.c_str() + 6, 1, 1e9, &v)) s.nodes = static_cast<int>(v);
      else {
        printf("Not understood: %s\n", arg.c_str());
        return 1;
      }
    }
    // The shipped engine labels, as in self-play; the capture values follow
    // its personality.
    LoadShippedPersonality();
    // A fixed seed gives rand() the same sequence in every run.
    srand(1);
    // Has to follow the load: tables built at the top of this function came from the earlier
    // personality.
    SetupPrecalculatedData();
    return RunRelabel(s) ? 0 : 1;
  }
  if (what == "eval" && argc == 4) return Eval(argv[2], argv[3]);
  if (what == "merge" && argc >= 4)
    return MergeCommand(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  // Reached by an unknown subcommand and by a known one with the wrong number of arguments.
  Usage();
  return 1;
}
