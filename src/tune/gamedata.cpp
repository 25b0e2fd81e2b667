// The games file of training data: writer, streaming reader, and the
// packing of a positions file into games.
#include "tune/gamedata.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "board/board.h"
#include "board/record.h"
#include "moves/moves.h"
#include "moves/position.h"
#include "tune/tune.h"
#include "util/files.h"

namespace {

// Bounds what is read into a packed position's men array: two men share a byte, so 32 men take 16
// bytes.
constexpr int kMaxMen = 32;
// Masks of a game's flags byte: the low two bits hold the result, 0 to 2, and bit 2 says that four
// rook squares follow the men. A 6 is result 2 with rook squares.
constexpr uint8_t kResultBits = 3, kGeneralCastling = 4;
constexpr uint64_t kHoldOutMix = 0x9E3779B97F4A7C15ull;

// Returns false so that a caller can word the reason and give up in one statement; a null error
// drops the reason.
bool Fail(std::string *error, const std::string &why) {
  if (error) *error = why;
  return false;
}

// A training file for reading, or null with the reason in *error.
FILE *OpenTrainingFile(const char *path, std::string *error) {
  std::string why;
  FileFault fault;
  FILE *f = OpenBoundedFile(path, TRAINING_FILE_MAX, "rb", &why, &fault);
  if (!f)
    Fail(error, std::string(path) + (fault == FILE_CANNOT_OPEN ? ": cannot open: " : ": ") + why);
  return f;
}

// Low byte first, whatever the host's order. Scores pass through as two's complement: -5 is stored
// as FB FF and comes back when the reader casts Get16 to int16_t.
void Put16(std::string &out, uint16_t v) {
  out.push_back(static_cast<char>(v & 255));
  out.push_back(static_cast<char>(v >> 8));
}

uint16_t Get16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool ScoreInRange(int score) { return score >= -TRAINING_MAX_SCORE && score <= TRAINING_MAX_SCORE; }

// The legal move of b whose low 16 bits are `code`, or NO_MOVE: the file's
// move is the engine's move code without its en-passant flag, which the
// position implies.
MOVE LegalMoveOf(Board *b, uint16_t code) {
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(b, b->side, list);
  // The code is compared first, so the legality test runs only on a match. The move returned is
  // the generator's own, with the bits above the low 16 that the file does not hold.
  for (MOVE *m = list; m != end; ++m)
    if ((*m & 0xFFFF) == code && IsLegalMove(b, *m)) return *m;
  return NO_MOVE;
}

// Why the engine could not play from b as a game's start, or nullptr.
const char *StartFault(const Board &b) {
  if (const char *why = PositionFault(b)) return why;
  if (b.castle & ~HomeCastlingRights(b))
    return "castling rights without their king and rook at home";
  // Rights 0 and 1 are White's, 2 and 3 Black's. Squares count from the top row, so White's home
  // row is 7 (56 / 8 and 63 / 8) and Black's is 0.
  for (int right = 0; right < 4; right++) {
    const int row = right < 2 ? 7 : 0, king = right < 2 ? b.WhiteKingSquare : b.BlackKingSquare;
    if ((b.castle >> right & 1) && (king / 8 != row || b.castleRook[right] / 8 != row))
      return "castling rights without their king and rook at home";
  }
  if (b.ep != -1 && !PossibleEnPassant(b, b.ep))
    return "an en-passant square no pawn has just crossed";
  return nullptr;
}

// The start position's bytes (from the moves count's end on: the flags,
// side and castling, en passant, men, rook squares).
bool EncodeStart(const Board &b, uint8_t result, std::string &out) {
  PackedPosition p;
  // Packing comes before the first push_back, so a failure leaves out as it was.
  if (!PackPosition(&b, result, &p)) return false;
  out.push_back(static_cast<char>(result | (b.chess960 ? kGeneralCastling : 0)));
  out.push_back(static_cast<char>(p.side_castle));
  out.push_back(static_cast<char>(p.ep));
  for (int i = 0; i < 8; i++) out.push_back(static_cast<char>(p.occupied >> (8 * i)));
  // Two men a byte, rounded up: 5 men take 3 bytes. The reader works out the same length from the
  // occupied squares, so no count is stored.
  const int men = std::popcount(p.occupied);
  out.append(reinterpret_cast<const char *>(p.men), static_cast<size_t>((men + 1) / 2));
  if (b.chess960)
    for (int r = 0; r < 4; r++) out.push_back(static_cast<char>(b.castleRook[r]));
  return true;
}

}  // namespace

