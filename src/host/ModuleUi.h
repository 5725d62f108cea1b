#pragma once

#include <string>

namespace pcr1::database {
class Connection;
}

namespace pcr1::host {

// Everything the module's entry points need from the windowing side. The Qt implementation
// lives in src/ui; tests use a scripted one.
class ModuleUi {
public:
  virtual ~ModuleUi() = default;
  // Makes sure the module's application object exists (reusing the host's when it has one).
  virtual void ensureApplication() = 0;
  // Creates the station window (its start-up runs here) as the module's current station.
  virtual void createStation(database::Connection& connection) = 0;
  // Shows the current station modally; returns when the operator closed it.
  virtual void runStationModal() = 0;
  // Shows the current station and returns at once; closing it only hides it.
  virtual void showStationModeless() = 0;
  // Whether a station window is alive.
  virtual bool stationExists() const = 0;
  // Closes the current station window (its readers with it) when shown, then destroys it.
  virtual void destroyStation() = 0;
  // A warning message box with a single OK button.
  virtual void showWarning(const std::string& text) = 0;
  // Releases what was created with the application object (and the object itself when the
  // module made it).
  virtual void release() = 0;

  // The two global search dialogs, created with the application object on the main connection
  // (nothing when they exist) and destroyed before the connection module goes.
  virtual void createSearchDialogs(database::Connection&) {}
  virtual void destroySearchDialogs() {}
};

} // namespace pcr1::host
