/*
 * Tests for a per-thread lease: inside a TLeaseScope, each TThreadLease on a thread gets back the
 * value the last one left, while another thread with its own scope keeps a value of its own.
 * Without a scope every lease starts from a default value, and a lease taken while another is live
 * gets a separate one. A kept value adds its Bytes() to ReadingBudget().Held() until the scope
 * closes.
 */
#include "reading/ThreadLease.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct TBuffer {
    int Uses = 0;
};

// The pointer outlives the lease, so it is only read or compared while a scope keeps the value.
int* LeaseAndUse()
{
    TThreadLease<TBuffer> lease;
    ++lease->Uses;
    return &lease->Uses;
}

// A buffer of the given size, in the reading budget's terms.
struct TLargeBuffer {
    int64_t Size = 0;
    // The budget counts a kept value by this.
    int64_t Bytes() const { return Size; }
};

} // namespace

TEST(ThreadLease, EachThreadKeepsItsValueFromOneUseToTheNext)
{
    TLeaseScope scope;
    int* first = LeaseAndUse();
    int* second = LeaseAndUse();
    EXPECT_EQ(first, second);
    EXPECT_EQ(*second, 2);

    // Another thread reads with a value of its own, kept within its own scope.
    bool shared = true;
    int usesThere = 0;
    std::thread([&] {
        TLeaseScope there;
        LeaseAndUse();
        shared = LeaseAndUse() == first;
        usesThere = *LeaseAndUse();
    }).join();
    EXPECT_FALSE(shared);
    // The thread's three uses raise its own kept value to 1, 2, then 3.
    EXPECT_EQ(usesThere, 3);
    EXPECT_EQ(*first, 2);
}

TEST(ThreadLease, WithoutAScopeEveryUseStartsAfresh)
{
    {
        TThreadLease<TBuffer> lease;
        lease->Uses = 5;
    }
    TThreadLease<TBuffer> again;
    EXPECT_EQ(again->Uses, 0);
}

TEST(ThreadLease, ANestedUseGetsAValueOfItsOwn)
{
    TLeaseScope scope;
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

TEST(ThreadLease, KeptValuesCountAgainstTheReadingBudgetUntilTheScopeCloses)
{
    const int64_t before = ReadingBudget().Held();
    const int64_t half = ReadingBudget().Bytes() / 2;
    {
        TLeaseScope scope;
        {
            TThreadLease<TLargeBuffer> lease;
            lease->Size = half / 4;
        }
        EXPECT_EQ(ReadingBudget().Held(), before + half / 4);
        {
            TThreadLease<TLargeBuffer> lease;
            EXPECT_EQ(lease->Size, half / 4); // kept
            // A value of half the budget plus one is dropped, and its bytes leave the budget.
            lease->Size = half + 1;           // too large to keep
        }
        EXPECT_EQ(ReadingBudget().Held(), before);
        TThreadLease<TLargeBuffer> lease;
        EXPECT_EQ(lease->Size, 0);
        lease->Size = 1000;
        // Discard keeps this value from being kept, so nothing is held when the scope closes.
        lease.Discard();
    }
    EXPECT_EQ(ReadingBudget().Held(), before);
}
