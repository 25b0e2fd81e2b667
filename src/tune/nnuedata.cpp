// The binary file of labelled positions and its converter from the
// self-play text.
#include "tune/nnuedata.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "moves/position.h"
#include "util/files.h"

namespace {

// A record's sixteen bytes of nibbles have room for exactly this many men.
constexpr int kMaxMen = 32;
// The size includes the newline and the terminating NUL, so a line may hold up to 510 characters
// of text before its newline.
constexpr int kLineSize = 512;  // longer lines are no labelled position
constexpr double kProgressSeconds = 0.5;

// Shifting the value out, low byte first, gives the same file on a machine of either byte order.
void Put16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Each byte is widened to uint32_t before its shift, because a top byte of 128 or more shifted by
// 24 would not fit in an int.
uint32_t Get32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Returns false so that a caller can set the message and leave in one statement; a null error
// pointer drops the message.
bool Fail(std::string *error, const std::string &why) {
  if (error) *error = why;
  return false;
}

// A "\r" progress line: positions done, rate, and the time left from the
// share of the input read.
void Progress(int64_t done, double seconds, double share) {
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  // The rest is taken to go at the same speed: a quarter of the input in 10 s gives 10 * 0.75 /
  // 0.25 = 30 s. An unknown share comes in as 0 and shows 0 s.
  const double left = share > 0 ? seconds * (1.0 - share) / share : 0.0;
  printf("\rConverted %lld positions, %.0f a second, %.0f s left   ", static_cast<long long>(done), rate,
         left);
  // Without a newline a line-buffered stdout would hold the text back.
  fflush(stdout);
}

}  // namespace

void TrainingFileHeader(uint8_t out[TRAINING_HEADER_BYTES]) {
  std::memcpy(out, TRAINING_MAGIC, sizeof TRAINING_MAGIC);
  Put32(out + 8, TRAINING_VERSION);
  Put32(out + 12, TRAINING_RECORD_BYTES);
}

void EncodeTrainingPosition(const TrainingPosition &t, uint8_t out[TRAINING_RECORD_BYTES]) {
  // Clearing first gives bytes 27, 30 and 31 their zeros; nothing below writes them, and
  // DecodeTrainingPosition refuses a record where they are set.
  std::memset(out, 0, TRAINING_RECORD_BYTES);
  Put32(out, static_cast<uint32_t>(t.packed.occupied));
  Put32(out + 4, static_cast<uint32_t>(t.packed.occupied >> 32));
  std::memcpy(out + 8, t.packed.men, 16);
  out[24] = static_cast<uint8_t>(t.packed.ep);
  out[25] = t.packed.side_castle;
  out[26] = t.packed.result;
  Put16(out + 28, static_cast<uint16_t>(t.score));
}

// Builds the position in a local and copies it out after the last check, so a refused record
// leaves *t as it was.
bool DecodeTrainingPosition(const uint8_t in[TRAINING_RECORD_BYTES], TrainingPosition *t) {
  TrainingPosition d{};
  d.packed.occupied = Get32(in) | static_cast<uint64_t>(Get32(in + 4)) << 32;
  std::memcpy(d.packed.men, in + 8, 16);
  d.packed.ep = static_cast<int8_t>(in[24]);
  d.packed.side_castle = in[25];
  d.packed.result = in[26];
  // The cast brings the sign back: -35 is stored as the bytes DD FF, which read as 65501 and
  // become -35 again.
  d.score = static_cast<int16_t>(in[28] | in[29] << 8);
  const int men = std::popcount(d.packed.occupied);
  // 31 is the side-to-move bit and the four castling bits all set.
  if (men > kMaxMen || d.packed.result > 2 || d.packed.side_castle > 31) return false;
  if (d.packed.ep < -1 || d.packed.ep > 63) return false;
  if (in[27] || in[30] || in[31]) return false;
  if (d.score < -TRAINING_MAX_SCORE || d.score > TRAINING_MAX_SCORE) return false;
  // Man n sits in byte n / 2, even ones in the low nibble: man 5 is the high nibble of byte 2.
  for (int n = 0; n < kMaxMen; n++) {
    const int nibble = (d.packed.men[n >> 1] >> ((n & 1) * 4)) & 15;
    // A man is a code from -6 to 6 but 0; past the last man, nibbles are 0.
    if (n < men ? (nibble == 6 || nibble > 12) : nibble != 0) return false;
  }
  *t = d;
  return true;
}

