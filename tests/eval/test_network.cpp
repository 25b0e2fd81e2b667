// The network evaluation inside the engine: a search with the lazily kept
// accumulator stack against the same search summing every evaluated
// position afresh, the stack's recovery from moves it was not told of, the
// EvalFile loader's refusals, and the bench's independence of a loaded file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/network.h"
#include "eval/nnue.h"
#include "front/modes.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "nnue_util.h"
#include "pers/pers.h"
#include "search/comp.h"
#include "search/hash.h"
#include "search/strength.h"
#include "search/threads.h"
#include "search/worker.h"
#include "shell/bench.h"
#include "tb/syzygy.h"
#include "tune/tune.h"

namespace {

// A network file written from random weights; removed at the end.
struct NetworkFile {
  std::string path;
  NetworkFile(const char *name, int hidden, uint64_t seed)
      : path(testing::TempDir() + name) {
    const auto net = RandomNetwork(hidden, NNUE_SCRELU, seed, 120);
    std::string error;
    EXPECT_TRUE(NnueWriteFile(path.c_str(), *net, &error)) << error;
  }
  ~NetworkFile() { std::remove(path.c_str()); }
};

// Names `file` in EvalFile and loads it, as the option does; returns what
// the loader printed.
std::string SetEvalFile(const std::string &file) {
  std::snprintf(EVAL_FILE, sizeof EVAL_FILE, "%s", file.c_str());
  testing::internal::CaptureStdout();
  LoadEvalFile();
  return testing::internal::GetCapturedStdout();
}

// The engine state a test (and the bench's set-up) changes, put back
// afterwards.
struct SavedState {
  Personality person_ = person;
  SearchParams params = Params;
  int *const settings[15] = {&Skill,    &BookON,   &TBON,        &SyzygyProbeLimit, &Post,
                             &Ponder,   &UCI,      &XBoard,      &AnalyseMode,      &AutoMove,
                             &Computer[0], &Computer[1], &ComputerGO, &Chess960,   &LimitStrength};
  int values[15];
  SavedState() {
    for (int i = 0; i < 15; i++) values[i] = *settings[i];
  }
  ~SavedState() {
    SetEvalFile("none");
    MainWorker.eval.network.always_refresh = false;
    FreeHash();
    person = person_;
    ++PersonalityVersion;
    Params = params;
    for (int i = 0; i < 15; i++) *settings[i] = values[i];
  }
};

struct SearchResult {
  uint64_t nodes;
  MOVE best;
  int score;
  bool operator==(const SearchResult &) const = default;
};

// A fixed-depth search of the root driver from fresh tables, as the bench
// runs one.
SearchResult SearchTo(const char *fen, int depth, int chess960) {
  Chess960 = chess960;
  SetBoard(&Current_Board, fen);
  ClearHash();
  std::memset(MainWorker.QuietHistory, 0, sizeof MainWorker.QuietHistory);
  std::memset(&MainWorker.hist, 0, sizeof MainWorker.hist);
  Params.depth = depth;
  Params.movetime = 0.0f;
  testing::internal::CaptureStdout();
  const MOVE best = Comp();
  testing::internal::GetCapturedStdout();
  Chess960 = 0;
  return {SearchNodes(), best, MainWorker.Root.PreviousScore};
}

// The score of b by summing its men afresh.
int RefreshedScore(const NnueNetwork &net, const Board &b) {
  auto acc = std::make_unique<NnueAccumulator>();
  NnueRefresh(net, b, acc.get(), NnueBestPath());
  return NnueEvaluate(net, *acc, b.side, NnueBestPath());
}

}  // namespace

