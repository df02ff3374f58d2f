#include "reading/ThreadLease.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct TBuffer {
    int Uses = 0;
};

int* LeaseAndUse()
{
    TThreadLease<TBuffer> lease;
    ++lease->Uses;
    return &lease->Uses;
}

} // namespace

TEST(ThreadLease, EachThreadKeepsItsValueFromOneUseToTheNext)
{
    int* first = LeaseAndUse();
    int* second = LeaseAndUse();
    EXPECT_EQ(first, second);
    EXPECT_EQ(*second, 2);

    // Another thread reads with a value of its own.
    bool shared = true;
    std::thread([&] { shared = LeaseAndUse() == first; }).join();
    EXPECT_FALSE(shared);
    EXPECT_EQ(*first, 2);
}

TEST(ThreadLease, ANestedUseGetsAValueOfItsOwn)
{
    TThreadLease<TBuffer> outer;
    outer->Uses = 10;
    {
        TThreadLease<TBuffer> nested;
        EXPECT_NE(&*nested, &*outer);
        EXPECT_EQ(nested->Uses, 0);
        nested->Uses = 99;
    }
    EXPECT_EQ(outer->Uses, 10);
}
