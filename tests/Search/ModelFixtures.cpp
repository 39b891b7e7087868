/*
 * Assembles tiny CLIP model folders, loads reference outputs and raw floats, and takes safetensors
 * files apart and rebuilds them. File contents come in whole through readBytes, and the readers
 * then pick JSON, floats or tensors out of that string. For a changed model, readTensors fills a
 * map, the caller's edit alters it, and writeTensors lays out the data afresh.
 */
#include "ModelFixtures.h"

#include "TestSupport/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace quorv::test {

namespace {

// Opening at the end lets tellg give the size. A file that cannot be opened yields -1, clamped to
// 0, and the read on the failed stream then throws; an empty file gives an empty string.
std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(stream.tellg(), 0)), '\0');
    stream.seekg(0);
    if (!stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("cannot read " + file.string());
    return bytes;
}

} // namespace

std::filesystem::path linkTinyModel(const std::filesystem::path& folder, bool image, bool text, bool tokenizer)
{
    std::filesystem::create_directories(folder);
    // Only the file name is kept, so "tiny/ImageEncoder.safetensors" lands directly in the folder.
    // create_symlink throws if that name already exists there.
    const auto link = [&](const std::filesystem::path& shared) {
        std::filesystem::create_symlink(sharedPath("clip") / shared, folder / shared.filename());
    };
    if (image)
        link("tiny/ImageEncoder.safetensors");
    if (text)
        link("tiny/TextEncoder.safetensors");
    if (tokenizer) {
        link("vocab.json");
        link("merges.txt");
    }
    return folder;
}

const nlohmann::json& tinyReference()
{
    static const nlohmann::json reference = nlohmann::json::parse(readBytes(sharedPath("clip/tiny/reference.json")));
    return reference;
}

void expectNear(const std::vector<float>& actual, const nlohmann::json& expected)
{
    const double tolerance = tinyReference()["tolerance"].get<double>();
    // A size mismatch leaves only this function, before the loop can index past the expected list;
    // the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < actual.size(); ++i)
        worst = std::max(worst, std::abs(actual[i] - expected[i].get<double>()));
    EXPECT_LE(worst, tolerance);
}

std::vector<float> readFloats(const std::filesystem::path& file)
{
    const std::string bytes = readBytes(file);
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

TensorMap readTensors(const std::filesystem::path& file, std::map<std::string, std::string>* metadata)
{
    const std::string bytes = readBytes(file);
    std::uint64_t headerBytes = 0;
    std::memcpy(&headerBytes, bytes.data(), 8);
    const auto header = nlohmann::json::parse(bytes.substr(8, headerBytes));
    // Offsets in the header count from here, not from the file's start: with a 100-byte header the
    // data starts at 108, and offsets 16 to 48 mean file bytes 124 to 156.
    const std::size_t dataStart = 8 + headerBytes;
    TensorMap tensors;
    for (const auto& [name, entry] : header.items()) {
        if (name == "__metadata__") {
            if (metadata)
                *metadata = entry.get<std::map<std::string, std::string>>();
            continue;
        }
        const auto begin = entry["data_offsets"][0].get<std::size_t>();
        const auto end = entry["data_offsets"][1].get<std::size_t>();
        tensors[name] = {entry["dtype"].get<std::string>(), entry["shape"].get<std::vector<std::int64_t>>(),
                         bytes.substr(dataStart + begin, end - begin)};
    }
    return tensors;
}

void writeTensors(const std::filesystem::path& file, const TensorMap& tensors,
                  const std::map<std::string, std::string>& metadata)
{
    nlohmann::json header = nlohmann::json::object();
    if (!metadata.empty())
        header["__metadata__"] = metadata;
    std::string data;
    for (const auto& [name, tensor] : tensors) {
        // The offsets must be taken before the bytes are appended. Tensors of 16 and 32 bytes, in
        // name order, get 0 to 16 and 16 to 48.
        header[name] = {{"dtype", tensor.dtype}, {"shape", tensor.shape},
                        {"data_offsets", {data.size(), data.size() + tensor.bytes.size()}}};
        data += tensor.bytes;
    }
    const std::string text = header.dump();
    const std::uint64_t headerBytes = text.size();
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(&headerBytes), 8);
    stream << text << data;
    if (!stream)
        throw std::runtime_error("cannot write " + file.string());
}

void rewriteTensors(const std::filesystem::path& source, const std::filesystem::path& target,
                    const std::function<void(TensorMap&)>& edit)
{
    // The source is fully read before the target is opened, so both may be the same path. Writing
    // follows symbolic links: a target made by linkTinyModel would overwrite the shared model.
    std::map<std::string, std::string> metadata;
    TensorMap tensors = readTensors(source, &metadata);
    edit(tensors);
    writeTensors(target, tensors, metadata);
}

std::filesystem::path sourcePath(const std::filesystem::path& relative)
{
    return std::filesystem::path(QUORV_SOURCE_DIR) / relative;
}

} // namespace quorv::test
