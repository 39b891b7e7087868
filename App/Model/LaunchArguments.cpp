/*
 * Turns the argument list and a given environment into start-up settings. parse() looks up the two
 * options by name, then walks the arguments separately for a link. Only current() reads the
 * process state, so parse() gives the same result for the same input.
 */
#include "App/Model/LaunchArguments.h"

#include <cstdlib>

namespace quorv {

namespace {

// The argument after the first occurrence of `option`, when there is one.
std::optional<QString> optionValue(const QStringList& arguments, const QString& option)
{
    // The search starts at 1 to step over the program path.
    const qsizetype index = arguments.indexOf(option, 1);
    if (index < 0 || index + 1 >= arguments.size())
        return std::nullopt;
    return arguments[index + 1];
}

std::filesystem::path resolved(const QString& argument, const LaunchEnvironment& environment)
{
    const std::filesystem::path path = argument.toStdString();
    // With the current folder "/work", "data" becomes "/work/data"; an absolute path stays as
    // given.
    return path.is_absolute() ? path : environment.currentFolder / path;
}

std::string variable(const char* name)
{
    // getenv() returns null for an unset variable, and a std::string must not be built from null.
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

LaunchEnvironment LaunchEnvironment::current()
{
    return {variable("XDG_DATA_HOME"), variable("HOME"), std::filesystem::current_path()};
}

LaunchArguments LaunchArguments::parse(const QStringList& arguments, const LaunchEnvironment& environment)
{
    LaunchArguments result;
    const std::optional<QString> storage = optionValue(arguments, QStringLiteral("--storage"));
    result.storageFolder = storage ? resolved(*storage, environment) : defaultStorageFolder(environment);
    if (const std::optional<QString> library = optionValue(arguments, QStringLiteral("--library")))
        result.libraryFolder = resolved(*library, environment);
    // Kept apart from the path: "--library" as the last argument sets this flag while
    // libraryFolder stays empty.
    result.libraryRequested = arguments.indexOf(QStringLiteral("--library"), 1) >= 0;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (argument == QStringLiteral("--storage") || argument == QStringLiteral("--library")) {
            // Skipping the value keeps an option's path from being taken for a link, even when it
            // starts with "quorvane:".
            ++index; // its value
            continue;
        }
        if (argument.startsWith(QStringLiteral("quorvane:"))) {
            result.link = argument;
            break;
        }
    }
    return result;
}

std::filesystem::path LaunchArguments::defaultStorageFolder(const LaunchEnvironment& environment)
{
    const std::filesystem::path dataHome = environment.xdgDataHome;
    // A relative value is passed over in favour of the home folder, not resolved against the
    // current one.
    if (dataHome.is_absolute())
        return dataHome / "Quorvane";
    return std::filesystem::path(environment.home) / ".local" / "share" / "Quorvane";
}

} // namespace quorv
