#include "shell/ScanBox.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QObject>
#include <QTimer>

namespace {

// A mouse click places the cursor after the focus came, so the selection then waits for the
// click to be over.
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::FocusIn) return false;
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (!box) return false;
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, box, [box] {
                if (box->hasFocus()) box->selectAll();
            });
        else
            box->selectAll();
        return false;
    }
};

}  // namespace

void dlgkit::selectOnFocus(QLineEdit* box) { box->installEventFilter(new SelectOnFocus(box)); }
