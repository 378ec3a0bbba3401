/*
 * Builds the widgets that counter dialogs share, plus the texts they show. Each helper creates a
 * widget under a fixed object name through ui::named and returns it. makeReaderPanel combines them
 * into a ReaderPanel: a reader-number box, picker and card buttons, read-only type and sex boxes,
 * and a photo frame. Buttons take no focus, so keyboard and scanner input stays in the boxes.
 * CounterDialog runs mapped unmodified keys before normal dialog handling.
 */
#include "circulation/CounterPanel.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/NamedWidgets.h"

namespace counterpanel {

using ui::named;

// Extra boxes join the same parent as the panel's own boxes and are read-only.
QLineEdit* ReaderPanel::add(const char* name) const { return readOnly(parent, name); }

ReaderPanel makeReaderPanel(QWidget* parent, const char* pickerName) {
    ReaderPanel p;
    p.parent = parent;
    p.number = named<QLineEdit>(parent, "Edit1");
    markScanBox(p.number);
    p.pickerButton = pictureButton(parent, pickerName, QStyle::SP_FileDialogContentsView);
    p.pickerButton->setToolTip(QStringLiteral("选择读者"));
    p.type = readOnly(parent, "Edit4");
    p.sex = readOnly(parent, "Edit3");
    p.idNumber = named<QLineEdit>(parent, "Edit11");
    p.cardButton = textButton(parent, "SpeedButton13", QStringLiteral("读身份证"));
    // photoPanel writes the label it creates into p.photo, so the returned panel already holds it.
    p.photoPanel = photoPanel(parent, &p.photo);
    return p;
}

QLineEdit* readOnly(QWidget* parent, const char* name) {
    auto* e = named<QLineEdit>(parent, name);
    e->setReadOnly(true);
    return e;
}

void markScanBox(QLineEdit* box) {
    // Background 13040635 and a bold blue font: the boxes a scanner types into.
    box->setStyleSheet(QStringLiteral("QLineEdit { background: #fbfbc6; color: #0000ff; font-weight: bold; }"));
}

QGroupBox* photoPanel(QWidget* parent, QLabel** image) {
    auto* panel = named<QGroupBox>(parent, "Panel1");
    panel->setTitle(QStringLiteral("读者照片"));
    auto* l = new QVBoxLayout(panel);
    *image = named<QLabel>(panel, "Image1");
    (*image)->setFixedSize(110, 140);
    (*image)->setScaledContents(true);
    (*image)->setFrameShape(QFrame::StyledPanel);
    l->addWidget(*image);
    return panel;
}

// Empty bytes, or data that does not load as JPEG, clear the label, so an earlier reader's photo
// is not left showing for the next reader.
void showPhoto(QLabel* image, const QByteArray& bytes) {
    QPixmap p;
    if (!bytes.isEmpty() && p.loadFromData(bytes, "JPEG")) image->setPixmap(p);
    else image->clear();
}

QToolButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
    auto* b = named<QToolButton>(parent, name);
    b->setIcon(QApplication::style()->standardIcon(icon));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* textButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = named<QToolButton>(parent, name, text);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* commandButton(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon) {
    auto* b = pictureButton(parent, name, icon);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

// The box gets stretch factor 1 and the button only its own width, with 2 pixels between them.
QHBoxLayout* withButton(QLineEdit* box, QToolButton* button) {
    auto* l = new QHBoxLayout;
    l->setSpacing(2);
    l->addWidget(box, 1);
    l->addWidget(button);
    return l;
}

void CounterDialog::keyPressEvent(QKeyEvent* e) {
    const auto it = keys_.constFind(e->key());
    // Only a bare key runs its action. With Shift, Ctrl or another modifier held, the event goes
    // to FormDialog as if the key were unmapped.
    if (it != keys_.constEnd() && e->modifiers() == Qt::NoModifier) {
        it.value()();
        return;
    }
    FormDialog::keyPressEvent(e);
}

QString notLookedUpMessage() { return QStringLiteral("请在读者编号中按回车键查找读者！"); }
QString noItemLimitMessage() { return QStringLiteral("该读者类型没有设置可借数量，不能借阅！"); }
QString noLoanDaysMessage() { return QStringLiteral("该读者类型没有设置可借天数，不能借阅！"); }

}  // namespace counterpanel
