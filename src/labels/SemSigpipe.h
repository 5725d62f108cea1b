#pragma once

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>

namespace pcr1::labels {

// While it lives, a write by this thread to a pipe or socket whose reader is gone fails with
// EPIPE instead of killing the process: the station runs inside the plant's program, whose
// signal dispositions are not ours to change. SIGPIPE is blocked for this thread only, and one
// raised meanwhile is taken off the pending set before the mask is restored.
class SemSigpipe {
public:
  SemSigpipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pendentes;
    sigemptyset(&pendentes);
    ::sigpending(&pendentes);
    jaPendente_ = sigismember(&pendentes, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &anterior_);
  }
  ~SemSigpipe() {
    const int salvo = errno;
    if (!jaPendente_) {
      sigset_t pendentes;
      sigemptyset(&pendentes);
      if (::sigpending(&pendentes) == 0 && sigismember(&pendentes, SIGPIPE) == 1) {
        const timespec zero{0, 0};
        while (::sigtimedwait(&pipe_, nullptr, &zero) < 0 && errno == EINTR) {
        }
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &anterior_, nullptr);
    errno = salvo;
  }
  SemSigpipe(const SemSigpipe&) = delete;
  SemSigpipe& operator=(const SemSigpipe&) = delete;

private:
  sigset_t pipe_{}, anterior_{};
  bool jaPendente_ = false;
};

} // namespace pcr1::labels
