/*
 * Runs the book entry window. The constructor builds the lookup group, field grid, mode panel and
 * button bar, then binds each field widget to a column of book_ through a FieldBinder. startNew or
 * startEdit opens book_ on a new row or on an existing 书籍资料 row and sets the title, which
 * isAddMode later reads to tell adding from editing. FormShow refills the dictionary lists, loads
 * the row into the widgets and shows the cover. An event filter gives Enter, the arrow keys,
 * clicks and focus their per-field rules. Saving checks the entry with booksave, then stores a
 * change, or one or more new rows by the chosen mode.
 */
#include "catalogue/windows/addbookDlg.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/BookLookups.h"
#include "catalogue/rules/BookNumbering.h"
#include "catalogue/rules/BookSave.h"
#include "catalogue/storage/BookEntryStore.h"
#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/ShowPicDlg.h"
#include "core/App.h"
#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "core/storage/DictionaryStore.h"
#include "shell/FieldBinder.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"

using booksave::Mode;

namespace {

// Messages used in more than one place: kNotYet when camera::openFor opens nothing, and kDuplicate
// when an edited row's number is already taken.
const QString kNotYet = QStringLiteral("该功能尚未提供！");
const QString kDuplicate = QStringLiteral("书籍编号已经存在！请重新输入！");

// A stored or chosen cover: JPEG or BMP, told apart by their first bytes; anything else is
// no picture of this window.
QImage decodeCover(const QByteArray& bytes) {
    // Only the leading bytes are checked, so a file called .jpg holding some other format yields a
    // null image, which every caller here treats as no picture.
    const char* format = nullptr;
    if (bytes.startsWith("\xFF\xD8\xFF")) format = "JPG";
    else if (bytes.startsWith("BM")) format = "BMP";
    QImage img;
    // When neither format matches, the image stays null rather than letting Qt guess a format.
    if (format) img.loadFromData(bytes, format);
    return img;
}

// The fields that show their focus in aqua.
const char* const kAqua[] = {"DBEdit8",  "DBEdit4",      "DBEdit9",      "DBEdit10",     "DBEdit5",      "DBEdit11",
                             "DBEdit12", "DBEdit13",     "DBEdit6",      "DBEdit7",      "DBEdit23",     "DBEdit22",
                             "DBEdit15", "DBEdit16",     "DBEdit17",     "DBEdit19",     "DBMemo1",      "DBComboBox1",
                             "DBComboBox5", "DBComboBox4", "DBComboBox2", "DBComboBox3", "Edit2", "Edit12"};
// The background shared by the three key fields: number, ISBN and title.
const QString kYellowSheet = QStringLiteral("background-color: rgb(251, 250, 198);");

// These tool buttons take no focus, so clicking one leaves the cursor in the field being typed.
QToolButton* pictureButton(const char* name, const QString& text, QStyle::StandardPixmap icon, QWidget* window) {
    auto* b = ui::named<QToolButton>(nullptr, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIcon(window->style()->standardIcon(icon));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A count field: digits only, with small up and down buttons beside it.
QWidget* countField(QLineEdit* edit, const QString& initial) {
    // The validator allows up to four digits, the same 0 to 9999 range the arrow buttons keep; it
    // also accepts an empty box.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edit));
    edit->setText(initial);
    edit->setFixedWidth(44);
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    for (const bool up : {true, false}) {
        auto* b = new QToolButton;
        b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QToolButton::clicked, edit, [edit, up] {
            // Empty text reads as 0, so Up on an empty box gives 1. Down at 0 would give -1 and is
            // ignored, and so is Up at 9999.
            const int v = edit->text().toInt() + (up ? 1 : -1);
            if (v >= 0 && v <= 9999) edit->setText(QString::number(v));
        });
        arrows->addWidget(b);
    }
    row->addLayout(arrows);
    return box;
}

}  // namespace

// The two titles double as the mode flag: isAddMode compares the window title with addCaption.
QString TfrmAddBook::addCaption() { return QStringLiteral("添加新书籍资料"); }
QString TfrmAddBook::editCaption() { return QStringLiteral("修改书籍资料"); }

TfrmAddBook::TfrmAddBook(QWidget* parent)
    : FormDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmAddBook"));
    setWindowTitle(QStringLiteral("添加修改书籍资料"));
    book_ = new DataSet(this);

    buildLookupGroup();
    auto* fields = ui::named<QGroupBox>(nullptr, "GroupBox1");
    buildFields(fields);
    modePanel = ui::named<QFrame>(nullptr, "Panel3");
    modePanel->setFrameShape(QFrame::StyledPanel);
    buildModePanel(modePanel);
    auto* bar = ui::named<QFrame>(nullptr, "Panel1");
    bar->setFrameShape(QFrame::StyledPanel);
    buildButtonBar(bar);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->setSpacing(4);
    main->addWidget(lookupGroup);
    main->addWidget(fields, 1);
    main->addWidget(modePanel);
    main->addWidget(bar);

    // F2 anywhere in the window jumps to the ISBN lookup box.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    f2->setContext(Qt::WindowShortcut);
    connect(f2, &QShortcut::activated, this, [this] { isbnBox->setFocus(); });

    // The filter is installed only after every widget is built, so the widgets created above get
    // the Enter, arrow, focus-colour and click rules. The cover label joins them for its click.
    for (QWidget* w : findChildren<QWidget*>()) {
        // The editors inside a list or date box get their keys through the box.
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)) continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QPushButton*>(w) || w == cover)
            w->installEventFilter(this);
    }
    // The window is fixed at its layout's size hint, but never smaller than 774 by 543.
    setFixedSize(sizeHint().expandedTo(QSize(774, 543)));
    // Binding comes last because it refers to every field widget built above.
    bindFields();
}

TfrmAddBook::~TfrmAddBook() = default;

