// The alpha-beta search, the quiescence search and the move ordering.
// Depths are in eighths of a ply; scores are centipawns for the side to move
// at the node, with a mate at ply p scoring CMSCORE - p. The iteration depth
// GlobalDepth and the tablebase flag TBHit belong to the root driver.
#pragma once

#include <cstdint>

#include "caldrix.h"

// ---------------------------------------------------------------- records

// One move of a node's list with its ordering score.
struct MoveScore {
  MOVE move;
  int score;
};

// ---------------------------------------------------------------- globals

extern uint64_t Nodecount;      // nodes entered by Search
extern uint64_t Qnodes;         // nodes entered by Quiesce
extern int AbortFlag;           // non-zero once time or input stopped the search
extern MOVE BestMoveRet;        // best move of the last finished Search call
extern int IsCap[MAX_PLY];      // the move being searched at that ply captures
extern MOVE Killer1[MAX_PLY];
extern MOVE Killer2[MAX_PLY];
extern int History[64][64];     // alpha raises by from and to square
extern int QuietHistory[2][64][64];  // full-skill quiet-move record by side, from and to
extern int TopPlyMoveno;        // index of the root move being searched
extern int SelDepth;            // deepest ply a node of the running iteration reached
extern int SortNodes, SortNodesPly[MAX_PLY];    // cut-offs
extern int BestFirst, BestFirstPly[MAX_PLY];    // cut-offs by the first legal move
extern int CheckExtensions, RevCheckExtensions, RecapExtensions;
extern int PawnPushExtensions, OneReplyExtensions, ThreatExtensions;
extern int RazorCuts;
extern int DeltaCuts;           // quiescence moves dropped by delta pruning
extern int SEECuts;             // quiescence moves dropped as losing captures
extern int QStore;              // quiescence stores mates and cut-offs
extern int QStoreAll;           // quiescence stores every finished node

// ---------------------------------------------------------------- functions

int Search(Board *B, int alpha, int beta, int depth, int ply, int incheck, int fifty,
           int nullok, MOVE lastmove);
int Quiesce(Board *B, int alpha, int beta, int ply, int fifty, int incheck);

// 0 when no null move may be tried, else the extra reduction in eighths.
int NullOK(Board *B, int depth);
// Moves the best-scored entry of [start, end) to start; the earliest wins ties.
void SortFrom(MoveScore *list, int start, int end);
// The entry's move raised alpha at `ply`: history and killers.
void IncreaseCounts(const MoveScore &entry, int ply);

// Score the moves of [begin, end) for the full-width search, dropping illegal
// castling and (when in check) illegal evasions; returns the entries written.
int FilterMovelist(MOVE *begin, MOVE *end, Board *B, MoveScore *entries, int ply,
                   MOVE hashmove, int incheck);
// The same for captures and promotions in quiescence, pruning losing captures
// and those that cannot reach `need` (alpha minus the stand-pat score).
int FilterMovelistQui(MOVE *begin, MOVE *end, Board *B, MoveScore *entries, int ply,
                      int need, MOVE hashmove);
