#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace pcr1::labels {

// Printer-language input the preview cannot make sense of: the text names the command and the
// byte offset in the stream where it starts ("^FO at offset 12: ...").
class LabelRenderError : public std::runtime_error {
public:
  LabelRenderError(std::string command, std::size_t offset, const std::string& what)
      : std::runtime_error(command + " at offset " + std::to_string(offset) + ": " + what),
        command_(std::move(command)), offset_(offset) {}
  const std::string& command() const { return command_; }
  std::size_t offset() const { return offset_; }

private:
  std::string command_;
  std::size_t offset_;
};

} // namespace pcr1::labels
