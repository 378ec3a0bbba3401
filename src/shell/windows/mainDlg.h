#pragma once
// The main window: menus, the top buttons, the picture buttons with the function keys F1 to
// F12, the background picture, the operator's status line. Its entries open the windows the
// subsystems registered for them (shell/Entries.h); it knows none of those windows itself.
// Closing it goes through the exit dialog.

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>

#include "core/Session.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

// One entry of the main menu (or an action without a menu, such as 今日数据).
struct MainEntry {
    QString menu;      // objectName of the menu; empty for an action outside the menu bar
    QString submenu;   // caption of the submenu, or empty
    QString name;      // objectName of the QAction
    QString caption;
    QString right;     // right flag of 管理员 the entry needs; empty = every operator
};

class Tfrmmain : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrmmain(QWidget* parent = nullptr);

    // The screen position of the top-left corner of the background picture.
    QPoint backgroundCorner() const;

    // Copy of the data module's date delimiter, taken at every showing.
    QString DateQuote;

    // The menu entries of the main window, their menus and right flags.
    static const QVector<MainEntry>& entries();
    // The column each group-statistics entry passes to its window's bt routine.
    static const QHash<QString, QString>& groupStatistics();
    QAction* entry(const QString& name) const { return actions_.value(name); }
    // True when the entry opens something: the main window's own entries and those a
    // subsystem registered; the others tell the librarian so when clicked.
    bool isConnected(const QString& name) const;
    QMenu* menu(const QString& name) const { return menus_.value(name); }
    QList<QToolButton*> topButtons() const { return topButtons_; }
    QList<QToolButton*> pictureButtons() const { return pictureButtons_; }

    // Done by the login before the window shows: Tc = 1 hides 【帮助】, 【选择皮肤】 and
    // the status line; the caption becomes the library name; entries of rights the operator
    // lacks are disabled.
    void prepareForOperator(int tc, const QString& libraryName, const Rights& rights);
    void applyRights(const Rights& rights);

    void FormShow();
    // Asks the exit dialog; true when the window may close.
    bool FormCloseQuery();

    // 更改背景图片 with the picture file already chosen; false when it could not be used.
    bool changeBackground(const QString& file);
    // Chooses the background picture; tests replace it. Returns an empty name when cancelled.
    std::function<QString()> pictureChooser;
    // Chooses the backup file name (without extension); tests replace it.
    std::function<QString(const QString& folder, const QString& proposed, const QString& filter)> backupChooser;

    void backupFromMenu();
    void restoreFromMenu();
    void selectSkin(const QString& file);  // "无" = no skin

    // After the login: the window takes the whole screen and the focus.
    void showForOperator();

signals:
    // The librarian left the program through the exit dialog.
    void exited();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QFrame* topPanel = nullptr;  // Panel1
    QLabel* topBanner = nullptr;  // Image2
    QFrame* sidePanel = nullptr;  // Panel2
    QLabel* sidePicture = nullptr;  // Image3
    QFrame* backgroundPanel = nullptr;  // Panel5
    QLabel* background = nullptr;  // Image1
    QFrame* statusPanel = nullptr;  // Panel4
    QLabel* operatorLabel = nullptr;  // Label1
    QMenu* rankingMenu = nullptr;  // PopupMenu1

    void buildMenus();
    void buildPanels();
    void connectEntries();
    void on(const QString& name, std::function<void()> f);
    void startTool(const QString& key, const QStringList& candidates, const QString& what);
    void loadBackground();

    QHash<QString, QAction*> actions_;
    QSet<QString> connected_;
    QHash<QString, QMenu*> menus_;
    QList<QToolButton*> topButtons_;
    QList<QToolButton*> pictureButtons_;
};

extern Tfrmmain* frmmain;
