// The configuration-file reader takes any bytes: every name it sets stays
// within its buffer and holds no white space, and a setting whose key does
// not occur in the text keeps its value.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "caldrix.h"
#include "shell/config.h"

namespace {

constexpr int kUnset = -12345;

void CheckName(const char *name, const std::string &text, const char *key, const char *before) {
  if (memchr(name, '\0', NAME_SIZE) == nullptr) abort();
  for (const char *p = name; *p; p++) {
    if (isspace(static_cast<unsigned char>(*p))) abort();
  }
  if (text.find(key) == std::string::npos && strcmp(name, before) != 0) abort();
}

void CheckNumber(int value, const std::string &text, const char *key) {
  if (text.find(key) == std::string::npos && value != kUnset) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  Params.hash = Params.wskill = Params.bskill = kUnset;
  strcpy(TB_PATH, "tb-before");
  strcpy(BOOK_FILE, "book-before");
  strcpy(PERSON_FILE, "person-before");

  ParseConfigText(text.data(), text.size());

  CheckNumber(Params.hash, text, "HASH");
  CheckNumber(Params.wskill, text, "WSKILL");
  CheckNumber(Params.bskill, text, "BSKILL");
  CheckName(TB_PATH, text, "TBLOC", "tb-before");
  CheckName(BOOK_FILE, text, "OPBOOK", "book-before");
  CheckName(PERSON_FILE, text, "PERSON", "person-before");
  return 0;
}
