#pragma once
// The window of a database upgrade at start-up: once the upgrade has run for a moment it shows
// the step's name and a running bar, and stays painted until the upgrade ends. It cannot be
// closed meanwhile. Handed to the data module as its schemastore::Progress:
//
//     UpgradeProgress progress;
//     upgradeProgress = std::ref(progress);

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QDialog;
class QLabel;

class UpgradeProgress {
public:
    UpgradeProgress();
    ~UpgradeProgress();
    UpgradeProgress(const UpgradeProgress&) = delete;
    UpgradeProgress& operator=(const UpgradeProgress&) = delete;

    // A new step's name, or an empty text while the step goes on.
    void operator()(const QString& step);
    bool isShown() const { return window_ != nullptr; }

    // How long an upgrade runs before the window shows.
    static constexpr int kDelayMs = 300;

private:
    QElapsedTimer clock_;
    qint64 lastPaint_ = 0;
    QString step_;
    std::unique_ptr<QDialog> window_;
    QLabel* text_ = nullptr;
};
