/*
 * Checks the start-at-login entry from its text up to its file. The pure functions come first:
 * quoting of the executable path, the complete entry text, and the reading of an entry's on/off
 * state. XdgAutostart is then driven against real files in a temporary folder, where enabling
 * writes the same text that autostart_entry gives and the query reads the file back. The last test
 * hands a written entry to the desktop's own validator where that tool is installed.
 */
#include "freedesktop/autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "fake_platform.h"

namespace zwc {
namespace {

using testing::read_file;
using testing::TempFolder;

TEST(Autostart, ExecQuotesReservedCharactersAndDoublesPercent) {
  // The two escapes stack: a single backslash is doubled by the quoting and doubled again by the
  // value escape, so four reach the file. A double quote ends up as two backslashes and the quote.
  // Percent is doubled on its own and does not cause quoting, as /opt/100%/zwc shows.
  struct Case {
    std::string path;
    std::string exec;
  } cases[] = {
      {"/usr/bin/zephalo-world-clock", "/usr/bin/zephalo-world-clock"},
      {"/opt/My App/zwc", "\"/opt/My App/zwc\""},
      {"/opt/100%/zwc", "/opt/100%%/zwc"},
      {"/opt/a b%/zwc", "\"/opt/a b%%/zwc\""},
      // Quoting escapes first, then the value's own backslash escape.
      {"/opt/a\"b/zwc", "\"/opt/a\\\\\"b/zwc\""},
      {"/opt/a\\b/zwc", "\"/opt/a\\\\\\\\b/zwc\""},
      {"/opt/$HOME/zwc", "\"/opt/\\\\$HOME/zwc\""},
      {"/opt/a`b`/zwc", "\"/opt/a\\\\`b\\\\`/zwc\""},
      {"/opt/it's/zwc", "\"/opt/it's/zwc\""},
      {"/opt/a;b&c|d/zwc", "\"/opt/a;b&c|d/zwc\""},
      {"/opt/a\tb/zwc", "\"/opt/a\\tb/zwc\""},
      {"/opt/~x/(1)/zwc", "\"/opt/~x/(1)/zwc\""},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop_exec_quote(c.path), c.exec) << c.path;
}

TEST(Autostart, TheEntryStartsTheExecutableWithoutArguments) {
  EXPECT_EQ(autostart_entry("/opt/Zephalo World Clock/zephalo-world-clock"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Zephalo World Clock\n"
            "Exec=\"/opt/Zephalo World Clock/zephalo-world-clock\"\n");
}

// Keys and values are compared with exact case, so "hidden" and "True" have no effect, while
// blanks around the equals sign and a trailing carriage return are tolerated.
TEST(Autostart, EnabledUnlessSwitchedOffInTheMainGroup) {
  struct Case {
    const char* text;
    bool enabled;
  } cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=x\n", true},
      {"", true},
      {"[Desktop Entry]\nHidden=true\n", false},
      {"[Desktop Entry]\nHidden = true\r\n", false},
      {"[Desktop Entry]\nHidden=false\n", true},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
      {"[Desktop Entry]\nHidden=true\nHidden=false\n", true},  // the last one counts
      {"[Desktop Entry]\n# Hidden=true\n", true},
      {"[Desktop Entry]\nhidden=true\n", true},
      {"[Desktop Entry]\nHidden[de]=true\n", true},
      {"[Desktop Action x]\nHidden=true\n", true},
      {"[Other]\nHidden=true\n[Desktop Entry]\nExec=x\n", true},
      {"[Desktop Entry]\nExec=x\n[Other]\nX-GNOME-Autostart-enabled=false\n", true},
      {"[Desktop Entry]\nHidden=True\n", true},
  };
  for (const auto& c : cases) EXPECT_EQ(autostart_enabled(c.text), c.enabled) << c.text;
}

TEST(Autostart, EnableQueryAndDisableThroughTheEntryFile) {
  TempFolder folder;
  XdgAutostart items(folder.path() / "autostart", "/opt/zwc/zephalo-world-clock");
  EXPECT_EQ(items.entry_path(), folder.path() / "autostart" / "app.zephalo.WorldClock.desktop");
  // A missing file means off, although empty text counts as enabled in the test above, so the
  // absence has to be settled before any text is parsed.
  EXPECT_FALSE(items.is_enabled().value());
  EXPECT_TRUE(items.disable().ok());  // nothing to remove

  ASSERT_TRUE(items.enable().ok());
  EXPECT_EQ(read_file(items.entry_path()), autostart_entry("/opt/zwc/zephalo-world-clock"));
  EXPECT_TRUE(items.is_enabled().value());

  // Switched off in the desktop's own list of start-up programs.
  std::ofstream(items.entry_path(), std::ios::app) << "Hidden=true\n";
  // The file still exists here, so its presence alone cannot be the answer.
  EXPECT_FALSE(items.is_enabled().value());
  // Enabling must replace the whole file: the appended Hidden=true would otherwise stay as the
  // last value and keep the entry off.
  ASSERT_TRUE(items.enable().ok());
  EXPECT_TRUE(items.is_enabled().value());

  ASSERT_TRUE(items.disable().ok());
  EXPECT_FALSE(std::filesystem::exists(items.entry_path()));
  EXPECT_FALSE(items.is_enabled().value());
}

TEST(Autostart, FailuresAreReported) {
  TempFolder folder;
  EXPECT_FALSE(XdgAutostart(folder.path(), "").enable().ok());
  // A regular file stands where a parent folder is needed, so the autostart folder cannot be
  // created below it.
  std::ofstream(folder.path() / "file") << "x";
  XdgAutostart blocked(folder.path() / "file" / "autostart", "/bin/zwc");
  EXPECT_FALSE(blocked.enable().ok());
  // Either an error or a plain "off" is accepted for the blocked path; only a successful "on"
  // fails.
  EXPECT_FALSE(blocked.is_enabled().ok() && blocked.is_enabled().value());
}

TEST(Autostart, TheEntryPassesTheDesktopFileValidator) {
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "desktop-file-validate is not installed";
  }
  TempFolder folder;
  // Space, apostrophe, dollar and percent meet in one path. They go into the Exec line of the
  // file, not into the shell command below, which carries just the entry's own path.
  XdgAutostart items(folder.path(), "/opt/My App/it's $100%/zephalo-world-clock");
  ASSERT_TRUE(items.enable().ok());
  const std::string command = "desktop-file-validate '" + items.entry_path().string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace zwc
