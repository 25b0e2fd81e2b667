// Feeds arbitrary bytes to the personality reader as a file. Whatever it
// reads, every parameter must end up inside its allowed range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pers/pers.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // The reader reports every line it rejects; keep that off the terminal.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  init_personality();
  // An in-memory stream cannot be empty; an empty input goes through a file.
  FILE *file = size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : std::tmpfile();
  if (!file) return 0;
  read_person(file);
  std::fclose(file);

  // The record holds one int per row, in row order.
  int fields[PERSON_COUNT];
  std::memcpy(fields, &person, sizeof fields);
  for (int i = 0; i < PERSON_COUNT; ++i)
    if (fields[i] < phunk_list[i].min || fields[i] > phunk_list[i].max) std::abort();
  return 0;
}
