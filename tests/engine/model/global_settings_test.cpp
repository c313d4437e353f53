// Global settings: defaults, the application files folder fixed by its first request, and relative files.
// Runs in its own process: the folder, once fixed, stays for the rest of the process.

#include "ArchiveTestSupport.h"

#include "engine/model/HZXGlobalSettings.h"

#include "platform/paths/UserDataPaths.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace model_test;

// Has to run before the tests below: the next one changes the application name, which then stays
// changed for the whole process. Tests of one suite run in the order they are written here.
TEST(GlobalSettings, defaultsHoldUntilSet)
{
    EXPECT_EQ(HZXGlobalSettings::appName(), "HZXKit Synth");
    EXPECT_EQ(HZXGlobalSettings::patchExtension(), "synthPatch");
    EXPECT_EQ(HZXGlobalSettings::patchUTI(), "com.Quorvane.Synth.patch");
    EXPECT_EQ(HZXGlobalSettings::cableColoring(), 0);
    EXPECT_TRUE(HZXGlobalSettings::defaultPatchPreviewImage().isNull());
}

TEST(GlobalSettings, firstFolderRequestFixesTheDefaultName)
{
    // This must be the first folder request in the process, made while the default name still
    // holds, because the name in force now becomes part of the path.
    const auto folder = HZXGlobalSettings::applicationFilesDirectory();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->filename(), "com.Quorvane.HZXKit Synth");
    HZXGlobalSettings::setAppName("Vexel");
    EXPECT_EQ(HZXGlobalSettings::appName(), "Vexel");
    EXPECT_EQ(*HZXGlobalSettings::applicationFilesDirectory(), *folder) << "setting the name afterwards does not move the folder";
}

TEST(GlobalSettings, previewLocationIsMadeOnceAndKept)
{
    const auto first = HZXGlobalSettings::patchPreviewLocation();
    EXPECT_EQ(first, HZXGlobalSettings::patchPreviewLocation());
    // value_or turns a missing name into an empty string, so the test reports a mismatch instead
    // of raising.
    EXPECT_EQ(first->name().value_or(""), "mainOut");
    EXPECT_EQ(first->extension().value_or(""), "jpg");
}

TEST(GlobalSettings, relativeFileAppendsNameAndExtension)
{
    HZXRelativeFile file("mainOut", "jpg");
    EXPECT_EQ(file.URLByAppendingToURL(std::filesystem::path("/a/b")).value(), std::filesystem::path("/a/b/mainOut.jpg"));
    HZXRelativeFile noExtension("mainOut", std::nullopt);
    // A missing extension or a missing base folder gives no path at all, not a partial one such as
    // /a/b/mainOut.
    EXPECT_FALSE(noExtension.URLByAppendingToURL(std::filesystem::path("/a/b")));
    EXPECT_FALSE(file.URLByAppendingToURL(std::nullopt));
}

// What a fresh process answers for the application files folder under one environment: the folder is fixed by
// the first request, so each row runs this test binary again, under another name, as a probe (see main).
struct FolderAnswers {
    std::string settings;        // HZXGlobalSettings::applicationFilesDirectory()
    std::string remoteControl;   // HZXGlobalSettings::remoteControlDirectory()
    std::string engine;          // vexel::paths::applicationFilesFolder(), the engine's folder
    std::string qtGenericData;   // QStandardPaths::GenericDataLocation
};

// Runs in the child process and prints the four folders, one to a line, in the order
// answersInAChild reads them.
int runFolderProbe(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The organisation name is set to something that appears in none of the expected paths, so a
    // folder built from Qt's own application data location would fail the comparison.
    QCoreApplication::setOrganizationName("Some Organisation");
    // Comes before the first folder request, which would otherwise fix the default name.
    HZXGlobalSettings::setAppName("Vexel");
    std::error_code error;
    // A folder that could not be determined prints as an empty line, so the later answers keep
    // their positions.
    std::printf("%s\n%s\n%s\n%s\n", HZXGlobalSettings::applicationFilesDirectory().value_or("").c_str(),
                HZXGlobalSettings::remoteControlDirectory().value_or("").c_str(),
                vexel::paths::applicationFilesFolder(error).c_str(),
                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString().c_str());
    return 0;
}

// Starts this binary again with the given environment and collects what the probe prints. An
// absent value removes the variable, while an empty string sets it to empty; the two are separate
// cases. If the child can't start, the answers stay empty and the caller's comparisons fail.
FolderAnswers answersInAChild(const std::optional<std::string>& home, const std::optional<std::string>& xdg)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        // The variables change after the fork, so the parent's own environment stays as it was for
        // the next case.
        home ? ::setenv("HOME", home->c_str(), 1) : ::unsetenv("HOME");
        xdg ? ::setenv("XDG_DATA_HOME", xdg->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
        ::setenv("VEXEL_FOLDER_PROBE", "1", 1);
        // Another executable name: Qt derives its application name from it.
        ::execl("/proc/self/exe", "renamed-test-binary", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    // Reads until end of file, which arrives only because the parent has already closed its own
    // writing end. Reading before waiting also keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    FolderAnswers answers;
    // The order must match the printf in runFolderProbe.
    std::string* fields[] = {&answers.settings, &answers.remoteControl, &answers.engine, &answers.qtGenericData};
    std::size_t start = 0;
    for (std::string* field : fields) {
        // For "/a\n/b\n" the first newline is at 2, so the first field gets "/a" and the next
        // search starts at 3. If the output ends early, the remaining fields stay empty.
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        *field = text.substr(start, end - start);
        start = end + 1;
    }
    return answers;
}

TEST(GlobalSettings, applicationFilesFolderIsTheGenericDataLocationTheEngineAlsoUses)
{
    const auto root = makeTempDir("files-folder");
    const std::string home = (root / "home").string();
    const std::string data = (root / "data").string();
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::string base;
        // False where Qt's own answer is expected to differ, so that comparison is skipped.
        bool qtAgrees;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME unset", std::nullopt, home + "/.local/share", true},
        {"XDG_DATA_HOME absolute", data, data, true},
        {"XDG_DATA_HOME empty", std::string(), home + "/.local/share", true},
        // Qt 6.4 takes a relative XDG_DATA_HOME as it stands, relative to the working folder.
        {"XDG_DATA_HOME relative, ignored", std::string("relative/data"), home + "/.local/share", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderAnswers answers = answersInAChild(home, c.xdg);
        const std::string expected = c.base + "/com.Quorvane.Vexel";
        EXPECT_EQ(answers.settings, expected);
        EXPECT_EQ(answers.engine, expected);
        EXPECT_EQ(answers.remoteControl, expected + "/remoteControl");
        if (c.qtAgrees) {
            EXPECT_EQ(answers.qtGenericData + "/com.Quorvane.Vexel", expected);
        }
        // The test creates neither home nor data itself, so a folder found here was made by the
        // child's request.
        EXPECT_TRUE(std::filesystem::is_directory(answers.remoteControl));
    }
    std::filesystem::remove_all(root);
}

int main(int argc, char** argv)
{
    // Checked before anything else, so that the child prints only its four lines and runs no
    // tests. The parent never sets this variable for itself.
    if (std::getenv("VEXEL_FOLDER_PROBE"))
        return runFolderProbe(argc, argv);
    // Points the data folder at a temporary place before any test can request it, since the first
    // request fixes it for the process. This keeps the tests out of the user's real data folder.
    const auto home = makeTempDir("xdg-settings");
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::filesystem::remove_all(home);
    return rc;
}
