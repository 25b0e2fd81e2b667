// What the benchmark programs share: loading the positions of an EPD file
// and measuring calls per second as the median of several rounds.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"

constexpr int BENCH_ROUNDS = 5;
constexpr double BENCH_ROUND_SECONDS = 0.5;

// The positions (first four fields) of every line of an EPD file.
inline std::vector<Board> LoadPositions(const char *path) {
  std::vector<Board> boards;
  FILE *f = fopen(path, "r");
  if (!f) {
    printf("cannot open %s\n", path);
    return boards;
  }
  char line[1024];
  while (fgets(line, sizeof line, f)) {
    std::string fen;
    int fields = 0;
    for (char *tok = strtok(line, " \r\n"); tok && fields < 4; tok = strtok(nullptr, " \r\n"), ++fields) {
      if (fields) fen += ' ';
      fen += tok;
    }
    if (fields < 4) continue;
    Board b{};
    SetBoard(&b, fen.c_str());
    boards.push_back(b);
  }
  fclose(f);
  return boards;
}

// Calls per second of `work` (which does `per_call` calls), median of rounds;
// `sink` keeps the results alive.
template <typename F>
double Rate(F work, size_t per_call, long *sink) {
  std::vector<double> rates;
  for (int r = 0; r < BENCH_ROUNDS; ++r) {
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    size_t calls = 0;
    do {
      *sink += work();
      calls += per_call;
      elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (elapsed < BENCH_ROUND_SECONDS);
    rates.push_back(calls / elapsed);
  }
  std::sort(rates.begin(), rates.end());
  return rates[BENCH_ROUNDS / 2];
}
