// The source-read governor's bookkeeping: which keys have a source read admitted, which of
// those were given up by their callers while the call still runs, how many network and
// local worker slots are taken, and which keys have a media operation. Shared-owned: a
// stuck read books itself out here long after its caller, even its governor, has gone.
//
// Every admitted read gets a ticket of its own. A caller that gives up names its read by
// that ticket, so a read that already ended can never mark a newer read of its key stuck.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>

namespace quorv {

class SourceReadLedger {
public:
    struct SlotLimits {
        int networkReads;
        int localReads;
        int mediaReads;
    };

    using Ticket = std::uint64_t;

    enum class Refusal {
        keyStuck, // the key's read was given up and has not returned
        noSlot,   // the key or every worker slot of its kind is taken
    };

    explicit SourceReadLedger(SlotLimits limits) : limits_(limits) {}

    // Admits a source read when its key has none and a slot of its kind is free, booking
    // both; the read's ticket, or why it was refused.
    std::variant<Ticket, Refusal> admit(const std::string& key, bool network);
    // Books the end of an admitted read: frees its key (stuck or not) and its slot.
    void finished(const std::string& key, bool network);
    // Marks the read stuck when it is still booked; its caller stopped waiting.
    void abandonIfActive(const std::string& key, Ticket ticket);

    // Admits a media operation when its key has none and fewer than the limit run.
    bool admitMedia(const std::string& key);
    void mediaEnded(const std::string& key);

private:
    const SlotLimits limits_;

    // What a key's source read is doing.
    struct KeyState {
        // The admitted read's ticket; 0 when the key has none.
        Ticket active = 0;
        // Its caller gave it up; only while `active` is set.
        bool abandoned = false;
    };

    // Guards the fields below.
    std::mutex mutex_;
    Ticket lastTicket_ = 0;
    // Every key read so far; kept when its read ends, so a scan's many reads of one source
    // book themselves in and out without an allocation.
    std::map<std::string, KeyState> keys_;
    int networkWorkers_ = 0;
    int localWorkers_ = 0;
    std::set<std::string> media_;
};

} // namespace quorv
