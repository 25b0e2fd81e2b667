// Shared types of the engine: the position, the move code, the undo record,
// the settings and search parameters, and the score constants.
//
// Squares: n = 8 * row + column, row 0 = rank 8, column 0 = file a
// (a8 = 0, h8 = 7, a1 = 56, h1 = 63). Bit n of a bitboard is square n.
// Piece codes: 0 empty, 1 pawn, 2 rook, 3 knight, 4 bishop, 5 queen, 6 king;
// positive White, negative Black. Side 0 is White, 1 is Black.
#pragma once

#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------- constants

typedef uint64_t BITBOARD;

// Move code: from (bits 0-5), to (6-11), promotion code (12-14: 1 queen,
// 2 rook, 3 knight, 4 bishop), castling flag (bit 15), en-passant flag (16).
typedef int MOVE;

constexpr MOVE NO_MOVE = -1;
constexpr int MOVE_CASTLE = 32768;
constexpr int MOVE_EP = 65536;
constexpr MOVE CASTLE_WK = 36796;  // e1g1
constexpr MOVE CASTLE_WQ = 36540;  // e1c1
constexpr MOVE CASTLE_BK = 33156;  // e8g8
constexpr MOVE CASTLE_BQ = 32900;  // e8c8

constexpr int MoveFrom(MOVE m) { return m & 63; }
constexpr int MoveTo(MOVE m) { return (m >> 6) & 63; }
constexpr int MovePromote(MOVE m) { return (m >> 12) & 7; }
// Promotion code of a move (1 queen, 2 rook, 3 knight, 4 bishop) to piece type.
inline constexpr int PromotePiece[8] = {0, 5, 2, 3, 4, 0, 0, 0};
constexpr bool IsCastle(MOVE m) { return (m & MOVE_CASTLE) != 0; }
constexpr bool IsEnPassant(MOVE m) { return (m & MOVE_EP) != 0; }

// A legal position has at most 218 moves. A set-up position with many
// promoted men can have more pseudo-legal ones: the generators stop at the
// end of the list rather than overrun it.
constexpr int MAX_MOVES = 256;
constexpr int MAX_PLY = 200;       // per-ply search tables
constexpr int MAX_GAME = 1000;     // slots of the game record
constexpr int MAX_REPEAT = 1000;   // keys of the repetition history

constexpr int WHITE = 0;
constexpr int BLACK = 1;

constexpr int EMPTY = 0, PAWN = 1, ROOK = 2, KNIGHT = 3, BISHOP = 4, QUEEN = 5, KING = 6;

// Scores are centipawns; a mate delivered at ply p scores CMSCORE - p.
constexpr int CMSCORE = 4999999;
constexpr int MATE_BOUND = 4999000;     // beyond +-this a score is a mate
constexpr int INFINITY_SCORE = 5000000; // root window
constexpr int NO_SCORE = -100000000;    // no move searched yet at a node

// The version every front end names: the console greeting and --version,
// XBoard's myname feature and tellics greeting, UCI's "id name".
constexpr const char *VERSION = "1.2";

constexpr int LINE_SIZE = 259;         // one read returns at most 258 characters
constexpr int FEN_SIZE = 100;           // BoardToFEN output buffer size
constexpr int NAME_SIZE = 260;          // file-name settings, with the zero

// The highest skill level (1 to 10): the whole search and evaluation. Below
// it the engine plays weaker on purpose.
constexpr int SKILL_FULL = 10;

// ---------------------------------------------------------------- records

