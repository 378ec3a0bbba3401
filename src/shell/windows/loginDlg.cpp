/*
 * Builds the fixed-size login window over a banner picture and admits an operator against the
 * session's database connection. The constructor places the widgets at fixed positions and wires
 * the picture buttons and the hidden push buttons to the same two actions. It then runs FormCreate
 * once, which sets up the banner, the skin and the update check. FormShow runs on every
 * non-spontaneous show: it reloads the login settings, opens the card device when configured and
 * clears the fields. Image1Click checks the name and password, hands the operator to the session
 * and emits admitted. Cancelling or closing ends the application.
 */
#include "shell/windows/loginDlg.h"

#include <QCloseEvent>
#include <QDir>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

#include "core/App.h"
#include "core/AppPaths.h"
#include "core/Db.h"
#include "core/GridLayouts.h"
#include "core/Pictures.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/storage/LoginStore.h"
#include "shell/AutoUpgrade.h"
#include "shell/Devices.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/SkinEngine.h"

Tfrmlogin* frmlogin = nullptr;

// Wraps a centred QLabel so that the widget can show either a picture or text, and emit clicked
// like a button.
ClickLabel::ClickLabel(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(label_);
    label_->setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setProperty("Tag", 9999);  // a picture: the skin leaves it alone
}

