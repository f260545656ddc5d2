// The read-only file pages of the program and its libraries on Linux,
// given back with madvise.
#pragma once

#include "platform/resident_memory.h"

namespace zwc::qt {

class LinuxResidentMemory : public ResidentMemory {
 public:
  std::size_t release() override;
  std::size_t release_engine() override;
};

}  // namespace zwc::qt
