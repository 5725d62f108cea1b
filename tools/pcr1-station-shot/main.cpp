// pcr1-station-shot: opens the station window on a plant the way the host does (connection
// file, company), lets it paint its start, optionally takes keys and reader codes as an operator
// would, and saves the window as an image. Runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise, so it needs no display.

#include "InicioDoModulo.h"
#include "host/Module.h"
#include "host/ModuleUi.h"
#include "station/HeadlessStation.h"
#include "ui/QtStation.h"
#include "ui/StationView.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QThread>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

void usage() {
  std::cerr << "usage: pcr1-station-shot CONNECTION-FILE IMAGE [--company N] [--key KEY | --scan CODE]...\n"
               "  Opens the station on the plant of CONNECTION-FILE and saves its window to IMAGE\n"
               "  (PNG, or the format of IMAGE's extension).\n"
               "  --key KEY    a key pressed in the window first (F2, Enter, Shift+F9 ... as the headless\n"
               "               driver's \"key\")\n"
               "  --scan CODE  a code read by the serial reader first\n"
               "  Keys and codes reach the station in the order given, before the picture is taken.\n";
}

// One input before the picture: a key, or a code from the reader.
struct Step {
  std::optional<pcr1::station::KeyStroke> key;
  std::string code;
};

int fail(const std::string& message) {
  std::cerr << "pcr1-station-shot: " << message << "\n";
  return 1;
}

int appArgc = 1;
char appName[] = "pcr1-station-shot";
char* appArgv[] = {appName, nullptr};

// The module's windowing side for one picture: the station is shown, painted and saved
// instead of waiting for an operator.
class ShotUi final : public pcr1::host::ModuleUi {
public:
  // `saved` outlives the module's windowing side, which goes with LibExit.
  ShotUi(std::string image, std::vector<Step> steps, bool& saved)
      : image_(std::move(image)), steps_(std::move(steps)), saved_(saved) {}
  ~ShotUi() override { release(); }

  void ensureApplication() override {
    if (!app_) app_ = std::make_unique<QApplication>(appArgc, appArgv);
  }
  void createStation(pcr1::database::Connection& connection) override {
    station_ = std::make_unique<pcr1::ui::QtStation>(connection);
  }
  void runStationModal() override { showStationModeless(); }
  void showStationModeless() override {
    if (!station_) return;
    station_->showModeless();
    settle();
    // Each input reaches the form as the window's own key and reader events do, and the window
    // draws what the form then holds.
    auto& form = station_->form();
    for (const Step& step : steps_) {
      station_->view().deliver([&] {
        if (step.key) {
          form.KeyDown(step.key->vk, step.key->shift);
          if (!step.key->text.empty()) form.KeyPress(step.key->text);
        } else {
          form.RunEvent([&] { form.ComDataPacketPacket(step.code); });
        }
      });
      settle();
    }
    const QImage image = station_->view().grab().toImage();
    saved_ = image.save(QString::fromStdString(image_));
    station_->close();
  }
  bool stationExists() const override { return station_ != nullptr; }
  void destroyStation() override {
    if (!station_) return;
    const auto station = std::move(station_);
    station->close();
  }
  void showWarning(const std::string& text) override { std::cerr << "pcr1-station-shot: " << text << "\n"; }
  void release() override {
    destroyStation();
    app_.reset();
  }

private:
  // A few rounds of events let the window lay itself out and paint.
  static void settle() {
    for (int i = 0; i < 10; ++i) {
      QApplication::processEvents();
      QThread::msleep(10);
    }
  }

  std::string image_;
  std::vector<Step> steps_;
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<pcr1::ui::QtStation> station_;
  bool& saved_;
};

} // namespace

int main(int argc, char** argv) {
  std::optional<std::string> file, image;
  std::optional<double> company;
  std::vector<Step> steps;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--company" && i + 1 < argc) {
      company = pcr1::tools::NumeroDaEmpresa(argv[++i]);
      if (!company) return fail("--company takes a number");
    } else if (a == "--key" && i + 1 < argc) {
      const auto key = pcr1::station::parseKey(argv[++i]);
      if (!key) return fail(std::string("unknown key: ") + argv[i]);
      steps.push_back({key, {}});
    } else if (a == "--scan" && i + 1 < argc) {
      steps.push_back({std::nullopt, argv[++i]});
      if (steps.back().code.empty()) return fail("--scan takes a code");
    } else if (a == "-h" || a == "--help") {
      usage();
      return 0;
    } else if (!a.empty() && a[0] != '-' && !file) {
      file = a;
    } else if (!a.empty() && a[0] != '-' && !image) {
      image = a;
    } else {
      usage();
      return 2;
    }
  }
  if (!file || !image) {
    usage();
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

  std::string text;
  try {
    text = pcr1::tools::LeArquivoConexao(*file);
  } catch (const std::exception& e) {
    return fail(std::string("cannot read the connection file: ") + e.what());
  }

  bool saved = false;
  pcr1::host::Module module([&image, &steps, &saved] { return std::make_unique<ShotUi>(*image, steps, saved); });
  if (const auto failure = pcr1::tools::ExecutaModulo(module, text, company)) return fail(*failure);
  if (!saved) return fail("the station window was not saved to " + *image);
  std::cout << *image << "\n";
  return 0;
}
