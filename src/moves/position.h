// Set-up positions: what every reader of a position (SETBOARD and SET,
// the end of EDIT, UCI's "position") checks before the engine plays from it.
#pragma once

#include <string>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int MAX_MEN_A_SIDE = 16;

// ---------------------------------------------------------------- functions

// Why the engine cannot play from b, or nullptr when it can: each side has
// exactly one king and at most 16 men, no pawn stands on the first or last
// rank, and the side not to move is not in check.
const char *PositionFault(const Board &b);
// The side to move may take en passant on `ep` only when the other side's
// pawn stands just past it and the square it came from is empty.
bool PossibleEnPassant(const Board &b, int ep);
// The castling rights (bits 1, 2, 4, 8) whose king and rook stand at home.
int HomeCastlingRights(const Board &b);
// Drops the castling rights whose king or rook is not at home and an
// en-passant square that no pawn can just have crossed; the key follows.
// Front ends send such positions, and the move generator must never see
// them.
void DropImpossibleRights(Board *b);
// Reads the FEN text as SetBoard does and, when PositionFault finds nothing
// wrong, makes it the game position with a new game record (impossible
// rights dropped). Otherwise the position and the record stay as they were
// and the reason is returned.
const char *SetUpPosition(const char *fen);
// Why a FEN text is no position the engine plays from, or "" when it is
// one: its form (CheckFenForm, with the Chess960 setting in force), then the
// position set up from it (the checks of SetUpPosition). Every reader of a
// position from a file or a tool's command line asks here and words the
// refusal its own way; `fen` (when given) receives the four fields SetBoard
// reads.
std::string PositionTextFault(const std::string &text, std::string *fen = nullptr);
