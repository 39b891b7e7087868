/*
 * Turns mount table text into records and answers which mount holds a path. Parsing goes from text
 * to lines to space-separated fields, and a line that breaks a rule gives no record without
 * stopping the rest. Records stay in the order of the text, which the lookup relies on to choose
 * between mounts stacked on one point.
 */
#include "QuorvCore/SourceAccess/MountTable.h"

#include <charconv>
#include <optional>

namespace quorv {

namespace {

// Undoes the kernel's octal escapes ("\040" is a space).
std::string unescape(std::string_view field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape needs three characters after the backslash, so a shorter tail is copied as it
        // stands. In "a\040b" the digits give 0*64 + 4*8 + 0 = 32, a space; skipping three here
        // plus the loop's own step lands on "b".
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            bool octal = true;
            for (char c : digits)
                octal = octal && c >= '0' && c <= '7';
            if (octal) {
                text += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

// Runs of spaces produce no empty fields. The views point into the line, so they are usable only
// while the caller's text lives.
std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = line.find(' ', start);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > start)
            fields.push_back(line.substr(start, stop - start));
        start = stop + 1;
    }
    return fields;
}

// The whole text has to be one number: empty text, trailing characters as in "8x", and values too
// large for the type all give nothing.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<MountRecord> parseLine(std::string_view line)
{
    const std::vector<std::string_view> fields = splitFields(line);
    // Six fixed fields come first and a varying number of optional ones may follow, so the "-" is
    // searched for from index 6. With no optional fields it sits at 6, the type at 7 and the
    // source at 8.
    std::size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-")
        ++separator;
    // Also covers a line without a separator, where the search ends at or past the field count.
    // Passing it guarantees that the fixed indexes used below exist.
    if (separator + 2 >= fields.size())
        return std::nullopt;

    const std::string_view device = fields[2];
    const std::size_t colon = device.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto mountID = parseNumber<int>(fields[0]);
    const auto parentID = parseNumber<int>(fields[1]);
    const auto major = parseNumber<unsigned>(device.substr(0, colon));
    const auto minor = parseNumber<unsigned>(device.substr(colon + 1));
    if (!mountID || !parentID || !major || !minor)
        return std::nullopt;

    MountRecord record;
    record.mountID = *mountID;
    record.parentID = *parentID;
    record.major = *major;
    record.minor = *minor;
    // Unescaping has to wait until the line is split, or a space inside a path would cut its field
    // in two.
    record.root = unescape(fields[3]);
    record.mountPoint = unescape(fields[4]);
    record.fileSystemType = unescape(fields[separator + 1]);
    record.source = unescape(fields[separator + 2]);
    if (!record.mountPoint.starts_with('/'))
        return std::nullopt;
    return record;
}

} // namespace

MountTable MountTable::parse(std::string_view text)
{
    std::vector<MountRecord> records;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack a newline; an empty line has no fields and is dropped by
        // parseLine.
        if (end == std::string_view::npos)
            end = text.size();
        if (auto record = parseLine(text.substr(start, end - start)))
            records.push_back(std::move(*record));
        start = end + 1;
    }
    return MountTable(std::move(records));
}

// Mount points that hold the same path and have equal length are the same point, so >= lets the
// later record replace the earlier one. The pointer refers into this table's records and must not
// outlive them.
const MountRecord* MountTable::containing(std::string_view path) const
{
    const MountRecord* best = nullptr;
    for (const MountRecord& record : records_) {
        if (isPathWithin(path, record.mountPoint) &&
            (best == nullptr || record.mountPoint.size() >= best->mountPoint.size()))
            best = &record;
    }
    return best;
}

bool isPathWithin(std::string_view path, std::string_view folder)
{
    // The root folder already ends in a slash, so the component test below would look one
    // character too far: for "/media" it would find "m".
    if (folder == "/")
        return path.starts_with('/');
    if (!path.starts_with(folder))
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

} // namespace quorv
