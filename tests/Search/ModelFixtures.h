// Fixtures for the CLIP tests: model folders assembled from the shared tiny model with
// symbolic links, its reference outputs, and safetensors files rewritten tensor by tensor
// to craft broken or unusual models.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorv::test {

// A folder `folder` holding links to the tiny model's towers and the tokenizer files.
// Pass false to leave a file out.
std::filesystem::path linkTinyModel(const std::filesystem::path& folder, bool image = true, bool text = true,
                                    bool tokenizer = true);

// ../shared/clip/tiny/reference.json
const nlohmann::json& tinyReference();

// Every value within the reference's tolerance of the expected list.
void expectNear(const std::vector<float>& actual, const nlohmann::json& expected);

// A float32 little-endian file of the shared CLIP data.
std::vector<float> readFloats(const std::filesystem::path& file);

struct StoredTensor {
    std::string dtype;
    std::vector<std::int64_t> shape;
    std::string bytes;
};
using TensorMap = std::map<std::string, StoredTensor>;

// Reads every tensor and the metadata of a safetensors file, without the code under test.
TensorMap readTensors(const std::filesystem::path& file, std::map<std::string, std::string>* metadata = nullptr);
void writeTensors(const std::filesystem::path& file, const TensorMap& tensors,
                  const std::map<std::string, std::string>& metadata);

// Copies `source` to `target`, letting `edit` change the tensors on the way.
void rewriteTensors(const std::filesystem::path& source, const std::filesystem::path& target,
                    const std::function<void(TensorMap&)>& edit);

// The source tree's root (for scripts the tests run).
std::filesystem::path sourcePath(const std::filesystem::path& relative);

} // namespace quorv::test
