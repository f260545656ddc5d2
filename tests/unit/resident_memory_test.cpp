// The Linux release of read-only file pages: the process runs on after it
// and keeps everything it wrote, relocations among them.
#include "qt/desktop/resident_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zwc {
namespace {

// Changed at run time: a private copy of a data page.
int g_written = 1;
// In the program's read-only data.
const char kConstantText[] = "read-only data of the program";

// Resident KiB of this executable's mappings that are not writable.
long resident_read_only_kib() {
  std::ifstream smaps("/proc/self/smaps");
  char exe[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return -1;
  const std::string path(exe, static_cast<size_t>(n));
  std::string line;
  bool ours = false;
  long kib = 0;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, name;
    if (line.find('-') < line.find(' ') &&
        (fields >> range >> perms >> offset >> device >> inode)) {
      std::getline(fields >> std::ws, name);
      ours = name == path && perms.find('w') == std::string::npos;
      continue;
    }
    if (ours && line.rfind("Rss:", 0) == 0) kib += std::stol(line.substr(4));
  }
  return kib;
}

TEST(ResidentMemory, ReleasedPagesComeBackAndWrittenOnesStay) {
  g_written = 42;
  std::vector<int> heap(1 << 16, 7);
  const long before = resident_read_only_kib();
  ASSERT_GT(before, 0);

  qt::LinuxResidentMemory pages;
  EXPECT_GT(pages.release(), 0u);
  const long after = resident_read_only_kib();

  // Data, heap, relocated pointers into libraries (calls through the PLT,
  // a std::function) and the code itself still work.
  EXPECT_EQ(g_written, 42);
  EXPECT_EQ(heap[12345], 7);
  EXPECT_EQ(std::strlen(kConstantText), sizeof kConstantText - 1);
  std::function<int(int)> twice = [](int x) { return 2 * x; };
  EXPECT_EQ(twice(21), 42);
  EXPECT_EQ(std::to_string(1234567), "1234567");
  EXPECT_LT(after, before) << "the executable's read-only pages were given back";
}

// The engine's release touches no other object: here, with no engine loaded,
// it gives back nothing and the executable's pages stay.
TEST(ResidentMemory, TheEnginesReleaseLeavesEveryOtherObject) {
  qt::LinuxResidentMemory pages;
  pages.release();
  EXPECT_EQ(std::to_string(7654321), "7654321");
  const long before = resident_read_only_kib();
  ASSERT_GT(before, 0);
  EXPECT_EQ(pages.release_engine(), 0u);
  EXPECT_GE(resident_read_only_kib(), before);
}

}  // namespace
}  // namespace zwc
