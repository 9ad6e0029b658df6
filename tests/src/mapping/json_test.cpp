#include "src/mapping/json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace mapping;

namespace {

class JsonValues : public ::testing::Test {
protected:
    void SetUp() override { createJsonSingletons(); }
    void TearDown() override { freeJsonSingletons(); }
};

TEST_F(JsonValues, BooleanSharedInstances) {
    ASSERT_NE(_Boolean::_TRUE(), nullptr);
    ASSERT_NE(_Boolean::_FALSE(), nullptr);
    EXPECT_NE(_Boolean::_TRUE(), _Boolean::_FALSE());
    EXPECT_EQ(_Boolean::valueOf(true), _Boolean::_TRUE());
    EXPECT_EQ(_Boolean::valueOf(false), _Boolean::_FALSE());
    EXPECT_EQ(_Boolean::_TRUE()->toString(), "true");
    EXPECT_EQ(_Boolean::_FALSE()->toString(), "false");
}

TEST_F(JsonValues, BooleanCloneIsANewValueWithTheSameContent) {
    for (_Boolean* shared : {_Boolean::_TRUE(), _Boolean::_FALSE()}) {
        std::unique_ptr<TZAbstractObject> copy = shared->Clone();
        auto* b = dynamic_cast<_Boolean*>(copy.get());
        ASSERT_NE(b, nullptr);
        EXPECT_NE(b, shared);
        EXPECT_EQ(b->value(), shared->value());
        EXPECT_EQ(b->toString(), shared->toString());
        // Equality stays identity for Booleans.
        EXPECT_FALSE(shared->equals(b));
        EXPECT_TRUE(shared->equals(shared));
    }
}

TEST_F(JsonValues, NullEqualsNoValueAndAnyNull) {
    NULL_* shared = NULL_::instance();
    ASSERT_NE(shared, nullptr);
    NULL_ other;
    EXPECT_TRUE(shared->equals(nullptr));
    EXPECT_TRUE(shared->equals(shared));
    EXPECT_TRUE(shared->equals(&other));
    EXPECT_FALSE(shared->equals(_Boolean::_FALSE()));
    EXPECT_EQ(shared->toString(), "null");
    // The other direction is the Boolean's identity test.
    EXPECT_FALSE(_Boolean::_FALSE()->equals(shared));
}

TEST(JsonAbstractValue, IdentityHashTextAndCloneRefusal) {
    TZAbstractObject a;
    TZAbstractObject b;
    EXPECT_TRUE(a.equals(&a));
    EXPECT_FALSE(a.equals(&b));
    EXPECT_FALSE(a.equals(nullptr));
    EXPECT_TRUE(a.instanceOf(&b));
    EXPECT_FALSE(a.instanceOf(nullptr));
    EXPECT_EQ(a.hash(), reinterpret_cast<std::intptr_t>(&a));
    EXPECT_NE(a.hash(), b.hash());

    char expected[64];
    std::snprintf(expected, sizeof expected, "TZAbstractObject <%0*llX>", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&a)));
    EXPECT_EQ(a.toString(), expected);

    try {
        a.Clone();
        ADD_FAILURE() << "Clone of the abstract value must refuse";
    } catch (const NotImplmentedFeature& e) {
        EXPECT_STREQ(e.what(), "Rotina Não Implementada");
    }
}

TEST(JsonSharedValues, AbsentOutsideCreateAndFree) {
    EXPECT_EQ(_Boolean::valueOf(true), nullptr);
    createJsonSingletons();
    _Boolean* t = _Boolean::_TRUE();
    createJsonSingletons();  // a second creation keeps the first instances
    EXPECT_EQ(_Boolean::_TRUE(), t);
    freeJsonSingletons();
    EXPECT_EQ(_Boolean::_TRUE(), nullptr);
    EXPECT_EQ(_Boolean::_FALSE(), nullptr);
    EXPECT_EQ(NULL_::instance(), nullptr);
}

}  // namespace
