// Whole sessions of the program: XBoard play, automatic play, a search
// stopped from the keyboard, and analysis mode. The program runs as its own
// process in an empty scratch directory; its thinking lines carry times, so
// the checks read the output line by line (shell patterns) instead of
// comparing it whole.
#include <gtest/gtest.h>

#include <fnmatch.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "caldrix.h"
#include "moves/moveparse.h"
#include "moves/moves.h"

namespace {

struct Session {
  std::vector<std::string> lines;  // standard output, split at newlines
  int status = -1;
  double seconds = 0;
};

// The program sits next to this test executable in the build tree.
std::string ProgramPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  std::string dir(self);
  return dir.substr(0, dir.rfind('/')) + "/caldrix";
}

Session RunProgram(const std::string &input) {
  Session s;
  const std::string program = ProgramPath();
  if (access(program.c_str(), X_OK) != 0) {
    ADD_FAILURE() << "program not found: " << program;
    return s;
  }
  char dir[] = "/tmp/caldrix_play_XXXXXX";
  if (!mkdtemp(dir)) {
    ADD_FAILURE() << "no scratch directory";
    return s;
  }
  const std::string in = std::string(dir) + "/in", out = std::string(dir) + "/out";
  std::ofstream(in) << input;
  const std::string command = "cd " + std::string(dir) + " && env -i PATH=\"$PATH\" timeout 120 " +
                              program + " < in > out 2> err";
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = system(command.c_str());
  s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  s.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::ifstream text(out);
  for (std::string line; std::getline(text, line);) s.lines.push_back(line);
  system(("rm -rf " + std::string(dir)).c_str());
  return s;
}

bool Matches(const std::string &line, const std::string &pattern) {
  return fnmatch(pattern.c_str(), line.c_str(), 0) == 0;
}

int CountMatching(const Session &s, const std::string &pattern) {
  int n = 0;
  for (const std::string &line : s.lines) n += Matches(line, pattern) ? 1 : 0;
  return n;
}

// The lines matching `pattern`, in order of appearance.
std::vector<std::string> Matching(const Session &s, const std::string &pattern) {
  std::vector<std::string> found;
  for (const std::string &line : s.lines)
    if (Matches(line, pattern)) found.push_back(line);
  return found;
}

// Index of the first line at or after `from` that matches, or -1.
int Find(const Session &s, const std::string &pattern, int from = 0) {
  for (int i = from; i < static_cast<int>(s.lines.size()); i++)
    if (Matches(s.lines[i], pattern)) return i;
  return -1;
}

// A thinking line: depth, score with its marker, time, nodes, three blanks, moves.
bool IsThinkingLine(const std::string &line) {
  int depth, score, time, used = 0;
  char marker;
  long long nodes;
  if (sscanf(line.c_str(), "%d %d%c %d %lld%n", &depth, &score, &marker, &time, &nodes, &used) != 5)
    return false;
  return (marker == ' ' || marker == '!' || marker == '?') && line.compare(used, 3, "   ") == 0;
}

// "move " and a move in coordinates.
bool IsMoveLine(const std::string &line) {
  return Matches(line, "move [a-h][1-8][a-h][1-8]") || Matches(line, "move [a-h][1-8][a-h][1-8][qrnb]");
}

// A "stat01:" line with its five numbers.
bool IsProgressLine(const std::string &line, int *depth, int *left, int *total) {
  double t, nodes;
  return sscanf(line.c_str(), "stat01: %lf %lf %d %d %d", &t, &nodes, depth, left, total) == 5;
}

// Progress lines with the given depth, moves left and moves in all (-1: any).
int CountProgress(const Session &s, int depth, int left, int total) {
  int n = 0;
  for (const std::string &line : s.lines) {
    int d, l, t;
    if (IsProgressLine(line, &d, &l, &t) && (depth < 0 || d == depth) && (left < 0 || l == left) &&
        (total < 0 || t == total))
      n++;
  }
  return n;
}

std::string Dump(const Session &s) {
  std::string all;
  for (const std::string &line : s.lines) all += line + "\n";
  return all;
}

// FEN after playing coordinate moves from a position.
std::string FenAfter(const char *fen, std::initializer_list<const char *> moves) {
  Board b;
  SetBoard(&b, fen);
  for (const char *text : moves) {
    const MOVE m = ParseMove(text, b, 0);
    EXPECT_NE(m, NO_MOVE) << text;
    DoMove(&b, m);
  }
  char out[FEN_SIZE];
  BoardToFEN(&b, out);
  return out;
}

