// Turns a search text or a cached still into a 512-value CLIP embedding of unit length.
// The tokenizer and the two towers are loaded on the first request that needs them and
// kept; a failed load keeps nothing, so the next request tries again. Requests run one at a
// time: every text and image encoding of the process goes through the one encoder. Each
// request runs on the number of threads its caller asks for, and on no more: oneDNN's
// OpenMP team size is set on every thread that works for it.
#pragma once

#include "QuorvCore/Search/CLIPTokenizer.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

namespace quorv {

class TextTower;
class VisionTower;

class CLIPEncoder {
public:
    // Names the model behind every stored embedding, so embeddings of another model are
    // never compared with these.
    static constexpr std::string_view modelID = "openai-clip-vit-b32-fp16-v1";
    static constexpr std::string_view kImageModelFile = "ImageEncoder.safetensors";
    static constexpr std::string_view kTextModelFile = "TextEncoder.safetensors";

    // "Resources/CLIP" in the resource folder when something exists there, else "CLIP".
    // An installed tree, like the source tree's resources/, uses CLIP/.
    static std::filesystem::path modelFolder();
    // True when both model files exist in the folder (by default modelFolder()).
    static bool available();
    static bool available(const std::filesystem::path& folder);

    // Nothing is loaded yet; cannot fail.
    CLIPEncoder();
    explicit CLIPEncoder(std::filesystem::path folder);
    ~CLIPEncoder();
    CLIPEncoder(const CLIPEncoder&) = delete;
    CLIPEncoder& operator=(const CLIPEncoder&) = delete;

    // One still of a batch: its unit embedding, or the error that stopped it.
    struct ImageResult {
        std::vector<float> embedding;
        std::exception_ptr error;
    };

    // The unit embedding of the query, computed on `threads` threads (at least 1). Throws
    // Cancelled, the tokenizer's file errors, VisualError (modelMissing, invalidEmbedding)
    // and ModelError.
    std::vector<float> text(std::string_view query, int threads, std::stop_token stop);
    // The unit embedding of the JPEG still, computed on `threads` threads (at least 1).
    // Throws Cancelled, VisualError (modelMissing, imageUnreadable, invalidEmbedding) and
    // ModelError.
    std::vector<float> image(const std::filesystem::path& still, int threads, std::stop_token stop);
    // The unit embeddings of the stills, one result per still in their order, computed on
    // `threads` threads (at least 1): the stills split into up to `threads` groups, each
    // group one batch of the image tower on a share of the threads. A still fails alone,
    // with the errors image() throws; once a stop is requested the stills whose batch has not
    // started fail with Cancelled. Throws Cancelled before any work, and the loading errors
    // (VisualError::modelMissing, ModelError).
    std::vector<ImageResult> images(std::span<const std::filesystem::path> stills, int threads, std::stop_token stop);

private:
    template <typename Tower>
    const Tower& loaded(std::unique_ptr<Tower>& tower, std::string_view file);

    const std::filesystem::path folder_;

    // Held for a whole request, so requests run one at a time; guards the fields below.
    std::mutex mutex_;
    std::optional<CLIPTokenizer> tokenizer_;
    std::unique_ptr<VisionTower> imageModel_;
    std::unique_ptr<TextTower> textModel_;
};

} // namespace quorv
