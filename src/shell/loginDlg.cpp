/*
 * The login window: a background picture, with name and password fields and two picture labels
 * that act as login and cancel buttons. The constructor runs FormCreate once, which loads the ID
 * card API, the banner and skin, and checks for updates. Each show the program triggers runs
 * FormShow, which reads ini values into globals, opens the card reader if configured, reloads
 * settings with readLoginSettings and clears the inputs. Image1Click checks the credentials
 * against dm's connection and hands over to frmmain. Cancel and close end the run.
 */
#include "shell/loginDlg.h"

#include <QCloseEvent>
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

#include "shell/AppPaths.h"
#include "shell/AutoUpgrade.h"
#include "shell/DataSet.h"
#include "shell/Db.h"
#include "shell/Devices.h"
#include "shell/GridLayouts.h"
#include "shell/Messages.h"
#include "shell/SkinEngine.h"
#include "shell/TitleColumns.h"
#include "shell/dmdal.h"
#include "shell/mainDlg.h"

Tfrmlogin* frmlogin = nullptr;
// The default kind columns. FormShow overwrites this with the database setting on each show.
QString KindColumns = QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN");
int ComPost = 0;
bool IsOpenCard = false;

ClickLabel::ClickLabel(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(label_);
    label_->setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setProperty("Tag", 9999);  // a picture: the skin leaves it alone
}

// If the picture fails to load, the label shows the text instead. Otherwise the text becomes a
// tooltip.
void ClickLabel::setPicture(const QString& file, const QString& fallbackText) {
    const QPixmap p(file);
    if (p.isNull()) {
        label_->setText(fallbackText);
    } else {
        label_->setPixmap(p);
        label_->setToolTip(fallbackText);
    }
}

// Emits only for a left button released inside the label, so dragging off before release cancels
// the click, as with a button.
void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

// Each table is read in its own try block. A failure in 系统信息 still lets 参数设置 be read, and a
// failure partway through 参数设置 keeps the fields read before it. A closed connection returns all
// defaults.
LoginSettings readLoginSettings(const Connection& c) {
    LoginSettings s;
    if (!c.isOpen()) return s;
    // The first row of a single-row table; a column an older database lacks reads as NULL.
    DataSet row(&c);
    auto value = [&row](const QString& col) { return row.hasField(col) ? row.value(col) : QVariant(); };
    // Takes the trimmed text as an integer, otherwise the default. For example, " 30 " gives 30,
    // while NULL, "" or "abc" give def.
    auto number = [](const QVariant& v, int def) {
        bool ok = false;
        const int n = asText(v).trimmed().toInt(&ok);
        return ok ? n : def;
    };
    try {
        row.open(QStringLiteral("select * from [系统信息]"));
        s.libraryName = asText(value(QStringLiteral("图书馆名称")));
    } catch (const DbError&) {
    }
    try {
        row.open(QStringLiteral("select * from [参数设置]"));
        const QVariant overdue = value(QStringLiteral("显示超期"));
        // Only NULL keeps the default; any non-NULL value, even an empty one, replaces it.
        if (!overdue.isNull()) s.showOverdue = asText(overdue);
        s.oneToOne = number(value(QStringLiteral("一对一")), s.oneToOne);
        s.validPeriod = number(value(QStringLiteral("有效期")), s.validPeriod);
        // Only columns of the fixed list: the text stands in GROUP BY lists.
        const QString kinds = kindcolumns::normalize(asText(value(QStringLiteral("种类条件"))));
        // If normalize leaves nothing, the default list is kept.
        if (!kinds.isEmpty()) s.kindColumns = kinds;
        s.returnMode = number(value(QStringLiteral("还书")), s.returnMode);
    } catch (const DbError&) {
    }
    return s;
}

