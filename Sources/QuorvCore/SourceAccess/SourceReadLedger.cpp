// Admission rules of source reads and media operations, all under one lock.
#include "QuorvCore/SourceAccess/SourceReadLedger.h"

namespace quorv {

std::variant<SourceReadLedger::Ticket, SourceReadLedger::Refusal> SourceReadLedger::admit(const std::string& key,
                                                                                          bool network)
{
    std::lock_guard lock(mutex_);
    int& workers = network ? networkWorkers_ : localWorkers_;
    const int limit = network ? limits_.networkReads : limits_.localReads;
    KeyState& state = keys_[key];
    if (state.active == 0 && workers < limit) {
        // Incrementing first makes tickets start at 1, leaving 0 to mean that the key has no read.
        state.active = ++lastTicket_;
        ++workers;
        return lastTicket_;
    }
    // A key that is free but finds its slots full gets noSlot, even when a stuck read of another
    // key holds them.
    return state.abandoned ? Refusal::keyStuck : Refusal::noSlot;
}

// The network flag must equal the one given to admit, or the wrong slot count goes down.
void SourceReadLedger::finished(const std::string& key, bool network)
{
    std::lock_guard lock(mutex_);
    keys_[key] = KeyState{};
    --(network ? networkWorkers_ : localWorkers_);
}

void SourceReadLedger::abandonIfActive(const std::string& key, Ticket ticket)
{
    std::lock_guard lock(mutex_);
    const auto found = keys_.find(key);
    // If read 7 has ended and read 8 is active, a late call with ticket 7 changes nothing.
    if (found != keys_.end() && found->second.active == ticket)
        found->second.abandoned = true;
}

bool SourceReadLedger::admitMedia(const std::string& key)
{
    std::lock_guard lock(mutex_);
    // The set doubles as the count: with a limit of 3 and three keys in it, a fourth is refused.
    if (media_.contains(key) || static_cast<int>(media_.size()) >= limits_.mediaReads)
        return false;
    media_.insert(key);
    return true;
}

void SourceReadLedger::mediaEnded(const std::string& key)
{
    std::lock_guard lock(mutex_);
    media_.erase(key);
}

} // namespace quorv
