// STUDY: replays the games of a PGN file and grows the book, each game
// adding at most one new position or move, so lines deepen one ply at a time.
#include "book/study.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "book/pgn.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "util/text.h"
#include "util/files.h"

namespace {

// The answers to StudyFile's questions, fixed for the whole run. minelo and minlength are
// inclusive lower bounds that decide whether a game is studied at all; maxply limits how deep each
// accepted game is walked.
struct StudySettings {
  int maxply, minelo, minlength;
  bool draws, verbose, byelo;
};

// Running totals over one file. games counts every game read, including those the filters then
// skip; positions and moves count only additions to the book, not strengthened weights.
struct StudyCounts {
  int games = 0, positions = 0, moves = 0, longest = 0;
};

// Asks until the answer is a number of at least `least`; false at the end of input.
bool AskNumber(const char *question, int least, int *value) {
  char answer[LINE_SIZE];
  for (;;) {
    printf("%s", question);
    if (!ReadAnswer(answer, sizeof answer)) return false;
    const long v = ReadNumber(answer);
    if (v >= least) {
      *value = static_cast<int>(v);
      return true;
    }
  }
}

bool AskYesNo(const char *question, bool *value) {
  char answer[LINE_SIZE];
  for (;;) {
    printf("%s", question);
    if (!ReadAnswer(answer, sizeof answer)) return false;
    // An empty answer leaves the terminating zero here, which is neither letter, so the question
    // is asked again.
    const char c = static_cast<char>(toupper(static_cast<unsigned char>(answer[0])));
    if (c == 'Y' || c == 'N') {
      *value = c == 'Y';
      return true;
    }
  }
}

// Learns one position of a game: strengthens a known move, or adds the
// first move or position the book does not know. True when something new was added.
bool LearnPosition(const Board *b, MOVE move, int rating, const StudySettings &s, StudyCounts &c) {
  char fen[FEN_SIZE];
  BoardToFEN(b, fen);
  const int index = FindOpening(fen);
  if (index >= 0) {
    Opening &o = Openings[index];
    for (size_t k = 0; k < o.m.size(); k++) {
      // Book moves may lack the en-passant and castling flags that a game's move carries, so the
      // stored move is completed for this board before the two are compared.
      if (CompleteMove(b, o.m[k]) != move) continue;
      // A weight saturates: a hand-made book or absurd ratings could push it past int.
      const int bonus = s.byelo ? ELOBonus(rating) : 1;
      // A weight of 0 marks a move that is never chosen, and it stays 0 however often the move is
      // played. Otherwise, with byelo set, a rating of 2650 turns a weight of 10 into 14.
      if (o.sc[k] > 0) o.sc[k] = o.sc[k] > INT_MAX - bonus ? INT_MAX : o.sc[k] + bonus;
      return false;
    }
    // A new entry starts at the rating's bonus whatever byelo says; that setting governs only the
    // strengthening of known moves.
    AddBookMove(index, move, ELOBonus(rating));
    if (s.verbose) {
      fprintf(stderr, "\nExisting Position %s\n", fen);
      printf("Added New Move ");
      PrintMove(move, 0, stdout);
    }
    c.moves++;
    return true;
  }
  AddOpening(fen, move, ELOBonus(rating));
  if (s.verbose) {
    fprintf(stderr, "\nLearning New Position %s\n", fen);
    printf("Best Move ");
    PrintMove(move, 0, stdout);
  }
  c.positions++;
  return true;
}

// Replays one game from the start position. Each move is learned before it is made, because the
// book stores the position in which the move was chosen.
void WalkGame(const std::vector<MOVE> &moves, int winner, int rating, const StudySettings &s,
              StudyCounts &c) {
  Board b;
  SetBoard(&b, START_FEN);
  const int plies = static_cast<int>(moves.size());
  for (int p = 0; p < plies; p++) {
    if (s.verbose) printf("%d ", p + 1);
    if (p >= s.maxply) break;
    const MOVE m = moves[p];
    if (p > c.longest) c.longest = p;
    // Only the winner's moves are learned; a drawn game (winner 2) teaches the moves of both
    // sides.
    if (b.side == winner || winner == 2) {
      // The first addition ends the walk. A later game following the same line finds this entry
      // known, passes it and can add the next one.
      if (LearnPosition(&b, m, rating, s, c)) {
        DoMove(&b, m);
        break;
      }
    }
    DoMove(&b, m);
  }
}

}  // namespace

