// Test entry point: the personality and the lookup tables are built and the
// console front end is installed once, as start-up does, before any test
// runs; before each test the settings go back to that state.
#include <gtest/gtest.h>

#include "board/tables.h"
#include "engine_state.h"
#include "pers/pers.h"
#include "ui/report.h"

namespace {

class EngineTables : public testing::Environment {
 public:
  void SetUp() override {
    init_personality();
    SetupPrecalculatedData();
    InstallConsoleFrontEnd();
    KeepStartingSettings();
  }
};

// Runs before each test's fixture is built, so a fixture's SetUp starts
// from the start-up settings whatever ran before it.
class StartingSettings : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo &) override { RestoreStartingSettings(); }
};

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new EngineTables);
  testing::UnitTest::GetInstance()->listeners().Append(new StartingSettings);
  return RUN_ALL_TESTS();
}
