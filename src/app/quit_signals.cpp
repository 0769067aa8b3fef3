/*
 * Remembers the latest quit signal in one shared flag: Install() routes four signals to a handler
 * that overwrites it, and Received() reads it without clearing it.
 */
#include "app/quit_signals.h"

#include <csignal>
#include <initializer_list>

namespace db {

namespace {

volatile std::sig_atomic_t g_received = 0;

extern "C" void OnQuitSignal(int signal) { g_received = signal; }

}  // namespace

void QuitSignals::Install() {
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

int QuitSignals::Received() { return static_cast<int>(g_received); }

void QuitSignals::ResetForTests() { g_received = 0; }

}  // namespace db
