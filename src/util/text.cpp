// Text helpers shared by the readers of settings, files and commands.
#include "util/text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

bool ReadLine(FILE *file, std::string &line) {
  line.clear();
  int ch;
  while ((ch = std::fgetc(file)) != EOF) {
    line.push_back(static_cast<char>(ch));
    if (ch == '\n') break;
  }
  return !line.empty();
}

long ReadNumber(const char *text) {
  errno = 0;
  const long v = strtol(text, nullptr, 10);
  if (errno == ERANGE || v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return v;
}
