#include "labels/PortCapture.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace pcr1::labels {

PortCapture::PortCapture() {
  std::string templ = (std::filesystem::temp_directory_path() / "pcr1-preview-XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr)
    throw std::runtime_error(std::string("the preview's capture folder cannot be made: ") + std::strerror(errno));
  folder_ = templ;
  pipe_ = folder_ / "port";
  if (::mkfifo(pipe_.c_str(), 0600) != 0) {
    const int e = errno;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    throw std::runtime_error(std::string("the preview's capture port cannot be made: ") + std::strerror(e));
  }
  reader_ = std::thread([this] { read(); });
}

PortCapture::~PortCapture() {
  stop();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void PortCapture::read() {
  for (;;) {
    // Blocks until a writer opens the pipe; its close is the end of one document.
    const int fd = ::open(pipe_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      break;
    }
    std::string document;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      const std::lock_guard lock(mutex_);
      total_ += static_cast<std::size_t>(n);
      if (total_ > kMaxBytes)
        overflow_ = true; // read on, so the writer is never left blocked
      else
        document.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Once stopping, the engine has closed its last opening: what this one read (the rest of
    // that document, or nothing from the closing opening of stop()) is the end.
    const bool last = stopping_;
    if (!last || !document.empty()) {
      const std::lock_guard lock(mutex_);
      documents_.push_back(std::move(document));
    }
    if (last) break;
  }
  done_ = true;
}

void PortCapture::stop() noexcept {
  if (!reader_.joinable()) return;
  stopping_ = true;
  // An empty opening ends the reader. It may be between two openings: try until it listens.
  while (!done_) {
    const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  reader_.join();
}

std::vector<std::string> PortCapture::finish() {
  stop();
  const std::lock_guard lock(mutex_);
  if (overflow_)
    throw std::runtime_error("the label sent more than " + std::to_string(kMaxBytes / kMiB) + " MiB: no preview");
  return std::move(documents_);
}

} // namespace pcr1::labels