// Ratings up to 2399, including 0 for unknown, give 1, since the division alone would reach 0 or
// less below 2300. From there 2400 gives 2 and 2750 gives 5.
int ELOBonus(int rating) { return rating <= 2399 ? 1 : (rating - 2200) / 100; }

void ListFiles(const char *suffix) {
  std::vector<std::string> names;
  std::error_code ec;
  // With ec passed, a directory that cannot be opened gives an empty list instead of an exception.
  for (const auto &entry : std::filesystem::directory_iterator(".", ec)) {
    const std::string name = entry.path().filename().string();
    const size_t n = strlen(suffix);
    // The length test comes first because the unsigned subtraction would wrap for a name shorter
    // than the suffix.
    if (name.size() >= n && name.compare(name.size() - n, n, suffix) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string &name : names) printf("%s\n", name.c_str());
}

bool ReadAnswer(char *buf, size_t size) {
  std::string line;
  if (!ReadWholeLine(stdin, line)) return false;
  // An overlong answer is cut to size - 1 characters.
  snprintf(buf, size, "%s", line.c_str());
  return true;
}

void StudyFile() {
  printf("Directory of PGN Files\n\n");
  ListFiles(".pgn");
  printf("\nPlease Choose : ");
  char name[LINE_SIZE];
  if (!ReadAnswer(name, 50)) return;
  std::string file = name;
  if (file.find(".pgn") == std::string::npos) file += ".pgn";
  FILE *f = OpenReportedFile(file.c_str(), PGN_FILE_MAX, "r");
  if (!f) {
    printf("Can't Open File %s!\n", file.c_str());
    return;
  }
  printf("%s Loaded OK!\n", file.c_str());

  StudySettings s{};
  // The first question that meets the end of input stops the chain, and the file is closed before
  // returning.
  if (!AskNumber("Maximum Number of Ply to Examine [>=1] : ", 1, &s.maxply) ||
      !AskNumber("Minimum ELO of Winning Player [>=0] : ", 0, &s.minelo) ||
      !AskNumber("Minimum Game Length (ply) [>=1] : ", 1, &s.minlength) ||
      !AskYesNo("Accept Drawn Games? [Y/N] : ", &s.draws) ||
      !AskYesNo("Verbose Output? [Y/N] : ", &s.verbose) ||
      !AskYesNo("Weight Moves by ELO? [Y/N] : ", &s.byelo)) {
    fclose(f);
    return;
  }
  if (!s.verbose) printf("Studying ");

  StudyCounts c;
  std::vector<MOVE> moves;
  int winner = 2, rating = 0;
  // Reading stops at the first game that yields no moves, which covers an illegal move or bad
  // brackets as well as the end of the file.
  while (ImportPGNGame(f, moves, &winner, &rating) && !moves.empty()) {
    c.games++;
    const int plies = static_cast<int>(moves.size());
    if (s.verbose) {
      printf("\nLoaded Game Number %d  :  %d Moves, Winner = ", c.games, plies);
      printf(winner == 0 ? "White  " : winner == 1 ? "Black  " : "Drawn  ");
      if (winner != 2) {
        printf("Winning ELO = ");
        if (rating > 0) printf("%d", rating); else printf("Unknown");
      }
      printf("\n");
      if (rating < s.minelo) printf("Winner's ELO (%d) too low - Skipping!\n", rating);
      if (plies < s.minlength) printf("Game too short (%d moves) - Skipping!\n", plies);
      if (winner == 2 && !s.draws) printf("Game was a draw - Skipping!\n");
    } else {
      // Progress marks: game 200 prints x, game 2000 prints [2000], others a dot. The formats
      // without %d ignore the argument.
      printf(c.games % 1000 == 0 ? "[%d]" : c.games % 100 == 0 ? "x" : ".", c.games);
    }
    // An unknown rating is 0, so any minelo above 0 skips that game. A draw is tested by the lower
    // of its two ratings.
    if (rating < s.minelo || plies < s.minlength || (winner == 2 && !s.draws)) continue;
    WalkGame(moves, winner, rating, s, c);
    if (s.verbose) printf("\n");
  }
  fclose(f);

  printf("\nFile %s Studied\n", file.c_str());
  printf("Total Games         : %d\n", c.games);
  printf("Total New Positions : %d\n", c.positions);
  printf("Total New Moves     : %d\n", c.moves);
  printf("Longest Line        : %d\n\n", c.longest);
  printf("Type 'savebook' to write out the new positions\n\n");
}
