// Admission of source reads: no queue; a waiting caller simply tries again after each pause,
// and whichever attempt comes first after a slot frees is admitted.
#include "QuorvCore/SourceAccess/SourceIO.h"

#include "QuorvCore/Support/Cancelled.h"

#include <condition_variable>
#include <mutex>

namespace quorv {

namespace {

// Sleeps for `pause` unless a stop is requested first; throws Cancelled then.
void cancellablePause(std::chrono::milliseconds pause, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    never.wait_for(lock, stop, pause, [] { return false; });
    throwIfCancelled(stop);
}

} // namespace

SourceIO::SourceIO() : SourceIO(Limits{}) {}

SourceIO::SourceIO(Limits limits)
    : limits_(limits),
      ledger_(std::make_shared<SourceReadLedger>(
          SourceReadLedger::SlotLimits{limits.networkReads, limits.localReads, limits.mediaReads})),
      readWorkers_(limits.workerLinger),
      mediaWorkers_(limits.workerLinger)
{
}

SourceIO::~SourceIO() = default;

void SourceIO::admit(const std::string& source, bool network, std::stop_token stop)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        switch (ledger_->admit(source, network)) {
        case SourceReadLedger::Admission::admitted:
            return;
        case SourceReadLedger::Admission::keyStuck:
            throw LibraryWorkError(LibraryWorkError::Code::busy);
        case SourceReadLedger::Admission::noSlot:
            break;
        }
        if (std::chrono::steady_clock::now() - start >= limits_.slotWait)
            throw LibraryWorkError(LibraryWorkError::Code::busy);
        cancellablePause(limits_.retryPause, stop);
    }
}

} // namespace quorv
