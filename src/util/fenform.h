// The form of a FEN text: every reader that refuses a malformed position
// (UCI's "position", XBoard's "setboard" under protocol 2) checks it here.
#pragma once

#include <string>
#include <vector>

// ---------------------------------------------------------------- functions

// The fields of a FEN text, split at blanks; control characters count as
// blanks, so CRLF line ends and tabs need no care.
std::vector<std::string> FenFields(const std::string &text);
// Checks the form of a FEN's fields and writes the four that SetBoard reads
// into `fen`; otherwise says why in `why`. Castling rights may name rook
// files when `chess960` is set or when the field is written that way (X-FEN,
// Shredder-FEN). What the position itself must be is the set-up's check.
bool CheckFenForm(const std::vector<std::string> &f, bool chess960, std::string &fen,
                  std::string &why);