// If the file is missing or unreadable, the text becomes the caption; if a picture loads, the text
// becomes its tool tip.
void ClickLabel::setPicture(const QString& file, const QString& fallbackText) {
    const QPixmap p(file);
    if (p.isNull()) {
        label_->setText(fallbackText);
    } else {
        label_->setPixmap(p);
        label_->setToolTip(fallbackText);
    }
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    // As with a button, a click counts only when the left button is released inside the widget, so
    // dragging off cancels it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

Tfrmlogin::Tfrmlogin(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmlogin"));
    setWindowTitle(QStringLiteral("登录"));
    // Only a title is asked for, without the usual title-bar buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(464, 328);

    banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Image3"));
    banner->setGeometry(0, 0, 464, 328);
    banner->setScaledContents(true);

    userName = new QComboBox(banner);
    userName->setObjectName(QStringLiteral("ComboBox1"));
    userName->setEditable(true);
    userName->setInsertPolicy(QComboBox::NoInsert);  // the list stays empty: names are typed
    userName->setGeometry(196, 168, 170, 26);

    userNameLabel = ui::named<QLabel>(banner, "UserNameLabel", QStringLiteral("用户名："));
    userNameLabel->setGeometry(110, 168, 80, 26);
    userNameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    passwordLabel = ui::named<QLabel>(banner, "PasswordLabel", QStringLiteral("密码："));
    passwordLabel->setGeometry(110, 208, 80, 26);
    passwordLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    password = new QLineEdit(banner);
    password->setObjectName(QStringLiteral("Edit1"));
    password->setEchoMode(QLineEdit::Password);
    password->setGeometry(196, 208, 170, 26);

    loginPicture = new ClickLabel(banner);
    loginPicture->setObjectName(QStringLiteral("Image1"));
    loginPicture->setGeometry(140, 256, 88, 32);
    cancelPicture = new ClickLabel(banner);
    cancelPicture->setObjectName(QStringLiteral("Image4"));
    cancelPicture->setGeometry(248, 256, 88, 32);
    loginPicture->setPicture(pictures::path(pictures::loginButton()), QStringLiteral("登录"));
    cancelPicture->setPicture(pictures::path(pictures::cancelButton()), QStringLiteral("取消"));

    // The buttons carry the same actions but stay hidden: Enter and Esc trigger nothing.
    loginButton = new QPushButton(QStringLiteral("登录(&E)"), this);
    loginButton->setObjectName(QStringLiteral("BitBtn1"));
    loginButton->hide();
    cancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    cancelButton->hide();

    connect(loginPicture, &ClickLabel::clicked, this, [this] { Image1Click(); });
    connect(loginButton, &QPushButton::clicked, this, [this] { Image1Click(); });
    connect(cancelPicture, &ClickLabel::clicked, this, [this] { Image4Click(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { Image4Click(); });

    // Centred on the primary screen's available area; with no screen the window keeps the position
    // Qt gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    se = &app::skin();
    se->setObjectName(QStringLiteral("se"));
    upgrader = new AutoUpgrader(this);
    upgrader->setObjectName(QStringLiteral("auAutoUpgrader1"));

    // FormCreate uses every widget above, the skin engine and the upgrader, so it runs last.
    FormCreate();
}

void Tfrmlogin::FormCreate() {
    devices::LoadIdCardApi();

    const int tc = app::settings()->Tc;
    const QString bannerFile = pictures::path(pictures::loginBanner(tc));
    const QPixmap picture(bannerFile);
    // The captions of the two boxes are part of the banner: without it the window names them.
    userNameLabel->setVisible(picture.isNull());
    passwordLabel->setVisible(picture.isNull());
    if (!picture.isNull()) banner->setPixmap(picture);
    else msg::error(QStringLiteral("无法打开登录界面图片【%1】！").arg(QDir::toNativeSeparators(bannerFile)), this);

    const QString skin = app::settings().iniText(QStringLiteral("skin"), QStringLiteral("s"), QStringLiteral("无"));
    const QString path = SkinEngine::skinPath(skin);
    se->setSkinFile(path);
    // The skin stays off when skinPath finds no file, and also whenever Tc is 1, whatever the
    // setting says.
    se->setActive(!path.isEmpty() && tc != 1);
    se->addForm(this);

    upgrader->CheckUpdate();
}

void Tfrmlogin::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous shows, such as restoring from minimised, leave the fields as they are.
    if (!e->spontaneous()) FormShow();
}

void Tfrmlogin::FormShow() {
    Settings& settings = app::settings();
    // Login values are read through the connection when there is one, otherwise with a null
    // connection.
    settings.readLoginValues(app::session().hasConnection() ? &app::session().connection() : nullptr);

    if (settings->IsOpenCard) {
        const int r = devices::HCE300_Open(settings->ComPost);
        // Without the library there is no card reader/writer, and nothing to report.
        if (devices::cardReader()->isLoaded() && r != 0)
            msg::error(QStringLiteral("读卡机初始化失败！请在系统设置里进行设置！"), this);
    }

    // Every show starts empty: a previous name or password is never left in the boxes.
    userName->clear();
    userName->setEditText(QString());
    password->clear();
    password->setReadOnly(false);
    userName->setFocus();
}

bool Tfrmlogin::Image1Click() {
    const QString name = userName->currentText();
    // Without a connection no check is run. An empty name still gets the EmptyName message; any
    // other name gets NoDatabase.
    const loginstore::LoginResult r = app::session().hasConnection() ? loginstore::checkLogin(app::session().connection(), name, password->text())
                             : loginstore::LoginResult{name.isEmpty() ? loginstore::LoginResult::EmptyName : loginstore::LoginResult::NoDatabase, {}};
    if (r.outcome != loginstore::LoginResult::Accepted) {
        msg::warn(r.message(), this);
        // Focus returns to the name box only for an empty name; other refusals leave focus where
        // it was.
        if (r.outcome == loginstore::LoginResult::EmptyName) userName->setFocus();
        return false;
    }
    // The session is logged in before the window hides and admitted is emitted, so a listener
    // already sees the operator.
    app::session().logIn(name, r.rights);
    hide();
    emit admitted();
    return true;
}

void Tfrmlogin::Image4Click() {
    // Ends the run at once, without closing the windows one by one.
    QCoreApplication::exit(0);
}

// Called from closeEvent before the application is told to exit.
void Tfrmlogin::FormClose() { gridlayouts::moveWorkingFilesBack(); }

void Tfrmlogin::closeEvent(QCloseEvent* e) {
    FormClose();
    e->accept();
    // Accepting and then exiting ends the run even while other top-level windows are still open.
    QCoreApplication::exit(0);
}
