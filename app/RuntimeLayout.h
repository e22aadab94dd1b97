#pragma once

#include <string>

// The user's own folders for data and settings: $XDG_DATA_HOME and $XDG_CONFIG_HOME, or
// ~/.local/share and ~/.config where those are unset or not absolute. Trailing '/'.
struct UserFolders {
    std::string dataHome;
    std::string configHome;
};

// Reads the user's folders from the environment (HOME, else the password database).
UserFolders UserFoldersFromEnvironment();

// Where a run of the program finds its files.
//   Beside the executable (the build folder, a portable copy): data/ and the help file sit in
//   the executable's folder; the database there is used in place when the user may write it.
//   Installed (bin/ with ../share/solvane/): the delivered files are read-only program files,
//   so every user works on an own copy of the database under the user's data folder.
struct RuntimeLayout {
    std::string executableFolder;   // trailing '/'
    std::string programFolder;      // holds data/ and the help file; trailing '/'
    std::string settingsFile;       // settings.Ini beside the executable, else the user's
    std::string deliveredDatabase;  // programFolder + data/tmpData.db
    std::string databaseFile;       // the database the program opens
    bool usesUserCopy = false;      // databaseFile is the user's copy of deliveredDatabase

    // Everything beside the given folder, the database used in place: no look at the
    // environment or the file system.
    static RuntimeLayout BesideFolder(const std::string& folder);
};

// Decides the layout for an executable in executableFolder (trailing '/').
RuntimeLayout FindRuntimeLayout(const std::string& executableFolder, const UserFolders& user);

// Makes the user's copy of the delivered database when the layout uses one and it does not
// exist yet. The copy is written to a temporary file in the same folder and then renamed into
// place without replacing anything: a copy that exists (made by an earlier or a parallel
// start) is never overwritten.
void EnsureUserDatabase(const RuntimeLayout& layout);

// The database a reader that changes nothing should look at: the user's copy when there is
// one, else the delivered database (never creates a copy).
std::string DatabaseToRead(const RuntimeLayout& layout);
