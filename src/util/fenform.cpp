// The form of a FEN text, before any reader takes it as a position.
#include "util/fenform.h"

#include <cctype>
#include <cstring>

namespace {

bool IsNumber(const std::string &text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string RankIsNot8(int row) { return "rank " + std::to_string(8 - row) + " is not 8 squares"; }

}  // namespace

std::vector<std::string> FenFields(const std::string &text) {
  std::vector<std::string> fields;
  std::string field;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == 127) {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += ch;
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

bool CheckFenForm(const std::vector<std::string> &f, bool chess960, std::string &fen,
                  std::string &why) {
  if (f.empty()) return why = "the FEN is missing", false;
  if (f.size() > 6) return why = "the FEN has more than six fields", false;

  // Placement, rank 8 first.
  int row = 0, col = 0;
  for (const char c : f[0]) {
    if (c == '/') {
      if (col != 8) return why = RankIsNot8(row), false;
      if (++row > 7) return why = "the board has more than 8 ranks", false;
      col = 0;
    } else if (c >= '1' && c <= '8') {
      col += c - '0';
      if (col > 8) return why = RankIsNot8(row), false;
    } else if (c && strchr("pnbrqkPNBRQK", c)) {
      if (col > 7) return why = RankIsNot8(row), false;
      col++;
    } else {
      return why = "the board has the character '" + std::string(1, c) + "'", false;
    }
  }
  if (row != 7 || col != 8) return why = "the board is not 8 ranks of 8 squares", false;

  // Side to move.
  if (f.size() < 2) return why = "the side to move is missing", false;
  if (f[1] != "w" && f[1] != "b") return why = "the side to move is not w or b", false;

  // Castling rights: each letter once. A right whose king or rook has left
  // home is dropped when the position is set up.
  const std::string castle = f.size() > 2 ? f[2] : "-";
  // Chess960 rights may name their rooks' files (X-FEN, Shredder-FEN);
  // whether those rooks are there is the set-up's check.
  const bool files = chess960 || (castle.find_first_not_of("KQkqABCDEFGHabcdefgh") == std::string::npos &&
                                  castle.find_first_not_of("KQkq") != std::string::npos);
  if (castle != "-") {
    std::string seen;
    for (const char c : castle) {
      const bool letter = strchr("KQkq", c) || (files && ((c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h')));
      if (!letter || seen.find(c) != std::string::npos)
        return why = "the castling field " + castle + " is not made of K, Q, k and q" +
                     (chess960 ? " or rook files" : ""), false;
      seen += c;
    }
  }

  // En passant: a square; one no pawn can just have crossed is dropped.
  const std::string ep = f.size() > 3 ? f[3] : "-";
  if (ep != "-" && !(ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h' && ep[1] >= '1' && ep[1] <= '8'))
    return why = "the en-passant field " + ep + " is not a square", false;

  for (size_t i = 4; i < f.size(); i++) {
    if (!IsNumber(f[i])) return why = "the move counters are not numbers", false;
  }
  fen = f[0] + " " + f[1] + " " + castle + " " + ep;
  return true;
}