void TfrmAddBook::buildFields(QWidget* box) {
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    auto label = [](const QString& text) {
        auto* l = new QLabel(text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto edit = [](const char* name) { return ui::named<QLineEdit>(nullptr, name); };
    auto combo = [](const char* name) {
        auto* c = ui::named<QComboBox>(nullptr, name);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    auto withButton = [this](QWidget* field, QToolButton* b) {
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(field, 1);
        l->addWidget(b);
        (void)this;
        return w;
    };
    auto smallButton = [this](const char* name, const QString& tip) {
        auto* b = ui::named<QToolButton>(nullptr, name, QStringLiteral("…"));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        (void)this;
        return b;
    };

    numberEdit = edit("DBEdit1");
    isbnEdit = edit("DBEdit3");
    isbnEdit->setToolTip(QStringLiteral("敲回车键，检查相同ISBN！"));
    titleEdit = edit("DBEdit2");
    titleEdit->setToolTip(QStringLiteral("敲回车键，进行书名查重！"));
    for (QLineEdit* e : {numberEdit, isbnEdit, titleEdit}) {
        e->setStyleSheet(kYellowSheet);
        e->setProperty("Tag", 9999);
    }
    copyByIsbn = ui::named<QCheckBox>(nullptr, "CheckBox3", QStringLiteral("存在相同的ISBN，调出对应书籍资料"));
    copyByIsbn->setChecked(true);
    checkTitle = ui::named<QCheckBox>(nullptr, "CheckBox1", QStringLiteral("书名查重"));
    checkTitle->setChecked(true);
    volumeEdit = edit("DBEdit19");
    publisherEdit = edit("DBEdit8");
    authorEdit = edit("DBEdit4");
    placeEdit = edit("DBEdit9");
    priceEdit = edit("DBEdit5");
    pagesEdit = edit("DBEdit11");
    dateEdit = edit("DBEdit10");
    formatList = combo("DBComboBox4");
    languageList = combo("DBComboBox2");
    materialEdit = edit("DBEdit15");
    editionEdit = edit("DBEdit16");
    layoutList = combo("DBComboBox3");
    seriesEdit = edit("DBEdit17");
    totalEdit = edit("DBEdit12");
    shelfEdit = edit("DBEdit13");
    batchList = combo("DBComboBox1");
    classEdit = edit("DBEdit6");
    classNameEdit = edit("DBEdit7");
    sshEdit = edit("DBEdit23");
    callNumberEdit = edit("DBEdit22");
    locationList = combo("DBComboBox5");
    holdingList = combo("DBComboBox6");
    abstractMemo = ui::named<QPlainTextEdit>(nullptr, "DBMemo2");
    notesMemo = ui::named<QPlainTextEdit>(nullptr, "DBMemo1");
    for (QPlainTextEdit* m : {abstractMemo, notesMemo}) {
        m->setTabChangesFocus(true);
        m->setFixedHeight(42);
    }
    stateList = ui::named<QComboBox>(nullptr, "DBComboBox7");
    // The 在馆状态 choices are fixed. This list is not made editable here, and FormShow does not
    // refill it from a dictionary.
    stateList->addItems({QStringLiteral("在馆"), QStringLiteral("不可借"), QStringLiteral("借出")});
    intakeDate = ui::named<QDateEdit>(nullptr, "DBDateTimeEditEh1");
    intakeDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    intakeDate->setCalendarPopup(true);
    // 拼音 and 图片 are bound but hidden: titleChanged fills 拼音, and the picture buttons fill 图片.
    pinyinEdit = ui::named<QLineEdit>(box, "DBEdit14");
    pinyinEdit->setVisible(false);
    pictureEdit = ui::named<QLineEdit>(box, "DBEdit18");
    pictureEdit->setVisible(false);

    auto* autoNumber = pictureButton("SpeedButton3", QStringLiteral("自动编号"), QStyle::SP_BrowserReload, this);
    connect(autoNumber, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton3Click);
    auto* pickPublisher = smallButton("SpeedButton4", QStringLiteral("选择出版社"));
    connect(pickPublisher, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton4Click);
    auto* pickClass = smallButton("SpeedButton1", QStringLiteral("选择分类"));
    connect(pickClass, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton1Click);
    auto* sshHint = new QLabel(QStringLiteral("回车修改"));
    sshHint->setStyleSheet(QStringLiteral("color: #C00000;"));
    auto* sshBox = new QWidget;
    auto* sshRow = new QHBoxLayout(sshBox);
    sshRow->setContentsMargins(0, 0, 0, 0);
    sshRow->addWidget(sshEdit, 1);
    sshRow->addWidget(sshHint);

    // Three columns of caption and field; the cover and its buttons at the right.
    int r = 0;
    grid->addWidget(label(QStringLiteral("书籍编号：")), r, 0);
    grid->addWidget(withButton(numberEdit, autoNumber), r, 1);
    grid->addWidget(label(QStringLiteral("标准ISBN：")), r, 2);
    grid->addWidget(isbnEdit, r, 3);
    grid->addWidget(copyByIsbn, r, 4, 1, 2);
    ++r;
    grid->addWidget(label(QStringLiteral("书籍名称：")), r, 0);
    grid->addWidget(titleEdit, r, 1, 1, 3);
    grid->addWidget(checkTitle, r, 4, 1, 2);
    // Each inner list is one grid row of caption and field pairs. Pair i goes to columns 2i and
    // 2i+1, so a row's third pair lands in columns 4 and 5.
    const QList<QList<QPair<QString, QWidget*>>> rows = {
        {{QStringLiteral("分卷册号："), volumeEdit}, {QStringLiteral("出版社名："), withButton(publisherEdit, pickPublisher)}, {QStringLiteral("作者信息："), authorEdit}},
        {{QStringLiteral("出版地点："), placeEdit}, {QStringLiteral("书籍价格："), priceEdit}, {QStringLiteral("书籍页码："), pagesEdit}},
        {{QStringLiteral("出版日期："), dateEdit}, {QStringLiteral("书籍开本："), formatList}, {QStringLiteral("所属语种："), languageList}},
        {{QStringLiteral("配送物品："), materialEdit}, {QStringLiteral("书籍版次："), editionEdit}, {QStringLiteral("印刷版面："), layoutList}},
        {{QStringLiteral("所属丛书："), seriesEdit}, {QStringLiteral("藏书总量："), totalEdit}, {QStringLiteral("馆内剩余："), shelfEdit}},
        {{QStringLiteral("录入批次："), batchList}, {QStringLiteral("分 类 号："), withButton(classEdit, pickClass)}, {QStringLiteral("分类名称："), classNameEdit}},
        {{QStringLiteral("种 次 号："), sshBox}, {QStringLiteral("索 书 号："), callNumberEdit}, {QStringLiteral("存放位置："), locationList}},
        {{QStringLiteral("馆 藏 地："), holdingList}, {QStringLiteral("在馆状态："), stateList}, {QStringLiteral("入库时间："), intakeDate}},
    };
    for (const auto& cells : rows) {
        ++r;
        for (int i = 0; i < cells.size(); ++i) {
            grid->addWidget(label(cells[i].first), r, 2 * i);
            grid->addWidget(cells[i].second, r, 2 * i + 1);
        }
    }
    ++r;
    grid->addWidget(label(QStringLiteral("内容简介：")), r, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(abstractMemo, r, 1, 1, 5);
    ++r;
    grid->addWidget(label(QStringLiteral("备注信息：")), r, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(notesMemo, r, 1, 1, 5);
    // Field columns 1, 3 and 5 share the extra width, while the caption columns keep their natural
    // size.
    for (int c : {1, 3, 5}) grid->setColumnStretch(c, 1);

    // The cover with its buttons.
    auto* pictureBox = new QWidget;
    auto* pictureColumn = new QVBoxLayout(pictureBox);
    pictureColumn->setContentsMargins(4, 0, 0, 0);
    pictureColumn->setSpacing(2);
    pictureColumn->addWidget(new QLabel(QStringLiteral("封面图片")));
    cover = ui::named<QLabel>(nullptr, "Image1");
    cover->setFixedSize(128, 164);
    cover->setFrameShape(QFrame::Box);
    cover->setScaledContents(true);
    cover->setCursor(Qt::PointingHandCursor);
    pictureColumn->addWidget(cover);
    auto* choose = pictureButton("SpeedButton2", QStringLiteral("选择图片"), QStyle::SP_DialogOpenButton, this);
    connect(choose, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton2Click);
    auto* drop = pictureButton("SpeedButton7", QStringLiteral("取消图片"), QStyle::SP_DialogDiscardButton, this);
    connect(drop, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton7Click);
    auto* camera = pictureButton("SpeedButton19", QStringLiteral("视频拍照"), QStyle::SP_ComputerIcon, this);
    connect(camera, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton19Click);
    auto* enlarge = pictureButton("SpeedButton14", QStringLiteral("放大图片"), QStyle::SP_FileDialogDetailedView, this);
    connect(enlarge, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton14Click);
    nextCover = pictureButton("SpeedButton9", QStringLiteral("换一幅图"), QStyle::SP_ArrowRight, this);
    connect(nextCover, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton9Click);
    coverAgain = pictureButton("SpeedButton12", QStringLiteral("重搜图片"), QStyle::SP_BrowserReload, this);
    connect(coverAgain, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton12Click);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    QToolButton* all[] = {choose, drop, camera, enlarge, nextCover, coverAgain};
    // The six buttons fill a two-column grid: button i goes to row i / 2 and column i % 2. For
    // example, nextCover (i = 4) sits at row 2, column 0.
    for (int i = 0; i < 6; ++i) {
        all[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(all[i], i / 2, i % 2);
    }
    pictureColumn->addLayout(buttons);
    pictureColumn->addStretch();
    // The picture column starts at row 0 of grid column 6 and spans r + 1 rows, which covers every
    // row built above.
    grid->addWidget(pictureBox, 0, 6, r + 1, 1);

    // For these lists a choice made with the mouse moves the focus on, just as Enter does through
    // enterPressed.
    for (QComboBox* c : {formatList, languageList, layoutList, batchList, locationList, holdingList})
        connect(c, &QComboBox::activated, this, [this, c] { comboChosen(c); });
}

void TfrmAddBook::buildModePanel(QWidget* panel) {
    copiesBox = ui::named<QCheckBox>(nullptr, "CheckBox4", QStringLiteral("书籍为复本："));
    copiesCount = ui::named<QLineEdit>(nullptr, "Edit1");
    copyBookBox = ui::named<QCheckBox>(nullptr, "CheckBox2", QStringLiteral("复制本书"));
    volumesBox = ui::named<QCheckBox>(nullptr, "CheckBox7", QStringLiteral("书籍为卷或集："));
    volumesCount = ui::named<QLineEdit>(nullptr, "Edit10");
    volumesUnit = ui::named<QLineEdit>(nullptr, "Edit11");
    volumesUnit->setText(QStringLiteral("卷"));
    volumesUnit->setFixedWidth(40);
    twoBox = ui::named<QCheckBox>(nullptr, "CheckBox6", QStringLiteral("书籍为上、下册录入"));
    threeBox = ui::named<QCheckBox>(nullptr, "CheckBox5", QStringLiteral("书籍为上、中、下册录入"));
    // modeBoxToggled makes the five boxes exclude each other and switches the 种次号 radio buttons.
    for (QCheckBox* b : {copiesBox, copyBookBox, volumesBox, twoBox, threeBox})
        connect(b, &QCheckBox::toggled, this, [this, b](bool on) { modeBoxToggled(b, on); });

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(copiesBox);
    row->addWidget(countField(copiesCount, QStringLiteral("2")));
    row->addSpacing(12);
    row->addWidget(copyBookBox);
    row->addSpacing(12);
    row->addWidget(volumesBox);
    row->addWidget(countField(volumesCount, QStringLiteral("2")));
    row->addWidget(volumesUnit);
    row->addSpacing(12);
    row->addWidget(twoBox);
    row->addSpacing(12);
    row->addWidget(threeBox);
    row->addStretch();
}

void TfrmAddBook::buildButtonBar(QWidget* bar) {
    sshIncrement = ui::named<QRadioButton>(nullptr, "RadioButton1", QStringLiteral("递增"));
    sshKeep = ui::named<QRadioButton>(nullptr, "RadioButton2", QStringLiteral("不变"));
    sshIncrement->setChecked(true);
    auto* rules = pictureButton("SpeedButton10", QStringLiteral("编号规则"), QStyle::SP_FileDialogListView, this);
    connect(rules, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton10Click);
    auto* existing = pictureButton("SpeedButton11", QStringLiteral("调用已有书籍"), QStyle::SP_FileDialogContentsView, this);
    connect(existing, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton11Click);
    referenceBar = pictureButton("SpeedButton13", QStringLiteral("澜瀚版"), QStyle::SP_DriveNetIcon, this);
    connect(referenceBar, &QToolButton::clicked, this, &TfrmAddBook::Button4Click);
    // This button stays hidden until FormShow finds the Lhb setting at 1.
    referenceBar->setVisible(false);
    // Save and cancel each have two buttons calling the same slots. Only saveButton and
    // cancelButton are in arrowTarget's key chain, and Enter presses whichever button has the
    // focus.
    auto* save = pictureButton("SpeedButton5", QStringLiteral("保存"), QStyle::SP_DialogSaveButton, this);
    connect(save, &QToolButton::clicked, this, &TfrmAddBook::BitBtn1Click);
    auto* cancel = pictureButton("SpeedButton6", QStringLiteral("取消"), QStyle::SP_DialogCancelButton, this);
    connect(cancel, &QToolButton::clicked, this, &TfrmAddBook::BitBtn2Click);
    saveButton = dlgkit::button("BitBtn1", QStringLiteral("保存信息(&S)"), this, &TfrmAddBook::BitBtn1Click);
    saveButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cancelButton = dlgkit::button("BitBtn2", QStringLiteral("取消退出(&C)"), this, &TfrmAddBook::BitBtn2Click);
    cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(new QLabel(QStringLiteral("种次号：")));
    row->addWidget(sshIncrement);
    row->addWidget(sshKeep);
    row->addSpacing(16);
    row->addWidget(rules);
    row->addWidget(existing);
    row->addWidget(referenceBar);
    row->addWidget(save);
    row->addWidget(cancel);
    row->addStretch();
    row->addWidget(saveButton);
    row->addWidget(cancelButton);
}

// ---- Dataset --------------------------------------------------------------------------

bool TfrmAddBook::showNew(const QString& caption) {
    // The window from windows::instance is put on a new row before it is shown, so a database
    // error leaves it unshown and returns false.
    TfrmAddBook* w = windows::instance<TfrmAddBook>();
    try {
        w->startNew();
    } catch (const DbError& e) {
        msg::error(e.message());
        return false;
    }
    // Saved is read once open returns. saveAdd sets it when rows were stored; FormShow and
    // saveEdit set it back to false.
    windows::open<TfrmAddBook>({}, [&caption](TfrmAddBook* f) { f->setWindowTitle(caption); });
    return w->Saved;
}

const Connection& TfrmAddBook::connection() const { return app::session().connection(); }

void TfrmAddBook::startNew() {
    // An edit left over from an earlier use is dropped before the data set is reopened.
    if (book_->isEditing()) book_->cancel();
    book_->setConnection(&connection());
    bookentrystore::openNew(*book_, Day::today());
    setWindowTitle(addCaption());
    recordOpened();
}

bool TfrmAddBook::startEdit(qint64 id) {
    if (book_->isEditing()) book_->cancel();
    book_->setConnection(&connection());
    book_->openRecord(QStringLiteral("书籍资料"), id);
    setWindowTitle(editCaption());
    // When no row has that id, the result is false and the row is not put into edit; the title
    // already reads edit.
    if (book_->isEmpty()) return false;
    book_->edit();
    recordOpened();
    return true;
}

void TfrmAddBook::recordOpened() {
    // A window already shown shows the record at once; otherwise its showing loads it.
    if (isVisible()) binder_->load();
}

void TfrmAddBook::bindFields() {
    binder_ = new FieldBinder(book_, this);
    const QList<QPair<QWidget*, const char*>> bound = {
        {numberEdit, "书籍编号"},   {isbnEdit, "标准ISBN"},     {titleEdit, "书籍名称"},   {volumeEdit, "当前本数"},
        {publisherEdit, "出版社名"}, {authorEdit, "作者信息"},   {placeEdit, "出版地点"},   {priceEdit, "书籍价格"},
        {pagesEdit, "书籍页码"},    {dateEdit, "出版日期"},     {formatList, "书籍开本"},  {languageList, "所属语种"},
        {materialEdit, "配送物品"}, {editionEdit, "书籍版次"},  {layoutList, "印刷版面"},  {seriesEdit, "所属丛书"},
        {totalEdit, "藏书总量"},    {shelfEdit, "馆内剩余"},    {batchList, "密级"},       {classEdit, "中图分类"},
        {classNameEdit, "分类名称"}, {sshEdit, "种次号"},       {callNumberEdit, "索书号"}, {locationList, "存放位置"},
        {holdingList, "馆藏地"},    {abstractMemo, "内容简介"}, {notesMemo, "备注信息"},   {stateList, "在馆状态"},
        {intakeDate, "入库时间"},   {pinyinEdit, "拼音"},       {pictureEdit, "图片"},
    };
    // Each widget shows and writes one column of book_. Note that 录入批次 (batchList) is bound to the
    // 密级 column.
    for (const auto& [w, field] : bound) binder_->bind(w, QString::fromUtf8(field));
    // The connection uses binder_ as its context, so the 拼音 update lives exactly as long as the
    // binder.
    connect(titleEdit, &QLineEdit::textChanged, binder_, [this](const QString& t) { titleChanged(t); });
}

bool TfrmAddBook::isAddMode() const { return windowTitle() == addCaption(); }

bool TfrmAddBook::editing() const { return book_->isEditing(); }

void TfrmAddBook::setField(const QString& field, const QVariant& v) {
    // With no open data set or no current row, the write is skipped. A value the database refuses
    // shows its message and leaves the field unchanged.
    if (!book_->isActive() || book_->recNo() < 0) return;
    try {
        book_->setValue(field, v);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

QString TfrmAddBook::fieldText(const QString& field) const {
    // An unknown field, a closed data set or no current row each give empty text.
    if (!book_->isActive() || book_->recNo() < 0 || !book_->hasField(field)) return {};
    return book_->text(field);
}

void TfrmAddBook::titleChanged(const QString& title) {
    // 拼音 follows every change of the title, typed or filled in.
    if (!editing()) return;
    // 拼音 is written only when it differs, so loading a row whose 拼音 already matches its title
    // changes nothing.
    const QString pinyin = PinyinInitials(title);
    if (book_->text(QStringLiteral("拼音")) != pinyin) setField(QStringLiteral("拼音"), pinyin);
}

// ---- Showing and closing --------------------------------------------------------------

void TfrmAddBook::FormShow() {
    const SettingValues& s = app::settings().values();
    CoverCount = 0;
    CoverIndex = 0;
    showLookupGroup();
    referenceButton->setVisible(s.Lhb == 1);
    referenceBar->setVisible(s.Lhb == 1);
    coverSearch->setVisible(s.Hh == 1);
    coverAgain->setVisible(s.Hh == 1);
    nextCover->setVisible(s.Hh == 1 && s.Ss != 0 && s.Ss != 1);

    const QList<QPair<QComboBox*, const char*>> lists = {
        {batchList, "密级"},        {locationList, "存放位置"}, {formatList, "书籍开本"},
        {languageList, "所属语种"}, {layoutList, "印刷版面"},   {holdingList, "馆藏地"},
    };
    for (const auto& [combo, dictionary] : lists) {
        // Refilling a list must not reach the row: the row's text is shown again below.
        const QSignalBlocker quiet(combo);
        try {
            const QStringList values = dictionarystore::values(connection(), QString::fromUtf8(dictionary));
            combo->clear();
            combo->addItems(values);
        } catch (const DbError& e) {
            msg::error(e.message(), this);
            // After a database error, the lists not yet reached keep their old items, and those
            // already refilled keep their new ones.
            break;
        }
    }
    modePanel->setVisible(isAddMode());
    // With OneToOne at 1, 藏书总量 and 馆内剩余 are read-only; any other value lets the librarian type
    // them.
    const bool counted = s.OneToOne != 1;
    totalEdit->setReadOnly(!counted);
    shelfEdit->setReadOnly(!counted);
    // 复制本书 is unchecked on each showing; FormShow leaves the other mode boxes as they were.
    copyBookBox->setChecked(false);
    // The row is loaded only after the lists are refilled, so each list ends up showing the row's
    // own text.
    binder_->load();

    // A new row gets an empty cover and, when the Auto setting is 1, a number from
    // booknumbering::getNum. A stored row shows its saved cover.
    if (book_->state() == DataSet::State::Insert) {
        clearCover();
        if (s.Auto == 1) {
            try {
                setField(QStringLiteral("书籍编号"), booknumbering::getNum(connection()));
            } catch (const DbError& e) {
                msg::error(e.message(), this);
            }
        }
    } else {
        showStoredCover();
    }
    marcMemo->clear();
    scratchMemo->clear();
    marcMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    scratchMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Handlers found in the registry are told the window is shown; done tells them it is closing.
    if (booklookup::Handlers* h = registry::get<booklookup::Handlers>()) h->shown(*this);
    Saved = false;
    isbnBox->clear();
    titleBox->clear();
    isbnBox->setFocus();
}

void TfrmAddBook::done(int r) {
    // Accept and reject both pass through here. The camera window for this one is closed, the
    // handlers are told, and an unsaved edit of book_ is dropped.
    camera::closeFor(this);
    if (booklookup::Handlers* h = registry::get<booklookup::Handlers>()) h->closing(*this);
    if (book_->isEditing()) book_->cancel();
    FormDialog::done(r);
}

void TfrmAddBook::BitBtn2Click() { reject(); }

// ---- Keys -----------------------------------------------------------------------------

bool TfrmAddBook::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return FormDialog::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // Keys held with Alt or Ctrl pass through untouched, so the &S and &C shortcuts keep
        // working.
        if (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) break;
        // While a list's popup is open, the list's own keys choose the item.
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->view() && c->view()->isVisible()) break;
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter) {
            // In a memo, Enter stays an ordinary key.
            if (qobject_cast<QPlainTextEdit*>(w)) break;
            if (auto* b = qobject_cast<QPushButton*>(w)) {
                b->click();  // a button with the focus is pressed by Enter
                return true;
            }
            enterPressed(w);
            return true;  // Enter never reaches a button of the dialog
        }
        if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) {
            if (qobject_cast<QPlainTextEdit*>(w)) break;
            // Up and Down follow arrowTarget's table. A widget without an entry, or with a null
            // step in that direction, keeps the key, so a list then changes its item.
            if (QWidget* next = arrowTarget(w, k->key() == Qt::Key_Down)) {
                next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        for (const char* n : kAqua)
            if (w->objectName() == QLatin1String(n)) dlgkit::markFocus(w, e->type() == QEvent::FocusIn, QColor(0, 255, 255));
        break;
    case QEvent::MouseButtonDblClick:
        // Double-clicking the number runs 自动编号.
        if (w == numberEdit) {
            SpeedButton3Click();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        // A press on the cover opens it enlarged, and the event still goes on to the base filter.
        if (w == cover) SpeedButton14Click();
        break;
    default: break;
    }
    return FormDialog::eventFilter(o, e);
}

bool TfrmAddBook::enterPressed(QWidget* w) {
    // Fields with a rule of their own; the others move to the next field.
    if (w == numberEdit) numberEnter();
    else if (w == isbnEdit) isbnEnter();
    else if (w == titleEdit) titleEnter();
    else if (w == publisherEdit) publisherEnter();
    else if (w == classEdit) classEnter();
    else if (w == sshEdit) sshEnter();
    else if (w == isbnBox) lookupIsbnEnter();
    else if (w == titleBox) SpeedButton16Click();
    else if (auto* c = qobject_cast<QComboBox*>(w)) comboChosen(c);
    else {
        // Fields missing from this chain, such as callNumberEdit, keep the focus on Enter and
        // return false. eventFilter consumes the key either way.
        const QList<QPair<QWidget*, QWidget*>> chain = {
            {volumeEdit, publisherEdit}, {authorEdit, placeEdit},   {placeEdit, priceEdit},     {priceEdit, pagesEdit},
            {pagesEdit, dateEdit},       {dateEdit, formatList},    {materialEdit, editionEdit}, {editionEdit, layoutList},
            {seriesEdit, totalEdit},     {totalEdit, shelfEdit},    {shelfEdit, batchList},     {classNameEdit, sshEdit},
        };
        for (const auto& [from, to] : chain)
            if (w == from) {
                to->setFocus(Qt::TabFocusReason);
                return true;
            }
        return false;
    }
    return true;
}

void TfrmAddBook::comboChosen(QComboBox* c) {
    // Choosing an item (from the list, or Enter on the typed text) moves on.
    const QList<QPair<QComboBox*, QWidget*>> next = {
        {formatList, languageList}, {languageList, materialEdit}, {layoutList, seriesEdit},
        {batchList, classEdit},     {locationList, holdingList},  {holdingList, abstractMemo},
    };
    // A list not named here, such as stateList, keeps the focus after a choice.
    for (const auto& [from, to] : next)
        if (c == from) to->setFocus(Qt::TabFocusReason);
}

QWidget* TfrmAddBook::arrowTarget(QWidget* w, bool down) const {
    struct Step {
        QWidget* field;
        QWidget* down;
        QWidget* up;
    };
    // Each step names the field below and the field above; nullptr leaves the arrow with the
    // widget, so Up in a list changes its item. For example, Down in callNumberEdit goes to
    // locationList, and Down there goes to batchList.
    const Step steps[] = {
        {numberEdit, isbnEdit, nullptr},         {isbnEdit, titleEdit, numberEdit},       {titleEdit, volumeEdit, isbnEdit},
        {volumeEdit, publisherEdit, titleEdit},  {publisherEdit, authorEdit, volumeEdit}, {authorEdit, placeEdit, publisherEdit},
        {placeEdit, priceEdit, authorEdit},      {priceEdit, pagesEdit, placeEdit},       {pagesEdit, dateEdit, priceEdit},
        {dateEdit, formatList, pagesEdit},       {formatList, languageList, nullptr},     {languageList, materialEdit, nullptr},
        {materialEdit, editionEdit, languageList}, {editionEdit, layoutList, materialEdit}, {layoutList, seriesEdit, nullptr},
        {seriesEdit, totalEdit, layoutList},     {totalEdit, shelfEdit, seriesEdit},      {shelfEdit, classEdit, totalEdit},
        {classEdit, classNameEdit, shelfEdit},   {classNameEdit, sshEdit, classEdit},     {sshEdit, callNumberEdit, classNameEdit},
        {callNumberEdit, locationList, sshEdit}, {locationList, batchList, nullptr},      {isbnBox, numberEdit, nullptr},
        {saveButton, cancelButton, isbnBox},
    };
    for (const Step& s : steps)
        if (s.field == w) return down ? s.down : s.up;
    return nullptr;
}

// ---- Mode boxes -----------------------------------------------------------------------

void TfrmAddBook::modeBoxToggled(QCheckBox* box, bool on) {
    // Checking a box unchecks the other four. Any of those that was on re-enters here as off and
    // selects 递增, but 不变 is set afterwards, so a newly checked mode ends with 不变. Unchecking a box
    // selects 递增.
    if (on) {
        for (QCheckBox* b : {copiesBox, copyBookBox, volumesBox, twoBox, threeBox})
            if (b != box) b->setChecked(false);
        sshKeep->setChecked(true);
    } else {
        sshIncrement->setChecked(true);
    }
}

booksave::Mode TfrmAddBook::mode() const {
    // The boxes exclude each other through modeBoxToggled; if several were checked anyway, this
    // order would decide the mode.
    if (copyBookBox->isChecked()) return Mode::CopyBook;
    if (threeBox->isChecked()) return Mode::ThreeVolumes;
    if (twoBox->isChecked()) return Mode::TwoVolumes;
    if (copiesBox->isChecked()) return Mode::Copies;
    if (volumesBox->isChecked()) return Mode::Volumes;
    return Mode::Plain;
}

QString TfrmAddBook::countText() const {
    // Only 复本 and 卷集 carry a count; every other mode gives empty text.
    if (copiesBox->isChecked()) return copiesCount->text();
    if (volumesBox->isChecked()) return volumesCount->text();
    return {};
}

// ---- Pictures -------------------------------------------------------------------------

void TfrmAddBook::clearCover() { cover->clear(); }

void TfrmAddBook::showCover(const QByteArray& picture) {
    const QImage img = decodeCover(picture);
    // Bytes that are neither JPEG nor BMP, or that fail to decode, clear the cover instead of
    // leaving the previous picture.
    if (img.isNull()) cover->clear();
    else cover->setPixmap(QPixmap::fromImage(img));
}

void TfrmAddBook::showStoredCover() {
    // A closed data set, no current row or a row without a bookimage column all count as having no
    // picture.
    const QVariant v = book_->isActive() && book_->recNo() >= 0 && book_->hasField(QStringLiteral("bookimage"))
                           ? book_->value(QStringLiteral("bookimage"))
                           : QVariant();
    if (v.isNull()) clearCover();
    else showCover(v.toByteArray());
}

void TfrmAddBook::SpeedButton2Click() {
    // pictureFileChooser, when set, replaces the file dialog. Its empty result, like a cancelled
    // dialog, changes nothing.
    const QString file = pictureFileChooser
                             ? pictureFileChooser()
                             : QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), paths::file(QStringLiteral("bookpic")),
                                                            QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp);;所有文件 (*)"));
    if (file.isEmpty()) return;
    QFile f(file);
    // A file that cannot be opened gives no bytes, and so the same format warning.
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    const QImage img = decodeCover(bytes);
    // Nothing is written unless the bytes decode and a row is current.
    if (img.isNull() || !book_->isActive() || book_->recNo() < 0) {
        msg::warn(QStringLiteral("照片格式不对！"), this);
        return;
    }
    try {
        // 图片 gets the file's name without its folder, and bookimage gets its bytes. When a write
        // is refused, the cover label keeps what it showed.
        book_->setValue(QStringLiteral("图片"), QFileInfo(file).fileName());
        book_->setValue(QStringLiteral("bookimage"), bytes);
    } catch (const DbError&) {
        msg::warn(QStringLiteral("照片格式不对！"), this);
        return;
    }
    // The cover changes only after both fields have been written.
    cover->setPixmap(QPixmap::fromImage(img));
}

void TfrmAddBook::SpeedButton7Click() {
    // Without a stored picture there is nothing to drop.
    if (!book_->isActive() || book_->recNo() < 0 || book_->value(QStringLiteral("bookimage")).isNull()) return;
    setField(QStringLiteral("bookimage"), QVariant());
    clearCover();
    setField(QStringLiteral("图片"), QString());
}

void TfrmAddBook::SpeedButton14Click() {
    if (!book_->isActive() || book_->recNo() < 0) return;
    const QVariant v = book_->value(QStringLiteral("bookimage"));
    if (v.isNull()) return;
    const QImage img = decodeCover(v.toByteArray());
    if (img.isNull()) return;
    // The enlarged window gets the stored picture decoded afresh, not the label's scaled copy.
    windows::open<TfrmShowPic>({}, [&img](TfrmShowPic* w) { w->setPicture(QPixmap::fromImage(img)); });
}

void TfrmAddBook::SpeedButton19Click() {
    // A book number is required first: takePicture names 图片 after pictureNumber, so for number
    // A001 it stores A001.jpg.
    if (numberEdit->text().isEmpty()) {
        msg::info(QStringLiteral("请先输入书籍编号！"), this);
        numberEdit->setFocus();
        return;
    }
    if (!camera::openFor(this)) msg::info(kNotYet, this);
}

QString TfrmAddBook::pictureNumber() const { return numberEdit->text(); }

void TfrmAddBook::focusPictureNumber() { numberEdit->setFocus(); }

void TfrmAddBook::takePicture(const QString& jpegFile) {
    QFile f(jpegFile);
    // A file that cannot be opened changes nothing.
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = f.readAll();
    showCover(bytes);
    setField(QStringLiteral("bookimage"), bytes);
    setField(QStringLiteral("图片"), pictureNumber() + QStringLiteral(".jpg"));
}

// ---- Save -----------------------------------------------------------------------------

void TfrmAddBook::BitBtn1Click() {
    // Without a current row there is nothing to save.
    if (!book_->isActive() || book_->recNo() < 0) return;
    const bool add = isAddMode();
    // Editing always saves as Plain; the mode boxes count only when adding.
    const Mode m = add ? mode() : Mode::Plain;
    const booksave::Entry entry{numberEdit->text(), titleEdit->text(), priceEdit->text(), m, countText()};
    // booksave::check returns a refusal that names the field to fix and says whether to show an
    // error or a warning. The focus then goes to that field; for Count it goes to the box of 复本 if
    // that is checked, otherwise to the box of 卷集.
    if (const auto refusal = booksave::check(entry, add)) {
        if (refusal->error) msg::errorAs(refusal->caption, refusal->text, this);
        else msg::warnAs(refusal->caption, refusal->text, this);
        switch (refusal->field) {
        case booksave::Field::Number: numberEdit->setFocus(); break;
        case booksave::Field::Title: titleEdit->setFocus(); break;
        case booksave::Field::Price:
            priceEdit->setFocus();
            priceEdit->selectAll();
            break;
        case booksave::Field::Count: (copiesBox->isChecked() ? copiesCount : volumesCount)->setFocus(); break;
        }
        return;
    }
    // The price as it is stored: text that is no number stores 0.
    setField(QStringLiteral("书籍价格"), QVariant::fromValue(booksave::readPrice(priceEdit->text()).value));
    // The row's location, holding and 密级 are kept so that prepareNextRow can fill them into the
    // next new row.
    LastLocation = fieldText(QStringLiteral("存放位置"));
    LastHolding = fieldText(QStringLiteral("馆藏地"));
    LastLevel = fieldText(QStringLiteral("密级"));
    if (add) saveAdd(m);
    else saveEdit();
}

void TfrmAddBook::refuseStore(const booksave::BookSaver::Outcome& out) {
    // A duplicate number on an edited row gets kDuplicate. For new rows the message names the
    // number and says that none of this entry's books was saved.
    if (out.kind == booksave::BookSaver::Outcome::Kind::Duplicate) {
        msg::errorAs(QStringLiteral("警告"),
                     out.editedRow ? kDuplicate
                                   : QStringLiteral("书籍编号【%1】已经存在！本次录入的书籍都没有保存，请修改书籍编号后重新保存！")
                                         .arg(out.number),
                     this);
    } else {
        msg::error(out.message, this);
    }
    numberEdit->setFocus();
}

void TfrmAddBook::saveEdit() {
    booksave::BookSaver saver(*book_);
    const auto out = saver.storeChange();
    if (!out.ok()) {
        refuseStore(out);
        return;
    }
    // Only adding sets Saved, so an edit leaves it false. The window closes after the message.
    Saved = false;
    msg::info(QStringLiteral("书籍资料保存成功！"), this);
    accept();
}

void TfrmAddBook::saveAdd(Mode m) {
    booksave::Options o;
    o.mode = m;
    o.ssh = sshKeep->isChecked() ? booksave::SshOption::Keep : booksave::SshOption::Increment;
    o.today = Day::today();
    // When readCount gives no value the count is 0. The count and the unit matter only for 复本 and
    // 卷集.
    o.count = booksave::readCount(countText()).value_or(0);
    o.unit = volumesUnit->text().trimmed();

    // The texts of a mode: its question, its progress text and its closing question.
    struct Texts {
        const char* question;
        const char* progress;
        const char* closing;
    };
    // Plain keeps these empty texts, so it asks nothing and shows no progress; CopyBook only asks
    // its question.
    Texts t{"", "", ""};
    int steps = 0;           // the progress bar's steps
    int progressOffset = 0;  // rows stored before the bar's first step
    switch (m) {
    case Mode::Plain: break;
    case Mode::CopyBook: t.question = "是否确定复制本书的信息？（Y/N）"; break;
    case Mode::ThreeVolumes:
        t = {"您选择了上、中、下录入，是否继续（Y/N）", "系统正在进行上、中、下录入,请稍后......",
             "上、中、下录入保存成功！是否继续添加新书？（Y/N）"};
        steps = 3;
        break;
    case Mode::TwoVolumes:
        t = {"您选择了上、下录入，是否继续（Y/N）", "系统正在进行上、下录入,请稍后......", "上、下录入保存成功！是否继续添加新书？（Y/N）"};
        steps = 2;
        break;
    case Mode::Copies:
        t = {"您选择了复本录入，是否继续（Y/N）", "系统正在进行复本书籍录入,请稍后......", "复本录入保存成功！是否继续添加新书？（Y/N）"};
        // Example: 复本 with count 5 gives a bar of 4 steps and last = 5. A callback with rows = 3
        // then sets position 3 - 1 = 2.
        steps = o.count - 1;
        progressOffset = 1;
        break;
    case Mode::Volumes:
        t = {"您选择了卷、集录入，是否继续（Y/N）", "系统正在进行卷、集录入,请稍后......", "卷、集录入保存成功！是否继续添加新书？（Y/N）"};
        steps = o.count - 1;
        progressOffset = 1;
        break;
    }
    const QString question = QString::fromUtf8(t.question);
    const QString progressText = QString::fromUtf8(t.progress);
    const QString closing = QString::fromUtf8(t.closing);
    if (!question.isEmpty() && !msg::ask(question, this)) return;
    // 卷集 with an empty unit asks once more before anything is stored.
    if (m == Mode::Volumes && o.unit.isEmpty() && !msg::ask(QStringLiteral("卷集标识为空！是否继续录入？"), this)) return;

    // The number is read before storing, because CopyBook passes it to appendCopyOf afterwards.
    const QString number = fieldText(QStringLiteral("书籍编号"));
    booksave::BookSaver saver(*book_);
    booksave::BookSaver::Outcome out;
    if (progressText.isEmpty()) {
        out = saver.storeNew(o);
    } else {
        TfrmDaoChu progress;
        progress.start(progressText, steps);
        // The bar follows the rows stored; painting it for each of many rows would cost more
        // than storing them, so it is painted at most every 20 ms and at the last row.
        QElapsedTimer painted;
        painted.start();
        const int last = steps + progressOffset;
        out = saver.storeNew(o, [&](int rows) {
            if (rows < last && painted.elapsed() < 20) return;
            // Example: 上中下 has 3 steps and offset 0, so rows 1, 2 and 3 set positions 1 to 3. A
            // call with rows equal to last skips the 20 ms test.
            progress.setPosition(rows - progressOffset);
            painted.restart();
        });
        progress.hide();
    }
    if (!out.ok()) {
        refuseStore(out);
        return;
    }
    // Saved tells showNew's caller that this window stored new rows, even when the librarian stays
    // on to add more.
    Saved = true;

    // After storing, Plain opens a fresh row for the next book. CopyBook calls appendCopyOf with
    // the stored number and stays in the window. The set modes ask whether to go on.
    switch (m) {
    case Mode::Plain: prepareNextRow(); break;
    case Mode::CopyBook:
        try {
            saver.appendCopyOf(number, o.ssh, o.today);
        } catch (const DbError& e) {
            msg::error(e.message(), this);
        }
        showStoredCover();
        numberEdit->setFocus();
        break;
    default: closeAfterSet(closing); break;
    }
}

void TfrmAddBook::closeAfterSet(const QString& question) {
    // Answering no closes the window with accept. Answering yes opens a new row, clears the set
    // modes and selects 递增.
    if (!msg::ask(question, this)) {
        accept();
        return;
    }
    prepareNextRow();
    for (QCheckBox* b : {copiesBox, volumesBox, twoBox, threeBox}) b->setChecked(false);
    sshIncrement->setChecked(true);
}

void TfrmAddBook::prepareNextRow() {
    try {
        // The new row starts dated today as one copy, 在馆, with the last saved location, holding
        // and 密级 wherever those were not empty.
        book_->append();
        book_->setValue(QStringLiteral("入库时间"), QVariant::fromValue(Day::today()));
        book_->setValue(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
        book_->setValue(QStringLiteral("藏书总量"), 1);
        book_->setValue(QStringLiteral("馆内剩余"), 1);
        if (!LastLocation.isEmpty()) book_->setValue(QStringLiteral("存放位置"), LastLocation);
        if (!LastHolding.isEmpty()) book_->setValue(QStringLiteral("馆藏地"), LastHolding);
        if (!LastLevel.isEmpty()) book_->setValue(QStringLiteral("密级"), LastLevel);
        clearCover();
        // With Auto at 1, the next number comes from booknumbering::getNum. A DbError at any step
        // leaves the defaults after it unset, and the focus still goes to the ISBN box.
        if (app::settings()->Auto == 1) book_->setValue(QStringLiteral("书籍编号"), booknumbering::getNum(connection()));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    isbnBox->setFocus();
}
