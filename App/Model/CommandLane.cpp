#include "App/Model/CommandLane.h"

#include <memory>

namespace quorv {

void CommandLane::run(Command command)
{
    if (depth_ > 0) {
        ++depth_;
        command([] {});
        leave();
        return;
    }
    waiting_.push_back(std::move(command));
    pump();
}

void CommandLane::pump()
{
    while (!busy_ && depth_ == 0 && !waiting_.empty()) {
        Command command = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        // `done` ends the turn once, however often it is called; a command that ends
        // within its own call lets the next start only after that call returned.
        auto ended = std::make_shared<bool>(false);
        ++depth_;
        command([this, ended] {
            if (std::exchange(*ended, true))
                return;
            busy_ = false;
            pump();
        });
        --depth_;
        if (quitting_)
            busy_ = false;
    }
}

void CommandLane::quit()
{
    quitting_ = true;
    busy_ = false;
    pump();
}

void CommandLane::leave()
{
    if (--depth_ == 0)
        pump();
}

} // namespace quorv
