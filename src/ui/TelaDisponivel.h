#pragma once

#include <optional>
#include <string>

namespace pcr1::ui {

// Why Qt's windowing platform cannot start here, or nothing when it can: Qt ends the whole
// process when its platform fails, so an application object is made only after asking. Judged
// from the environment Qt reads (QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY).
std::optional<std::string> MotivoSemTela();

} // namespace pcr1::ui
