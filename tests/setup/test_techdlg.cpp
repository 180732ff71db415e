#include <gtest/gtest.h>
TEST(Placeholder, Dialogs) {}
