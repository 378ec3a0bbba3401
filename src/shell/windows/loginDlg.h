#pragma once
// The login window: the first window of the run and the application's main window (closing
// it ends the program). It admits the operator, caches the settings every window reads,
// owns the skin engine, loads the identity-card library and opens the card reader/writer.

#include <QString>
#include <QWidget>


class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SkinEngine;
class AutoUpgrader;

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

class Tfrmlogin : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmlogin(QWidget* parent = nullptr);  // runs FormCreate

    // The run's skin engine (app::skin()).
    SkinEngine* se = nullptr;

    void FormCreate();
    void FormShow();
    // The 登录 action: true when the operator was admitted. The operator goes into
    // app::session(), the login hides and `admitted` is emitted (the main window shows).
    bool Image1Click();
    // The 取消 action: ends the program at once.
    void Image4Click();
    // End of the run: moves the grid layout files back.
    void FormClose();

signals:
    void admitted();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    AutoUpgrader* upgrader = nullptr;  // auAutoUpgrader1
    QLabel* banner = nullptr;  // Image3
    // The captions of the two boxes, shown only when the banner (which carries them) is missing.
    QLabel* userNameLabel = nullptr;
    QLabel* passwordLabel = nullptr;
    QComboBox* userName = nullptr;  // ComboBox1
    QLineEdit* password = nullptr;  // Edit1
    ClickLabel* loginPicture = nullptr;  // Image1: 登录
    ClickLabel* cancelPicture = nullptr;  // Image4: 取消
    QPushButton* loginButton = nullptr;  // BitBtn1: hidden
    QPushButton* cancelButton = nullptr;  // BitBtn2: hidden
};

extern Tfrmlogin* frmlogin;
