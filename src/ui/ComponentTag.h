#pragma once

#include <QObject>
#include <QVariant>

namespace pcr1::ui {

// A control's order number on its toolbar, kept as the dynamic property "tag". A control that
// was never given one counts as 0, the default order number of every control.
inline int componentTag(const QObject* object) { return object->property("tag").toInt(); }

inline void setComponentTag(QObject* object, int tag) { object->setProperty("tag", tag); }

} // namespace pcr1::ui
