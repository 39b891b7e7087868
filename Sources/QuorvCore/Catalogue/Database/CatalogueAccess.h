// What every Catalogue operation is built from: read()/write() transactions on the pool and
// the change counter. Internal: included only by the core's Catalogue*.cpp files.
//
// An operation is one read() or one write(); never call one inside another's work (the
// writer is not re-entrant, and an inner read would not see the outer write). File-system
// work (copying or deleting cache files) happens outside both.
#pragma once

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/Connection.h"
#include "QuorvCore/Catalogue/Database/ConnectionPool.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace quorv {

namespace detail {

template <class Work>
auto runInTransaction(Work&& work, const auto& runner)
{
    using Result = std::invoke_result_t<Work&, Connection&>;
    if constexpr (std::is_void_v<Result>) {
        runner([&](Connection& db) { work(db); });
    } else {
        std::optional<Result> result;
        runner([&](Connection& db) { result.emplace(work(db)); });
        return std::move(*result);
    }
}

} // namespace detail

template <class Work>
auto Catalogue::read(Work&& work) const
{
    return detail::runInTransaction(std::forward<Work>(work), [this](const auto& body) { pool_->read(body); });
}

template <class Work>
auto Catalogue::write(Work&& work) const
{
    return detail::runInTransaction(std::forward<Work>(work), [this](const auto& body) { pool_->write(body); });
}

// Increments the change counter; call inside the write transaction of a mutation that the
// window and agents must notice, at most once per operation.
inline void bumpGeneration(Connection& db)
{
    db.execute("UPDATE library_state SET generation=generation+1 WHERE id=1");
}

// The change counter as this transaction sees it; 0 when the row is missing.
inline std::int64_t readGeneration(Connection& db)
{
    return db.queryValue<std::int64_t>("SELECT generation FROM library_state WHERE id=1").value_or(0);
}

} // namespace quorv
