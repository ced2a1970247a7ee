// Keyframed curves: values between and beyond keys, tangents from the keys' neighbours, and the
// level-data form with its errors.
#include "platform/math/curve.hpp"

#include <gtest/gtest.h>

#include "platform/scene/field_codec.hpp"
#include "tests/support/named_case.hpp"

namespace gb {
namespace {

struct EvalCase : gb::testing::NamedCase {
    Curve curve;
    float time, value;
};

class CurveEvaluate : public ::testing::TestWithParam<EvalCase> {};

TEST_P(CurveEvaluate, GivesTheValueAtTime) {
    EXPECT_NEAR(GetParam().curve.Evaluate(GetParam().time), GetParam().value, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurveEvaluate, ::testing::Values(
    EvalCase{"EmptyIsZero", Curve(), 3, 0},
    EvalCase{"OneKeyEverywhere", Curve({{2, 7, 1, 1}}), -5, 7},
    EvalCase{"LinearBetweenKeys", Curve::Linear({{0, 0}, {1, 2}}), 0.25f, 0.5f},
    EvalCase{"LinearSecondSegment", Curve::Linear({{0, 0}, {1, 2}, {3, 0}}), 2, 1},
    EvalCase{"HeldBeforeTheFirstKey", Curve::Linear({{1, 4}, {2, 8}}), 0, 4},
    EvalCase{"HeldAfterTheLastKey", Curve::Linear({{1, 4}, {2, 8}}), 9, 8},
    EvalCase{"OnAKey", Curve::Linear({{0, 0}, {1, 2}, {3, 0}}), 1, 2},
    // Flat tangents: 3s² − 2s³, 0.15625 a quarter of the way.
    EvalCase{"EaseInOutQuarter", Curve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
    EvalCase{"EaseInOutMiddle", Curve::EaseInOut(0, 0, 2, 4), 1, 2},
    // Leaving (0, 0) rising at 1 and coming down into (1, 0) at −1: (s³ − 2s² + s) − (s³ − s²)
    // = s − s², 0.25 at the middle.
    EvalCase{"TangentsShapeTheSegment", Curve({{0, 0, 0, 1}, {1, 0, -1, 0}}), 0.5f, 0.25f},
    EvalCase{"StepTakesTheLaterKeyAtItsTime", Curve({{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}}), 1, 5}),
    gb::testing::CaseName);

TEST(Curve, KeyCountAndKeyTimes) {
    const Curve c = Curve::Linear({{0.5f, 1}, {1.5f, 0}, {4, 2}});
    EXPECT_EQ(c.KeyCount(), 3u);
    EXPECT_EQ(c.FirstKeyTime(), 0.5f);
    EXPECT_EQ(c.LastKeyTime(), 4.0f);
    EXPECT_EQ(Curve().KeyCount(), 0u);
    EXPECT_EQ(Curve().FirstKeyTime(), 0.0f);
}

TEST(CurveCodec, ReadsShortAndFullKeysAndDumpsWhatReadsBack) {
    LoadContext ctx("test.json");
    Curve c;
    FieldCodec<Curve, void>::Load(Json::parse("[[0, 0], [1, 2], [2, 2, 0, 0]]"), c, ctx);
    ASSERT_FALSE(ctx.HasErrors()) << ctx.Errors().front();
    EXPECT_EQ(c.KeyCount(), 3u);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1);  // short keys take the slopes to their neighbours
    EXPECT_FLOAT_EQ(c.Keys()[1].inTangent, 2);
    EXPECT_FLOAT_EQ(c.Keys()[1].outTangent, 0);
    Curve again;
    FieldCodec<Curve, void>::Load(FieldCodec<Curve, void>::Dump(c), again, ctx);
    EXPECT_EQ(again, c);
}

struct BadCurve : gb::testing::NamedCase {
    const char* json;
    const char* error;
};

class CurveCodecErrors : public ::testing::TestWithParam<BadCurve> {};

TEST_P(CurveCodecErrors, NameTheKeyAndWhatIsWrong) {
    LoadContext ctx("test.json");
    Curve c = Curve::Linear({{0, 1}, {1, 1}});
    FieldCodec<Curve, void>::Load(Json::parse(GetParam().json), c, ctx);
    ASSERT_TRUE(ctx.HasErrors());
    EXPECT_NE(ctx.Errors().front().find(GetParam().error), std::string::npos) << ctx.Errors().front();
    EXPECT_EQ(c, Curve::Linear({{0, 1}, {1, 1}}));  // a bad curve leaves the field as it was
}

INSTANTIATE_TEST_SUITE_P(Cases, CurveCodecErrors, ::testing::Values(
    BadCurve{"NotAnArray", "5", "$: expected a curve"},
    BadCurve{"KeyOfThree", "[[0, 0], [1, 2, 3]]", "$[1]: expected a key [time, value]"},
    BadCurve{"KeyNotNumbers", "[[0, \"a\"]]", "$[0][1]: expected a number"},
    BadCurve{"OutOfOrder", "[[1, 0], [0.5, 2]]", "$[1]: keys go in time order"}),
    gb::testing::CaseName);

}  // namespace
}  // namespace gb
