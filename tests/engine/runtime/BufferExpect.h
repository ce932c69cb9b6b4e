#pragma once
// Compares a cell buffer or a list of times with values worked out by hand.
#include <gtest/gtest.h>

#include <vector>

namespace RuntimeTests {

inline void ExpectBuffer(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "at " << i;
}

} // namespace RuntimeTests
