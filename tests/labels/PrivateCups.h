#pragma once

// A private print service for one test: started from tests/labels/private-cupsd.sh in a folder of
// its own, with the capture queue as the default printer, and the queue's state set as plant IT
// or the printer would set it. Starting the service needs root; the test is skipped elsewhere.

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

namespace pcr1::testsupport {

class PrivateCups {
public:
  static constexpr const char* kQueue = "capture";

  // Empty when the service could be started; else why not (the test skips with it).
  std::string start() {
    if (::geteuid() != 0) return "starting a private print service needs root";
    if (!std::filesystem::exists("/usr/sbin/cupsd")) return "no cupsd";
    char name[] = "/tmp/pcr1-cups-XXXXXX";
    if (::mkdtemp(name) == nullptr) return "mkdtemp";
    dir_ = name;
    const std::string command = "sh '" PCR1_SOURCE_DIR "/tests/labels/private-cupsd.sh' '" + dir_.string() + "' >'" +
                                (dir_ / "env").string() + "' 2>&1";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(dir_ / "run" / "cups.sock"))
      return "the private print service did not start";
    socket_ = (dir_ / "run" / "cups.sock").string();
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    ::unsetenv("PRINTER");
    ::unsetenv("LPDEST");
    cupsSetServer(socket_.c_str());
    return {};
  }
  ~PrivateCups() {
    std::ifstream pidFile(dir_ / "run" / "cupsd.pid");
    if (pid_t pid = 0; pidFile >> pid && pid > 0) ::kill(pid, SIGTERM);
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }

  // The queue as it starts: idle, accepting jobs, no reasons.
  void ready() {
    request(IPP_OP_RESUME_PRINTER);
    request(IPP_OP_CUPS_ACCEPT_JOBS);
    reasons({"none"});
  }
  void stop() { request(IPP_OP_PAUSE_PRINTER); }
  void reject() { request(IPP_OP_CUPS_REJECT_JOBS); }
  // printer-state-reasons as a printer's driver reports them.
  void reasons(std::initializer_list<const char*> keywords) {
    std::vector<const char*> v(keywords);
    request(IPP_OP_CUPS_ADD_MODIFY_PRINTER, [&](ipp_t* r) {
      ippAddStrings(r, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", static_cast<int>(v.size()), nullptr,
                    v.data());
    });
  }

  // Jobs the queue was given, finished or not.
  int jobs() const {
    cups_job_t* list = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, kQueue, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, list);
    return n;
  }

private:
  template <typename F = void (*)(ipp_t*)>
  void request(
      ipp_op_t op, F extra = [](ipp_t*) {}) {
    ipp_t* r = ippNewRequest(op);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", kQueue);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    extra(r);
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, r, "/admin/"));
    ASSERT_LT(cupsLastError(), IPP_STATUS_REDIRECTION_OTHER_SITE) << cupsLastErrorString();
  }

  std::filesystem::path dir_;
  std::string socket_;
};

} // namespace pcr1::testsupport
