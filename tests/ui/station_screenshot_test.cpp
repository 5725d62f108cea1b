/*
 * Builds the demo plant with 40 documents, opens company 1's station without a modal loop and
 * grabs the window as an image. The image is saved as station.png for inspection, then single
 * pixels inside a few controls are compared with the colours the start step paints.
 */
#include "UiTestSupport.h"

#include "database/plant/DemoPlant.h"
#include "support/TestPlant.h"
#include "ui/QtStation.h"
#include "ui/StationView.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

namespace pcr1::ui {
namespace {

// Beside the build's binaries ($PCR1_BIN_DIR overrides the build's own folder).
QString artifactsDir() {
  // The environment variable wins; when neither it nor the build macro gives a folder, the system
  // temporary folder is used instead.
  const char* bin = std::getenv("PCR1_BIN_DIR") != nullptr ? std::getenv("PCR1_BIN_DIR") : PCR1_BUILD_BIN_DIR;
  QDir dir(bin != nullptr ? QString::fromLocal8Bit(bin) + QStringLiteral("/../test-artifacts") : QDir::tempPath());
  dir.mkpath(QStringLiteral("."));
  return dir.absolutePath();
}

QColor pixelInside(const QImage& image, const station::Control& c) {
  // Samples five pixels in from the control's top-left corner, so the point falls inside it rather
  // than on its border. The control's coordinates apply to the image because the image is asserted
  // to have the window's size.
  return image.pixelColor(c.rect.left + 5, c.rect.top + 5);
}

TEST(StationScreenshot, TheDemoStationPaintsTheStartStep) {
  PCR1_SO_NA_PASTA();
  testsupport::TestPlant plant;
  database::plant::DemoOptions options;
  options.documents = 40;
  database::plant::fillDemo(plant.dir(), options);
  const auto db = plant.connect(1);
  QtStation station(*db);
  station.showModeless();
  ASSERT_TRUE(test::showActive(station.view()));

  const QImage image = station.view().grab().toImage();
  const QString file = artifactsDir() + QStringLiteral("/station.png");
  EXPECT_TRUE(image.save(file)) << file.toStdString();
  ASSERT_EQ(image.size(), station.view().size());

  const auto& form = station.form();
  EXPECT_EQ(pixelInside(image, form.pnlAtalhoF3), QColor(247, 234, 164)) << "the start step's legend";
  EXPECT_EQ(pixelInside(image, form.pnlAtalhoF2), QColor(192, 192, 192));
  EXPECT_EQ(pixelInside(image, form.lblMensagem), QColor(128, 128, 128)) << "the message line";
  EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << "the toolbar strip";
}

} // namespace
} // namespace pcr1::ui
