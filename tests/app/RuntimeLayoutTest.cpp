#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/AppError.h"
#include "app/RuntimeLayout.h"
#include "app/UDMMain.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A folder holding the user's folders and one program laid out either way.
class LayoutFixture : public ::testing::Test {
protected:
    UserFolders User() const { return {m_root.File("home/data/"), m_root.File("home/config/")}; }
    std::string UserCopy() const { return m_root.File("home/data/solvane/tmpData.db"); }

    std::string Place(const std::string& relative, const std::string& bytes) const {
        const std::string path = m_root.File(relative);
        fs::create_directories(fs::path(path).parent_path());
        WriteFile(path, bytes);
        return path;
    }
    // bin/ holds only the executable; the files are in share/solvane/.
    std::string Installed() const {
        fs::create_directories(m_root.File("usr/bin"));
        Place("usr/share/solvane/data/tmpData.db", "delivered");
        return m_root.File("usr/bin/");
    }
    std::string Portable() const {
        Place("portable/data/tmpData.db", "delivered");
        return m_root.File("portable/");
    }

    TempFolder m_root;
};

}  // namespace

TEST_F(LayoutFixture, PortableFolderKeepsEverythingBesideTheExecutable) {
    const std::string folder = Portable();
    const RuntimeLayout layout = FindRuntimeLayout(folder, User());
    EXPECT_EQ(layout.programFolder, folder);
    EXPECT_EQ(layout.databaseFile, folder + "data/tmpData.db");
    EXPECT_FALSE(layout.usesUserCopy);
    // No settings.Ini beside it: the user's own.
    EXPECT_EQ(layout.settingsFile, User().configHome + "solvane/settings.Ini");
    Place("portable/settings.Ini", "[Web]\n");
    EXPECT_EQ(FindRuntimeLayout(folder, User()).settingsFile, folder + "settings.Ini");
}

TEST_F(LayoutFixture, InstallationReadsItsShareFolderAndGivesTheUserACopy) {
    const std::string bin = Installed();
    const RuntimeLayout layout = FindRuntimeLayout(bin, User());
    EXPECT_EQ(layout.executableFolder, bin);
    EXPECT_EQ(layout.programFolder, m_root.File("usr/share/solvane/"));
    EXPECT_EQ(layout.deliveredDatabase, m_root.File("usr/share/solvane/data/tmpData.db"));
    EXPECT_TRUE(layout.usesUserCopy);
    EXPECT_EQ(layout.databaseFile, UserCopy());
    EXPECT_EQ(DatabaseToRead(layout), layout.deliveredDatabase);

    EnsureUserDatabase(layout);
    EXPECT_EQ(ReadFile(UserCopy()), "delivered");
    EXPECT_EQ(DatabaseToRead(layout), UserCopy());
    // Nothing but the copy is left in the user's folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(UserCopy()).parent_path()),
                            fs::directory_iterator()),
              1);
}

namespace {

// Runs the check as the ordinary user "nobody" when the tests run as root (as `make test` does),
// since root may write a read-only folder; as any other user it runs as that user. The check
// must lay out its own files: the root's fixture folders are not the user's.
void AsOrdinaryUser(const std::function<void()>& check) {
    if (geteuid() != 0) return check();
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const bool dropped = setgroups(0, nullptr) == 0 &&
                             setresgid(nogroup, nogroup, nogroup) == 0 &&
                             setresuid(nobody, nobody, nobody) == 0 && geteuid() == nobody;
        if (!dropped) _exit(3);
        check();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the check as an ordinary user ended abnormally";
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not become the user nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check as an ordinary user failed (see above)";
}

}  // namespace

TEST(ReadOnlyPortableFolder, GivesTheUserACopy) {
    AsOrdinaryUser([] {
        TempFolder root;
        const std::string folder = root.File("portable/");
        fs::create_directories(folder + "data");
        WriteFile(folder + "data/tmpData.db", "delivered");
        const UserFolders user{root.File("home/data/"), root.File("home/config/")};
        chmod((folder + "data").c_str(), 0555);
        const RuntimeLayout layout = FindRuntimeLayout(folder, user);
        chmod((folder + "data").c_str(), 0755);
        EXPECT_EQ(layout.programFolder, folder);
        EXPECT_TRUE(layout.usesUserCopy);
        EXPECT_EQ(layout.databaseFile, root.File("home/data/solvane/tmpData.db"));
    });
}

TEST_F(LayoutFixture, AnExistingCopyIsNeverOverwritten) {
    const RuntimeLayout layout = FindRuntimeLayout(Installed(), User());
    Place("home/data/solvane/tmpData.db", "the user's projects");
    EnsureUserDatabase(layout);
    EXPECT_EQ(ReadFile(UserCopy()), "the user's projects");
}

TEST_F(LayoutFixture, MissingDeliveredDatabaseFailsAndLeavesNoFile) {
    const RuntimeLayout layout = FindRuntimeLayout(Installed(), User());
    fs::remove(layout.deliveredDatabase);
    try {
        EnsureUserDatabase(layout);
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_NE(std::string(error.what()).find("找不到程序的数据库文件"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(fs::path(UserCopy()).parent_path()));
}

TEST_F(LayoutFixture, StartUpOfAnInstallationOpensAndWritesTheUserCopy) {
    // The real delivered database is not needed to see where the module connects: an empty
    // SQLite file is a database all the same.
    const std::string bin = Installed();
    Place("usr/share/solvane/data/tmpData.db", "");
    const RuntimeLayout layout = FindRuntimeLayout(bin, User());
    TDMMain module(layout);
    module.OpenConnection();
    ASSERT_TRUE(module.connection);
    EXPECT_TRUE(fs::exists(UserCopy()));
}

struct EnvironmentCase {
    const char* name;
    const char* dataHome;  // nullptr: unset
    const char* configHome;
    const char* expectedData;  // below the test's HOME when relative
    const char* expectedConfig;
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

class UserFoldersTest : public ::testing::TestWithParam<EnvironmentCase> {
protected:
    void SetUp() override { Save("HOME"), Save("XDG_DATA_HOME"), Save("XDG_CONFIG_HOME"); }
    void TearDown() override {
        for (const auto& [name, value] : m_saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    void Save(const char* name) {
        const char* value = std::getenv(name);
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    static void Set(const char* name, const char* value) {
        value ? setenv(name, value, 1) : unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_P(UserFoldersTest, FollowsTheXdgVariablesWhereTheyAreAbsolute) {
    const EnvironmentCase& c = GetParam();
    Set("HOME", "/home/anna");
    Set("XDG_DATA_HOME", c.dataHome);
    Set("XDG_CONFIG_HOME", c.configHome);
    const UserFolders folders = UserFoldersFromEnvironment();
    EXPECT_EQ(folders.dataHome, c.expectedData);
    EXPECT_EQ(folders.configHome, c.expectedConfig);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserFoldersTest,
    ::testing::Values(EnvironmentCase{"Unset", nullptr, nullptr, "/home/anna/.local/share/",
                                      "/home/anna/.config/"},
                      EnvironmentCase{"Absolute", "/srv/d", "/srv/c/", "/srv/d/", "/srv/c/"},
                      // A relative or empty value is to be ignored.
                      EnvironmentCase{"Relative", "data", "", "/home/anna/.local/share/",
                                      "/home/anna/.config/"}),
    [](const auto& info) { return info.param.name; });
