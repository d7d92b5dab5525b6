#include <gtest/gtest.h>
#include <stdio.h>
#include "base/array.h"
#include "base/errorstate.h"

namespace {

TEST(ErrorState, LaterCodesNeverDisplaceHigherRanks)
{
    const struct {
        int first, second, expected;
    } cases[] = {
        {1, 2, 2}, {2, 1, 2}, {8, 1, 8}, {8, 3, 3}, {255, 1, 255}, {1, 255, 1},
        {2, 255, 2}, {8, 2, 8}, {3, 8, 8}, {255, 2, 255},
    };
    for (const auto& c : cases) {
        ErrorState state;
        state.RecordCode(c.first);
        state.RecordCode(c.second);
        EXPECT_EQ(c.expected, state.Code) << c.first << " then " << c.second;
        EXPECT_EQ(2, state.Count) << c.first << " then " << c.second;
    }
}

// A raise ends the process at once; each runs in a child process of this test program.
TEST(ErrorState, RaiseEndsTheProcessWithTheCode)
{
    EXPECT_EXIT(
        {
            ErrorState local;
            local.Raise(8);
            fprintf(stderr, "Raise returned");
        },
        ::testing::ExitedWithCode(8), "^$");
}

TEST(ErrorState, RaiseRecordsOnTheProcessWideState)
{
    // The exit code is the process-wide record: a code recorded only on the raising
    // object would leave it 0, and one that displaced a higher rank would show.
    EXPECT_EXIT(
        {
            ErrorState local;
            local.Raise(1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            TheErrorState.RecordCode(2);
            ErrorState local;
            local.Raise(1);
        },
        ::testing::ExitedWithCode(2), "");
}

TEST(ErrorState, IgnoredCode255NeitherRecordsNorEnds)
{
    int before = TheErrorState.Count;
    TheErrorState.RaiseCode255 = false;
    TheErrorState.Raise(255);
    TheErrorState.RaiseCode255 = true;
    EXPECT_EQ(before, TheErrorState.Count);
    EXPECT_EXIT(TheErrorState.Raise(255), ::testing::ExitedWithCode(255), "");
}

TEST(ErrorState, FileFailuresAreNeverRetried)
{
    EXPECT_FALSE(TheErrorState.ConfirmRetryRead("x"));
}

TEST(Array, CapacityGrowsByAQuarterPlus32)
{
    Array<int> a;
    const int steps[][2] = {{1, 32}, {33, 72}, {73, 122}, {123, 184}, {185, 262}, {263, 359}, {360, 480}};
    int step = 0;
    int previous = 0;
    for (int i = 1; i <= 480; ++i) {
        a.Append(i * 3);
        if (a.Capacity != previous) {
            ASSERT_LT(step, 7) << "an extra resize at element " << i;
            EXPECT_EQ(steps[step][0], i);
            EXPECT_EQ(steps[step][1], a.Capacity);
            ++step;
            previous = a.Capacity;
        }
    }
    EXPECT_EQ(7, step);
    ASSERT_EQ(480, a.Count);
    for (int i = 0; i < 480; ++i) ASSERT_EQ((i + 1) * 3, a.Items[i]) << i;
}

TEST(Array, ExtendAllocatesWhatIsNeededAndNothingForZero)
{
    Array<int> a;
    a.Extend(0);
    EXPECT_EQ(nullptr, a.Items);
    EXPECT_EQ(0, a.Capacity);
    a.Extend(100);
    EXPECT_NE(nullptr, a.Items);
    EXPECT_EQ(100, a.Count);
    EXPECT_EQ(100, a.Capacity);
    a.Extend(1);
    EXPECT_EQ(101, a.Count);
    EXPECT_EQ(100 + 25 + 32, a.Capacity);
}

TEST(Array, GrowthBeyondMemoryEndsTheProcessWithCode8)
{
    const int limits[] = {0x20000000, 0x7fffffff};  // more bytes than size_t-safe; more than an int
    for (int n : limits) {
        EXPECT_EXIT(
            {
                Array<int> a;
                a.Append(7);
                a.Extend(n);
                fprintf(stderr, "Extend(%d) returned", n);
            },
            ::testing::ExitedWithCode(8), "^$")
            << "Extend(" << n << ")";
    }
}

} // namespace
