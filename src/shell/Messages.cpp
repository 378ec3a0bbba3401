#include "shell/Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace msg {

namespace {

Handler& current() {
    static Handler h;
    return h;
}

bool showBox(const Shown& s, QWidget* parent, bool defaultNo) {
    if (current()) return current()(s);
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(s.caption);
    box.setText(s.text);
    switch (s.kind) {
    case Kind::Information: box.setIcon(QMessageBox::Information); break;
    case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
    case Kind::Error: box.setIcon(QMessageBox::Critical); break;
    case Kind::Plain: box.setIcon(QMessageBox::NoIcon); break;
    case Kind::Question:
        box.setIcon(s.warningIcon       ? QMessageBox::Warning
                    : s.informationIcon ? QMessageBox::Information
                                        : QMessageBox::Question);
        if (s.okCancel) {
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Cancel);
            return box.exec() == QMessageBox::Ok;
        }
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return true;
}

}  // namespace

QString caption() { return QStringLiteral("提示"); }

void infoAs(const QString& cap, const QString& text, QWidget* parent) { showBox({Kind::Information, cap, text, false, false}, parent, false); }
void warnAs(const QString& cap, const QString& text, QWidget* parent) { showBox({Kind::Warning, cap, text, false, false}, parent, false); }
bool askAs(const QString& cap, const QString& text, QWidget* parent) { return showBox({Kind::Question, cap, text, false, false}, parent, false); }
bool askNoAs(const QString& cap, const QString& text, QWidget* parent) { return showBox({Kind::Question, cap, text, false, false}, parent, true); }
void errorAs(const QString& cap, const QString& text, QWidget* parent) { showBox({Kind::Error, cap, text, false, false}, parent, false); }


void info(const QString& text, QWidget* parent) { infoAs(caption(), text, parent); }
void warn(const QString& text, QWidget* parent) { warnAs(caption(), text, parent); }
bool ask(const QString& text, QWidget* parent) { return askAs(caption(), text, parent); }
bool askNo(const QString& text, QWidget* parent) { return askNoAs(caption(), text, parent); }
bool askWarn(const QString& text, QWidget* parent) { return showBox({Kind::Question, caption(), text, true, false}, parent, false); }
bool askWarnNo(const QString& text, QWidget* parent) { return showBox({Kind::Question, caption(), text, true, false}, parent, true); }
bool askInfo(const QString& text, QWidget* parent) { return showBox({Kind::Question, caption(), text, false, false, true}, parent, false); }
bool askOkCancel(const QString& text, QWidget* parent) { return showBox({Kind::Question, caption(), text, true, true}, parent, true); }

namespace {

QString applicationTitle() {
    return QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("图书馆管理系统")
                                                            : QApplication::applicationDisplayName();
}

}  // namespace

void error(const QString& text, QWidget* parent) { showBox({Kind::Error, applicationTitle(), text, false, false}, parent, false); }
void plain(const QString& text, QWidget* parent) { showBox({Kind::Plain, applicationTitle(), text, false, false}, parent, false); }

Handler setHandler(Handler h) {
    Handler old = current();
    current() = std::move(h);
    return old;
}

}  // namespace msg
