// The program's allocation operators: zero-filled memory, null from the
// non-throwing forms, std::bad_alloc from the throwing ones.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <new>
#include <string>

class GlobalAllocationTest : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // Its operators are the sanitizer's own (poisoned memory, a report
        // for a throwing new that fails): the platform's are not in use.
        GTEST_SKIP() << "AddressSanitizer replaces the allocation operators";
#endif
    }
};

TEST_F(GlobalAllocationTest, TheOperatorsInUseAreThePlatformLibrarys) {
    void* (*scalar)(std::size_t) = &::operator new;
    Dl_info info{};
    ASSERT_NE(0, dladdr(reinterpret_cast<void*>(scalar), &info));
    ASSERT_NE(nullptr, info.dli_fname);
    EXPECT_NE(std::string::npos, std::string(info.dli_fname).find("libqlplatform")) << info.dli_fname;
}

TEST_F(GlobalAllocationTest, ReusedMemoryStartsZeroFilled) {
    for (int round = 0; round < 4; ++round) {
        char* block = new char[256];
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(0, block[i]) << "round " << round << " byte " << i;
        std::memset(block, 0xA5, 256);
        delete[] block;
    }
    int* scalar = new (std::nothrow) int;
    ASSERT_NE(nullptr, scalar);
    EXPECT_EQ(0, *scalar);
    delete scalar;
}

TEST_F(GlobalAllocationTest, ExhaustionIsNullOrBadAlloc) {
    volatile std::size_t huge = std::size_t(1) << 62;
    char* none = new (std::nothrow) char[huge];
    EXPECT_EQ(nullptr, none);
    EXPECT_THROW((void)::operator new(huge), std::bad_alloc);
    EXPECT_EQ(nullptr, ::operator new(huge, std::nothrow));
}
