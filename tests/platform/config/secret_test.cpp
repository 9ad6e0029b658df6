#include "platform/config/secret.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::config::SecretText;
using platform::config::wipe;

namespace {

bool allZero(const char* bytes, size_t count) {
    return std::all_of(bytes, bytes + count, [](char c) { return c == '\0'; });
}

TEST(Secret, WipeZeroesTheWholeBufferNotOnlyTheTextInUse) {
    std::string text(40, 'p');  // past the short-string buffer: on the heap
    text.resize(10);            // a shorter value over a longer one
    const char* buffer = text.data();
    const size_t capacity = text.capacity();
    wipe(text);
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(text.data(), buffer) << "the same buffer is kept, so it can be inspected";
    EXPECT_TRUE(allZero(buffer, capacity));
}

TEST(Secret, MovingLeavesNothingBehind) {
    SecretText first(std::string(40, 's'));
    SecretText second = std::move(first);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second.text(), std::string(40, 's'));
    SecretText third(std::string(33, 't'));
    const char* old = third.text().data();
    third = std::move(second);
    EXPECT_EQ(third.text(), std::string(40, 's'));
    EXPECT_NE(third.text().data(), old);
}

}  // namespace