const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(PlaySession, XBoardGameUpToMate) {
  // The engine answers e2e4 as Black, then mates from a set-up position.
  const Session s = RunProgram(
      "xboard\nnew\ntime 300\notim 300\ne2e4\n"
      "setboard 1r4k1/8/8/8/8/P5q1/8/7K w - -\ntime 290\notim 280\na3a4\n"
      "result 0-1 {Black Mates}\nquit\n");
  ASSERT_EQ(s.status, 0) << Dump(s);

  // No prompt ever after XBOARD.
  const int x = Find(s, "\\[1\\]W > ");
  ASSERT_GE(x, 0);
  EXPECT_EQ(Find(s, "*\\[[0-9]*\\][WB]*", x + 1), -1) << Dump(s);

  // First reply: the root report, one thinking line, the move, legal after e2e4.
  const int r1 = Find(s, "Current Position = *.[0-9][0-9]", x);
  ASSERT_GE(r1, 0) << Dump(s);
  EXPECT_TRUE(IsThinkingLine(s.lines[r1 + 1])) << s.lines[r1 + 1];
  ASSERT_TRUE(IsMoveLine(s.lines[r1 + 2])) << Dump(s);
  Board after;
  SetBoard(&after, FenAfter(START, {"e2e4"}).c_str());
  EXPECT_NE(ParseMove(s.lines[r1 + 2].substr(5).c_str(), after, 0), NO_MOVE);

  // Second reply: a mate, then the result line; nothing of the console.
  const int r2 = Find(s, "Current Position = *", r1 + 1);
  ASSERT_GE(r2, 0) << Dump(s);
  EXPECT_TRUE(IsThinkingLine(s.lines[r2 + 1])) << s.lines[r2 + 1];
  EXPECT_EQ(s.lines[r2 + 2], "move b8b1");
  EXPECT_EQ(s.lines[r2 + 3], "0-1 {Black Mates}");
  EXPECT_EQ(static_cast<int>(s.lines.size()), r2 + 4) << Dump(s);
  for (const char *console : {"Number of Possible Moves*", "Best Move*", "*Search Time*"})
    EXPECT_EQ(CountMatching(s, console), 0) << console;
}

TEST(PlaySession, AutoTwentyPliesFromTheStart) {
  const Session s = RunProgram("st 0\nsd 3\nauto 20\nfen\nquit\n");
  ASSERT_EQ(s.status, 0) << Dump(s);
  EXPECT_GE(Find(s, "*Doing Automoves for 20 ply"), 0) << Dump(s);
  EXPECT_EQ(CountMatching(s, "Best Move = [a-hO]*"), 20) << Dump(s);
  // No prompt between the automatic moves, one after them: move 11, White.
  const int first = Find(s, "*Doing Automoves*");
  const int prompt = Find(s, "\\[11\\]W > FEN is : *", first);
  EXPECT_GE(prompt, 0) << Dump(s);
  EXPECT_EQ(Find(s, "*\\[[0-9]*\\][WB]*", first + 1), prompt);
  EXPECT_EQ(CountMatching(s, "move *"), 0);  // the console sees no protocol line
}

TEST(PlaySession, AutoStopsWhenTheGameEnds) {
  const Session s = RunProgram("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - -\nauto 20\nquit\n");
  ASSERT_EQ(s.status, 0) << Dump(s);
  EXPECT_EQ(Matching(s, "Best Move = *"), std::vector<std::string>{"Best Move = a1a8"});
  EXPECT_EQ(CountMatching(s, "Checkmate!"), 1) << Dump(s);
  EXPECT_GE(Find(s, "\\[1\\]B#> "), 0) << Dump(s);
}

TEST(PlaySession, ConsoleGoReportsOnceAndWaits) {
  // GO at the console: one search, the move reported, not played, no repeat.
  const Session s = RunProgram("st 0\nsd 2\ngo\nfen\nquit\n");
  ASSERT_EQ(s.status, 0) << Dump(s);
  EXPECT_EQ(CountMatching(s, "Best Move = [a-h][1-8][a-h][1-8]"), 1) << Dump(s);
  EXPECT_EQ(CountMatching(s, "*FEN is : " + std::string(START)), 1) << Dump(s);
}

