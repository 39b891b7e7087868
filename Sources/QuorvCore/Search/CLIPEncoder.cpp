#include "QuorvCore/Search/CLIPEncoder.h"

#include "QuorvCore/Search/ImagePreprocessing.h"
#include "QuorvCore/Search/TextTower.h"
#include "QuorvCore/Search/VisionTower.h"
#include "QuorvCore/Search/VisualError.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/ResourceFolder.h"

#include <cmath>
#include <system_error>

namespace quorv {

namespace {

// Unit length after checking the output is 512 finite values with a norm above zero; the
// norm is summed in single precision in element order.
std::vector<float> unitEmbedding(std::vector<float> raw)
{
    if (raw.size() != CLIPEncoder::kEmbeddingWidth)
        throw VisualError(VisualError::Code::invalidEmbedding);
    float squares = 0.0f;
    for (float value : raw) {
        if (!std::isfinite(value))
            throw VisualError(VisualError::Code::invalidEmbedding);
        squares += value * value;
    }
    const float norm = std::sqrt(squares);
    if (!std::isfinite(norm) || norm <= 0.0f)
        throw VisualError(VisualError::Code::invalidEmbedding);
    for (float& value : raw)
        value /= norm;
    return raw;
}

} // namespace

std::filesystem::path CLIPEncoder::modelFolder()
{
    const std::filesystem::path resources = resourceFolder();
    std::error_code error;
    if (std::filesystem::exists(resources / "Resources" / "CLIP", error))
        return resources / "Resources" / "CLIP";
    return resources / "CLIP";
}

bool CLIPEncoder::available()
{
    return available(modelFolder());
}

bool CLIPEncoder::available(const std::filesystem::path& folder)
{
    std::error_code error;
    return std::filesystem::exists(folder / kImageModelFile, error) && std::filesystem::exists(folder / kTextModelFile, error);
}

CLIPEncoder::CLIPEncoder()
    : CLIPEncoder(modelFolder())
{
}

CLIPEncoder::CLIPEncoder(std::filesystem::path folder)
    : folder_(std::move(folder))
{
}

CLIPEncoder::~CLIPEncoder() = default;

std::vector<float> CLIPEncoder::text(std::string_view query, std::stop_token stop)
{
    const std::scoped_lock lock(mutex_);
    throwIfCancelled(stop);
    if (!tokenizer_)
        tokenizer_.emplace(folder_);
    const TextTower& tower = loaded(textModel_, kTextModelFile);
    const CLIPTokenizer::Tokens ids = tokenizer_->tokens(query);
    return unitEmbedding(tower.embed(ids));
}

std::vector<float> CLIPEncoder::image(const std::filesystem::path& still, std::stop_token stop)
{
    const std::scoped_lock lock(mutex_);
    throwIfCancelled(stop);
    const VisionTower& tower = loaded(imageModel_, kImageModelFile);
    return unitEmbedding(tower.embed(clipImageInput(still)));
}

template <typename Tower>
const Tower& CLIPEncoder::loaded(std::unique_ptr<Tower>& tower, std::string_view file)
{
    if (!tower) {
        if (!available(folder_))
            throw VisualError(VisualError::Code::modelMissing);
        tower = std::make_unique<Tower>(folder_ / file);
    }
    return *tower;
}

} // namespace quorv
