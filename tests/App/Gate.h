// Holds background calls at a seam of the model until the test lets them through: each
// call that arrives is counted and waits until open() (or, when it honours its stop token,
// until a stop is requested).
#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace quorv::test {

class Gate {
public:
    // Blocks the calling thread until the gate opens; with `honourStop`, also until `stop`
    // is requested.
    void pass(std::stop_token stop, bool honourStop);
    void open();
    // How many calls arrived, and how many wait now.
    int arrived() const;
    int waiting() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    bool open_ = false;
    int arrived_ = 0;
    int waiting_ = 0;
};

} // namespace quorv::test