TEST(PlaySession, QuitLineStopsASearchButNotTheProgram) {
  // A 60-second search; "q" arrives at once and ends it with the best move.
  const Session s = RunProgram("st 60\nsd 2\ncomp\nq\nfen\nquit\n");
  ASSERT_EQ(s.status, 0) << Dump(s);
  EXPECT_LT(s.seconds, 30.0);
  EXPECT_EQ(CountMatching(s, "Best Move = [a-h][1-8][a-h][1-8]"), 1) << Dump(s);
  // The game is untouched and the next command is still read.
  EXPECT_EQ(CountMatching(s, "*FEN is : " + std::string(START)), 1) << Dump(s);
}

TEST(PlaySession, AnalysisFollowsTheFrontEnd) {
  // Moves typed during analysis are played and analysed; "." reports
  // progress; EXIT leaves analysis and the program reads on.
  const Session s = RunProgram("xboard\nnew\nforce\nanalyze\ne2e4\ne7e5\n.\nexit\nfen\nquit\n");
  ASSERT_EQ(s.status, 0) << Dump(s);
  EXPECT_EQ(CountMatching(s, "Analyse mode: 'exit' to stop"), 1);
  EXPECT_EQ(CountMatching(s, "Current Position = *"), 3) << Dump(s);
  EXPECT_EQ(CountProgress(s, -1, -1, 29), 1) << Dump(s);
  EXPECT_EQ(CountMatching(s, "FEN is : " + FenAfter(START, {"e2e4", "e7e5"})), 1) << Dump(s);
  EXPECT_EQ(CountMatching(s, "move *") + CountMatching(s, "resign"), 0);  // never plays or resigns
}

TEST(PlaySession, AnalysisUndoNewAndEdit) {
  const Session s = RunProgram(
      "xboard\nnew\nforce\nanalyze\ne2e4\nundo\nd2d4\nnew\nedit\n#\nKe1\nRa1\nc\nke8\n.\n"
      "exit\nfen\nquit\n");
  ASSERT_EQ(s.status, 0) << Dump(s);
  // Start, e2e4, undo, d2d4, new, edit: six positions analysed.
  EXPECT_EQ(CountMatching(s, "Current Position = *"), 6) << Dump(s);
  EXPECT_EQ(CountMatching(s, "FEN is : 4k3/8/8/8/8/8/8/R3K3 w*"), 1) << Dump(s);
}

TEST(PlaySession, ExitAfterAnalysisStoppedByItself) {
  // The mate ends the search at once; EXIT must still only leave analysis,
  // and "." is answered while waiting.
  const Session s = RunProgram(
      "xboard\nforce\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - -\nanalyze\n.\nexit\nfen\nquit\n");
  ASSERT_EQ(s.status, 0) << Dump(s);
  EXPECT_EQ(CountProgress(s, 2, 0, 17), 1) << Dump(s);
  EXPECT_EQ(CountMatching(s, "FEN is : 6k1/5ppp/8/8/8/8/8/R5K1 w - -"), 1) << Dump(s);
  EXPECT_EQ(CountMatching(s, "move *"), 0);
}

TEST(PlaySession, QuitDuringAnalysisEndsTheProgram) {
  for (const char *script : {"xboard\nnew\nforce\nanalyze\nquit\nfen\n",
                             "xboard\nforce\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - -\nanalyze\nquit\nfen\n",
                             "analyze\nquit\nfen\n"}) {
    const Session s = RunProgram(script);
    EXPECT_EQ(s.status, 0) << script;
    EXPECT_EQ(CountMatching(s, "*FEN is*"), 0) << Dump(s);
    EXPECT_EQ(CountMatching(s, "Current Position = *"), 1) << Dump(s);
  }
}

// ---------------------------------------------------------------- protocol 2

// The start of a protocol 2 game in which the engine plays Black and has
// about 270 seconds for its reply to e2e4: only the input can end it early.
const char *const LONG_THINK = "xboard\nprotover 2\nnew\nlevel 1 10 0\ntime 60000\notim 60000\ne2e4\n";

