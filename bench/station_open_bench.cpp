// Opening the station window, as the operator waits for it: from creating the form and its
// window, through the form's show (parameters, lists, sequences of the day), to the first
// paint of the window, on a demo plant whose demo day is today. The connection is open before,
// as the module's is; closing and destroying the station are not timed.
//
// Goal: under 150 ms per opening (reported in the label of the run). StationKey times one
// function key on the open window, drawing included.
//
// The plant is built once per run in a temporary folder rather than taken from the cached
// bench plants: the station opens today's slaughter day on this workstation's parameters. Qt
// runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "BenchPlants.h"
#include "database/Connection.h"
#include "database/plant/DemoPlant.h"
#include "ui/QtStation.h"
#include "ui/StationView.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

namespace fs = std::filesystem;
using namespace pcr1;

namespace {

constexpr double kGoalMs = 150;

QApplication& application() {
  static int argc = 1;
  static char name[] = "pcr1_bench";
  static char* argv[] = {name, nullptr};
  // Never destroyed: at exit Qt's own statics are gone before a static application would be,
  // and its destructor would crash the run after the results were measured.
  static QApplication* const app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A demo plant with today as its demo day, made once and removed when the run ends.
struct TodayPlant {
  fs::path dir;
  std::unique_ptr<database::Connection> connection;

  TodayPlant() {
    std::string pattern = (fs::temp_directory_path() / "pcr1-bench-station-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = fs::path(pattern) / "plant";
    database::plant::DemoOptions options;
    options.documents = 3'000;
    options.historyDays = 20;
    database::plant::setupDemo(dir, options, 1'000);
    connection = bench::connectBenchPlant(dir, 1);
  }
  ~TodayPlant() {
    connection.reset();
    std::error_code ec;
    fs::remove_all(dir.parent_path(), ec);
  }
};

TodayPlant& todayPlant() {
  static TodayPlant plant;
  return plant;
}

// Notes the first paint of the window. Its controls cover it whole, so the window itself gets
// no paint event: any widget of the window counts, and the pass that paints one paints them all
// before the event loop goes on.
class PaintWatch : public QObject {
public:
  explicit PaintWatch(QWidget* window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
  ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool painted = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_)
      painted = true;
    return false;
  }

private:
  QWidget* window_;
};

void StationOpen(benchmark::State& state) {
  QApplication& app = application();
  TodayPlant& plant = todayPlant();
  double totalMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto station = std::make_unique<ui::QtStation>(*plant.connection);
    PaintWatch watch(&station->view());
    station->showModeless();
    const auto deadline = start + std::chrono::seconds(5);
    while (!watch.painted && std::chrono::steady_clock::now() < deadline) app.processEvents(QEventLoop::AllEvents);
    if (!watch.painted) {
      state.SkipWithError("the window was never painted");
      break;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    totalMs += elapsed.count() * 1'000;

    station->close();
    station.reset();
    app.processEvents(QEventLoop::AllEvents);
  }
  if (state.iterations() == 0) return;
  const double meanMs = totalMs / static_cast<double>(state.iterations());
  state.counters["open_ms"] = meanMs;
  state.SetLabel(fmt::format("goal {:.0f} ms {}", kGoalMs, meanMs <= kGoalMs ? "met" : "MISSED"));
}

// A function key on the open station: the form's step and the drawing of the whole window.
void StationKey(benchmark::State& state) {
  QApplication& app = application();
  ui::QtStation station(*todayPlant().connection);
  station.showModeless();
  app.processEvents(QEventLoop::AllEvents);
  int i = 0;
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, (i++ % 2) == 0 ? Qt::Key_F5 : Qt::Key_F6, Qt::NoModifier);
    QApplication::sendEvent(&station.view(), &press);
  }
  station.close();
}

BENCHMARK(StationKey)->Unit(benchmark::kMicrosecond);

BENCHMARK(StationOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
