// Threads whose work their caller stopped waiting for (a solve the user
// cancelled while the libraries below cannot be interrupted). Each owns
// everything it reads and writes, finishes on its own and frees it. The
// library joins them before it goes away, at unload or at the process's
// exit: the code they run, and the solver libraries they call, must not
// be unloaded under them.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

namespace Tarq {

// To be called before a thread that may be abandoned starts: it makes the
// keeper, after whatever the threads' work sets up for itself at the
// first call, so that the keeper joins them before those end at exit.
void PrepareAbandonedWork();

// Takes a thread its caller leaves. `finished` turns true once its work has
// freed what it owns (only the return is left); such threads are joined at
// the next call, the others never waited for until the library ends.
void KeepAbandonedThread(std::thread thread, std::shared_ptr<const std::atomic<bool>> finished);

} // namespace Tarq
