// Move generation, making and unmaking moves, castling and the game record.
#pragma once

#include "board/record.h"
#include "caldrix.h"
// DoMove and UndoMove belong to this unit's interface; being inline, they
// have a header of their own.
#include "moves/make.h"

// ---------------------------------------------------------------- functions

// Pseudo-legal generators. Each writes its moves from `list` on, in a fixed
// order that the search's tie-breaking relies on, and returns the end; no
// terminator. A list of MAX_MOVES always has room: GenerateMoves,
// GenerateCheckEvasions and GenerateBlockingMoves write at most MAX_MOVES
// moves, GenerateCaptures at most MAX_MOVES - 16 (room for king steps before
// and promotions after) and GeneratePromotions at most 8. Only absurd set-up
// positions (dozens of queens) reach these limits and lose their last moves.
MOVE *GenerateMoves(Board *b, int side, MOVE *list);
MOVE *GenerateCaptures(Board *b, int side, MOVE *list);
MOVE *GeneratePromotions(Board *b, int side, MOVE *list);
MOVE *GenerateCheckEvasions(Board *b, int side, MOVE *list, int checker);
MOVE *GenerateBlockingMoves(Board *b, int side, int kingSquare, MOVE *list);

// The one way to add a move to the game record: plays m on Current_Board.
// Returns 1, or 0 (and changes nothing) when the record is full (mvno 999).
int AppendMove(MOVE m);
// AppendMove for a game that may outlast the record: a full record restarts
// from the position reached (older positions then no longer count for
// repetitions).
int AppendMoveRestarting(MOVE m);

// The side to move, in check by a man of type |checker|: 1 when mated.
int InCM(Board *b, int checker);

// 1 when m (with its flags) is a legal move in b for the side to move.
int IsLegalMove(const Board *b, MOVE m);

// 1 when the generated castling move m may be played: the king is not in
// check and neither passes over nor lands on an attacked square.
int IsLegalCastle(Board *b, MOVE m);
// Castling typed by the user (type 1 king side, 2 queen side) into the game
// record: 2 when played, 0 when not allowed (with a message when the record
// is full). On a board other than Current_Board the move is only played.
int Check_Castle(Board *b, int type);
// The side to move's castling on that wing when it is legal now, else -1.
MOVE LegalCastling(Board *b, int queenSide);
// The square the rook of castling move m starts on: "king takes rook" is
// how Chess960 front ends write castling.
inline int CastlingRookSquare(const Board *b, MOVE m) {
  return b->castleRook[2 * (MoveFrom(m) < 8 ? BLACK : WHITE) + ((MoveTo(m) & 7) == 2 ? 1 : 0)];
}
