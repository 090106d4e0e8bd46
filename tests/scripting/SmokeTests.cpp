/*
 * Checks that a freshly constructed CAETempDesc reports itself as null.
 */
#include "scripting/CAEDesc.h"
#include <gtest/gtest.h>
TEST(ScriptingSmoke, EmptyHolder) { CAETempDesc d; EXPECT_TRUE(d.IsNull()); }
