// Failures of loading or running the CLIP model files themselves (the model folder exists
// but a file is unreadable, malformed or does not fit the architecture). what() names the
// file and says exactly what is wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace quorv {

class ModelError : public std::runtime_error {
public:
    enum class Code {
        unreadable,     // the file cannot be opened or mapped
        malformed,      // the header or a tensor entry is not valid safetensors
        wrongTensor,    // a tensor has another dtype or shape than the architecture needs
        missingTensor,  // a tensor the architecture needs is absent
        invalidInput,   // a token id outside the embedding table
    };

    ModelError(Code code, const std::string& message)
        : std::runtime_error(message)
        , code_(code)
    {
    }

    Code code() const noexcept { return code_; }

private:
    Code code_;
};

} // namespace quorv
