// ecotrace-standin: the traceability service stand-in for tests, benchmarks and the demo.

#include "ecotrace-standin/EcoTraceStandin.h"
#include "ecotrace-standin/StandinOptions.h"

#include <csignal>
#include <iostream>
#include <pthread.h>

int main(int argc, char** argv) {
  using namespace pcr1::standin;
  StandinCommand command;
  try {
    command = ParseStandinArguments(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "ecotrace-standin: " << e.what() << '\n';
    return 2;
  }
  if (command.help) {
    std::cout << StandinUsage();
    return 0;
  }

  // The server's threads must not take the stop signals: this thread waits for them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  EcoTraceStandin standin(command.config);
  try {
    standin.start();
  } catch (const std::exception& e) {
    std::cerr << "ecotrace-standin: " << e.what() << '\n';
    return 1;
  }
  std::cout << "ecotrace-standin listening on " << standin.baseUrl() << std::endl;
  int received = 0;
  sigwait(&signals, &received);
  standin.stop();
  return 0;
}
