#include "catalogue/windows/DaoChuDlg.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>

#include "shell/NamedWidgets.h"

namespace {

constexpr int kWidth = 361;
constexpr int kHeight = 108;
// How often a run of steps lets the window repaint itself (expose, text) besides the bar.
constexpr qint64 kPaintEveryMs = 50;

QPixmap background() {
    QPixmap p(kWidth, kHeight);
    QPainter g(&p);
    QLinearGradient fill(0, 0, 0, kHeight);
    fill.setColorAt(0, QColor(0xF4, 0xF8, 0xFF));
    fill.setColorAt(1, QColor(0xC9, 0xDC, 0xF5));
    g.fillRect(p.rect(), fill);
    g.setPen(QColor(0x5B, 0x86, 0xC5));
    g.drawRect(p.rect().adjusted(0, 0, -1, -1));
    return p;
}

}  // namespace

TfrmDaoChu::TfrmDaoChu(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmDaoChu"));
    setFixedSize(kWidth, kHeight);

    Image2 = ui::named<QLabel>(this, "Image2");
    Image2->setGeometry(0, 0, kWidth, kHeight);
    Image2->setPixmap(background());
    Image2->installEventFilter(this);

    Image1 = ui::named<QLabel>(this, "Image1");
    Image1->setGeometry(16, 22, 48, 48);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label1 = ui::named<QLabel>(this, "Label1", QStringLiteral("系统正在执行操作,请稍后......"));
    Label1->setGeometry(76, 14, kWidth - 90, 66);
    Label1->setWordWrap(true);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);

    pb = ui::named<QProgressBar>(this, "pb");
    pb->setGeometry(1, kHeight - 19, kWidth - 2, 18);
    pb->setRange(0, 100);
    pb->setValue(0);
}

void TfrmDaoChu::start(const QString& text, int steps) {
    Label1->setText(text);
    setSteps(steps);
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    paintNow();
}

void TfrmDaoChu::setText(const QString& text) {
    Label1->setText(text);
    paintNow();
}

void TfrmDaoChu::setSteps(int steps) {
    pb->setRange(0, steps > 0 ? steps : 1);  // no steps: an empty bar, not a busy one
    pb->setValue(0);
}

void TfrmDaoChu::setPosition(int step) {
    pb->setValue(step);
    if (!isVisible()) return;
    pb->repaint();
    if (sincePaint_.isValid() && sincePaint_.elapsed() < kPaintEveryMs) return;
    paintNow();
}

void TfrmDaoChu::paintNow() {
    if (isVisible()) repaint();
    // Lets the window system map and expose the window; no input reaches the program meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sincePaint_.start();
}

bool TfrmDaoChu::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Image2 && e->type() == QEvent::MouseButtonPress) {
        hide();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
