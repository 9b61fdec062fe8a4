// The stages hand control on without calling one another: a thousand cycles of prompt, picture
// and overview leave the stack as deep as two do.
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

long counter(const std::string& report, const std::string& name) {
    std::istringstream in(report);
    std::string key;
    long value = -1;
    while (in >> key >> value) {
        if (key == name)
            return value;
    }
    return -1;
}

long stackSpreadAfterCycles(int cycles) {
    TempDir dir;
    fs::copy_file(testdataPath("v87a.gif"), dir.work / "PIC.GIF");
    std::string script = "key Enter\n";
    for (int i = 0; i < cycles; ++i)
        script += "text PIC\nkey Enter\nkey Esc\n";
    script += "key Enter\n";
    HeadlessRun run = runHeadless(dir, script);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(screenRow(run.endScreen, 3),
              "            TESSERAGRAPHER version 2.2"); // the closing screen
    return counter(run.report, "stack-spread");
}

TEST(Cycles, AThousandCyclesLeaveNoChainOfCallsBehind) {
    long few = stackSpreadAfterCycles(2);
    long many = stackSpreadAfterCycles(1000);
    ASSERT_GE(few, 0);
    EXPECT_EQ(many, few);
}

} // namespace
