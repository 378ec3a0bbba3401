#include "shell/UpgradeProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Closes neither by its title bar nor by Esc.
class UpgradeWindow : public QDialog {
public:
    UpgradeWindow() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

QString textOf(const QString& step) { return QStringLiteral("正在升级数据库，请稍候……\n%1").arg(step); }

}  // namespace

UpgradeProgress::UpgradeProgress() { clock_.start(); }

UpgradeProgress::~UpgradeProgress() = default;

void UpgradeProgress::operator()(const QString& step) {
    if (!step.isEmpty()) step_ = step;
    const qint64 now = clock_.elapsed();
    if (now < kDelayMs || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!window_) {
        window_ = std::make_unique<UpgradeWindow>();
        window_->setObjectName(QStringLiteral("frmUpgrade"));
        window_->setWindowTitle(QStringLiteral("数据库升级"));
        auto* layout = new QVBoxLayout(window_.get());
        text_ = new QLabel(textOf(step_), window_.get());
        text_->setObjectName(QStringLiteral("Label1"));
        layout->addWidget(text_);
        auto* bar = new QProgressBar(window_.get());
        bar->setRange(0, 0);  // running: the steps' lengths are not known
        layout->addWidget(bar);
        window_->setMinimumWidth(420);
        window_->show();
    } else if (!step.isEmpty()) {
        text_->setText(textOf(step_));
    } else if (now - lastPaint_ < 40) {
        return;
    }
    lastPaint_ = now;
    // Paints the window and moves its bar; clicks and keys wait until the upgrade has ended.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
