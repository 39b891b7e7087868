// The model's commands one at a time. A command a view or a link invokes may run catalogue
// calls on the worker and apply their outcome later; its turn ends when it calls its `done`,
// after its apply and the reload or refresh it started have applied. A command invoked while
// another holds the lane waits for its turn, so that back-to-back commands decide on the
// state their predecessors left, as if each had run to its end at once. A command invoked
// from inside the running one (its body or a continuation wrapped by `inside`) runs at once
// as part of it.
#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace quorv {

class CommandLane {
public:
    using Done = std::function<void()>;
    using Command = std::function<void(Done done)>;

    CommandLane() = default;
    CommandLane(const CommandLane&) = delete;
    CommandLane& operator=(const CommandLane&) = delete;

    void run(Command command);
    // Wraps a continuation of the running command: commands it invokes run at once.
    template <class Continuation>
    auto inside(Continuation continuation)
    {
        return [this, continuation = std::move(continuation)](auto&&... arguments) mutable {
            ++depth_;
            continuation(std::forward<decltype(arguments)>(arguments)...);
            leave();
        };
    }
    // A command holds the lane or waits for it.
    bool busy() const { return busy_; }
    // Quitting: the applies and reloads a command waits for are dropped from now on, so no
    // turn would end and a command waiting behind it (an editor's leave-save) would never
    // reach the catalogue. Ends the running turn; waiting commands and every later one run at
    // once, without turns.
    void quit();

private:
    // Starts waiting commands while the lane is free and no command's call is on the stack.
    void pump();
    void leave();

    std::deque<Command> waiting_;
    bool busy_ = false;
    bool quitting_ = false;
    // How deep the calls inside the running command are nested.
    int depth_ = 0;
};

} // namespace quorv
