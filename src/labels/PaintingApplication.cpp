#include "labels/PaintingApplication.h"

#include <QGuiApplication>

#include <clocale>
#include <stdexcept>
#include <string>

namespace pcr1::labels {

void EnsurePaintingApplication() {
  if (auto* app = QCoreApplication::instance()) {
    if (qobject_cast<QGuiApplication*>(app) == nullptr)
      throw std::runtime_error("the label preview needs a graphical application object");
    return;
  }
  static int argc = 3;
  static char name[] = "pcr1", option[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  // Qt takes the environment's locale for the C library; number parsing elsewhere relies on
  // the one the process had.
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  // The offscreen platform's start-up complains of what a desktop session has (a runtime folder,
  // the session bus); none of it matters for drawing.
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static auto* app = new QGuiApplication(argc, argv); // NOLINT: lives as long as the process
  (void)app;
  qInstallMessageHandler(previous);
  // The name came from setlocale itself, so taking it back cannot fail.
  (void)std::setlocale(LC_ALL, locale.c_str());
}

} // namespace pcr1::labels
