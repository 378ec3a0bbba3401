#pragma once
// The login window: the first window of the run and the application's main window (closing
// it ends the program). It admits the operator, caches the settings every window reads,
// owns the skin engine, loads the identity-card library and opens the card reader/writer.

#include <QString>
#include <QWidget>

#include "shell/OperatorLogin.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SkinEngine;
class AutoUpgrader;
class Connection;

// A picture that acts as a button.
class ClickLabel : public QWidget {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);
    void setPicture(const QString& file, const QString& fallbackText);
    void click() { emit clicked(); }
signals:
    void clicked();

protected:
    void mouseReleaseEvent(class QMouseEvent* e) override;

private:
    QLabel* label_;
};

// The settings read when the login window shows.
struct LoginSettings {
    QString libraryName;
    QString showOverdue = QStringLiteral("否");
    int oneToOne = 1;
    int validPeriod = 0;
    int returnMode = 1;
    QString kindColumns = QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN");
};
// Reads 系统信息 and 参数设置 (first rows). Missing rows, columns or values keep the defaults
// above, so the operator can always log in.
LoginSettings readLoginSettings(const Connection& c);

class Tfrmlogin : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmlogin(QWidget* parent = nullptr);  // runs FormCreate

    // Cached values of the run.
    QString OperatorName;
    QString LibraryName;
    QString PicturePath;
    QString ShowOverdue = QStringLiteral("否");
    int OneToOne = 1;
    int ValidPeriod = 0;
    int ReturnMode = 1;
    // The right flags of the logged-in operator.
    Rights OperatorRights;

    SkinEngine* se = nullptr;
    AutoUpgrader* auAutoUpgrader1 = nullptr;

    QLabel* Image3 = nullptr;       // banner
    QComboBox* ComboBox1 = nullptr; // user name
    QLineEdit* Edit1 = nullptr;     // password
    ClickLabel* Image1 = nullptr;   // 登录
    ClickLabel* Image4 = nullptr;   // 取消
    QPushButton* BitBtn1 = nullptr; // hidden
    QPushButton* BitBtn2 = nullptr; // hidden

    void FormCreate();
    void FormShow();
    // The 登录 action: true when the operator was admitted.
    bool Image1Click();
    // The 取消 action: ends the program at once.
    void Image4Click();
    // End of the run: moves the grid layout files back.
    void FormClose();

    // The skin file of the [skin] s setting ("无" = none), as a path; empty for none.
    static QString skinPath(const QString& name);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

extern Tfrmlogin* frmlogin;

// Values of the login unit read by other windows.
extern QString KindColumns;   // 参数设置.种类条件
extern int ComPost;           // [SetCard] ComPost
extern bool IsOpenCard;       // [OpenCard] IsOpenCard
