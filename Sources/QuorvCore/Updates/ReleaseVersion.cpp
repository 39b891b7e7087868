/*
 * Splits a version text at its dots and converts the three pieces to integers. Numeric parts make
 * the comparison numeric too, so 1.10.0 ranks above 1.9.0, which a text comparison would reverse.
 */
#include "QuorvCore/Updates/ReleaseVersion.h"

#include "QuorvCore/Updates/UpdateFailure.h"

#include <array>
#include <charconv>

namespace quorv {

namespace {

std::int64_t parsePart(std::string_view piece)
{
    const auto invalid = [] { return UpdateFailure(UpdateFailure::Code::invalidManifest); };
    // A lone "0" passes, while "01" and the empty piece left by "1..2" do not.
    if (piece.empty() || (piece.size() > 1 && piece.front() == '0'))
        throw invalid();
    for (char c : piece)
        if (c < '0' || c > '9')
            throw invalid();
    std::int64_t value = 0;
    // from_chars would accept a leading minus, which the digit loop has already ruled out; what
    // can still fail here is overflow, as with 9223372036854775808.
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size())
        throw invalid();
    return value;
}

} // namespace

ReleaseVersion ReleaseVersion::parse(std::string_view text)
{
    std::array<std::string_view, 3> pieces;
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        if (count == pieces.size())
            throw UpdateFailure(UpdateFailure::Code::invalidManifest);
        pieces[count++] = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    // Too few pieces end up here: "1.4" leaves the loop with a count of 2.
    if (count != pieces.size())
        throw UpdateFailure(UpdateFailure::Code::invalidManifest);
    return ReleaseVersion{parsePart(pieces[0]), parsePart(pieces[1]), parsePart(pieces[2])};
}

} // namespace quorv
