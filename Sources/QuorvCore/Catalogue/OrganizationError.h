// Why an edit of the user's organisation (collections, shotlists, shots, proposals) was
// refused. No agent code of its own (agents receive "invalid_request"); what() is the
// user-facing sentence.
#pragma once

#include "QuorvCore/Support/CodedError.h"

#include <functional>

namespace quorv {

class OrganizationError : public CodedError {
public:
    enum class Code { emptyTitle, unknownItem, invalidRange, invalidOrdering };

    explicit OrganizationError(Code code) noexcept;

    Code code() const noexcept { return code_; }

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
