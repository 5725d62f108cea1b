/*
 * Writes a settings file for one test and points PCR1_CONFIG at it while the object lives. On
 * destruction it restores the earlier value, or removes the variable if there was none. Copying is
 * deleted so the restore runs only once.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace pcr1::testsupport {

// Points PCR1_CONFIG at a settings file written for the test, and restores the variable after.
class ScopedSettings {
public:
  ScopedSettings(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file) << content;
    if (const char* old = std::getenv("PCR1_CONFIG")) previous_ = old;
    setenv("PCR1_CONFIG", file.c_str(), 1);
  }
  ~ScopedSettings() {
    if (previous_)
      setenv("PCR1_CONFIG", previous_->c_str(), 1);
    else
      unsetenv("PCR1_CONFIG");
  }
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;

  static std::string withRolePassword(const std::string& rolePassword) {
    return "[database]\nrole_password = " + rolePassword + "\n";
  }

private:
  std::optional<std::string> previous_;
};

} // namespace pcr1::testsupport
