// The one cancellation signal of the core: long work that notices its stop token was
// triggered throws Cancelled. It is never shown to the user.
#pragma once

#include <exception>
#include <stop_token>

namespace quorv {

class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// Throws Cancelled when a stop was requested on the token.
inline void throwIfCancelled(const std::stop_token& token)
{
    if (token.stop_requested())
        throw Cancelled();
}

} // namespace quorv