// With the shipped search (null move, its verification, reductions,
// futility, quiescence) a search whose accumulators follow the moves finds
// the same nodes, move and score as one that sums every evaluated position
// afresh, from positions rich in castling, en passant, promotions and
// Chess960 castling; and the network does change the search.
TEST(NetworkSearch, StackSearchesAsRefreshingEveryPosition) {
  SavedState saved;
  NetworkFile file("caldrix_search.nnue", 32, 11);
  SetupBench(true);
  ASSERT_NE(SetEvalFile(file.path).find("loaded"), std::string::npos);
  const struct {
    const char *fen;
    int depth, chess960;
  } cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 0},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 5, 0},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 5, 0},
      {"r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1", 4, 0},
      {"1r3kr1/pppppppp/8/8/8/8/PPPPPPPP/1R3KR1 w GBgb - 0 1", 5, 1},
      {"8/5pk1/6p1/8/8/3R2P1/r4PK1/8 w - - 0 1", 8, 0},
  };
  for (const auto &c : cases) {
    MainWorker.eval.network.always_refresh = false;
    const SearchResult kept = SearchTo(c.fen, c.depth, c.chess960);
    MainWorker.eval.network.always_refresh = true;
    const SearchResult refreshed = SearchTo(c.fen, c.depth, c.chess960);
    EXPECT_EQ(kept, refreshed) << c.fen << ": " << kept.nodes << " nodes against "
                               << refreshed.nodes;
    EvalFileInUse = 0;
    const SearchResult hand = SearchTo(c.fen, c.depth, c.chess960);
    EvalFileInUse = 1;
    EXPECT_NE(kept.nodes, hand.nodes) << c.fen << ": the network did not search";
  }
}

// The stack survives what a careless caller does: moves made without their
// record, moves taken back without popping theirs, positions set up by hand
// under an old stack, and a new network. Every evaluation equals a refresh.
TEST(NetworkStack, EveryEvaluationEqualsARefresh) {
  const auto first = RandomNetwork(32, NNUE_CRELU, 21, 300);
  const auto second = RandomNetwork(16, NNUE_SCRELU, 22, 300);
  SearchStats stats{};
  Board board{};
  EvalState es(&stats, &board);
  const NnueNetwork *net = first.get();
  const char *const starts[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1",
      START_FEN,
  };
  uint64_t seed = 5;
  int missed = 0, leaked = 0;
  for (const char *fen : starts) {
    // A new position under whatever the stack holds.
    SetBoard(&board, fen);
    ASSERT_EQ(NetworkScore(es, *net, board), RefreshedScore(*net, board)) << fen;
    struct Made {
      MOVE m;
      UNDO undo;
      bool pushed;
    };
    std::vector<Made> line;
    for (int step = 0; step < 300; step++) {
      const unsigned roll = TuneRandom(&seed) % 100;
      const std::vector<MOVE> moves = LegalMoves(board);
      if (roll < 25 && !line.empty()) {
        // Back one move; now and then without popping its record.
        const Made last = line.back();
        line.pop_back();
        UndoMove(&board, last.m, last.undo);
        if (last.pushed && roll >= 3) NetworkPop(es.network);
        else if (last.pushed) leaked++;
      } else if (roll < 28) {
        // Another network comes into force.
        net = net == first.get() ? second.get() : first.get();
        ++NetworkVersion;
      } else if (!moves.empty()) {
        const MOVE m = moves[TuneRandom(&seed) % moves.size()];
        const NnueChange change = NnueMoveChange(board, m);
        const uint64_t from = board.key;
        const bool push = roll >= 35;
        missed += !push;
        const UNDO undo = DoMove(&board, m);
        if (push) NetworkPush(es.network, change, from, board.key);
        line.push_back({m, undo, push});
      }
      ASSERT_EQ(NetworkScore(es, *net, board), RefreshedScore(*net, board))
          << fen << " step " << step;
    }
  }
  EXPECT_GT(missed, 0);
  EXPECT_GT(leaked, 0);
}

