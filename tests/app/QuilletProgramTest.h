#pragma once
// A test with the real program started for it: serving its socket before the
// test begins, asked to quit without saving when it ends, and expected to
// leave with status 0.

#include "QuilletProgram.h"

#include <gtest/gtest.h>

namespace apptest {

class QuilletProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(program.WaitUntilServing()) << program.Output(); }
    void TearDown() override {
        program.Send('aevt', 'quit', "savo:enum('no  ')");
        EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
    }
    QuilletProgram program;
};

}  // namespace apptest
