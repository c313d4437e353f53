// The data-home rule over HOME and XDG_DATA_HOME, one row per shape of the environment.
#include "platform/paths/UserDataPaths.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or clears one variable for the life of the object.
class ScopedEnv {
 public:
  // The old value is copied before the variable changes, because setenv() or unsetenv() may
  // invalidate the pointer that getenv() returned.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  // An empty old_ means the variable was unset before, so it is unset again rather than set to an
  // empty string.
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used below
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

// Gives the home folder that the user database lists for the real user id, or an empty string if
// there is no entry.
std::string userDatabaseHome() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

TEST(UserDataPaths, theDataHomeFollowsTheXdgRule) {
  struct Case {
    const char* name;
    // In both variables nullopt means unset and "" means set but empty, and the rows below cover
    // the two separately.
    std::optional<std::string> home;
    std::optional<std::string> xdg;
    std::string expected;
  };
  const std::string database = userDatabaseHome();
  ASSERT_FALSE(database.empty());
  const Case cases[] = {
      {"HOME alone", "/home/vj", std::nullopt, "/home/vj/.local/share"},
      {"XDG_DATA_HOME absolute", "/home/vj", "/data/vj", "/data/vj"},
      {"XDG_DATA_HOME empty", "/home/vj", "", "/home/vj/.local/share"},
      {"XDG_DATA_HOME relative is ignored", "/home/vj", "data/vj", "/home/vj/.local/share"},
      {"HOME empty: the user database", "", std::nullopt, database + "/.local/share"},
      {"HOME unset: the user database", std::nullopt, std::nullopt, database + "/.local/share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both objects end with the loop body, so each row starts from the original environment.
    ScopedEnv home("HOME", c.home);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    std::error_code error;
    EXPECT_EQ(vexel::paths::dataHome(error), c.expected);
    EXPECT_FALSE(error);
    EXPECT_EQ(vexel::paths::applicationFilesFolder(error), std::filesystem::path(c.expected) / "com.Quorvane.Vexel");
  }
}

TEST(UserDataPaths, theProjectFolderJoinsItsPartsWithoutSpaces) {
  EXPECT_EQ(vexel::paths::projectFolderName("com", "Quorvane", "Vexel"), vexel::paths::kProjectFolder);
  // An empty part is dropped together with its dot, and the space becomes a hyphen.
  EXPECT_EQ(vexel::paths::projectFolderName("com", "", "My Synth"), "com.My-Synth");
  EXPECT_EQ(vexel::paths::projectFolderName("", "", ""), "");
}

}  // namespace
