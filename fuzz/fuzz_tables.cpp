// Any bytes as one tablebase file beside good ones: the first byte picks
// the file (a Syzygy WDL or DTZ file of KQvK, KQvKR or KPvK, or Gaviota's
// kqk), the rest is its content. The tables load and are probed at
// positions of those materials and of the tables they lead to; nothing
// reads outside a file, and every result is in range.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "board/board.h"
#include "fuzz_util.h"
#include "moves/moves.h"
#include "tb/egtb.h"
#include "tb/syzygy.h"

namespace {

const char *const SYZYGY_FILES[] = {"KQvK.rtbw",  "KQvK.rtbz", "KQvKR.rtbw",
                                    "KQvKR.rtbz", "KPvK.rtbw", "KPvK.rtbz"};
constexpr const char *GAVIOTA = "/usr/share/gaviotatb/gtb4";

const char *const POSITIONS[] = {"4k3/8/8/8/8/8/8/3QK3 w - -",  "4k3/8/8/8/8/8/8/3QK3 b - -",
                                 "8/8/8/3k4/8/8/2r5/KQ6 w - -", "8/8/8/3k4/8/8/2r5/KQ6 b - -",
                                 "8/4P3/8/8/8/k7/8/4K3 w - -",  "8/8/8/8/8/4k3/4P3/4K3 b - -",
                                 "8/8/8/8/3k4/8/2R5/4K3 w - -"};

std::string scratch;  // a copy of the good tables, one file replaced per input

void Quiet(const char *) {}

// Writes a whole file, going on after the interruptions that libFuzzer's
// timer signal causes.
void WriteWhole(const std::string &file, const uint8_t *data, size_t size) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) abort();
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) abort();
    data += n;
    size -= static_cast<size_t>(n);
  }
  close(fd);
}

std::string ReadWhole(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetupEngine(true);
  char dir[] = "/tmp/caldrix_fuzz_tables_XXXXXX";
  if (!mkdtemp(dir)) abort();
  scratch = dir;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  });
  std::filesystem::copy(CALDRIX_DATA_DIR "/syzygy", scratch);
  for (const char *t : {"kqk", "krk", "kpk"})
    std::filesystem::copy_file(std::string(GAVIOTA) + "/" + t + ".gtb.cp4",
                               scratch + "/" + t + ".gtb.cp4");
  SyzygyMessage = Quiet;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const int pick = data[0] % 7;
  const std::string name = pick < 6 ? SYZYGY_FILES[pick] : "kqk.gtb.cp4";
  const std::string file = scratch + "/" + name;
  const std::string good = pick < 6 ? std::string(CALDRIX_DATA_DIR "/syzygy/") + name
                                    : std::string(GAVIOTA) + "/" + name;
  static std::string goods[7];
  if (goods[pick].empty()) goods[pick] = ReadWhole(good);
  WriteWhole(file, data + 1, size - 1);

  if (pick < 6) {
    InitSyzygy(scratch.c_str());
    for (const char *fen : POSITIONS) {
      Board b{};
      SetBoard(&b, fen);
      int wdl = 0, dtz = 0;
      MOVE moves[MAX_MOVES];
      if (ProbeSyzygyWDL(&b, &wdl) && (wdl < SYZYGY_LOSS || wdl > SYZYGY_WIN)) abort();
      if (ProbeSyzygyDTZ(&b, 0, &wdl, &dtz) && (wdl < SYZYGY_LOSS || wdl > SYZYGY_WIN)) abort();
      const int kept = SyzygyRootMoves(&b, 0, false, true, moves, &wdl);
      if (kept < 0 || kept > MAX_MOVES) abort();
    }
    FreeSyzygy();
  } else {
    IInitializeTb(scratch.c_str());
    int counts[2 * TB_KINDS] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    const int t = IDescFindFromCounters(counts);
    square w[TB_MEN_SLOTS] = {}, b[TB_MEN_SLOTS] = {};
    w[TB_KING_SLOT] = 46;
    w[12] = 48;
    b[TB_KING_SLOT] = 63;
    for (int side = 0; t > 0 && side < 2; side++) {
      const int v = L_TbtProbeTable(t, side, rgtbdDesc[t].calcIndex[side](w, b, TB_NO_EP, 0));
      if (v != TB_UNKNOWN && (v < TB_LOST_IN_0 || v > TB_MATE_IN_1)) abort();
    }
    IInitializeTb(nullptr);
  }
  WriteWhole(file, reinterpret_cast<const uint8_t *>(goods[pick].data()), goods[pick].size());
  return 0;
}