bool HeldOutGame(uint64_t index, int percent) {
  // The state is made from the index alone and nothing is kept between calls, so the answer does
  // not depend on the order in which games are asked about.
  uint64_t state = index * kHoldOutMix;
  return static_cast<int>(TuneRandom(&state) % 100) < percent;
}

// ---------------------------------------------------------------- writer

GameFileWriter::~GameFileWriter() {
  // file_ is still set only when Close has not run; the unfinished temporary goes and whatever
  // stood at the final path is untouched.
  if (file_) {
    std::fclose(file_);
    std::remove(temp_.c_str());
  }
}

bool GameFileWriter::Open(const char *path, std::string *error) {
  path_ = path;
  // Beside the target, so that the rename in Close stays within one directory; the process id
  // keeps two running writers off each other's temporary.
  temp_ = path_ + ".tmp" + std::to_string(getpid());
  file_ = std::fopen(temp_.c_str(), "wb");
  if (!file_) return Fail(error, temp_ + ": cannot create: " + std::strerror(errno));
  // Bytes 0 to 7 are the magic, 8 to 11 the version with its low byte first, and 12 to 15 stay
  // zero, which the reader insists on.
  uint8_t header[GAMES_HEADER_BYTES] = {};
  std::memcpy(header, GAMES_MAGIC, sizeof GAMES_MAGIC);
  for (int i = 0; i < 4; i++) header[8 + i] = static_cast<uint8_t>(GAMES_VERSION >> (8 * i));
  // A short write is only remembered here and in Add; Close is where it turns into a failure.
  failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
  games_ = 0;
  return true;
}

bool GameFileWriter::Add(const TrainingGame &g, std::string *error) {
  const std::string which = path_ + ": game " + std::to_string(games_ + 1) + ": ";
  if (!file_) return Fail(error, path_ + ": not open");
  if (g.result > 2) return Fail(error, which + "result above 2");
  if (g.moves.size() > static_cast<size_t>(GAMES_MAX_MOVES))
    return Fail(error, which + "too many moves");
  if (g.scores.size() != g.moves.size() + 1) return Fail(error, which + "not one score a position");
  if (const char *why = StartFault(g.start)) return Fail(error, which + why);
  // The whole game is built in memory while its moves are played on a copy of the start, so a
  // refusal halfway leaves both the file and the count unchanged.
  std::string out;
  Put16(out, static_cast<uint16_t>(g.moves.size()));
  if (!EncodeStart(g.start, g.result, out)) return Fail(error, which + "more than 32 men");
  Board b = g.start;
  // The start has a score only, each later position a move and then its score: two moves give s0
  // m0 s1 m1 s2.
  for (size_t i = 0; i < g.scores.size(); i++) {
    if (!ScoreInRange(g.scores[i])) return Fail(error, which + "score out of range");
    if (i > 0) {
      const uint16_t code = static_cast<uint16_t>(g.moves[i - 1] & 0xFFFF);
      // The full move is compared, not just its 16 bits, because the reader will rebuild the move
      // from the code and must arrive at the same one.
      if (LegalMoveOf(&b, code) != g.moves[i - 1])
        return Fail(error, which + "illegal move at ply " + std::to_string(i));
      DoMove(&b, g.moves[i - 1]);
      Put16(out, code);
    }
    Put16(out, static_cast<uint16_t>(g.scores[i]));
  }
  failed_ = failed_ || std::fwrite(out.data(), 1, out.size(), file_) != out.size();
  games_++;
  return true;
}

bool GameFileWriter::Close(std::string *error) {
  if (!file_) return Fail(error, path_ + ": not open");
  bool ok = !failed_;
  // The call stands before "&& ok" so that the flush, and the close after it, run even when an
  // earlier write failed.
  ok = std::fflush(file_) == 0 && ok;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  // The target appears only after every write, the flush and the close have succeeded; otherwise
  // the temporary is removed.
  if (ok && std::rename(temp_.c_str(), path_.c_str()) == 0) return true;
  std::remove(temp_.c_str());
  return Fail(error, path_ + ": write failed");
}

