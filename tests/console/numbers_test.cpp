#include <gtest/gtest.h>
#include "console/basic_number.h"
TEST(Numbers, Placeholder) {
    EXPECT_EQ(" 45 ", console::freeForm(45.0f));
}
