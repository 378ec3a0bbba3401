#pragma once
// A window that asks the librarian to wait for work that cannot be stopped and may take a
// while (the start's upgrade of the database and its upkeep of the derived data, the titles of
// the books counted anew when 系统参数设置 saves other title columns): its title, the work's
// text over the name of the step under way, and a running bar (the steps' lengths are not
// known). It shows once the work has run kDelayMs, so that a short one shows nothing; it closes
// neither by its title bar nor by Esc, and clicks and keys wait until the work has ended. It is
// painted from within step() when the work runs on the window's thread and calls it every so
// often, or by the caller's event loop while a worker runs the work (paintByEventLoop()).
//
//     WaitWindow wait(QStringLiteral("数据库升级"), QStringLiteral("正在升级数据库，请稍候……"));
//     wait.step(QStringLiteral("正在统计书籍"));   // a step begins
//     wait.step(QString());                        // and goes on

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLabel;
class QWidget;

class WaitWindow {
public:
    // `over`: the window it shows above (none: on its own). `objectName`: the window's.
    WaitWindow(const QString& title, const QString& text, QWidget* over = nullptr,
               const QString& objectName = QStringLiteral("frmWait"));
    ~WaitWindow();
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;

    // The work's title and text from now on (the start: its upgrade, then its upkeep).
    void setWork(const QString& title, const QString& text);
    // A new step's name, or an empty text while the step goes on: shows the window once the
    // work has run kDelayMs, and paints it (every 40 ms at most) holding clicks and keys back.
    void step(const QString& name);
    // The caller's event loop turns while a worker runs the work: the window shows kDelayMs
    // after this call and the loop paints it.
    void paintByEventLoop();
    bool isShown() const { return window_ != nullptr; }

    // How long the work runs before the window shows.
    static constexpr int kDelayMs = 300;

private:
    void show();
    QString label() const;

    QElapsedTimer clock_;
    qint64 lastPaint_ = 0;
    QString title_, text_, step_, objectName_;
    QWidget* over_;
    QTimer due_;
    QPointer<QDialog> window_;  // gone with `over` if that goes first
    QLabel* label_ = nullptr;
};