// ---------------------------------------------------------------- reader

GameFileReader::~GameFileReader() {
  if (file_) std::fclose(file_);
}

bool GameFileReader::Open(const char *path, std::string *error) {
  FILE *f = OpenTrainingFile(path, error);
  if (!f) return false;
  return Open(f, path, error);
}

bool GameFileReader::Open(FILE *stream, const std::string &name, std::string *error) {
  if (file_) std::fclose(file_);
  // The stream is owned from here on, even if the header is then refused: the destructor or the
  // next Open closes it.
  file_ = stream;
  name_ = name;
  game_ = -1;
  // With no positions left to give, the first call of Next begins a game.
  left_ = 0;
  started_ = false;
  uint8_t header[GAMES_HEADER_BYTES];
  if (std::fread(header, 1, sizeof header, file_) != sizeof header ||
      std::memcmp(header, GAMES_MAGIC, sizeof GAMES_MAGIC) != 0)
    return Fail(error, name_ + ": not a training games file");
  const uint32_t version =
      header[8] | header[9] << 8 | header[10] << 16 | static_cast<uint32_t>(header[11]) << 24;
  if (version != GAMES_VERSION)
    return Fail(error, name_ + ": training games file of version " + std::to_string(version) +
                           ", this reads " + std::to_string(GAMES_VERSION));
  for (int i = 12; i < GAMES_HEADER_BYTES; i++)
    if (header[i]) return Fail(error, name_ + ": damaged header");
  return true;
}

bool GameFileReader::Damaged(std::string *error, const std::string &why) {
  // Closing the file ends reading for good: later calls of Next return false with an empty error,
  // so the message must be taken from the call that failed.
  left_ = 0;
  if (file_) std::fclose(file_);
  file_ = nullptr;
  return Fail(error, name_ + ": game " + std::to_string(game_ + 1) + ": " + why);
}

bool GameFileReader::StartGame(std::string *error) {
  // Two bytes of move count, then one each of flags, side with castling, and en passant, then
  // eight of occupied squares.
  uint8_t fixed[13];
  const size_t got = std::fread(fixed, 1, sizeof fixed, file_);
  // Only a read of no bytes at all is a proper end; 1 to 12 bytes mean a game cut short.
  if (got == 0 && std::feof(file_)) return false;  // the end, between games
  game_++;
  if (got != sizeof fixed) return Damaged(error, std::ferror(file_) ? "read error" : "truncated");
  const int moves = Get16(fixed);
  const uint8_t flags = fixed[2];
  if ((flags & kResultBits) > 2 || (flags & ~(kResultBits | kGeneralCastling)))
    return Damaged(error, "bad result or flags");
  PackedPosition p{};
  p.side_castle = fixed[3];
  p.ep = static_cast<int8_t>(fixed[4]);
  for (int i = 0; i < 8; i++) p.occupied |= static_cast<uint64_t>(fixed[5 + i]) << (8 * i);
  const int men = std::popcount(p.occupied);
  // The men must be counted before their bytes are read, as the count sets how much goes into
  // p.men.
  if (men > kMaxMen || p.side_castle > 31 || p.ep < -1 || p.ep > 63)
    return Damaged(error, "bad start position");
  const size_t manBytes = static_cast<size_t>((men + 1) / 2);
  // The ordinary rook squares in the order of the castling rights, kept when the flags announce no
  // others.
  uint8_t rooks[4] = {63, 56, 7, 0};
  if (std::fread(p.men, 1, manBytes, file_) != manBytes ||
      ((flags & kGeneralCastling) && std::fread(rooks, 1, 4, file_) != 4))
    return Damaged(error, "truncated");
  // Man n is in byte n / 2, even n in the low half: man 3 is the high half of byte 1. Codes 0 to 5
  // and 7 to 12 pass.
  for (int n = 0; n < men; n++) {
    const int nibble = (p.men[n >> 1] >> ((n & 1) * 4)) & 15;
    if (nibble == 6 || nibble > 12) return Damaged(error, "bad start position");
  }
  // An odd count leaves the last high half unused, and it must be zero.
  if ((men & 1) && (p.men[men >> 1] >> 4)) return Damaged(error, "bad start position");
  result_ = flags & kResultBits;
  p.result = result_;
  // Rook squares and the chess960 flag are set after unpacking, and StartFault comes last because
  // it looks at those squares.
  UnpackPosition(p, &board_);
  for (int r = 0; r < 4; r++) {
    if (rooks[r] > 63) return Damaged(error, "bad castling rook square");
    board_.castleRook[r] = static_cast<int8_t>(rooks[r]);
  }
  board_.chess960 = (flags & kGeneralCastling) ? 1 : 0;
  if (const char *why = StartFault(board_))
    return Damaged(error, std::string("start position: ") + why);
  GenerateHashKey(&board_);
  // A game of n moves has n + 1 positions, so even one without moves gives its start.
  left_ = moves + 1;
  ply_ = 0;
  started_ = true;
  return true;
}

