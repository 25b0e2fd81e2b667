// Reading games from a PGN file: the winner, the rating that counts and the
// moves of each game, for STUDY and the tuner.
#include "book/pgn.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "moves/moveparse.h"
#include "moves/moves.h"
#include "util/text.h"

namespace {

// The number after the first double quote of a tag line, 0 when none.
int TagNumber(const std::string &line) {
  const size_t q = line.find('"');
  if (q == std::string::npos) return 0;
  return static_cast<int>(ReadNumber(line.c_str() + q + 1));
}

}  // namespace

bool ImportPGNGame(FILE *f, std::vector<MOVE> &moves, int *winner, int *rating, int max_plies) {
  moves.clear();
  *winner = 2;
  *rating = 0;
  int white_elo = 0, black_elo = 0;

  // Tag section: ends at "1." (the first move number, consumed).
  std::string line;
  for (;;) {
    const int c = fgetc(f);
    if (c == EOF) break;
    if (c == '1') {
      if (fgetc(f) == '.') break;
      continue;
    }
    if (c == '\n') continue;
    ReadWholeLine(f, line);
    for (char &ch : line) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    if (line.find("RESULT") != std::string::npos) {
      const size_t q = line.find('"');
      if (q != std::string::npos && q + 1 < line.size()) {
        if (line[q + 1] == '0') *winner = 1;
        else if (line[q + 1] == '1' && q + 2 < line.size() && line[q + 2] == '-') *winner = 0;
      }
    }
    if (line.find("WHITEELO") != std::string::npos) white_elo = TagNumber(line);
    if (line.find("BLACKELO") != std::string::npos) black_elo = TagNumber(line);
  }
  *rating = *winner == 0 ? white_elo : *winner == 1 ? black_elo : std::min(white_elo, black_elo);
  if (feof(f)) return false;

  Board b;
  SetBoard(&b, START_FEN);

  // Move text, line by line, until the next game's first tag or the end.
  int depth = 0;
  bool more = true;
  while (more && ReadWholeLine(f, line)) {
    const size_t n = line.size();
    size_t i = 0;
    while (i < n) {
      const char c = line[i];
      if (c == '{') {
        depth++;
        i++;
        continue;
      }
      if (c == '}') {
        if (--depth < 0) {
          printf("Bad Bracket Formation in PGN!\n");
          moves.clear();
          return false;
        }
        i++;
        continue;
      }
      if (depth > 0 || c == ' ' || static_cast<unsigned char>(c) < 32) {
        i++;
        continue;
      }
      if (c == '#' || c == '[') {
        more = false;
        break;
      }
      // A token runs to a blank, a control character, the end or a "." (dropped).
      const size_t start = i;
      i++;
      while (i < n && line[i] != ' ' && line[i] != '.' && static_cast<unsigned char>(line[i]) >= 32)
        i++;
      const std::string token = line.substr(start, i - start);
      if (i < n && line[i] == '.') i++;
      if (max_plies > 0 && static_cast<int>(moves.size()) >= max_plies) continue;

      const MOVE m = ParseMove(token.c_str(), b, 0, READ_PGN);
      if (m == NO_MOVE) {
        if (static_cast<unsigned char>(token[0]) <= '<') continue;
        PrintBoard(b);
        fprintf(stderr, "\nIllegal Move  {%d}\"%s\"\n", b.side, token.c_str());
        moves.clear();
        return false;
      }
      DoMove(&b, m);
      if (moves.size() < MAX_GAME_PLIES) moves.push_back(m);
    }
  }
  return !moves.empty();
}
