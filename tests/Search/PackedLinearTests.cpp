/*
 * Checks PackedLinear against a plain triple loop in double precision, and checks that its
 * constructor rejects weights or biases of the wrong size. Random weights, inputs and prior output
 * contents feed both the reference and the packed maps. Several threads apply the same map at
 * once, and their results are compared with the reference after all have finished.
 */
#include "QuorvCore/Search/PackedLinear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace quorv {
namespace {

// Draws advance the caller's generator, so the order of calls decides which values each array
// gets.
std::vector<float> randomValues(std::size_t count, std::mt19937& random)
{
    std::normal_distribution<float> normal(0.0f, 0.05f);
    std::vector<float> values(count);
    for (float& value : values)
        value = normal(random);
    return values;
}

// The product as the checkpoint defines it, in double precision.
std::vector<float> reference(const std::vector<float>& in, int rows, const std::vector<float>& weight,
                             const std::vector<float>& bias, int inputs, int outputs, PackedLinear::Epilogue epilogue,
                             const std::vector<float>& before)
{
    // Starting from the earlier contents matters for addToOut, which adds to them; the other
    // epilogues overwrite every element.
    std::vector<float> out(before);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < outputs; ++column) {
            double sum = bias.empty() ? 0.0 : bias[static_cast<std::size_t>(column)];
            // Weights are stored one output after another, each with a run of `inputs` values, so
            // output 2 of a 768-input map starts at index 1536.
            for (int k = 0; k < inputs; ++k)
                sum += double(in[static_cast<std::size_t>(row * inputs + k)]) * weight[static_cast<std::size_t>(column * inputs + k)];
            float& target = out[static_cast<std::size_t>(row * outputs + column)];
            // Quick-GELU is the sum times the sigmoid of 1.702 times the sum: a sum of 1 gives
            // about 0.846, and 0 stays 0.
            if (epilogue == PackedLinear::Epilogue::quickGELU)
                target = static_cast<float>(sum / (1.0 + std::exp(-1.702 * sum)));
            else if (epilogue == PackedLinear::Epilogue::addToOut)
                target += static_cast<float>(sum);
            else
                target = static_cast<float>(sum);
        }
    return out;
}

// Widths of a real image tower, where the kernel needs scratch memory, and row counts of one
// still, a short text and a single pooled row.
TEST(PackedLinear, MatchesThePlainProductForEveryEpilogueAlsoFromSeveralThreadsAtOnce)
{
    constexpr int kInputs = 768;
    constexpr int kOutputs = 3072;
    std::mt19937 random(7);
    const auto weight = randomValues(static_cast<std::size_t>(kInputs) * kOutputs, random);
    const auto bias = randomValues(kOutputs, random);
    const PackedLinear withBias(kInputs, kOutputs, weight, bias);
    const PackedLinear withoutBias(kInputs, kOutputs, weight, {});
    EXPECT_EQ(withBias.inputs(), kInputs);
    EXPECT_EQ(withBias.outputs(), kOutputs);

    struct Case {
        const char* name;
        // Held by reference, so all cases share the two maps built above and the threads really do
        // use one object together.
        const PackedLinear& map;
        bool biased;
        PackedLinear::Epilogue epilogue;
        int rows;
    };
    const Case cases[] = {
        {"store, 50 rows", withBias, true, PackedLinear::Epilogue::store, 50},
        {"store without bias, 1 row", withoutBias, false, PackedLinear::Epilogue::store, 1},
        {"quick-GELU, 7 rows", withBias, true, PackedLinear::Epilogue::quickGELU, 7},
        {"add to out, 50 rows", withBias, true, PackedLinear::Epilogue::addToOut, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto in = randomValues(static_cast<std::size_t>(c.rows) * kInputs, random);
        const auto before = randomValues(static_cast<std::size_t>(c.rows) * kOutputs, random);
        const auto expected = reference(in, c.rows, weight, c.biased ? bias : std::vector<float>{}, kInputs, kOutputs,
                                        c.epilogue, before);
        std::vector<std::vector<float>> outs(4, before);
        {
            // The threads are joined when this block closes, so the comparison below reads
            // finished results. Each thread writes only its own element of outs.
            std::vector<std::jthread> threads;
            for (auto& out : outs)
                threads.emplace_back([&] {
                    for (int repeat = 0; repeat < 3; ++repeat) {
                        // Every repeat needs a fresh copy of the earlier contents, or addToOut
                        // would pile one product on top of the last.
                        std::vector<float> attempt(before);
                        c.map.apply(in.data(), c.rows, attempt.data(), c.epilogue);
                        // Repeats must equal the first result exactly, not just within tolerance.
                        // A mismatch fills the output with NAN, which fails the ASSERT_NEAR below
                        // and stays, since NAN never compares equal to a later attempt.
                        if (repeat == 0)
                            out = attempt;
                        else if (attempt != out)
                            out.assign(out.size(), NAN);
                    }
                });
        }
        for (const auto& out : outs)
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR(out[i], expected[i], 1e-4) << i;
    }
}

TEST(PackedLinear, RefusesWeightsThatDoNotFitItsShape)
{
    const std::vector<float> six(6, 1.0f);
    // Two inputs and four outputs need 8 weights, not 6. The next case has the right 6 weights but
    // 2 biases for 3 outputs, and the last one fits in both.
    EXPECT_THROW(PackedLinear(2, 4, six, {}), std::invalid_argument);
    EXPECT_THROW(PackedLinear(2, 3, six, std::vector<float>(2, 0.0f)), std::invalid_argument);
    EXPECT_NO_THROW(PackedLinear(2, 3, six, std::vector<float>(3, 0.0f)));
}

} // namespace
} // namespace quorv
