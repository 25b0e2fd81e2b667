// What the scorers share, below all of them: the weights in force, the
// counts of one position, the passed pawns the lazy score found and the
// square masks built once. The evaluation's front door (eval/eval.h) chooses
// the weights and finds the passed pawns; the scorers only read them.
#pragma once

#include "caldrix.h"
#include "pers/pers.h"

// ---------------------------------------------------------------- constants

// The bit of a square from its file letter and rank digit: Bit('e', 4) is e4.
constexpr BITBOARD Bit(char file, int rank) { return BITBOARD{1} << (8 * (8 - rank) + (file - 'a')); }
// The weights as they were fixed before the personality could set them: the
// defaults of the person.w_* rows.
extern const EvalTerms FIXED_TERMS;

// ---------------------------------------------------------------- records

// What the scorers of one position share. my_eval counts the men first;
// KingSafety then settles the king wings and the trouble flag, which the
// centre term and ScorePawns read; ScorePawns finds npw, which Bishops reads.
// Each scorer takes the record it reads or writes, so the order they need is
// in their signatures. It lives on the evaluating caller's stack.
struct EvalInfo {
  int whqueen, bkqueen;
  int whrooks, bkrooks;
  int wmaj, bmaj;            // rooks + queens
  int wthreat, bthreat;      // 3 * queens + rooks
  int wstrength, bstrength;  // 2 * queens + rooks / 2
  int wmin, bmin;            // knights + bishops
  int wpieces, bpieces;      // minor + major pieces
  int wpawns, bpawns;
  int wpiecetot, bpiecetot;  // pawns + pieces, king not counted
  int wksq, bksq;
  BITBOARD AllPawns;
  // The two files a king is sheltered on (g+h or a+b), empty when it is not.
  BITBOARD wkingside, bkingside;
  int king_in_trouble;       // an enemy man stands within two squares of either king
  int npw;                   // pawns on light squares minus pawns on dark squares
};

struct PhaseScore;
struct NetworkEntry;
// A thread's accumulator stack (eval/network.h): NETWORK_STACK_SIZE entries
// once the thread first uses a network, none before.
struct NetworkState {
  NetworkEntry *entries = nullptr;
  int top = 0;            // the entry of the position on the board
  int lost = 0;           // moves pushed beyond the stack's end, not yet popped
  unsigned version = 0;   // the NetworkVersion the computed entries belong to
  bool always_refresh = false;  // every evaluation sums the board afresh (tests)
};
// An entry of the pawn-structure cache of one kind of score (eval/pawns.cpp).
template <class S>
struct PawnEntry;

// What the evaluation of one searching thread reads and writes beside the
// position: where it counts, the passed pawns its last lazy score found,
// its pawn-structure cache, and the position whose side to move a drawn
// material score favours. Each worker owns one (search/worker.h); GameEval
// serves the evaluations made outside a search. Not copyable: it owns its
// cache.
struct EvalState {
  SearchStats *stats = nullptr;  // Evalcount and EvalCuts go here
  const Board *home = nullptr;   // draws are valued for its side to move
  BITBOARD PassedMask = 0;       // passed pawns found by the last LazyEval
  // The cache of the kind of score the mode in force keeps, classic or
  // tapered: only that one is allocated (RefreshPawnCache, or the first
  // look-up in the other mode), and the other is null.
  PawnEntry<int> *classic_pawns = nullptr;
  PawnEntry<PhaseScore> *tapered_pawns = nullptr;
  unsigned seen = ~0u;           // the cache generation the cache holds
  // The network evaluation's accumulators, one per ply.
  NetworkState network;

  constexpr EvalState(SearchStats *counts, const Board *drawside) : stats(counts), home(drawside) {}
  ~EvalState();
  EvalState(const EvalState &) = delete;
  EvalState &operator=(const EvalState &) = delete;
};

// ---------------------------------------------------------------- globals

// The positional weights the evaluation scores with: the personality's
// person.w_* rows at full skill, their defaults below it (UseEvalTerms).
extern EvalTerms Terms;
// The evaluations outside a search (the console's analysis, the tuner, a
// test): draws are valued for the game's side to move.
extern EvalState GameEval;

// Square masks, built once by InitEval.
extern BITBOARD FileAMask, FileBMask, FileDMask, FileEMask, FileGMask, FileHMask;
extern BITBOARD FilesAB, FilesABC, FilesFGH;
extern BITBOARD Queenside, Kingside;
extern BITBOARD Rank1Mask, Rank2Mask, Rank7Mask, Rank8Mask;
extern BITBOARD Ranks234, Ranks567;
extern BITBOARD Centrals, UnpushedCentrals, FianchettoSqs, SnugSqs;
extern BITBOARD ksw, qsw, ksb, qsb;                      // castled pawn cover
extern BITBOARD kr_trapw, qr_trapw, kr_trapb, qr_trapb;  // rooks shut in by their king
extern BITBOARD Phalanx[64];
extern BITBOARD ProtectedW[64];     // squares from which a White pawn defends the square
extern BITBOARD ProtectedB[64];
extern BITBOARD Connected[64];
extern BITBOARD PP_ConnectedW[64];
extern BITBOARD PP_ConnectedB[64];
extern BITBOARD EscapeSqsW[8];      // per file of a king on rank 1
extern BITBOARD EscapeSqsB[8];
extern int firsttime;               // masks not built yet

// ---------------------------------------------------------------- functions

// Builds the square masks; the scorers call it when firsttime is still set.
void InitEval();