// A file the loader refuses changes nothing: the setting names the file in
// force again and every position evaluates as before, from the hand-written
// evaluation and from a network. A good file evaluates at once (no stale
// accumulator of the network before it), and "none" goes back.
TEST(EvalFile, RefusedFileLeavesTheEvaluation) {
  SavedState saved;
  init_personality();
  Skill = 10;
  NetworkFile good("caldrix_good.nnue", 32, 31), other("caldrix_other.nnue", 16, 32);
  std::string error;
  auto bytes = std::make_unique<NnueNetwork>();
  ASSERT_TRUE(NnueLoadFile(good.path.c_str(), bytes.get(), &error)) << error;
  const std::vector<uint8_t> image = NnueSerialize(*bytes);
  const std::string damaged = testing::TempDir() + "caldrix_damaged.nnue";
  const struct {
    const char *what;
    size_t keep;   // bytes of the good file written
    size_t flip;   // a byte turned over, or none
  } refusals[] = {
      {"truncated", image.size() - 7, SIZE_MAX},
      {"checksum", image.size(), image.size() / 2},
      {"version", image.size(), 8},
      {"empty", 0, SIZE_MAX},
  };
  const char *const fens[] = {START_FEN, "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1",
                              "8/5pk1/6p1/8/8/3R2P1/r4PK1/8 b - - 0 1"};
  auto scores = [&] {
    std::vector<int> out;
    for (const char *fen : fens) {
      SetBoard(&Current_Board, fen);
      out.push_back(Eval(GameEval, &Current_Board, -INFINITY_SCORE, INFINITY_SCORE));
    }
    return out;
  };
  const std::vector<int> hand = scores();
  ASSERT_NE(SetEvalFile(good.path).find("loaded"), std::string::npos);
  const std::vector<int> network = scores();
  ASSERT_NE(network, hand);
  for (const std::string &start : {std::string("none"), good.path}) {
    SetEvalFile(start);
    const std::vector<int> before = scores();
    for (const auto &r : refusals) {
      std::vector<uint8_t> bad(image.begin(), image.begin() + r.keep);
      if (r.flip != SIZE_MAX) bad[r.flip] ^= 0xff;
      FILE *f = std::fopen(damaged.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      if (!bad.empty()) std::fwrite(bad.data(), 1, bad.size(), f);  // an empty file is a case
      std::fclose(f);
      const std::string said = SetEvalFile(damaged);
      EXPECT_EQ(said.rfind("EvalFile refused: " + damaged, 0), 0u) << r.what << ": " << said;
      EXPECT_EQ(std::string(EVAL_FILE), start) << r.what;
      EXPECT_EQ(scores(), before) << r.what << " from " << start;
    }
    const std::string missing = SetEvalFile(testing::TempDir() + "caldrix_no_such.nnue");
    EXPECT_NE(missing.find("cannot open"), std::string::npos) << missing;
    EXPECT_EQ(scores(), before) << "missing file from " << start;
  }
  std::remove(damaged.c_str());
  // Another network evaluates at once, also the position evaluated last.
  SetBoard(&Current_Board, fens[0]);
  EXPECT_EQ(Eval(GameEval, &Current_Board, -INFINITY_SCORE, INFINITY_SCORE), network[0]);
  ASSERT_NE(SetEvalFile(other.path).find("loaded"), std::string::npos);
  auto otherNet = std::make_unique<NnueNetwork>();
  ASSERT_TRUE(NnueLoadFile(other.path.c_str(), otherNet.get(), &error)) << error;
  EXPECT_EQ(Eval(GameEval, &Current_Board, -INFINITY_SCORE, INFINITY_SCORE),
            RefreshedScore(*otherNet, Current_Board));
  SetEvalFile("none");
  EXPECT_EQ(scores(), hand);
}

// The tables hold the scores of the evaluation they were filled under: the
// next search after a new network, no network or another personality finds
// none of them.
TEST(EvalFile, ANewEvaluationIsNotAnsweredFromTheTables) {
  SavedState saved;
  init_personality();
  Skill = 10;
  NetworkFile first("caldrix_first.nnue", 32, 51), second("caldrix_second.nnue", 32, 52);
  const char *fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  const std::function<void()> changes[] = {
      [&] { SetEvalFile(second.path); },
      [] { SetEvalFile("none"); },
      [] { init_personality(); },
  };
  for (const auto &change : changes) {
    ASSERT_NE(SetEvalFile(first.path).find("loaded"), std::string::npos);
    SearchTo(fen, 5, 0);
    Board root = Current_Board;
    ASSERT_TRUE(HashProbe(&root).has_value());
    SetupHash();  // as the next search starts: the same evaluation keeps its entries
    ASSERT_TRUE(HashProbe(&root).has_value());
    change();
    SetupHash();
    EXPECT_FALSE(HashProbe(&root).has_value());
  }
}

// However outrageous a well-formed network's weights, its scores stay
// evaluations: below the table wins shown (with a won ending's bonus) and
// below the mates, in the evaluation and in the search's score.
TEST(EvalFile, AnOutrageousNetworkScoresBelowTableWinsAndMates) {
  SavedState saved;
  init_personality();
  Skill = 10;
  const std::string path = testing::TempDir() + "caldrix_outrageous.nnue";
  for (const int sign : {1, -1}) {
    auto net = RandomNetwork(32, NNUE_SCRELU, 61, 120);
    net->outBias = sign * 2000000000;
    std::string error;
    ASSERT_TRUE(NnueWriteFile(path.c_str(), *net, &error)) << error;
    ASSERT_NE(SetEvalFile(path).find("loaded"), std::string::npos);
    SetBoard(&Current_Board, START_FEN);
    EXPECT_EQ(Eval(GameEval, &Current_Board, -INFINITY_SCORE, INFINITY_SCORE), sign * NNUE_MAX_EVAL);
    SetBoard(&Current_Board, "8/8/8/4k3/8/8/8/3QK3 w - - 0 1");  // a won ending
    EXPECT_LT(std::abs(Eval(GameEval, &Current_Board, -INFINITY_SCORE, INFINITY_SCORE)),
              SYZYGY_SHOWN_WIN - MAX_PLY);
    const SearchResult searched = SearchTo(START_FEN, 4, 0);
    EXPECT_LT(std::abs(searched.score), SYZYGY_SHOWN_WIN - MAX_PLY) << sign;
  }
  std::remove(path.c_str());
}

// The bench signs the code, not the user's files: a loaded network file
// leaves both signatures alone, and a bench inside a session puts the file
// back in force.
TEST(EvalFile, BenchIgnoresALoadedFile) {
  SavedState saved;
  SetupBench(false);
  const uint64_t builtin = RunBench(false).nodes;
  NetworkFile file("caldrix_bench.nnue", 16, 41);
  ASSERT_NE(SetEvalFile(file.path).find("loaded"), std::string::npos);
  SetupBench(false);
  EXPECT_EQ(RunBench(false).nodes, builtin);
  EvalFileInUse = 1;
  testing::internal::CaptureStdout();
  BenchInSession();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(EvalFileInUse, 1);
  UseEvalTerms();
  EXPECT_NE(NetworkActive, nullptr);
}

// person.use_network turns on the build's own network: it reads, or, in a
// build without one, the hand-written evaluation stays.
TEST(EvalFile, BuiltInNetworkUnderThePersonality) {
  SavedState saved;
  init_personality();
  Skill = 1;
  person.use_network = 1;
  UseEvalTerms();
  if (EMBEDDED_NETWORK_SIZE == 0) {
    EXPECT_EQ(NetworkActive, nullptr);
    return;
  }
  auto net = std::make_unique<NnueNetwork>();
  std::string error;
  EXPECT_TRUE(NnueParse(EMBEDDED_NETWORK_BYTES, EMBEDDED_NETWORK_SIZE, net.get(), &error)) << error;
  EXPECT_NE(NetworkActive, nullptr);
}