bool ParseLabelledLine(const char *line, TrainingPosition *t) {
  const char *bar1 = std::strchr(line, '|');
  if (!bar1) return false;
  const char *bar2 = std::strchr(bar1 + 1, '|');
  // A third bar refuses the line, so the score field runs to the end of the text.
  if (!bar2 || std::strchr(bar2 + 1, '|')) return false;
  const std::string fen(line, bar1);
  if (fen.size() >= FEN_SIZE) return false;

  // The result, for White: 1, 0.5 or 0.
  const char *r = bar1 + 1;
  while (*r == ' ') r++;
  uint8_t result;
  // "0.5" has to be tested before the plain 0, which would take its first character and leave ".5"
  // in front of the bar. For that same reason "1.0" is refused.
  if (std::strncmp(r, "0.5", 3) == 0) result = TUNE_DRAW, r += 3;
  else if (*r == '1') result = TUNE_WHITE_WINS, r++;
  else if (*r == '0') result = TUNE_BLACK_WINS, r++;
  else return false;
  while (*r == ' ') r++;
  if (r != bar2) return false;

  char *end = nullptr;
  // strtol reports an overflow through errno and does not clear it, so an old value would refuse a
  // good line.
  errno = 0;
  const long score = std::strtol(bar2 + 1, &end, 10);
  if (end == bar2 + 1 || errno) return false;
  while (*end == ' ' || *end == '\r' || *end == '\n') end++;
  if (*end) return false;

  std::string four;
  // An empty answer means no fault. ReadFEN then gets the text this call left in `four`, not the
  // raw field.
  if (!PositionTextFault(fen, &four).empty()) return false;
  Board b{};
  ReadFEN(&b, four.c_str());
  TrainingPosition p{};
  if (!PackPosition(&b, result, &p.packed)) return false;
  // The clamp works on the long, before narrowing: 70000 becomes 32000, where a bare cast would
  // give 4464.
  p.score = static_cast<int16_t>(std::clamp<long>(score, -TRAINING_MAX_SCORE, TRAINING_MAX_SCORE));
  *t = p;
  return true;
}

bool ConvertSelfPlayText(const char *in, const char *out, ConvertCounts *counts, std::string *error) {
  *counts = ConvertCounts{};
  std::string why;
  FileFault fault;
  FILE *src = OpenBoundedFile(in, POSITIONS_TEXT_MAX, "r", &why, &fault);
  if (!src) return Fail(error, std::string(in) + (fault == FILE_CANNOT_OPEN ? ": cannot open: " : ": ") + why);
  struct stat st {};
  // If the size cannot be had, total is 0 and the progress line shows no time left instead of
  // dividing by zero.
  const double total = fstat(fileno(src), &st) == 0 && st.st_size > 0 ? static_cast<double>(st.st_size) : 0.0;
  // The name lies beside the output, so the rename stays within one file system, and the process
  // id keeps two runs from sharing a temporary file.
  const std::string temp = std::string(out) + ".tmp" + std::to_string(getpid());
  FILE *dst = std::fopen(temp.c_str(), "wb");
  if (!dst) {
    std::fclose(src);
    return Fail(error, temp + ": cannot create: " + std::strerror(errno));
  }
  uint8_t header[TRAINING_HEADER_BYTES];
  TrainingFileHeader(header);
  bool ok = std::fwrite(header, 1, sizeof header, dst) == sizeof header;

  const auto began = std::chrono::steady_clock::now();
  double shown = 0.0;
  char line[kLineSize];
  while (ok && std::fgets(line, sizeof line, src)) {
    const size_t len = std::strlen(line);
    bool whole = len > 0 && line[len - 1] == '\n';
    // A last line that merely lacks its newline is still parsed, as the end of the file has then
    // been reached.
    if (!whole && !std::feof(src)) {
      // An overlong line: skip the rest of it, and refuse it.
      int c;
      while ((c = std::fgetc(src)) != EOF && c != '\n') {}
      // An emptied line has no bar, so ParseLabelledLine refuses it and it counts as one line and
      // one refusal.
      line[0] = '\0';
    }
    // Counted before comments and blank lines are skipped, so that first_refused is the line
    // number an editor shows.
    counts->lines++;
    if (line[0] == '#' || line[0] == '\n' || (line[0] == '\r' && line[1] == '\n')) continue;
    TrainingPosition t;
    if (!ParseLabelledLine(line, &t)) {
      if (!counts->first_refused) counts->first_refused = counts->lines;
      counts->refused++;
      continue;
    }
    uint8_t record[TRAINING_RECORD_BYTES];
    EncodeTrainingPosition(t, record);
    ok = std::fwrite(record, 1, sizeof record, dst) == sizeof record;
    counts->written++;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (seconds - shown >= kProgressSeconds) {
      shown = seconds;
      Progress(counts->written, seconds, total > 0 ? static_cast<double>(std::ftell(src)) / total : 0.0);
    }
  }
  const bool readFailed = std::ferror(src);
  std::fclose(src);
  // The call stands left of `&& ok` so that it runs even after an earlier failure; buffered data
  // may first fail to reach the disk here or in fclose.
  ok = std::fflush(dst) == 0 && ok;
  ok = std::fclose(dst) == 0 && ok;
  // The output name is touched only now, after everything was read and written; until then an
  // existing file there keeps its content.
  if (ok && !readFailed && std::rename(temp.c_str(), out) == 0) {
    Progress(counts->written, std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), 1.0);
    printf("\n");
    return true;
  }
  const std::string failure = readFailed ? std::string(in) + ": read error" : std::string(out) + ": write failed";
  std::remove(temp.c_str());
  return Fail(error, failure);
}

