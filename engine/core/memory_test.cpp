/*
 * Drives the budgeted heap through its public calls and checks three things after each step: the
 * bytes in use, the guard word at the end of a block, and the calls made to a scripted purge
 * handler. The fixture saves the limits, installs the handler and puts everything back afterwards,
 * because the heap is one static object shared by all tests. Budgets are set relative to the bytes
 * already in use, so blocks held elsewhere do not shift the results. Refusals are observed through
 * recorded message boxes, diagnostics, exceptions or the exit code.
 */
#include "engine/core/memory.h"

#include "engine/core/test_support.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <malloc.h>
#include <vector>

namespace {

using testsupport::LastDiagnostic;

// The guard sits in the last 4 bytes of the usable size, not right after the requested bytes, so
// malloc_usable_size has to be asked here just as the allocator asks it.
uint32_t GuardOf(void* block) {
    uint32_t guard;
    std::memcpy(&guard, static_cast<unsigned char*>(block) + malloc_usable_size(block) - 4, 4);
    return guard;
}

void SetGuard(void* block, uint32_t guard) {
    std::memcpy(static_cast<unsigned char*>(block) + malloc_usable_size(block) - 4, &guard, 4);
}

// Frees one of its blocks per call, as a purge of one scene would.
struct Purger {
    // Static because TPurgeHandler is a plain function pointer and carries no object.
    static inline std::vector<void*> blocks;
    static inline std::vector<long> calls;
    static long Purge(long level) {
        calls.push_back(level);
        if (blocks.empty())
            return 0;
        FreeMemory(blocks.back());
        blocks.pop_back();
        return 1;
    }
};

class MemoryTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GetMemoryLimits(fSoft, fHard);
        Purger::blocks.clear();
        Purger::calls.clear();
        SetPurgeHandler(Purger::Purge);
    }
    void TearDown() override {
        // Blocks that a test left unpurged are freed here, so the next test starts without them in
        // the count.
        for (void* b : Purger::blocks)
            FreeMemory(b);
        Purger::blocks.clear();
        SetPurgeHandler(nullptr);
        SetMemoryLimits(fSoft, fHard);
        EngineTest::TearDown();
    }
    // Budgets counted from what is in use now.
    void Budgets(unsigned long soft, unsigned long hard) {
        // Both limits are absolute totals, so the bytes in use are added: with 700 in use,
        // Budgets(50, 100) sets 750 and 800.
        SetMemoryLimits(GetMemoryInUse() + soft, GetMemoryInUse() + hard);
    }
    unsigned long fSoft = 0, fHard = 0;
};

TEST_F(MemoryTest, DefaultsAndZeroSizedBlock) {
    unsigned long soft, hard;
    GetMemoryLimits(soft, hard);
    EXPECT_EQ(soft, 2500000ul);
    EXPECT_EQ(hard, 4000000ul);
    unsigned long before = GetMemoryInUse();
    void* block = AllocateMemory(0);
    ASSERT_NE(block, nullptr);
    // A request for 0 bytes still needs the 4 guard bytes, so the count must rise by at least 4.
    EXPECT_GE(GetMemoryInUse() - before, 4ul);
    EXPECT_EQ(GetMemoryInUse() - before, malloc_usable_size(block));
    EXPECT_EQ(GuardOf(block), 0xBEEFFACEu);
    FreeMemory(block);
    EXPECT_EQ(GetMemoryInUse(), before);
    FreeMemory(nullptr);
    EXPECT_EQ(GetMemoryInUse(), before);
}

TEST_F(MemoryTest, SoftBudgetPurgesAtLevelZeroThenGrants) {
    for (int i = 0; i < 3; ++i)
        Purger::blocks.push_back(AllocateMemory(100));
    Budgets(50, 100000);
    void* block = AllocateMemory(1000);
    ASSERT_NE(block, nullptr); // granted over the soft budget, under the hard one
    // The request needs 1004 bytes against 50 of headroom. Three purges free the three small
    // blocks, which is not enough, and the fourth call answers 0 and ends the loop. Level 1 is not
    // asked because the hard budget holds.
    EXPECT_EQ(Purger::calls, (std::vector<long>{0, 0, 0, 0}));
    EXPECT_TRUE(Purger::blocks.empty());
    FreeMemory(block);
}

