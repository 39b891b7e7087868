// A prepared SQLite statement borrowed from its connection's cache: typed binding by
// position, stepping, and typed reading of the current row by column name. Returned to the
// cache (reset, bindings cleared) when the object goes away. Used by one thread at a time,
// inside one transaction of its connection.
#pragma once

#include "QuorvCore/Support/CodingError.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3_stmt;

namespace quorv {

using Blob = std::vector<std::uint8_t>;

class Statement;

// The current row of a stepping statement; valid until the next step.
class Row {
public:
    explicit Row(const Statement& statement) : statement_(statement) {}

    // The value of a required column: throws CodingError when the row has no such column,
    // holds NULL there, or holds a value of another storage class.
    template <class T>
    T get(std::string_view column) const;

    // The value of an optional column: NULL or no such column reads as absent.
    template <class T>
    std::optional<T> optional(std::string_view column) const;

    // The value of the column at a position (0-based), absent for NULL.
    template <class T>
    std::optional<T> at(int index) const;

    bool hasColumn(std::string_view column) const;

    // The bytes of a text or blob column at a position without copying them; valid until
    // the next step. Empty for NULL. For hot scans that must not allocate per row.
    std::span<const std::uint8_t> bytes(int index) const;

private:
    template <class T>
    T read(int index, std::string_view column) const;

    const Statement& statement_;
};

class Statement {
public:
    Statement(sqlite3_stmt* handle, bool cached, bool* inUse) noexcept;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    // 1-based positions as in SQLite. std::nullopt and absent optionals bind NULL, booleans
    // bind 0 or 1.
    void bind(int index, std::int64_t value);
    void bind(int index, int value) { bind(index, static_cast<std::int64_t>(value)); }
    void bind(int index, bool value) { bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    void bind(int index, double value);
    void bind(int index, std::string_view value);
    void bind(int index, const std::string& value) { bind(index, std::string_view(value)); }
    void bind(int index, const char* value) { bind(index, std::string_view(value)); }
    void bind(int index, const Blob& value);
    void bind(int index, std::nullopt_t);
    template <class T>
    void bind(int index, const std::optional<T>& value)
    {
        if (value)
            bind(index, *value);
        else
            bind(index, std::nullopt);
    }

    // Binds the arguments to positions 1, 2, ...
    template <class... Args>
    Statement& bindAll(const Args&... args)
    {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Advances to the next row: true when a row is ready, false when done. Throws
    // DatabaseError.
    bool step();
    // Steps until done (statements that return no rows, or whose rows are not wanted).
    void run();

    Row row() const { return Row(*this); }

    // Column position by name, or -1.
    int columnIndex(std::string_view column) const;

private:
    friend class Row;

    enum class StorageClass { integer, real, text, blob, null };
    StorageClass storageClass(int index) const;
    std::int64_t columnInt64(int index) const;
    double columnDouble(int index) const;
    std::string columnText(int index) const;
    Blob columnBlob(int index) const;
    std::span<const std::uint8_t> columnBytes(int index) const;

    sqlite3_stmt* handle_;
    bool cached_;
    bool* inUse_;
    mutable std::vector<std::string> columnNames_;
    // Where columnIndex found a column last; the search for the next starts after it.
    mutable std::size_t lastColumnFound_ = std::numeric_limits<std::size_t>::max();
};

template <class T>
T Row::read(int index, std::string_view column) const
{
    using Storage = Statement::StorageClass;
    const Storage storage = statement_.storageClass(index);
    if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T>) {
        if (storage != Storage::integer)
            throw CodingError(CodingError::Code::wrongType, column);
        const std::int64_t value = statement_.columnInt64(index);
        if constexpr (std::is_same_v<T, bool>)
            return value != 0;
        else
            return static_cast<T>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (storage != Storage::integer && storage != Storage::real)
            throw CodingError(CodingError::Code::wrongType, column);
        return static_cast<T>(statement_.columnDouble(index));
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (storage != Storage::text && storage != Storage::blob)
            throw CodingError(CodingError::Code::wrongType, column);
        return statement_.columnText(index);
    } else {
        static_assert(std::is_same_v<T, Blob>, "columns read as integers, booleans, doubles, strings or blobs");
        if (storage != Storage::blob && storage != Storage::text)
            throw CodingError(CodingError::Code::wrongType, column);
        return statement_.columnBlob(index);
    }
}

template <class T>
T Row::get(std::string_view column) const
{
    const int index = statement_.columnIndex(column);
    if (index < 0 || statement_.storageClass(index) == Statement::StorageClass::null)
        throw CodingError(CodingError::Code::missingValue, column);
    return read<T>(index, column);
}

template <class T>
std::optional<T> Row::optional(std::string_view column) const
{
    const int index = statement_.columnIndex(column);
    if (index < 0 || statement_.storageClass(index) == Statement::StorageClass::null)
        return std::nullopt;
    return read<T>(index, column);
}

template <class T>
std::optional<T> Row::at(int index) const
{
    if (statement_.storageClass(index) == Statement::StorageClass::null)
        return std::nullopt;
    // Built by append: "#" + std::to_string trips a false -Wrestrict in GCC 12 at -O3.
    return read<T>(index, std::string(1, '#').append(std::to_string(index)));
}

inline bool Row::hasColumn(std::string_view column) const
{
    return statement_.columnIndex(column) >= 0;
}

inline std::span<const std::uint8_t> Row::bytes(int index) const
{
    return statement_.columnBytes(index);
}

} // namespace quorv
