// Why an edit of the user's organisation (collections, shotlists, shots, proposals) was
// refused. No agent code of its own; what() is the user-facing sentence.
#pragma once

#include <exception>
#include <functional>

namespace quorv {

class OrganizationError : public std::exception {
public:
    enum class Code { emptyTitle, unknownItem, invalidRange, invalidOrdering };

    explicit OrganizationError(Code code) noexcept : code_(code) {}

    Code code() const noexcept { return code_; }
    const char* what() const noexcept override;

    friend bool operator==(const OrganizationError& a, const OrganizationError& b) noexcept
    {
        return a.code_ == b.code_;
    }

private:
    Code code_;
};

} // namespace quorv

template <>
struct std::hash<quorv::OrganizationError> {
    std::size_t operator()(const quorv::OrganizationError& error) const noexcept
    {
        return std::hash<int>()(static_cast<int>(error.code()));
    }
};
