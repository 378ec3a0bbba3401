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
#include "shell/Windows.h"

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

    background_ = ui::named<QLabel>(this, "Image2");
    background_->setGeometry(0, 0, kWidth, kHeight);
    background_->setPixmap(background());
    background_->installEventFilter(this);

    icon_ = ui::named<QLabel>(this, "Image1");
    icon_->setGeometry(16, 22, 48, 48);
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);

    text_ = ui::named<QLabel>(this, "Label1", QStringLiteral("系统正在执行操作,请稍后......"));
    text_->setGeometry(76, 14, kWidth - 90, 66);
    text_->setWordWrap(true);
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);

    bar_ = ui::named<QProgressBar>(this, "pb");
    bar_->setGeometry(1, kHeight - 19, kWidth - 2, 18);
    bar_->setRange(0, 100);
    bar_->setValue(0);
}

void TfrmDaoChu::start(const QString& text, int steps) {
    text_->setText(text);
    setSteps(steps);
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    windows::showOverModal(this);
    raise();
    paintNow();
}

void TfrmDaoChu::setText(const QString& text) {
    text_->setText(text);
    paintNow();
}

void TfrmDaoChu::setSteps(int steps) {
    bar_->setRange(0, steps > 0 ? steps : 1);  // no steps: an empty bar, not a busy one
    bar_->setValue(0);
}

void TfrmDaoChu::hideBar() { bar_->setVisible(false); }

void TfrmDaoChu::setPosition(int step) {
    bar_->setValue(step);
    if (!isVisible()) return;
    bar_->repaint();
    if (sincePaint_.isValid() && sincePaint_.elapsed() < kPaintEveryMs) return;
    paintNow();
}

void TfrmDaoChu::paintNow() {
    if (isVisible()) repaint();
    // Lets the window system map and expose the window; no input reaches the program meanwhile.
    // With the caller's event loop turning, that loop does it, and takes each key and click as
    // it comes: a turn that holds input back here would keep a key waiting (under X until the
    // next event of the window system).
    if (!byEventLoop_) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sincePaint_.start();
}

bool TfrmDaoChu::eventFilter(QObject* watched, QEvent* e) {
    if (watched == background_ && e->type() == QEvent::MouseButtonPress) {
        hide();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
