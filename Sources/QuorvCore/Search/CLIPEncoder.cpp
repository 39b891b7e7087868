#include "QuorvCore/Search/CLIPEncoder.h"

#include "QuorvCore/Records/EmbeddingVector.h"
#include "QuorvCore/Search/ImagePreprocessing.h"
#include "QuorvCore/Search/TextTower.h"
#include "QuorvCore/Search/VisionTower.h"
#include "QuorvCore/Search/VisualError.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/ResourceFolder.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace quorv {

namespace {

// Unit length after checking the output is 512 finite values with a norm above zero; the
// norm is summed in single precision in element order.
std::vector<float> unitEmbedding(std::vector<float> raw)
{
    if (raw.size() != kEmbeddingDimensions)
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

// Sets the OpenMP team size of the calling thread for as long as it lives: left alone, every
// thread that runs a product would start a team of one thread per core.
class TeamSize {
public:
    explicit TeamSize(int threads)
        : previous_(omp_get_max_threads())
    {
        omp_set_num_threads(std::max(threads, 1));
    }
    ~TeamSize() { omp_set_num_threads(previous_); }
    TeamSize(const TeamSize&) = delete;
    TeamSize& operator=(const TeamSize&) = delete;

private:
    const int previous_;
};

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

std::vector<float> CLIPEncoder::text(std::string_view query, int threads, std::stop_token stop)
{
    const std::scoped_lock lock(mutex_);
    throwIfCancelled(stop);
    const TeamSize team(threads);
    if (!tokenizer_)
        tokenizer_.emplace(folder_);
    const TextTower& tower = loaded(textModel_, kTextModelFile);
    const CLIPTokenizer::Tokens ids = tokenizer_->tokens(query);
    return unitEmbedding(tower.embed(ids));
}

std::vector<float> CLIPEncoder::image(const std::filesystem::path& still, int threads, std::stop_token stop)
{
    ImageResult result = std::move(images({&still, 1}, threads, std::move(stop)).front());
    if (result.error)
        std::rethrow_exception(result.error);
    return std::move(result.embedding);
}

std::vector<CLIPEncoder::ImageResult> CLIPEncoder::images(std::span<const std::filesystem::path> stills, int threads,
                                                          std::stop_token stop)
{
    const std::scoped_lock lock(mutex_);
    throwIfCancelled(stop);
    threads = std::max(threads, 1);
    const VisionTower& tower = loaded(imageModel_, kImageModelFile);

    // Groups of stills in parallel scale better than threads inside one still's small
    // products, and each group runs as one batch, which reads every weight matrix once for
    // all its stills; threads left over go inside the groups.
    const int groups = std::clamp(static_cast<int>(stills.size()), 1, threads);
    const int teamSize = threads / groups;
    std::vector<ImageResult> results(stills.size());
    const auto work = [&](int group) {
        const TeamSize team(teamSize);
        const std::size_t first = stills.size() * static_cast<std::size_t>(group) / static_cast<std::size_t>(groups);
        const std::size_t last = stills.size() * static_cast<std::size_t>(group + 1) / static_cast<std::size_t>(groups);
        std::vector<std::size_t> decoded;
        std::vector<std::vector<float>> inputs;
        for (std::size_t index = first; index < last; ++index) {
            try {
                throwIfCancelled(stop);
                inputs.push_back(clipImageInput(stills[index]));
                decoded.push_back(index);
            } catch (...) {
                results[index].error = std::current_exception();
            }
        }
        if (decoded.empty())
            return;
        try {
            throwIfCancelled(stop);
            const std::vector<std::span<const float>> batch(inputs.begin(), inputs.end());
            std::vector<std::vector<float>> embeddings = tower.embed(batch);
            for (std::size_t k = 0; k < decoded.size(); ++k) {
                try {
                    results[decoded[k]].embedding = unitEmbedding(std::move(embeddings[k]));
                } catch (...) {
                    results[decoded[k]].error = std::current_exception();
                }
            }
        } catch (...) {
            for (const std::size_t index : decoded)
                results[index].error = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (int group = 1; group < groups; ++group)
            helpers.emplace_back(work, group);
        work(0);
    }
    return results;
}

template <typename Tower>
const Tower& CLIPEncoder::loaded(std::unique_ptr<Tower>& tower, std::string_view file)
{
    if (!tower) {
        if (!available(folder_))
            throw VisualError(VisualError::Code::modelMissing);
        // Loading alternates long single-threaded reads with short packing steps, between
        // which the idle threads of a larger team would only spin.
        const TeamSize team(1);
        tower = std::make_unique<Tower>(folder_ / file);
    }
    return *tower;
}

} // namespace quorv
