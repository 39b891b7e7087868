// The bridge's input side: lines read from a descriptor with the bridge's bound, each read
// as a JSON container as the bridge reads messages and replies. What is accepted is written
// back with the bridge's writer and must read back as the same value.
#include "FuzzInput.h"

#include "bridge/JSONContainer.h"
#include "bridge/LineReader.h"

#include "QuorvCore/Support/JSONWriter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const quorv::fuzz::MemoryFile file(data, size);
    quorv::LineReader reader(file.descriptor(), 4096);
    while (const auto line = reader.next()) {
        if (line->tooLong && !line->text.empty())
            std::abort();
        const auto message = quorv::parseJSONContainer(line->text);
        if (!message)
            continue;
        const auto again = quorv::parseJSONContainer(quorv::writeJSON(*message));
        if (!again || *again != *message)
            std::abort();
    }
    return 0;
}
