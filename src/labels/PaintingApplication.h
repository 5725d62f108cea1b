#pragma once

namespace pcr1::labels {

// Text on a picture needs Qt's font database, which needs a QGuiApplication. Makes one on the
// offscreen platform (no display needed) when the process has none; it lives until the process
// ends. The C locale the process had is kept. Raises std::runtime_error when the process already
// has an application that cannot draw text.
void EnsurePaintingApplication();

} // namespace pcr1::labels
