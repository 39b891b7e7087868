// Admission of source reads: no queue; a waiting caller simply tries again after each pause,
// and whichever attempt comes first after a slot frees is admitted.
#include "QuorvCore/SourceAccess/SourceIO.h"

#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/StoppableSleep.h"

namespace quorv {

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

SourceReadLedger::Ticket SourceIO::admit(const std::string& source, bool network, std::stop_token stop)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto admission = ledger_->admit(source, network);
        if (const auto* ticket = std::get_if<SourceReadLedger::Ticket>(&admission))
            return *ticket;
        if (std::get<SourceReadLedger::Refusal>(admission) == SourceReadLedger::Refusal::keyStuck)
            throw LibraryWorkError(LibraryWorkError::Code::busy);
        if (std::chrono::steady_clock::now() - start >= limits_.slotWait)
            throw LibraryWorkError(LibraryWorkError::Code::busy);
        if (sleepUnlessStopped(limits_.retryPause, stop))
            throw Cancelled();
    }
}

} // namespace quorv