bool GameFileReader::Next(TrainingPosition *t, int64_t *game, std::string *error) {
  // Cleared on every call, since an empty error after a false return is how the caller tells the
  // end of the file from damage.
  if (error) error->clear();
  if (!file_) return false;
  if (left_ == 0 && !StartGame(error)) return false;
  uint8_t bytes[4];
  const size_t want = started_ ? 2 : 4;
  if (std::fread(bytes, 1, want, file_) != want)
    return Damaged(error, std::ferror(file_) ? "read error" : "truncated");
  if (!started_) {
    // board_ still holds the position given last. The move is played first, so the score beside it
    // labels the position after the move.
    const MOVE m = LegalMoveOf(&board_, Get16(bytes));
    if (m == NO_MOVE) return Damaged(error, "illegal move at ply " + std::to_string(ply_));
    DoMove(&board_, m);
    lastMove_ = m;
  }
  const int16_t score = static_cast<int16_t>(Get16(started_ ? bytes : bytes + 2));
  if (!ScoreInRange(score))
    return Damaged(error, "score out of range at ply " + std::to_string(ply_));
  // Cleared only now, because the score's place in the bytes depended on it.
  started_ = false;
  TrainingPosition out{};
  PackPosition(&board_, result_, &out.packed);  // at most 32 men: captures only remove men
  out.score = score;
  *t = out;
  *game = game_;
  left_--;
  ply_++;
  return true;
}

bool GameFileReader::NextGame(TrainingGame *g, std::string *error) {
  if (error) error->clear();
  if (!file_ || left_ != 0) return Fail(error, name_ + ": not at a game's start");
  if (!StartGame(error)) return false;
  TrainingGame out;
  // Copied before the loop, as Next plays the moves on board_ itself.
  out.start = board_;
  out.result = result_;
  while (left_ > 0) {
    TrainingPosition t;
    int64_t at;
    if (!Next(&t, &at, error)) return false;
    // The start has no move leading to it, so moves are taken from the second position on, which
    // keeps one more score than moves.
    if (!out.scores.empty()) out.moves.push_back(lastMove_);
    out.scores.push_back(t.score);
  }
  *g = std::move(out);
  return true;
}

// ---------------------------------------------------------------- either format

bool ReadTrainingData(const char *path, std::vector<TrainingPosition> &positions,
                      std::vector<uint32_t> &games, uint32_t games_before, uint32_t *games_after,
                      std::string *error) {
  std::string local;
  // A reason is needed even if the caller wants none: the games branch judges success by whether
  // it is empty.
  if (!error) error = &local;
  FILE *f = OpenTrainingFile(path, error);
  if (!f) return false;
  char magic[8] = {};
  const bool whole = std::fread(magic, 1, sizeof magic, f) == sizeof magic;
  const bool gamesFile = whole && std::memcmp(magic, GAMES_MAGIC, sizeof magic) == 0;
  if (!gamesFile && !(whole && std::memcmp(magic, TRAINING_MAGIC, sizeof magic) == 0)) {
    std::fclose(f);
    return Fail(error, std::string(path) + ": not a training file (of positions or of games)");
  }
  // The length to cut back to on failure. It serves both vectors, so they must be equally long on
  // entry.
  const size_t keep = positions.size();
  uint32_t next = games_before;
  bool ok;
  if (gamesFile) {
    // The reader expects the header, whose first 8 bytes were just consumed. It also takes over f,
    // so this branch does not close it.
    std::rewind(f);
    GameFileReader reader;
    ok = reader.Open(f, path, error);
    TrainingPosition t;
    int64_t game = 0, last = -1;
    while (ok && reader.Next(&t, &game, error)) {
      // next is already one past the current game: with games_before 10 the first game makes it 11
      // and its positions get 10.
      if (game != last) next++, last = game;
      positions.push_back(t);
      games.push_back(next - 1);
    }
    ok = ok && error->empty();
  } else {
    std::fclose(f);
    ok = ForEachTrainingRecord(
        path,
        [&](const TrainingPosition &t) {
          positions.push_back(t);
          games.push_back(next++);
          return true;
        },
        error);
  }
  if (!ok) {
    positions.resize(keep);
    games.resize(keep);
    return false;
  }
  *games_after = next;
  return true;
}

