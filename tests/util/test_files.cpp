/*
 * Checks the two helpers of util/files.h against real entries in the system's temporary directory.
 * Each test builds its own entries under a shared name prefix, calls the helper, compares the
 * verdict and the exact wording of the reason, then removes what it made. The names are fixed, so
 * two runs at once would disturb each other.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "util/files.h"

namespace {

std::string Scratch(const char *name) {
  return (std::filesystem::temp_directory_path() / (std::string("caldrix_files_") + name)).string();
}

TEST(Files, OnlyARegularFileWithinItsLimitIsOpened) {
  const std::string file = Scratch("ten.txt"), dir = Scratch("dir"), fifo = Scratch("fifo");
  std::ofstream(file) << "0123456789";
  std::filesystem::create_directory(dir);
  // mkfifo fails on a name that exists, so a pipe left by an aborted run has to go first; the file
  // and directory above tolerate leftovers.
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string name;
    long long limit;
    FileFault fault;
    const char *why;
  } cases[] = {
      {file, 10, FILE_OPENED, ""},
      {file, 9, FILE_REFUSED, "too large: 10 bytes, at most 9"},
      {"/dev/zero", GIB, FILE_REFUSED, "not a regular file"},
      {dir, GIB, FILE_REFUSED, "not a regular file"},
      // A pipe with no writer: refused at once, not waited on.
      {fifo, GIB, FILE_REFUSED, "not a regular file"},
      {Scratch("missing"), GIB, FILE_CANNOT_OPEN, "No such file or directory"},
  };
  for (const auto &c : cases) {
    std::string why;
    FileFault fault = FILE_CANNOT_OPEN;
    FILE *f = OpenBoundedFile(c.name.c_str(), c.limit, "r", &why, &fault);
    EXPECT_EQ(fault, c.fault) << c.name;
    EXPECT_EQ(f != nullptr, c.fault == FILE_OPENED) << c.name;
    if (f) {
      // Sixteen zeroed bytes for ten read: the rest terminate the string for the comparison below.
      char text[16] = {};
      EXPECT_EQ(std::fread(text, 1, sizeof text, f), 10u);  // a blocking read again
      EXPECT_STREQ(text, "0123456789");
      std::fclose(f);
    } else {
      EXPECT_EQ(why, c.why) << c.name;
    }
  }
  std::filesystem::remove(file);
  std::filesystem::remove(dir);
  std::filesystem::remove(fifo);
}

TEST(Files, AnOutputIsCheckedWithoutLeavingATrace) {
  const std::string dir = Scratch("out");
  // Anything left from an earlier run would fail the is_empty check.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  const std::string out = dir + "/x.nnue";
  std::string why;
  EXPECT_TRUE(CheckWritable(out.c_str(), &why)) << why;
  EXPECT_TRUE(std::filesystem::is_empty(dir));  // neither the file nor the probe

  // The temporary stream closes at the semicolon, so "kept" is on disk before the check.
  std::ofstream(out) << "kept";
  EXPECT_TRUE(CheckWritable(out.c_str(), &why)) << why;
  std::ifstream in(out);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "kept");

  EXPECT_FALSE(CheckWritable("/nonexistent/dir/x.nnue", &why));
  EXPECT_EQ(why, "/nonexistent/dir/x.nnue: No such file or directory");
  EXPECT_FALSE(CheckWritable(dir.c_str(), &why));
  EXPECT_EQ(why, dir + ": a directory");
  std::filesystem::remove_all(dir);
}

}  // namespace
