/*
 * Checks how a value of one type reads as another, how floats keep their precision and how nested
 * containers compare, by building values directly and asking their accessors.
 */
#include <gtest/gtest.h>

#include "macos/platform/Value.h"

using mk::Value;

TEST(ValueTest, NumbersAndTextsCoerceLikeTheFoundationClasses)
{
    struct Case {
        Value v;
        int64_t integer;
        double real;
        bool flag;
    };
    // Fractions are cut towards zero, so -2.9 gives -2, yet 0.65 is still true. Text is read up to
    // the first unusable character, and an integer too large stops at INT64_MAX.
    const Case cases[] = {
        {Value(true), 1, 1.0, true},
        {Value(42), 42, 42.0, true},
        {Value(0.65), 0, 0.65, true},
        {Value(-2.9), -2, -2.9, true},
        {Value("17"), 17, 17.0, true},
        {Value("  -8px"), -8, -8.0, true},
        {Value("3.75"), 3, 3.75, true},
        {Value("abc"), 0, 0.0, false},
        {Value("YES"), 0, 0.0, true},
        {Value("0"), 0, 0.0, false},
        {Value("99999999999999999999"), INT64_MAX, 1e20, true},
        {Value(), 0, 0.0, false},
        {Value(Value::Array{1, 2}), 0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v.stringValue());
        EXPECT_EQ(c.v.integerValue(), c.integer);
        EXPECT_DOUBLE_EQ(c.v.doubleValue(), c.real);
        EXPECT_EQ(c.v.boolValue(), c.flag);
    }
}

TEST(ValueTest, FloatKeepsItsSinglePrecisionValue)
{
    // Widening 0.65f exposes its rounding error, which must not be tidied to 0.65.
    EXPECT_EQ(Value(0.65f).doubleValue(), 0.6499999761581421);
    EXPECT_EQ(Value(0.65).floatValue(), 0.65f);
    EXPECT_EQ(Value(0.65).stringValue(), "0.65");
}

TEST(ValueTest, ContainersCompareByContent)
{
    Value a(Value::Dictionary{{"list", Value::Array{1, "x", true}}, {"n", 2.5}});
    Value b(Value::Dictionary{{"list", Value::Array{1, "x", true}}, {"n", 2.5}});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.get("n").doubleValue(), 2.5);
    EXPECT_TRUE(a.get("missing").isNull());
    // They coerce alike, but a number and a boolean stay distinct.
    EXPECT_FALSE(Value(1) == Value(true));
}
