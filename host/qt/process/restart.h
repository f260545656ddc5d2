// Starting the widget afresh in the same process. The engine, running in
// the host's process, allows one profile per process: a widget that came up
// on a profile in memory (while an older process held the storage) cannot
// open the one on disk later, so it starts over once the storage is free.
#pragma once

namespace zwc::qt {

// Runs this program again in this process, with the arguments and the
// environment the user started it with; every descriptor but the standard
// three is closed first. Returns only when that fails.
void restart_in_place(char** argv);

}  // namespace zwc::qt