Tfrmlogin::Tfrmlogin(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmlogin"));
    setWindowTitle(QStringLiteral("登录"));
    // Asks for a title bar without a close button; the picture labels are the way out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(464, 328);

    // Image3 covers the whole window. The inputs and picture labels are its children, placed at
    // fixed coordinates on the picture.
    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(0, 0, 464, 328);
    Image3->setScaledContents(true);

    ComboBox1 = new QComboBox(Image3);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);  // the list stays empty: names are typed
    ComboBox1->setGeometry(196, 168, 170, 26);

    Edit1 = new QLineEdit(Image3);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setGeometry(196, 208, 170, 26);

    Image1 = new ClickLabel(Image3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(140, 256, 88, 32);
    Image4 = new ClickLabel(Image3);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setGeometry(248, 256, 88, 32);
    Image1->setPicture(paths::file(QStringLiteral("photo/login.png")), QStringLiteral("登录"));
    Image4->setPicture(paths::file(QStringLiteral("photo/cancel.png")), QStringLiteral("取消"));

    // The buttons carry the same actions but stay hidden: Enter and Esc trigger nothing.
    BitBtn1 = new QPushButton(QStringLiteral("登录(&E)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->hide();
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->hide();

    connect(Image1, &ClickLabel::clicked, this, [this] { Image1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Image1Click(); });
    connect(Image4, &ClickLabel::clicked, this, [this] { Image4Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Image4Click(); });

    // Centres the window on the primary screen's available area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    se = new SkinEngine(this);
    se->setObjectName(QStringLiteral("se"));
    auAutoUpgrader1 = new AutoUpgrader(this);
    auAutoUpgrader1->setObjectName(QStringLiteral("auAutoUpgrader1"));

    // Runs after se and auAutoUpgrader1 exist, since FormCreate uses both.
    FormCreate();
}

// Returns an empty path for an empty name, for "无" or for an unsafe file name. An empty path turns
// the skin off in FormCreate.
QString Tfrmlogin::skinPath(const QString& name) {
    if (name.isEmpty() || name == QStringLiteral("无") || !paths::isSafeFileName(name)) return {};
    return paths::file(QStringLiteral("skin/") + name);
}

void Tfrmlogin::FormCreate() {
    devices::LoadIdCardApi();

    // Without dm, Tc counts as 1. Tc 1 picks the other banner and keeps the skin off.
    const int tc = dm ? dm->Tc : 1;
    const QPixmap banner(paths::file(tc == 1 ? QStringLiteral("photo/tsgtopoem.jpg") : QStringLiteral("photo/tsgtop.jpg")));
    if (!banner.isNull()) Image3->setPixmap(banner);

    const QString skin = dm ? dm->iniText(QStringLiteral("skin"), QStringLiteral("s"), QStringLiteral("无"))
                            : QStringLiteral("无");
    const QString path = skinPath(skin);
    se->setSkinFile(path);
    // The form is registered with the skin engine even when the skin is inactive.
    se->setActive(!path.isEmpty() && tc != 1);
    se->addForm(this);

    auAutoUpgrader1->CheckUpdate();
}

void Tfrmlogin::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Shows reported by the window system, such as restoring from minimized, skip FormShow, so
    // typed input is not cleared.
    if (!e->spontaneous()) FormShow();
}

void Tfrmlogin::FormShow() {
    PicturePath = dm ? dm->iniText(QStringLiteral("picturepath"), QStringLiteral("pathstr")) : QString();
    ComPost = dm ? dm->iniInt(QStringLiteral("SetCard"), QStringLiteral("ComPost"), 0) : 0;
    const QString open = dm ? dm->iniText(QStringLiteral("OpenCard"), QStringLiteral("IsOpenCard")).trimmed() : QString();
    // "true" in any case, or any non-zero integer, turns the reader on. For example, "1" gives
    // true, and "0" or "" gives false.
    IsOpenCard = open.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
                 (open.toInt() != 0);

    if (IsOpenCard) {
        // A non-zero result counts as failure, but only when the reader library is loaded.
        const int r = devices::HCE300_Open(ComPost);
        // Without the library there is no card reader/writer, and nothing to report.
        if (devices::cardReader()->isLoaded() && r != 0)
            msg::error(QStringLiteral("读卡机初始化失败！请在系统设置里进行设置！"), this);
    }

    // The settings are copied into the globals on every show, so database changes take effect at
    // the next login.
    const LoginSettings s = dm ? readLoginSettings(dm->ADOConnection1) : LoginSettings();
    LibraryName = s.libraryName;
    ShowOverdue = s.showOverdue;
    OneToOne = s.oneToOne;
    ValidPeriod = s.validPeriod;
    KindColumns = s.kindColumns;
    ReturnMode = s.returnMode;

    // The name list stays empty. Name and password are cleared, and the password is made editable.
    ComboBox1->clear();
    ComboBox1->setEditText(QString());
    Edit1->clear();
    Edit1->setReadOnly(false);
    ComboBox1->setFocus();
}

bool Tfrmlogin::Image1Click() {
    const QString name = ComboBox1->currentText();
    // Without dm, no check is possible: an empty name reports EmptyName, any other name
    // NoDatabase.
    const LoginResult r = dm ? checkLogin(dm->ADOConnection1, name, Edit1->text())
                             : LoginResult{name.isEmpty() ? LoginResult::EmptyName : LoginResult::NoDatabase, {}};
    if (r.outcome != LoginResult::Accepted) {
        msg::warn(r.message(), this);
        // Focus returns to the name box only for an empty name. For other failures the inputs stay
        // as typed.
        if (r.outcome == LoginResult::EmptyName) ComboBox1->setFocus();
        return false;
    }
    OperatorName = name;
    OperatorRights = r.rights;
    hide();
    if (frmmain) {
        // The main window is set up for the operator's rights before it is shown.
        frmmain->prepareForOperator(dm ? dm->Tc : 1, LibraryName, OperatorRights);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            frmmain->setGeometry(screen->availableGeometry());
        frmmain->showMaximized();
        // The main window is sized to the available screen area, then maximized and activated.
        frmmain->activateWindow();  // the function keys work at once
    }
    return true;
}

void Tfrmlogin::Image4Click() {
    // Ends the run at once, without closing the windows one by one.
    QCoreApplication::exit(0);
}

// Moves the grid layout working files back when the login window closes.
void Tfrmlogin::FormClose() { gridlayouts::moveWorkingFilesBack(); }

void Tfrmlogin::closeEvent(QCloseEvent* e) {
    FormClose();
    e->accept();
    // Closing the login window also ends the event loop with code 0, after FormClose.
    QCoreApplication::exit(0);
}
