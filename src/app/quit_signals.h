// The signals that ask the game to end — SIGTERM (shutdown, kill), SIGINT (Ctrl+C), SIGHUP (the terminal
// was closed) and SIGQUIT (Ctrl+\) — end it the way closing the window does: the loop stops at the end
// of its frame, the quit notification saves the profile and flushes the store, and the process exits.
// The handler only records the signal; everything else happens on the main thread.
#pragma once

namespace db {

class QuitSignals {
 public:
  // Installs the handlers (before SDL starts, which then leaves them alone).
  static void Install();
  // The signal number received, 0 when none.
  static int Received();
  // Forgets a received signal (tests only).
  static void ResetForTests();
};

}  // namespace db
