#pragma once

// A fresh folder for one test, removed with everything in it afterwards. With `asTemp`, it is
// also the process's temporary folder (TMPDIR) meanwhile, so the local settings folder lands
// inside it.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace pcr1::testsupport {

class TempFolder {
public:
  explicit TempFolder(bool asTemp = false) {
    std::string modelo = (std::filesystem::temp_directory_path() / "pcr1-readers-XXXXXX").string();
    if (::mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = modelo;
    if (asTemp) {
      if (const char* old = std::getenv("TMPDIR")) previous_ = old;
      ::setenv("TMPDIR", path_.c_str(), 1);
      restore_ = true;
    }
  }
  ~TempFolder() {
    if (restore_) {
      if (previous_)
        ::setenv("TMPDIR", previous_->c_str(), 1);
      else
        ::unsetenv("TMPDIR");
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
  std::optional<std::string> previous_;
  bool restore_ = false;
};

} // namespace pcr1::testsupport
