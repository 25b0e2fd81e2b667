#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pers/pers.h"
#include "pers/shipped.h"
#include "pers/weights.h"

namespace {

struct Line {
  int value;
  std::string name;
  bool operator==(const Line &) const = default;
};

// The compiled-in shipped personality is run/tuned.per, row for row in its
// order: a change to the file without the table (or the other way round)
// would leave the bench signing an engine nobody runs.
TEST(ShippedPersonality, EqualsTheShippedFile) {
  FILE *f = std::fopen(CALDRIX_SOURCE_DIR "/run/tuned.per", "r");
  ASSERT_NE(f, nullptr);
  std::vector<Line> file;
  std::string weights;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    int value = 0;
    char name[128] = "", first[128] = "";
    if (std::sscanf(line, "%127s %127s", first, name) == 2 && std::strcmp(name, "person.weights") == 0) {
      weights = first;
      continue;
    }
    ASSERT_EQ(std::sscanf(line, "%d %127s", &value, name), 2) << line;
    file.push_back({value, name});
  }
  EXPECT_EQ(weights, SHIPPED_WEIGHTS_NAME);
  std::fclose(f);
  std::vector<Line> table;
  for (int i = 0; i < SHIPPED_COUNT; ++i)
    table.push_back({SHIPPED_PERSONALITY[i].value, SHIPPED_PERSONALITY[i].name});
  EXPECT_EQ(table.size(), file.size());
  for (size_t i = 0; i < table.size() && i < file.size(); ++i) {
    EXPECT_EQ(table[i].name, file[i].name) << "row " << i + 1;
    EXPECT_EQ(table[i].value, file[i].value) << file[i].name;
  }
}

// Loading it sets exactly what reading the file would: every row known,
// every value in range, the rest at its default.
TEST(ShippedPersonality, LoadsLikeTheFile) {
  std::string text;
  for (int i = 0; i < SHIPPED_COUNT; ++i) {
    const PersonalityParam *row = FindPersonalityRow(SHIPPED_PERSONALITY[i].name);
    ASSERT_NE(row, nullptr) << SHIPPED_PERSONALITY[i].name;
    EXPECT_GE(SHIPPED_PERSONALITY[i].value, row->min) << row->name;
    EXPECT_LE(SHIPPED_PERSONALITY[i].value, row->max) << row->name;
    text += std::to_string(SHIPPED_PERSONALITY[i].value) + " " + row->name + "\n";
  }
  FILE *f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  init_personality();
  testing::internal::CaptureStdout();
  read_person(f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  std::fclose(f);
  const Personality fromFile = person;

  LoadShippedPersonality();
  EXPECT_EQ(std::memcmp(&person, &fromFile, sizeof person), 0);
  init_personality();
}

// The compiled-in weights are the ones run/tuned.per puts in force when it
// is read where it ships.
TEST(ShippedPersonality, WeightsAreTheFileItNames) {
  if (SHIPPED_WEIGHTS_NAME[0] == '\0') GTEST_SKIP() << "run/tuned.per names no weights file";
  PhaseWeights fromFile;
  std::string error;
  const std::string path = std::string(CALDRIX_SOURCE_DIR "/run/") + SHIPPED_WEIGHTS_NAME;
  ASSERT_TRUE(LoadPhaseWeights(path.c_str(), &fromFile, &error)) << error;
  PhaseFileWeights = PhaseWeights{};
  LoadShippedPersonality();
  EXPECT_STREQ(PHASE_FILE, SHIPPED_WEIGHTS_NAME);
  EXPECT_EQ(std::memcmp(&PhaseFileWeights, &fromFile, sizeof fromFile), 0);
  init_personality();
}

}  // namespace
