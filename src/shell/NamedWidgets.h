#pragma once
// Creating a window's controls under their component names, so that code and tests find
// them by objectName.

#include <QString>
#include <QWidget>

namespace ui {

// A new W child of `parent` named `name`, with `text` where the control shows one.
template <typename W>
W* named(QWidget* parent, const char* name, const QString& text = {}) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if constexpr (requires(W* x) { x->setText(text); }) {
        if (!text.isEmpty()) w->setText(text);
    }
    return w;
}

}  // namespace ui