// The position. Field order is part of the design: Black's bitboard comes
// before White's in every pair, the White king square before the Black one.
struct Board {
  BITBOARD All;
  BITBOARD R90;
  BITBOARD R45;
  BITBOARD L45;
  BITBOARD BlackPieces;
  BITBOARD WhitePieces;
  BITBOARD BlackPawns;
  BITBOARD WhitePawns;
  BITBOARD BlackRooks;
  BITBOARD WhiteRooks;
  BITBOARD BlackKnights;
  BITBOARD WhiteKnights;
  BITBOARD BlackBishops;
  BITBOARD WhiteBishops;
  BITBOARD BlackQueens;
  BITBOARD WhiteQueens;
  int32_t WhiteKingSquare;
  int32_t BlackKingSquare;
  int8_t Squares[64];
  int32_t ep;        // en-passant target square, -1 for none
  int32_t castle;    // 1 White O-O, 2 White O-O-O, 4 Black O-O, 8 Black O-O-O
  int32_t side;
  int32_t BlackMaterial;
  int32_t WhiteMaterial;
  int32_t gamestage;
  uint64_t key;
  // Where each castling right's rook starts (1 White O-O, 2 White O-O-O,
  // 4 Black O-O, 8 Black O-O-O in that order): h1, a1, h8, a8 in standard
  // chess. Moves never change them; SetBoard sets them.
  int8_t castleRook[4];
  // Castling from other squares than e1/e8 with the a- and h-rooks, or a
  // Chess960 game: castling and its rights take the general way. 0 keeps
  // standard chess on its own fast path.
  int32_t chess960;
};

// What DoMove returns and UndoMove takes: the board's values before the move.
struct UNDO {
  int8_t ep;
  int8_t captured;   // en passant: -1 when White captured, +1 when Black did
  int8_t castle;
  BITBOARD R90;
  BITBOARD R45;
  BITBOARD L45;
  uint64_t key;
};

struct SearchParams {
  int depth;        // minimum search depth in plies
  int mytime;       // engine's clock, centiseconds
  int otime;        // opponent's clock, centiseconds
  float movetime;   // time limit for one search, seconds
  int moves;        // moves per time-control period
  float inc;        // increment per move, seconds (XBoard sends fractions: 0.1)
  int hash;         // transposition tables take 2^hash kB together
  int test;         // 1 while an EPD suite runs
  int wskill;
  int bskill;
};

// What one search counts, for the thinking lines, the statistics report and
// the bench. The search, the evaluation, the hash tables and the tablebase
// probe all count into it; a new search starts it from zero in one
// assignment. Each searching thread counts into its worker's own record.
struct SearchStats {
  uint64_t Nodecount;          // nodes entered by Search
  uint64_t Qnodes;             // nodes entered by Quiesce
  uint64_t Evalcount;          // Eval calls
  int EvalCuts;                // lazy-evaluation cut-offs
  int SortNodes, SortNodesPly[MAX_PLY];    // cut-offs
  int BestFirst, BestFirstPly[MAX_PLY];    // cut-offs by the first legal move
  int CheckExtensions, RevCheckExtensions, RecapExtensions;
  int PawnPushExtensions, OneReplyExtensions, ThreatExtensions;
  int RazorCuts;
  int DeltaCuts;               // quiescence moves dropped by delta pruning
  int SEECuts;                 // quiescence moves dropped as losing captures
  int HashProbes;              // lookups, including the one inside each store
  int HashHits;                // lookups that found the position
  int HashEntries;             // stores that claimed a slot for a new position
  int TBProbes;                // probes of positions with few enough men
  int TBHits;                  // probes that returned a value
};

// ---------------------------------------------------------------- globals
// Settings, defined in caldrix.cpp: the engine core reads them, the front
// ends and the configuration set them. What only a front end reads (the
// protocol spoken, posting, analysis, the sides the engine plays) is the
// front ends' own, in front/modes.h.

extern SearchParams Params;
extern int Skill;
extern int BookON;
extern int TBON;
extern int testtime;
extern int CMFound;
extern int Chess960;      // the game is Chess960: set-ups read and write its castling
extern char TB_PATH[NAME_SIZE];
extern char BOOK_FILE[NAME_SIZE];
extern char PERSON_FILE[NAME_SIZE];
extern char EPD_FILE[NAME_SIZE];

// The counts of the worker searching on this thread (search/worker.h),
// defined in search/worker.cpp. The search and the evaluation count into
// the worker they are given; the shared tables below them (the hash tables,
// the tablebases) are handed no worker and count through this pointer.
extern thread_local constinit SearchStats *ThreadStats;
