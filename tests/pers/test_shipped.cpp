#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "pers/pers.h"
#include "pers/shipped.h"
#include "pers/weights.h"

namespace {

std::string FileText(const char *path) {
  std::string text;
  FILE *f = std::fopen(path, "rb");
  if (!f) return text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
  std::fclose(f);
  return text;
}

// The compiled-in shipped personality is run/tuned.per as it is now: a
// change to the file that the build did not take up would leave the bench
// signing an engine nobody runs.
TEST(ShippedPersonality, EqualsTheShippedFile) {
  const std::string file = FileText(CALDRIX_SOURCE_DIR "/run/tuned.per");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(std::string(SHIPPED_PERSONALITY_TEXT), file);
}

// Loading it sets exactly what reading the file's rows would, and every row
// is known and in range (the reader says nothing).
TEST(ShippedPersonality, LoadsLikeTheFile) {
  void (*const loader)(const char *) = NamedWeightsLoader;
  NamedWeightsLoader = nullptr;
  FILE *f = std::fopen(CALDRIX_SOURCE_DIR "/run/tuned.per", "r");
  ASSERT_NE(f, nullptr);
  init_personality();
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_person(f), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  std::fclose(f);
  NamedWeightsLoader = loader;
  const Personality fromFile = person;

  testing::internal::CaptureStdout();
  LoadShippedPersonality();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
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
