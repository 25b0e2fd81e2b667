// Helpers shared by the move tests: positions from FEN, moves from text,
// whole-board comparison and the perft suite file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "caldrix.h"

namespace movetest {

// A perft suite line runs the deepest stored depth whose count stays within
// this many leaves (depth 1 always); the benchmarks run every depth.
#ifdef DEBUG
constexpr int64_t kLeafBudget = 300000;
#else
constexpr int64_t kLeafBudget = 2000000;
#endif

// Index depth holds the count for depth + 1, so the loop looks one ply ahead before it steps. For
// 20, 400, 8902, 197281, 4865609 it returns 4 under either budget. It stops at the first count
// over the budget.
inline size_t DepthWithinBudget(const std::vector<int64_t> &counts) {
  // Depth 1 is returned without looking at its count, even for an empty list, so a caller must not
  // take the result as proof that counts[0] exists.
  size_t depth = 1;
  while (depth < counts.size() && counts[depth] <= kLeafBudget) depth++;
  return depth;
}

// Gives 0 for a8 and 63 for h1; only the first two characters are read, which lets Mv pass a
// pointer into a longer move text.
inline int Sq(const char *name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

// "e2e4", "e7e8q" (promotion letter q r n b), flags added by the caller.
inline MOVE Mv(const char *text) {
  // The from square fills the low six bits, the to square the next six, and the promotion code
  // starts at 4096: "e2e4" is 52 + 64 * 36 = 2356.
  MOVE m = Sq(text) + 64 * Sq(text + 2);
  // For a four-character move this reads the closing null and adds nothing. The codes 1 to 4 must
  // keep the order of the letters in MoveText.
  switch (text[4]) {
    case 'q': m += 4096 * 1; break;
    case 'r': m += 4096 * 2; break;
    case 'n': m += 4096 * 3; break;
    case 'b': m += 4096 * 4; break;
    default: break;
  }
  return m;
}

inline Board FromFen(const char *fen) {
  Board b{};
  SetBoard(&b, fen);
  return b;
}

inline std::string MoveText(MOVE m) {
  std::string s;
  s += static_cast<char>('a' + MoveFrom(m) % 8);
  s += static_cast<char>('8' - MoveFrom(m) / 8);
  s += static_cast<char>('a' + MoveTo(m) % 8);
  s += static_cast<char>('8' - MoveTo(m) / 8);
  // The remainder keeps the index inside the five-character string, so an unexpected code of 5
  // prints '?' instead of reading past the end.
  if (MovePromote(m)) s += "?qrnb"[MovePromote(m) % 5];
  // Castling and en passant are spelled out so that two moves differing only in these flags read
  // differently. Mv ignores such a suffix, so the text does not restore the flags.
  if (IsCastle(m)) s += "(c)";
  if (IsEnPassant(m)) s += "(ep)";
  return s;
}

// Takes a half-open range and keeps its order; an empty range gives an empty string.
inline std::string ListText(const MOVE *begin, const MOVE *end) {
  std::string s;
  for (const MOVE *p = begin; p < end; p++) {
    if (p != begin) s += ' ';
    s += MoveText(*p);
  }
  return s;
}

// Every field of the record, named, so that a failure says which one.
inline std::string BoardDiff(const Board &a, const Board &b, bool withKey = true) {
  // Stays empty when the boards agree, which is what a caller tests for. A field added to Board
  // needs a line below, or a difference in it goes unnoticed.
  std::string d;
  auto bb = [&](const char *name, BITBOARD x, BITBOARD y) {
    if (x != y) d += std::string(name) + " ";
  };
  bb("All", a.All, b.All);
  bb("R90", a.R90, b.R90);
  bb("R45", a.R45, b.R45);
  bb("L45", a.L45, b.L45);
  bb("BlackPieces", a.BlackPieces, b.BlackPieces);
  bb("WhitePieces", a.WhitePieces, b.WhitePieces);
  bb("BlackPawns", a.BlackPawns, b.BlackPawns);
  bb("WhitePawns", a.WhitePawns, b.WhitePawns);
  bb("BlackRooks", a.BlackRooks, b.BlackRooks);
  bb("WhiteRooks", a.WhiteRooks, b.WhiteRooks);
  bb("BlackKnights", a.BlackKnights, b.BlackKnights);
  bb("WhiteKnights", a.WhiteKnights, b.WhiteKnights);
  bb("BlackBishops", a.BlackBishops, b.BlackBishops);
  bb("WhiteBishops", a.WhiteBishops, b.WhiteBishops);
  bb("BlackQueens", a.BlackQueens, b.BlackQueens);
  bb("WhiteQueens", a.WhiteQueens, b.WhiteQueens);
  if (a.WhiteKingSquare != b.WhiteKingSquare) d += "WhiteKingSquare ";
  if (a.BlackKingSquare != b.BlackKingSquare) d += "BlackKingSquare ";
  if (memcmp(a.Squares, b.Squares, sizeof a.Squares) != 0) d += "Squares ";
  if (a.ep != b.ep) d += "ep ";
  if (a.castle != b.castle) d += "castle ";
  if (a.side != b.side) d += "side ";
  if (a.BlackMaterial != b.BlackMaterial) d += "BlackMaterial ";
  if (a.WhiteMaterial != b.WhiteMaterial) d += "WhiteMaterial ";
  if (a.gamestage != b.gamestage) d += "gamestage ";
  // The key can be left out for boards that should agree in everything else.
  if (withKey && a.key != b.key) d += "key ";
  if (memcmp(a.castleRook, b.castleRook, sizeof a.castleRook) != 0) d += "castleRook ";
  if (a.chess960 != b.chess960) d += "chess960 ";
  return d;
}

struct PerftLine {
  std::string fen;
  std::vector<int64_t> counts;  // counts[d - 1] for depth d
};

inline std::vector<PerftLine> LoadPerftSuite(const char *file = "perft.epd") {
  std::vector<PerftLine> lines;
  FILE *f = fopen((std::string(CALDRIX_DATA_DIR "/") + file).c_str(), "r");
  // A file that cannot be opened gives an empty list, not an error, so a test should check that it
  // got lines before looping over them.
  if (!f) return lines;
  char buf[512];
  while (fgets(buf, sizeof buf, f)) {
    std::string s(buf);
    const size_t semi = s.find(';');
    if (semi == std::string::npos) continue;
    PerftLine line;
    line.fen = s.substr(0, semi);
    while (!line.fen.empty() && line.fen.back() == ' ') line.fen.pop_back();
    // Each semicolon starts one field: ";D1 20 ;D2 400" gives the counts 20 and 400.
    for (size_t p = semi; p != std::string::npos; p = s.find(';', p + 1)) {
      int depth = 0;
      long long count = 0;
      // Only the next depth in sequence is taken, which keeps counts[d - 1] true. If D2 is
      // missing, D3 and all later depths are dropped.
      if (sscanf(s.c_str() + p, ";D%d %lld", &depth, &count) == 2 &&
          depth == static_cast<int>(line.counts.size()) + 1)
        line.counts.push_back(count);
    }
    // A line with a semicolon but no usable depth field is still stored, with empty counts.
    lines.push_back(line);
  }
  fclose(f);
  return lines;
}

}  // namespace movetest
