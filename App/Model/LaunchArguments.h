// What the command line asks of the application: the storage folder ("--storage PATH",
// else the user's data folder), the folder to connect at start-up ("--library PATH") and a
// link to open (the first other argument starting "quorvane:"; others are ignored).
// Only the first occurrence of each option counts; an option as the last argument has no
// path. Parsing touches nothing: the environment and the current folder are given.
#pragma once

#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>

namespace quorv {

struct LaunchEnvironment {
    // $XDG_DATA_HOME; used only when it is an absolute path.
    std::string xdgDataHome;
    // $HOME.
    std::string home;
    // Relative paths on the command line resolve against it.
    std::filesystem::path currentFolder;

    // The running process's environment and current folder.
    static LaunchEnvironment current();
};

struct LaunchArguments {
    std::filesystem::path storageFolder;
    // The path after the first "--library", when one follows it.
    std::optional<std::filesystem::path> libraryFolder;
    // Some argument is "--library": a full run with discovery starts at start-up.
    bool libraryRequested = false;
    std::optional<QString> link;

    // `arguments` include the program path first, as QCoreApplication::arguments() gives them.
    static LaunchArguments parse(const QStringList& arguments, const LaunchEnvironment& environment);
    // "$XDG_DATA_HOME/Quorvane", else "~/.local/share/Quorvane".
    static std::filesystem::path defaultStorageFolder(const LaunchEnvironment& environment);
};

} // namespace quorv
