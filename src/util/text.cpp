// Text helpers shared by the readers of settings, files and commands.
#include "util/text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

// Splits files into lines and typed lines into words, and reads numbers leniently, with no state
// kept between calls.
bool ReadLine(FILE *file, std::string &line) {
  line.clear();
  int ch;
  while ((ch = std::fgetc(file)) != EOF) {
    line.push_back(static_cast<char>(ch));
    if (ch == '\n') break;
  }
  return !line.empty();
}

bool ReadWholeLine(FILE *file, std::string &line) {
  if (!ReadLine(file, line)) return false;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // A blank line ends up empty but still returns true, unlike the end of the file.
  return true;
}

int WordAt(const char *line, int index, char *word, int size) {
  int words = 0;
  int len = 0;
  bool open = false;
  for (const char *p = line; *p && *p != '\n' && *p != '\r'; ++p) {
    if (*p == ' ') {
      open = false;
      continue;
    }
    if (!open) {
      open = true;
      words++;
    }
    // The scan runs on past the wanted word to count them all: "ping 7" with index 1 copies "7"
    // and returns 2.
    if (words == index + 1 && len < size - 1) word[len++] = *p;
  }
  word[len] = 0;
  return words;
}

long ReadNumber(const char *text) {
  // strtol leaves errno alone on success, so a stale ERANGE would pass for overflow.
  errno = 0;
  const long v = strtol(text, nullptr, 10);
  if (errno == ERANGE || v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return v;
}
