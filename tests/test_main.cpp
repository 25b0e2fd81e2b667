// Test entry point: the personality and the lookup tables are built and the
// console front end is installed once, as start-up does, before any test runs.
#include <gtest/gtest.h>

#include "board/tables.h"
#include "pers/pers.h"
#include "ui/report.h"

namespace {

class EngineTables : public testing::Environment {
 public:
  void SetUp() override {
    init_personality();
    SetupPrecalculatedData();
    InstallConsoleFrontEnd();
  }
};

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new EngineTables);
  return RUN_ALL_TESTS();
}
