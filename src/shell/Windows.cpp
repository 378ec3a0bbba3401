#include "shell/Windows.h"

#include <QWidget>

namespace windows {

namespace {
ModalRunner& runner() {
    static ModalRunner r;
    return r;
}
}  // namespace

int execModal(QDialog* w) {
    if (runner()) {
        w->setResult(QDialog::Rejected);
        w->show();
        runner()(w);
        const int result = w->result();
        if (w->isVisible()) w->hide();
        return result;
    }
    return w->exec();
}

void showModeless(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

ModalRunner setModalRunner(ModalRunner r) {
    ModalRunner old = runner();
    runner() = std::move(r);
    return old;
}

}  // namespace windows
