// Tablebase load times: the median of several loads of a Syzygy directory
// (the header checks every load makes) and of a Gaviota one, and of the
// full check that a Syzygy file gets before its first probe, over every
// file of the directory. The machine is shared and noisy.
// Usage: bench_tbload [syzygy directory] [gaviota directory]
//        (default: the test tables and the Debian 3-man set)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tb/egtb.h"
#include "tb/syzygy.h"
#include "tb/syzygyfile.h"

namespace {

constexpr int ROUNDS = 9;

double Milliseconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

template <typename F>
double Median(F &&run) {
  std::vector<double> times;
  for (int r = 0; r < ROUNDS; r++) {
    const double t0 = Milliseconds();
    run();
    times.push_back(Milliseconds() - t0);
  }
  std::sort(times.begin(), times.end());
  return times[ROUNDS / 2];
}

void Quiet(const char *) {}

}  // namespace

int main(int argc, char **argv) {
  const std::string syzygy = argc > 1 ? argv[1] : CALDRIX_DATA_DIR "/syzygy";
  const std::string gaviota = argc > 2 ? argv[2] : "/usr/share/gaviotatb/gtb4";
  SyzygyMessage = Quiet;

  int men = 0;
  const double load = Median([&] { men = InitSyzygy(syzygy.c_str()); });
  FreeSyzygy();
  printf("Syzygy load of %s: %d men, %.2f ms\n", syzygy.c_str(), men, load);

  // Every file in memory, checked as before its first probe.
  std::vector<std::pair<std::string, std::string>> files;
  size_t bytes = 0;
  std::error_code ec;
  for (const auto &e : std::filesystem::directory_iterator(syzygy, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() < 6 ||
        (name.substr(name.size() - 5) != ".rtbw" && name.substr(name.size() - 5) != ".rtbz"))
      continue;
    std::ifstream in(e.path(), std::ios::binary);
    files.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), {}));
    bytes += files.back().second.size();
  }
  int faults = 0;
  const double full = Median([&] {
    faults = 0;
    for (const auto &[name, data] : files) {
      int counts[SYZYGY_PIECE_CODES] = {};
      int side = 0;
      for (const char c : name.substr(0, name.size() - 5)) {
        const char *kinds = "PNBRQK";
        if (c == 'v') side = 8;
        else if (const char *k = strchr(kinds, c)) counts[side + 1 + (k - kinds)]++;
      }
      faults += SyzygyStructureFault(reinterpret_cast<const uint8_t *>(data.data()), data.size(),
                                     counts, name.back() == 'z', true) != nullptr;
    }
  });
  printf("Syzygy full check of %zu files (%zu bytes): %d refused, %.2f ms\n", files.size(), bytes,
         faults, full);

  const double gload = Median([&] { men = IInitializeTb(gaviota.c_str()); });
  IInitializeTb(nullptr);
  printf("Gaviota load of %s: %d men, %.2f ms\n", gaviota.c_str(), men, gload);
  return 0;
}
