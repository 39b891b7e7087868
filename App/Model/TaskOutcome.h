// What a background call ended with: its value, or the exception it threw. Read on the main
// thread by the call's completion.
#pragma once

#include <exception>
#include <utility>
#include <variant>

namespace quorv {

template <class T>
class TaskOutcome {
public:
    static TaskOutcome success(T value) { return TaskOutcome(std::move(value)); }
    static TaskOutcome failure(std::exception_ptr error) { return TaskOutcome(std::move(error)); }

    bool succeeded() const { return std::holds_alternative<T>(state_); }
    // The value; rethrows the call's exception when it failed.
    T& value()
    {
        if (auto* error = std::get_if<std::exception_ptr>(&state_))
            std::rethrow_exception(*error);
        return std::get<T>(state_);
    }

private:
    template <class Value>
    explicit TaskOutcome(Value&& state) : state_(std::forward<Value>(state)) {}

    std::variant<T, std::exception_ptr> state_;
};

} // namespace quorv
