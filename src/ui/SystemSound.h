#pragma once

#include <QString>

#include <functional>

namespace pcr1::ui {

// Replaces the platform's short beep; tests put a counter here. Empty means the platform's beep.
std::function<void()>& systemBeepHook();

// The short system beep that tells the operator a key or a value was refused.
void systemBeep();

// Plays the error sound file without waiting for it to finish. Without Qt Multimedia the file
// goes to ALSA's command-line player; a missing file gives the system beep instead, and a player
// that cannot start is not an error (the notice itself still shows).
void playErrorSound(const QString& file);

} // namespace pcr1::ui
