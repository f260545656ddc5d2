// Team files on the command line: which arguments ask for an import or an export, how much of a
// file is read, and the page's export answer, written only where a launch asked.
#include "core/team_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/commands.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using testing::FakeHost;
using testing::TempFolder;
using Calls = std::vector<std::string>;
using Kind = TeamRequest::Kind;

// The scan starts after the program's name, so "--import" in first place asks for nothing. An
// option counts only when a usable file follows: a missing or empty name, or another option such
// as "--toggle", yields no request. Relative names are joined to the launch's folder and dot-dot
// parts are resolved, so /tmp/out/../t.zwcteam becomes /tmp/t.zwcteam.
TEST(TeamRequests, ReadsImportAndExportWithTheirFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<Kind, std::string>> want;
  } cases[] = {
      {"none", {"zwc"}, {}},
      {"import, relative to the launch's folder",
       {"zwc", "--import", "team.zwcteam"},
       {{Kind::kImport, "/home/ana/team.zwcteam"}}},
      {"export, absolute",
       {"zwc", "--export", "/tmp/out/../t.zwcteam"},
       {{Kind::kExport, "/tmp/t.zwcteam"}}},
      {"both, in order",
       {"zwc", "--export", "a", "--import", "b"},
       {{Kind::kExport, "/home/ana/a"}, {Kind::kImport, "/home/ana/b"}}},
      {"no file after the option", {"zwc", "--import"}, {}},
      {"an option where the file should be", {"zwc", "--import", "--toggle"}, {}},
      {"an empty name", {"zwc", "--export", ""}, {}},
      {"the program's own name is not an option", {"--import", "x"}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<Kind, std::string>> got;
    for (const TeamRequest& r : team_requests(c.args, "/home/ana"))
      got.emplace_back(r.kind, r.file.string());
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(TeamFile, ReadsAPlainFileWithinTheBound) {
  TempFolder folder;
  // The stream is a temporary that closes before the path is returned, so read_team_file sees the
  // full size.
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(folder.path() / name, std::ios::binary) << text;
    return folder.path() / name;
  };
  EXPECT_EQ(read_team_file(write("small", "{\"format\":1}")).text, "{\"format\":1}");
  // The bound is inclusive: exactly kTeamFileMaxBytes is read whole, and one byte more gives
  // "too-large" with empty text rather than a cut-off file.
  const TeamFileText at_bound = read_team_file(write("at", std::string(kTeamFileMaxBytes, 'x')));
  EXPECT_EQ(at_bound.text.size(), kTeamFileMaxBytes);
  EXPECT_EQ(at_bound.problem, "");
  const TeamFileText over = read_team_file(write("over", std::string(kTeamFileMaxBytes + 1, 'x')));
  EXPECT_EQ(over.problem, "too-large");
  EXPECT_EQ(over.text, "");
  EXPECT_EQ(read_team_file(folder.path() / "missing").problem, "unreadable");
  EXPECT_EQ(read_team_file(folder.path()).problem, "not-a-file");
  // A FIFO would block the widget: it is not opened.
  ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, so the file type has to be known
  // before the open. The assertion above matters because a FIFO that was never made would be
  // reported as "unreadable" instead.
  EXPECT_EQ(read_team_file(folder.path() / "fifo").problem, "not-a-file");
}

TEST(TeamLaunch, WaitsForThePageThenImportsAndExports) {
  TempFolder folder;
  FakeHost host;
  AppState& state = host.give_state(folder.path());
  std::ofstream(folder.path() / "in.zwcteam") << "{\"a\":\"\xff\"}";
  const SecondLaunch launch{
      {"zwc", "--import", "in.zwcteam", "--export", "out.zwcteam"}, folder.path().string(), ""};
  on_team_requests(*host.app, launch);
  // Before the page is ready nothing is shown or sent; each option waits as its own entry, here
  // one import and one export.
  EXPECT_EQ(state.team_waiting.size(), 2u);
  EXPECT_TRUE(host.window.calls.empty());

  // The flush marks the page ready, brings the window forward once for both requests and sends
  // them in command-line order. The import event carries the bare file name and the text; the
  // export event carries no path, which stays on the host's side.
  flush_team_requests(*host.app);
  EXPECT_TRUE(state.page_ready);
  // Bytes that are not UTF-8 go to the page as replacement characters.
  EXPECT_EQ(host.window.calls, (Calls{"show", "focus",
                                      R"(emit team:import {"name":"in.zwcteam","text":"{\"a\":\")"
                                      "\xEF\xBF\xBD"
                                      R"(\"}"})",
                                      "emit team:export {}"}));
  EXPECT_EQ(
      dispatch_command_text(*host.app, "export_team", R"({"text":"{\"format\":\"x\"}\n"})").value(),
      "null");
  // The file holds the decoded JSON string, with its final line feed, at the path the launch
  // named.
  EXPECT_EQ(testing::read_file(folder.path() / "out.zwcteam"), "{\"format\":\"x\"}\n");
  // Only where a launch asked, and once.
  EXPECT_FALSE(dispatch_command_text(*host.app, "export_team", R"({"text":"again"})").ok());
  EXPECT_FALSE(dispatch_command_text(*host.app, "export_team", R"({"text":5})").ok());

  // Once the page is ready a launch's request goes out at once.
  on_team_requests(*host.app, {{"zwc", "--export", "two.zwcteam"}, folder.path().string(), ""});
  EXPECT_EQ(host.window.calls.back(), "emit team:export {}");
  // The first export was used up by the page's answer, so only two.zwcteam is still waiting for
  // one.
  EXPECT_EQ(state.team_exports.size(), 1u);
}

}  // namespace
}  // namespace zwc