bool ForEachTrainingRecord(const char *path,
                           const std::function<bool(const TrainingPosition &)> &each,
                           std::string *error) {
  const std::string name(path);
  std::string why;
  FileFault fault;
  FILE *f = OpenBoundedFile(path, TRAINING_FILE_MAX, "rb", &why, &fault);
  if (!f) return Fail(error, name + (fault == FILE_CANNOT_OPEN ? ": cannot open: " : ": ") + why);
  uint8_t header[TRAINING_HEADER_BYTES], expected[TRAINING_HEADER_BYTES];
  TrainingFileHeader(expected);
  // Comparing with a freshly built header checks magic, version and record size together.
  if (std::fread(header, 1, sizeof header, f) != sizeof header ||
      std::memcmp(header, expected, sizeof header) != 0) {
    std::fclose(f);
    return Fail(error, name + ": not a training file of version " + std::to_string(TRAINING_VERSION));
  }
  uint8_t record[TRAINING_RECORD_BYTES];
  size_t got;
  int64_t n = 0;
  // The loop ends with got at 0 after a whole number of records, or at 1 to 31 when the last one
  // is cut short.
  while ((got = std::fread(record, 1, sizeof record, f)) == sizeof record) {
    TrainingPosition t;
    if (!DecodeTrainingPosition(record, &t)) {
      std::fclose(f);
      return Fail(error, name + ": damaged record " + std::to_string(n + 1));
    }
    n++;
    // A stop asked for by the callback leaves *error alone, so a caller can tell it from a file
    // fault.
    if (!each(t)) {
      std::fclose(f);
      return false;
    }
  }
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) return Fail(error, name + ": read error");
  if (got != 0) return Fail(error, name + ": truncated after record " + std::to_string(n));
  return true;
}

bool ReadTrainingFile(const char *path, std::vector<TrainingPosition> &out, std::string *error) {
  std::vector<TrainingPosition> read;
  // Records gather in a local vector, so `out` keeps its old content if a later record turns out
  // damaged. The comma expression makes the callback return true, which keeps the reading going.
  if (!ForEachTrainingRecord(
          path, [&](const TrainingPosition &t) { return read.push_back(t), true; }, error))
    return false;
  out = std::move(read);
  return true;
}

bool WriteTrainingFile(const char *path, const std::vector<TrainingPosition> &positions,
                       std::string *error) {
  const std::string temp = std::string(path) + ".tmp" + std::to_string(getpid());
  FILE *f = std::fopen(temp.c_str(), "wb");
  if (!f) return Fail(error, temp + ": cannot create: " + std::strerror(errno));
  uint8_t header[TRAINING_HEADER_BYTES];
  TrainingFileHeader(header);
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
  for (const TrainingPosition &t : positions) {
    uint8_t record[TRAINING_RECORD_BYTES];
    EncodeTrainingPosition(t, record);
    // After a failed write `ok` stays false and no further record is written.
    ok = ok && std::fwrite(record, 1, sizeof record, f) == sizeof record;
  }
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path) == 0) return true;
  std::remove(temp.c_str());
  return Fail(error, std::string(path) + ": write failed");
}
