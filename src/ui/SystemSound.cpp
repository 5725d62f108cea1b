/*
 * Sends every refusal beep through one replaceable hook, falling back to Qt's beep when it is
 * empty, and plays error sound files with a detached external player, beeping instead when no
 * regular file exists.
 */
#include "ui/SystemSound.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>

namespace pcr1::ui {

std::function<void()>& systemBeepHook() {
  static std::function<void()> hook;
  return hook;
}

void systemBeep() {
  if (const auto& hook = systemBeepHook()) {
    hook();
    return;
  }
  QApplication::beep();
}

void playErrorSound(const QString& file) {
  if (file.isEmpty() || !QFileInfo(file).isFile()) {
    systemBeep();
    return;
  }
  (void)QProcess::startDetached(QStringLiteral("aplay"), {QStringLiteral("-q"), QStringLiteral("--"), file});
}

} // namespace pcr1::ui