TEST(PlaySession, PingDuringASearchIsAnsweredAfterTheMove) {
  // A short clock: the search ends by itself, with the ping read on the way.
  const Session s = RunProgram("xboard\nprotover 2\nnew\ntime 1000\notim 1000\ne2e4\nping 7\n");
  ASSERT_EQ(s.status, 0) << Dump(s);
  // Protocol 2 hears nothing of the search's start: its one thinking line
  // (thinking is not posted) comes right before the move.
  const int move = Find(s, "move *");
  ASSERT_GE(move, 1) << Dump(s);
  // Input is polled from the third iteration on, so the ping was read then.
  int depth = 0;
  ASSERT_EQ(sscanf(s.lines[move - 1].c_str(), "%d", &depth), 1) << Dump(s);
  EXPECT_GE(depth, 3) << Dump(s);
  ASSERT_TRUE(IsMoveLine(s.lines[move])) << Dump(s);
  ASSERT_EQ(static_cast<int>(s.lines.size()), move + 2) << Dump(s);
  EXPECT_EQ(s.lines[move + 1], "pong 7");
  EXPECT_EQ(CountMatching(s, "Current Position = *"), 0) << Dump(s);
}

TEST(PlaySession, MoveNowDuringASearch) {
  // "?" ends the long search with the best move so far; pings before and
  // after it are answered in order, both after the move.
  const Session s = RunProgram(std::string(LONG_THINK) + "ping 7\n?\nping 8\nfen\nquit\n");
  ASSERT_EQ(s.status, 0) << Dump(s);
  EXPECT_LT(s.seconds, 30.0);
  const int move = Find(s, "move *");
  ASSERT_GE(move, 0) << Dump(s);
  ASSERT_TRUE(IsMoveLine(s.lines[move])) << Dump(s);
  ASSERT_GE(static_cast<int>(s.lines.size()), move + 4) << Dump(s);
  EXPECT_EQ(s.lines[move + 1], "pong 7");
  EXPECT_EQ(s.lines[move + 2], "pong 8");
  // The move was played into the game.
  EXPECT_EQ(s.lines[move + 3], "FEN is : " + FenAfter(START, {"e2e4", s.lines[move].substr(5).c_str()}));
}

TEST(PlaySession, ForceOrQuitDuringASearchSendsNoMove) {
  // FORCE: no move, the engine plays neither side afterwards, so the next
  // move brings no search; the ping that follows is answered in turn.
  const Session f = RunProgram(std::string(LONG_THINK) + "force\nping 9\ne7e5\nfen\nquit\n");
  ASSERT_EQ(f.status, 0) << Dump(f);
  EXPECT_LT(f.seconds, 30.0);
  EXPECT_EQ(CountMatching(f, "move *") + CountMatching(f, "resign"), 0) << Dump(f);
  // One search, whose last thinking line is the only one (thinking is not posted).
  int searches = 0;
  for (const std::string &line : f.lines) searches += IsThinkingLine(line) ? 1 : 0;
  EXPECT_EQ(searches, 1) << Dump(f);
  const int pong = Find(f, "pong 9");
  ASSERT_GE(pong, 0) << Dump(f);
  EXPECT_EQ(f.lines.back(), "FEN is : " + FenAfter(START, {"e2e4", "e7e5"})) << Dump(f);

  // QUIT: no move, and the program ends at once.
  const Session q = RunProgram(std::string(LONG_THINK) + "quit\nfen\n");
  EXPECT_EQ(q.status, 0) << Dump(q);
  EXPECT_LT(q.seconds, 30.0);
  EXPECT_EQ(CountMatching(q, "move *") + CountMatching(q, "*FEN is*"), 0) << Dump(q);
}

TEST(PlaySession, PingDuringAnalysisIsAnsweredAtOnce) {
  const Session s = RunProgram(
      "xboard\nprotover 2\nnew\nforce\nanalyze\nping 5\n.\nexit\nping 6\nquit\n");
  ASSERT_EQ(s.status, 0) << Dump(s);
  const int pong = Find(s, "pong 5");
  ASSERT_GE(pong, 0) << Dump(s);
  // Answered during the analysis: the progress line asked for next follows.
  int d, l, t;
  ASSERT_GT(static_cast<int>(s.lines.size()), pong + 1) << Dump(s);
  EXPECT_TRUE(IsProgressLine(s.lines[pong + 1], &d, &l, &t)) << Dump(s);
  EXPECT_EQ(s.lines.back(), "pong 6") << Dump(s);
  EXPECT_EQ(CountMatching(s, "move *"), 0);
}

}  // namespace
