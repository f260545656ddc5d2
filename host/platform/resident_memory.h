// The read-only pages the process has mapped from files: the code and
// constant data of the program and of every library it loaded.
//
// The web engine's library alone is some 150 MiB, and its start touches
// nearly 100 MiB of it (the engine's set-up, the profile, the first layout
// and paint) that the card, once drawn, never runs again. Those pages stay
// counted in the widget's memory for as long as it maps them, although they
// are the same as on disk.
#pragma once

#include <cstddef>

namespace zwc {

class ResidentMemory {
 public:
  virtual ~ResidentMemory() = default;
  // Drops the read-only file pages from the process's page tables. What
  // runs or is read again afterwards comes back from the page cache as it is
  // touched; nothing the process wrote is given up. Returns how many bytes of
  // mappings were handed back, 0 when nothing could be.
  virtual std::size_t release() = 0;
  // The same for the web engine's own library only. A minute's frame runs a
  // few scattered pages of its code, and the kernel maps each back with the
  // pages around it (64 KiB at a time): some 30 MiB a minute, most of it
  // never run. The other libraries bring back a quarter of that.
  virtual std::size_t release_engine() = 0;
};

}  // namespace zwc
