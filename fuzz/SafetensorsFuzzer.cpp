// The safetensors reader over any file: the header is validated against the file, then the
// metadata and the tensors the seeds name are read back.
#include "FuzzInput.h"

#include "QuorvCore/Search/ModelError.h"
#include "QuorvCore/Search/SafetensorsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const quorv::fuzz::MemoryFile file(data, size);
    try {
        const quorv::SafetensorsFile tensors(file.path());
        tensors.metadata("num_attention_heads");
        for (const char* name : {"t", "weight", "text_projection.weight"}) {
            if (!tensors.contains(name))
                continue;
            const auto& shape = tensors.shape(name);
            if (tensors.dtype(name) == "F16")
                tensors.halves(name, shape);
            tensors.floats(name, shape);
        }
    } catch (const quorv::ModelError&) {
    }
    return 0;
}