// ---------------------------------------------------------------- packing

bool PackTrainingFile(const char *in, const char *out, PackCounts *counts, std::string *error) {
  *counts = PackCounts{};
  GameFileWriter writer;
  if (!writer.Open(out, error)) return false;
  TrainingGame game;
  Board last{};
  bool open = false;
  std::string addError;
  // Writes the game being gathered, if there is one. It runs before each new game starts and once
  // more after the last record.
  auto flush = [&]() {
    if (open && !writer.Add(game, &addError)) return false;
    open = false;
    return true;
  };
  const bool read = ForEachTrainingRecord(
      in,
      [&](const TrainingPosition &t) {
        counts->positions++;
        // The record continues the game when one legal move of the last
        // position gives exactly its board.
        MOVE played = NO_MOVE;
        // A game already at GAMES_MAX_MOVES is not continued; the next record starts another, so
        // the move count fits its 16 bits.
        if (open && t.packed.result == game.result &&
            game.moves.size() < static_cast<size_t>(GAMES_MAX_MOVES)) {
          MOVE list[MAX_MOVES];
          MOVE *end = GenerateMoves(&last, last.side, list);
          for (MOVE *m = list; m != end && played == NO_MOVE; ++m) {
            if (!IsLegalMove(&last, *m)) continue;
            // Each candidate is tried on a copy, so last changes only when a move matches the
            // record's men, squares, side, castling and en passant.
            Board after = last;
            DoMove(&after, *m);
            PackedPosition p;
            if (PackPosition(&after, t.packed.result, &p) && p.occupied == t.packed.occupied &&
                std::memcmp(p.men, t.packed.men, sizeof p.men) == 0 && p.ep == t.packed.ep &&
                p.side_castle == t.packed.side_castle)
              played = *m, last = after;
          }
        }
        if (played != NO_MOVE) {
          game.moves.push_back(played);
          game.scores.push_back(t.score);
          return true;
        }
        if (!flush()) return false;
        UnpackPosition(t.packed, &last);
        GenerateHashKey(&last);
        if (StartFault(last)) {
          // A record no game can start from (it can hold a right whose rook has
          // gone): its impossible rights go, as a front end's would.
          DropImpossibleRights(&last);
          if (const char *why = StartFault(last))
            return Fail(&addError, std::string(in) + ": record " +
                                       std::to_string(counts->positions) + ": " + why);
        }
        game = TrainingGame{};
        // Taken after any rights were dropped, so the stored start is the position that passed
        // StartFault.
        game.start = last;
        game.result = t.packed.result;
        game.scores.push_back(t.score);
        open = true;
        counts->games++;
        return true;
      },
      error);
  // The last game is still open when the records run out. Leaving here without Close lets the
  // writer's destructor remove the temporary.
  if (!read || !flush()) {
    // addError holds the reason when a game or start was refused; it replaces the message in
    // *error, which otherwise stands as the record reader left it.
    if (read) *error = addError;
    else if (!addError.empty()) *error = addError;
    return false;
  }
  if (!writer.Close(error)) return false;
  // Measured after the rename. If the file cannot be opened the size stays 0 and packing still
  // counts as done.
  FILE *f = std::fopen(out, "rb");
  if (f) {
    std::fseek(f, 0, SEEK_END);
    counts->bytes = std::ftell(f);
    std::fclose(f);
  }
  return true;
}
