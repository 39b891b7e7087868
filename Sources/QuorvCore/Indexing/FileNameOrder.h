// The order in which a scan handles the entries of a folder: names compared the way people
// read them (letter case ignored, runs of digits by their numeric value, so clip2 before
// clip10), with byte order breaking ties so every run visits entries in the same order.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

struct UCollator;

namespace quorv {

class FileNameOrder {
public:
    // Throws std::runtime_error when the collator cannot be made.
    FileNameOrder();
    ~FileNameOrder();
    FileNameOrder(const FileNameOrder&) = delete;
    FileNameOrder& operator=(const FileNameOrder&) = delete;

    // True when `a` goes before `b`.
    bool before(std::string_view a, std::string_view b) const;
    // Sorts paths by their last components.
    void sort(std::vector<std::filesystem::path>& entries) const;

private:
    struct Close {
        void operator()(UCollator* collator) const;
    };
    std::unique_ptr<UCollator, Close> collator_;
};

} // namespace quorv
