#pragma once

#include <QChar>

namespace pcr1::ui {

// The module's number format: Brazilian, whatever the workstation's locale says.
inline constexpr QChar DecimalSeparator{u','};
inline constexpr QChar ThousandSeparator{u'.'};

} // namespace pcr1::ui
