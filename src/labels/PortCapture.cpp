#include "labels/PortCapture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace pcr1::labels {

namespace {

// The live captures by port name. A capture's name is a path in its own private folder, so no
// other port can share it.
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, PortCapture*>& registry() {
  static std::map<std::string, PortCapture*> r;
  return r;
}

} // namespace

// One opening of the port: its bytes, handed to the capture when it closes.
class PortCapture::Channel final : public OutputChannel {
public:
  Channel(const std::string& porta, Encoding encoding, PortCapture& capture)
      : OutputChannel(porta, encoding), capture_(capture) {}
  ~Channel() override {
    try {
      close(); // an opening the engine left on a failure still counts, as a closed port's would
    } catch (...) {
    }
  }
  void close() override {
    if (closed_) return;
    closed_ = true;
    capture_.keep(std::move(document_));
  }

protected:
  void write(std::string_view bytes) override {
    // Past the limit the bytes are dropped and the capture remembers it: the engine runs to
    // its end as it would on a printer, and the preview refuses the result.
    if (capture_.take(bytes.size())) document_.append(bytes);
  }

private:
  PortCapture& capture_;
  std::string document_;
  bool closed_ = false;
};

PortCapture::PortCapture() {
  std::string templ = (std::filesystem::temp_directory_path() / "pcr1-preview-XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr)
    throw std::runtime_error(std::string("the preview's capture folder cannot be made: ") + std::strerror(errno));
  folder_ = templ;
  port_ = (folder_ / "port").string();
  const std::lock_guard lock(registryMutex());
  registry()[port_] = this;
}

PortCapture::~PortCapture() {
  {
    const std::lock_guard lock(registryMutex());
    registry().erase(port_);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::unique_ptr<OutputChannel> PortCapture::channelFor(const std::string& porta, Encoding encoding) {
  const std::lock_guard lock(registryMutex());
  const auto it = registry().find(porta);
  if (it == registry().end()) return nullptr;
  return std::make_unique<Channel>(porta, encoding, *it->second);
}

bool PortCapture::take(std::size_t bytes) {
  const std::lock_guard lock(mutex_);
  total_ += bytes;
  if (total_ > kMaxBytes) overflow_ = true;
  return !overflow_;
}

void PortCapture::keep(std::string document) {
  const std::lock_guard lock(mutex_);
  documents_.push_back(std::move(document));
}

std::vector<std::string> PortCapture::finish() {
  {
    const std::lock_guard lock(registryMutex());
    registry().erase(port_);
  }
  const std::lock_guard lock(mutex_);
  if (overflow_)
    throw std::runtime_error("the label sent more than " + std::to_string(kMaxBytes / kMiB) + " MiB: no preview");
  return std::move(documents_);
}

} // namespace pcr1::labels
