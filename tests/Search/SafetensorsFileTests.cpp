/*
 * Writes small tensor files to a temporary folder, opens them and checks either the values read or
 * the code and wording of the error. The first tests work on the file format itself: the length
 * field, the JSON header, and the dtype, shape and offsets of each tensor. The later one edits
 * copies of the tiny CLIP encoders, so that the file stays readable but a text or vision tower
 * cannot be built from it. Error texts are matched by a phrase, because they must name the tensor
 * at fault.
 */
#include "QuorvCore/Search/SafetensorsFile.h"

#include "ModelFixtures.h"
#include "QuorvCore/Search/TextTower.h"
#include "QuorvCore/Search/VisionTower.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace quorv {
namespace {

using test::TempDir;

// The values are copied as they lie in memory, four bytes each. This matches the little-endian
// order of the format on a little-endian machine.
std::string floatBytes(std::initializer_list<float> values)
{
    std::string bytes(values.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// The length field is passed separately from the content so that the two can disagree: 1000 with
// "{}" gives a header that claims far more than the ten bytes of the file.
void writeRaw(const std::filesystem::path& file, std::uint64_t headerBytes, const std::string& rest)
{
    std::ofstream stream(file, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(&headerBytes), sizeof headerBytes);
    stream << rest;
}

// The phrase may stand anywhere in the message. An exception other than ModelError is not caught
// and fails the calling test.
template <typename Load>
void expectModelError(ModelError::Code code, const std::string& phrase, Load load)
{
    try {
        load();
        ADD_FAILURE() << "must fail with " << phrase;
    } catch (const ModelError& error) {
        EXPECT_EQ(error.code(), code) << error.what();
        EXPECT_NE(std::string(error.what()).find(phrase), std::string::npos) << error.what();
    }
}

TEST(SafetensorsFile, ReadsF32AndF16TensorsAndMetadata)
{
    TempDir folder;
    const std::uint16_t halves[] = {0x3c00, 0xc000, 0x3555, 0x0001}; // 1, -2, ~1/3, smallest subnormal
    std::string halfBytes(sizeof halves, '\0');
    std::memcpy(halfBytes.data(), halves, sizeof halves);
    // The I64 tensor does not prevent the file from opening; it is refused further down, when its
    // values are asked for as floats.
    test::writeTensors(folder / "t.safetensors",
                       {{"a", {"F32", {2, 2}, floatBytes({1.5f, -2.0f, 0.25f, 8.0f})}},
                        {"h", {"F16", {4}, halfBytes}},
                        {"ids", {"I64", {1}, std::string(8, '\0')}}},
                       {{"num_attention_heads", "2"}});

    const SafetensorsFile file(folder / "t.safetensors");
    EXPECT_EQ(file.metadata("num_attention_heads"), "2");
    EXPECT_FALSE(file.metadata("other"));
    EXPECT_EQ(file.floats("a", {2, 2}), (std::vector<float>{1.5f, -2.0f, 0.25f, 8.0f}));
    const auto widened = file.floats("h", {4});
    EXPECT_EQ(widened[0], 1.0f);
    EXPECT_EQ(widened[1], -2.0f);
    // The half 0x3555 is (1 + 341/1024) / 4, about 0.33325, so it misses a third by some 0.00008.
    EXPECT_NEAR(widened[2], 1.0f / 3.0f, 1e-3f);
    // The smallest subnormal half is an ordinary float, so widening loses nothing and exact
    // equality holds.
    EXPECT_EQ(widened[3], std::ldexp(1.0f, -24));
    // The raw 16-bit patterns come back without a detour through float.
    EXPECT_EQ(file.halves("h", {4}), (std::vector<std::uint16_t>(std::begin(halves), std::end(halves))));

    // Both shapes hold four values, so this shows that the dimensions are compared and not merely
    // the element count.
    expectModelError(ModelError::Code::wrongTensor, "tensor a: got shape [2, 2], expected [4]", [&] { file.floats("a", {4}); });
    expectModelError(ModelError::Code::wrongTensor, "tensor ids: got dtype I64, expected F32 or F16", [&] { file.floats("ids", {1}); });
    expectModelError(ModelError::Code::missingTensor, "tensor b is missing", [&] { file.floats("b", {1}); });
}

TEST(SafetensorsFile, RefusesTruncatedAndMalformedFiles)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
        ModelError::Code code;
        std::string phrase;
    };
    // A valid header for two floats, eight bytes of data. The case that uses it supplies four, so
    // the data is the one thing wrong.
    const std::string entry = R"({"a":{"dtype":"F32","shape":[2],"data_offsets":[0,8]}})";
    const Case cases[] = {
        {"missing file", [](const auto&) {}, ModelError::Code::unreadable, "t.safetensors"},
        {"shorter than the length field", [](const auto& file) { std::ofstream(file) << "abc"; },
         ModelError::Code::malformed, "too short"},
        {"header past the end", [](const auto& file) { writeRaw(file, 1000, "{}"); }, ModelError::Code::malformed,
         "claims 1000 bytes"},
        {"header not JSON", [](const auto& file) { writeRaw(file, 5, "{\"a\":"); }, ModelError::Code::malformed,
         "not valid JSON"},
        {"header not an object", [](const auto& file) { writeRaw(file, 2, "[]"); }, ModelError::Code::malformed,
         "not a JSON object"},
        {"short data", [&](const auto& file) { writeRaw(file, entry.size(), entry + "1234"); },
         ModelError::Code::malformed, "tensor a: the data ends at byte 8 but the file holds only 4"},
        {"size and shape disagree",
         [](const auto& file) {
             // Three F32 values need 12 bytes, but the offsets span 8. The file does hold those 8,
             // so the shape is what fails.
             const std::string header = R"({"a":{"dtype":"F32","shape":[3],"data_offsets":[0,8]}})";
             writeRaw(file, header.size(), header + "12345678");
         },
         ModelError::Code::malformed, "8 data bytes do not hold [3] F32 values"},
        {"unknown dtype",
         [](const auto& file) {
             // Offsets and data agree here, which leaves the dtype as the reason for the refusal.
             const std::string header = R"({"a":{"dtype":"F12","shape":[2],"data_offsets":[0,8]}})";
             writeRaw(file, header.size(), header + "12345678");
         },
         ModelError::Code::malformed, "unknown dtype F12"},
        {"entry without offsets",
         [](const auto& file) {
             const std::string header = R"({"a":{"dtype":"F32","shape":[2]}})";
             writeRaw(file, header.size(), header);
         },
         ModelError::Code::malformed, "needs dtype, shape and two data_offsets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the missing-file case cannot find a file left by another.
        TempDir folder;
        c.write(folder / "t.safetensors");
        // Constructing the object is enough to fail: the layout is checked on opening, before a
        // tensor is requested.
        expectModelError(c.code, c.phrase, [&] { SafetensorsFile file(folder / "t.safetensors"); });
    }
}

TEST(SafetensorsFile, TowersNameTheTensorThatDoesNotFit)
{
    const auto tiny = test::sharedPath("clip/tiny");
    struct Case {
        const char* name;
        bool image;
        // Receives the tensors read from the shared model; the result is written to the temporary
        // folder, so the shared files stay as they are.
        std::function<void(test::TensorMap&)> edit;
        ModelError::Code code;
        std::string phrase;
    };
    const Case cases[] = {
        {"missing layer tensor", false,
         [](auto& t) { t.erase("text_model.encoder.layers.1.mlp.fc2.bias"); }, ModelError::Code::missingTensor,
         "tensor text_model.encoder.layers.1.mlp.fc2.bias is missing"},
        {"wrong shape", true,
         [](auto& t) {
             auto& bias = t.at("vision_model.encoder.layers.0.self_attn.q_proj.bias");
             // Shape and bytes shrink together, 64 values to 256 bytes. Otherwise opening the file
             // would fail before the tower could compare the shape.
             bias.shape = {64};
             bias.bytes.resize(64 * 4);
         },
         ModelError::Code::wrongTensor, "tensor vision_model.encoder.layers.0.self_attn.q_proj.bias: got shape [64], expected [128]"},
        {"wrong dtype", true,
         [](auto& t) { t.at("vision_model.post_layernorm.bias").dtype = "I32"; }, ModelError::Code::wrongTensor,
         "got dtype I32, expected F32 or F16"},
        {"no encoder layers", false,
         [](auto& t) { std::erase_if(t, [](const auto& item) { return item.first.find(".layers.") != std::string::npos; }); },
         ModelError::Code::missingTensor, "text_model.encoder.layers.0.layer_norm1.weight is missing"},
        {"positions not a square grid", true,
         [](auto& t) {
             // CLIP keeps one position for the class token and the rest for the patch grid. Of 49
             // positions 48 are left, which is no square, although 49 itself is one.
             auto& positions = t.at("vision_model.embeddings.position_embedding.weight");
             positions.shape[0] = 49;
             positions.bytes.resize(49 * 128 * 4);
         },
         ModelError::Code::wrongTensor, "got 49 positions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const char* file = c.image ? "ImageEncoder.safetensors" : "TextEncoder.safetensors";
        test::rewriteTensors(tiny / file, folder / file, c.edit);
        expectModelError(c.code, c.phrase, [&] {
            if (c.image)
                VisionTower tower(folder / file);
            else
                TextTower tower(folder / file);
        });
    }

    TempDir folder;
    std::map<std::string, std::string> metadata;
    auto tensors = test::readTensors(tiny / "TextEncoder.safetensors", &metadata);
    // The empty string means that the entry is left out altogether, "3" is a number these tensors
    // do not accept, and "two" is no number. The error must name the metadata key each time.
    for (const std::string heads : {"", "3", "two"}) {
        SCOPED_TRACE(heads);
        test::writeTensors(folder / "text.safetensors", tensors,
                           heads.empty() ? std::map<std::string, std::string>{} : std::map<std::string, std::string>{{"num_attention_heads", heads}});
        expectModelError(ModelError::Code::malformed, "num_attention_heads", [&] { TextTower tower(folder / "text.safetensors"); });
    }
}

} // namespace
} // namespace quorv
