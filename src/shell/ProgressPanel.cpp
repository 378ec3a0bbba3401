/*
 * Builds a framed column of the label, the bar and the stop hint, centres it over the window it
 * covers at no more than 360 pixels wide, and shows it on top at once. setText and setProgress
 * then change only the label and the bar, so the panel keeps its place and size while a run goes
 * on.
 */
#include "shell/ProgressPanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressPanel::ProgressPanel(QWidget* over, const QString& text) : QFrame(over) {
    setObjectName(QStringLiteral("ProgressPanel"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    label_ = new QLabel(text, this);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("pb"));
    bar_->setTextVisible(false);
    bar_->setRange(0, 0);
    auto* hint = new QLabel(QStringLiteral("单击这里或按Esc键停止"), this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 12, 16, 12);
    lay->addWidget(label_);
    lay->addWidget(bar_);
    lay->addWidget(hint);
    if (over) {
        const int width = std::min(360, over->width());
        // heightForWidth is -1 unless the layout trades height for width (the word-wrapped label
        // makes it do so); in that case the size hint's height is used instead.
        const QSize size(width, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
        setGeometry(QRect(QPoint((over->width() - size.width()) / 2, (over->height() - size.height()) / 2), size));
    }
    show();
    raise();
}

void ProgressPanel::setText(const QString& text) { label_->setText(text); }

// A total of 0 or less leaves the range at 0..0, which is the running bar. A done above total is
// held at total, so 12 of 10 shows a full bar.
void ProgressPanel::setProgress(int done, int total) {
    bar_->setRange(0, std::max(0, total));
    if (total > 0) bar_->setValue(std::min(done, total));
}