TEST_F(MemoryTest, PurgeStopsOnceTheBudgetHolds) {
    unsigned long base = GetMemoryInUse();
    void* small = AllocateMemory(100);
    // The purger frees from the back, so the 5000-byte block goes first and the small one is left
    // for TearDown.
    Purger::blocks = {small, AllocateMemory(5000)};
    SetMemoryLimits(base + 2000, base + 100000);
    void* block = AllocateMemory(1000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Purger::calls, (std::vector<long>{0})); // freeing the big one was enough
    FreeMemory(block);
}

TEST_F(MemoryTest, HardBudgetFailsWithTheHeapFullBox) {
    Budgets(10, 100);
    host::headless::ResetMessageBoxes();
    unsigned long inUse = GetMemoryInUse();
    EXPECT_EQ(AllocateMemory(1000), nullptr);
    EXPECT_EQ(GetMemoryInUse(), inUse);
    // With nothing to free, each level is asked once and answers 0.
    EXPECT_EQ(Purger::calls, (std::vector<long>{0, 1}));
    ASSERT_EQ(host::headless::MessageBoxCalls().size(), 1u);
    const auto& box = host::headless::MessageBoxCalls()[0];
    EXPECT_EQ(box.text, "heap full (allocated " + std::to_string(inUse) + ", block 1004)");
    EXPECT_EQ(box.caption, "Memory allocation error");
    EXPECT_EQ(box.flags, 0x1010u);
}

TEST_F(MemoryTest, SizesThatOverflowTakeTheHeapFullRoad) {
    SetMemoryLimits(ULONG_MAX, ULONG_MAX);
    // Adding the 4 guard bytes would wrap past ULONG_MAX, so the request is refused before the
    // purge handler is asked, even with unlimited budgets.
    EXPECT_EQ(AllocateMemory(ULONG_MAX - 1), nullptr);
    EXPECT_EQ(host::headless::MessageBoxCalls().size(), 1u);
    EXPECT_TRUE(Purger::calls.empty());
}

TEST_F(MemoryTest, BrokenGuardsThrowAndKeepTheBlock) {
    struct Case {
        uint32_t guard;
        const char* message;
    };
    for (const Case& c : {Case{0xDEADF00D, "tried to double-free an object of size "},
                          Case{0x12345678, "tried to free an invalid object of size "}}) {
        void* block = AllocateMemory(10);
        unsigned long inUse = GetMemoryInUse();
        SetGuard(block, c.guard);
        EXPECT_THROW(
            {
                try {
                    FreeMemory(block);
                } catch (int value) {
                    EXPECT_EQ(value, 0);
                    throw;
                }
            },
            int);
        EXPECT_EQ(LastDiagnostic().rfind(c.message + std::to_string(malloc_usable_size(block) - 4), 0), 0u)
            << LastDiagnostic();
        EXPECT_EQ(GetMemoryInUse(), inUse);
        // The refused free left the block live and counted; with its guard restored it can be
        // freed normally.
        SetGuard(block, 0xBEEFFACE);
        FreeMemory(block);
    }
}

TEST_F(MemoryTest, FreeingTwiceOrAStrangerNeverReadsIt) {
    void* block = AllocateMemory(24);
    size_t size = malloc_usable_size(block);
    FreeMemory(block);
    // The size in the message comes from the ring of recently freed blocks, not from the freed
    // memory.
    EXPECT_THROW(FreeMemory(block), int);
    EXPECT_EQ(LastDiagnostic(), "tried to double-free an object of size " + std::to_string(size - 4) + ".");
    int local = 0;
    EXPECT_THROW(FreeMemory(&local), int);
    EXPECT_EQ(LastDiagnostic(), "tried to free an invalid object of size 0");
}

TEST_F(MemoryTest, HeapObjectsLiveOnTheBudget) {
    struct Obj : THeapObject {
        char bytes[100];
    };
    unsigned long before = GetMemoryInUse();
    Obj* obj = new Obj;
    ASSERT_NE(obj, nullptr);
    EXPECT_GE(GetMemoryInUse() - before, sizeof(Obj) + 4);
    delete obj;
    EXPECT_EQ(GetMemoryInUse(), before);
    // Both limits now equal the bytes in use, so even a block of guard bytes alone would be
    // refused.
    Budgets(0, 0);
    EXPECT_EQ(new Obj, nullptr); // no constructor runs on a refused block
}

TEST_F(MemoryTest, DeleteWithABrokenGuardTakesTheFatalRoad) {
    struct Obj : THeapObject {
        int value = 0;
    };
    // The statement runs in a child process, so the damaged block and the exit do not reach the
    // other tests.
    EXPECT_EXIT(
        {
            host::SetExitHandler(nullptr);
            Obj* obj = new Obj;
            SetGuard(obj, 0);
            delete obj;
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
