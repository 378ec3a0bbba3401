/*
 * Adds or changes one periodical record (期刊资料) through a DataSet whose fields a FieldBinder ties
 * to the boxes. openNew and openEdit reuse one window, open the row with startNew or startEdit,
 * and then present it with a title. That title later decides whether saving inserts or changes the
 * record. Pickers and buttons write into the row with setValue only while it is being edited.
 * Saving copies the boxes into the row, checks it and stores it; in add mode it can then start a
 * fresh row. Every way of closing passes through done, which closes the camera and the search and
 * drops an unsaved row.
 */
#include "serials/windows/addqikandlg.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

#include "catalogue/windows/booktypeslDlg.h"
#include "catalogue/windows/chubansheDlg.h"
#include "core/App.h"
#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "core/storage/DictionaryStore.h"
#include "serials/PeriodicalLookups.h"
#include "serials/rules/PeriodicalEntry.h"
#include "serials/rules/PeriodicalNumbering.h"
#include "serials/storage/PeriodicalStore.h"
#include "serials/windows/ItemPictures.h"
#include "serials/windows/findlhbQikanDlg.h"
#include "serials/windows/selqikanldDlg.h"
#include "shell/FieldBinder.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/setNumLengthDlg.h"

using ui::named;

namespace {

// Shown when the search has no handler and when the camera cannot be opened.
const QString kNotYet = QStringLiteral("该功能尚未提供！");
const QString kPicture = QStringLiteral("图片");

// The boxes' pale background and the colour a box of the chains takes while it has the focus.
const QString kGroupStyle = QStringLiteral("QGroupBox { background: rgb(238,255,255); }");
// Set and cleared only in eventFilter, on the boxes of the two chains.
const QString kFocusStyle = QStringLiteral("background: #00FFFF;");

}  // namespace

QString TfrmAddqikan::addCaption() { return QStringLiteral("添加新期刊资料"); }
QString TfrmAddqikan::editCaption() { return QStringLiteral("修改期刊资料"); }

TfrmAddqikan::TfrmAddqikan(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAddqikan"));
    setWindowTitle(QStringLiteral("添加修改期刊资料"));
    // With CustomizeWindowHint and only the title hint, the frame has no close button. The window
    // is left through save, cancel or their keys.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);
    // The row and its binder are children of the window. Each later open reuses them with a new
    // connection and table.
    issue_ = new DataSet(this);
    issue_->setObjectName(QStringLiteral("ADOQuery1"));
    binder_ = new FieldBinder(issue_, this);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addWidget(buildLookups());
    main->addWidget(buildRecord(), 1);
    main->addWidget(buildBottom());
    // setupKeys must come after buildRecord because it reads the boxes that buildRecord creates.
    setupKeys();
    resize(670, 491);
}

TfrmAddqikan::~TfrmAddqikan() = default;

QGroupBox* TfrmAddqikan::buildLookups() {
    auto* box = named<QGroupBox>(nullptr, "GroupBox1", QStringLiteral("特色功能：输入ISSN号自动通过互联网查找期刊信息"));
    box->setStyleSheet(kGroupStyle);
    byIssn_ = named<QRadioButton>(nullptr, "RadioButton1", QStringLiteral("搜ISSN号"));
    // Search by ISSN on the main server is the default; searchByIssn() and mainServer() read these
    // buttons.
    byIssn_->setChecked(true);
    issnSearch_ = named<QLineEdit>(nullptr, "Edit2");
    issnSearch_->setPlaceholderText(QStringLiteral("8位ISSN号码 如：1002-8439"));
    issnSearch_->setMinimumWidth(200);
    byTitle_ = named<QRadioButton>(nullptr, "RadioButton2", QStringLiteral("搜期刊名"));
    titleSearch_ = named<QLineEdit>(nullptr, "Edit1");
    titleSearch_->setMinimumWidth(110);
    auto* servers = named<QGroupBox>(nullptr, "GroupBox3");
    mainServer_ = named<QRadioButton>(nullptr, "RadioButton6", QStringLiteral("主服务器"));
    mainServer_->setChecked(true);
    backupServer_ = named<QRadioButton>(nullptr, "RadioButton3", QStringLiteral("备服务器"));
    auto* serverRow = new QHBoxLayout(servers);
    serverRow->setContentsMargins(4, 2, 4, 2);
    serverRow->addWidget(mainServer_);
    serverRow->addWidget(backupServer_);
    auto* search = named<QToolButton>(nullptr, "SpeedButton3", QStringLiteral("开始互联网检索"));
    search->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    search->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(search, &QToolButton::clicked, this, &TfrmAddqikan::SpeedButton3Click);
    // Enter in either search box starts the same search as the button.
    for (QLineEdit* e : {issnSearch_, titleSearch_}) connect(e, &QLineEdit::returnPressed, this, &TfrmAddqikan::SpeedButton3Click);
    lookupStatus_ = named<QLabel>(nullptr, "Label43", QStringLiteral("等待搜索......"));
    lookupStatus_->hide();

    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(byIssn_);
    row->addWidget(issnSearch_, 1);
    row->addWidget(byTitle_);
    row->addWidget(titleSearch_, 1);
    row->addWidget(servers);
    row->addWidget(search);
    row->addWidget(lookupStatus_);
    return box;
}

QGroupBox* TfrmAddqikan::buildRecord() {
    auto* box = named<QGroupBox>(nullptr, "GroupBox2");
    box->setStyleSheet(kGroupStyle);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    int cell = 0;
    // Label and box, two to a line.
    auto place = [&](const QString& label, QWidget* w, const QString& field, QWidget* extra = nullptr) {
        // Two label-and-box pairs share each grid row. Cell 0 goes to row 0, columns 0 and 1; cell
        // 1 to row 0, columns 3 and 4; cell 2 to row 1, columns 0 and 1. Column 2 is the gap
        // between the pairs, kept at 8 pixels below.
        const int r = cell / 2, c = (cell % 2) * 3;
        grid->addWidget(new QLabel(label + QStringLiteral("：")), r, c);
        if (extra) {
            auto* pair = new QHBoxLayout;
            pair->setSpacing(1);
            pair->addWidget(w, 1);
            pair->addWidget(extra);
            grid->addLayout(pair, r, c + 1);
        } else {
            grid->addWidget(w, r, c + 1);
        }
        // An empty field leaves the widget unbound; every call in this method passes one.
        if (!field.isEmpty()) binder_->bind(w, field);
        ++cell;
    };
    auto edit = [box](const char* name) { return named<QLineEdit>(box, name); };
    // The button gets no parent here; adding it to a layout puts it under the window.
    auto smallButton = [this](const char* name, const QString& text, void (TfrmAddqikan::*slot)()) {
        auto* b = named<QToolButton>(nullptr, name, text);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };

    numberEdit_ = edit("DBEdit1");
    numberEdit_->setStyleSheet(QStringLiteral("color: #0000FF; font-weight: bold;"));
    place(QStringLiteral("期刊编号"), numberEdit_, QStringLiteral("期刊编号"),
          smallButton("SpeedButton5", QStringLiteral("自动编号"), &TfrmAddqikan::SpeedButton5Click));
    issnEdit_ = edit("DBEdit3");
    place(QStringLiteral("标准ISSN"), issnEdit_, QStringLiteral("标准ISSN"));
    titleEdit_ = edit("DBEdit2");
    connect(titleEdit_, &QLineEdit::textChanged, this, &TfrmAddqikan::DBEdit2Change);
    place(QStringLiteral("期刊名称"), titleEdit_, QStringLiteral("期刊名称"));
    editorEdit_ = edit("DBEdit4");
    place(QStringLiteral("主编信息"), editorEdit_, QStringLiteral("主编信息"));
    priceEdit_ = edit("DBEdit5");
    place(QStringLiteral("期刊价格"), priceEdit_, QStringLiteral("期刊价格"));
    classEdit_ = edit("DBEdit6");
    place(QStringLiteral("中图分类"), classEdit_, QStringLiteral("中图分类"),
          smallButton("SpeedButton1", QStringLiteral("..."), &TfrmAddqikan::SpeedButton1Click));
    classNameEdit_ = edit("DBEdit7");
    place(QStringLiteral("分类名称"), classNameEdit_, QStringLiteral("分类名称"));
    publisherEdit_ = edit("DBEdit8");
    place(QStringLiteral("出版社名"), publisherEdit_, QStringLiteral("出版社名"),
          smallButton("SpeedButton4", QStringLiteral("..."), &TfrmAddqikan::SpeedButton4Click));
    placeEdit_ = edit("DBEdit9");
    place(QStringLiteral("出版地点"), placeEdit_, QStringLiteral("出版地点"));
    issueEdit_ = edit("DBEdit10");
    place(QStringLiteral("期刊刊次"), issueEdit_, QStringLiteral("期刊刊次"));
    issuesEdit_ = edit("DBEdit11");
    place(QStringLiteral("总刊次数"), issuesEdit_, QStringLiteral("总刊次数"));
    // One validator serves both count boxes. It keeps out letters, negatives and values over
    // 999999, but it lets an empty box through, which saving turns into a null value.
    auto* counts = new QIntValidator(0, 999999, this);
    copiesEdit_ = edit("DBEdit12");
    copiesEdit_->setValidator(counts);
    place(QStringLiteral("馆藏总量"), copiesEdit_, QStringLiteral("馆藏总量"));
    remainingEdit_ = edit("DBEdit13");
    remainingEdit_->setValidator(counts);
    place(QStringLiteral("馆内剩余"), remainingEdit_, QStringLiteral("馆内剩余"));
    auto combo = [](const char* name, const QStringList& items) {
        auto* c = named<QComboBox>(nullptr, name);
        // Editable, so values that are not in the list can still be typed.
        c->setEditable(true);
        c->addItems(items);
        return c;
    };
    frequencyBox_ = combo("DBComboBox4", {QStringLiteral("每日"), QStringLiteral("周刊"), QStringLiteral("半月刊"), QStringLiteral("月刊"),
                                          QStringLiteral("双月刊"), QStringLiteral("季刊"), QStringLiteral("年刊")});
    place(QStringLiteral("期刊刊期"), frequencyBox_, QStringLiteral("期刊刊期"));
    // These two boxes start empty; FormShow fills them from the dictionaries.
    languageBox_ = combo("DBComboBox2", {});
    place(QStringLiteral("所属语种"), languageBox_, QStringLiteral("所属语种"));
    formatBox_ = combo("DBComboBox1", {QStringLiteral("64开"), QStringLiteral("32开"), QStringLiteral("16开"), QStringLiteral("8开"),
                                       QStringLiteral("4开")});
    place(QStringLiteral("期刊开本"), formatBox_, QStringLiteral("期刊开本"));
    enclosureEdit_ = edit("DBEdit15");
    place(QStringLiteral("配送物品"), enclosureEdit_, QStringLiteral("配送物品"));
    pagesEdit_ = edit("DBEdit16");
    place(QStringLiteral("期刊页数"), pagesEdit_, QStringLiteral("期刊页数"));
    placeBox_ = combo("DBEdit17", {});
    // 存放位置 keeps its own arrow keys, so picking a place from the list is what moves the focus on
    // to the note box.
    connect(placeBox_, &QComboBox::activated, this, [this] { noteEdit_->setFocus(); });
    place(QStringLiteral("存放位置"), placeBox_, QStringLiteral("存放位置"));
    unifiedEdit_ = edit("DBEdit19");
    place(QStringLiteral("统一刊号"), unifiedEdit_, QStringLiteral("统一刊号"));
    orderEdit_ = edit("DBEdit20");
    place(QStringLiteral("订购号"), orderEdit_, QStringLiteral("订购号"));
    receivedEdit_ = named<QDateEdit>(nullptr, "DBDateTimeEditEh1");
    receivedEdit_->setCalendarPopup(true);
    receivedEdit_->setDisplayFormat(Day::textFormat());
    place(QStringLiteral("入库时间"), receivedEdit_, QStringLiteral("入库时间"));
    // Rounding up skips a half-used row. Here cell is 22 after 22 boxes, the last one sitting at
    // row 10; (22 + 1) / 2 gives row 11. If cell were 21, row 10 would be half full and the same
    // formula would also give row 11.
    const int noteRow = (cell + 1) / 2;
    noteEdit_ = named<QPlainTextEdit>(nullptr, "DBMemo1");
    noteEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    noteEdit_->setTabChangesFocus(true);
    binder_->bind(noteEdit_, QStringLiteral("备注信息"));
    grid->addWidget(new QLabel(QStringLiteral("内容附注：")), noteRow, 0, Qt::AlignTop);
    // The note box spans grid columns 1 to 4, under both pairs.
    grid->addWidget(noteEdit_, noteRow, 1, 1, 4);
    grid->setRowStretch(noteRow, 1);
    auto* pinyin = edit("DBEdit14");
    // 拼音 and 图片 sit in hidden bound boxes so the binder's load and store carry them. DBEdit2Change
    // and the picture buttons set them.
    pinyin->hide();
    binder_->bind(pinyin, QStringLiteral("拼音"));
    pictureEdit_ = edit("DBEdit18");
    pictureEdit_->hide();
    binder_->bind(pictureEdit_, kPicture);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(2, 8);

    // The cover picture and its buttons.
    auto* picturePanel = named<QGroupBox>(nullptr, "Panel3", QStringLiteral("封面图片"));
    cover_ = named<QLabel>(nullptr, "Image1");
    // A fixed size with scaled contents stretches any cover to 130 by 170.
    cover_->setFixedSize(130, 170);
    cover_->setScaledContents(true);
    cover_->setFrameShape(QFrame::Box);
    auto* pictureButtons = new QVBoxLayout(picturePanel);
    pictureButtons->addWidget(cover_, 0, Qt::AlignHCenter);
    for (const auto& [name, text, slot] : {std::tuple{"SpeedButton2", "选择图片", &TfrmAddqikan::SpeedButton2Click},
                                           std::tuple{"SpeedButton7", "取消图片", &TfrmAddqikan::SpeedButton7Click},
                                           std::tuple{"SpeedButton19", "视频照相", &TfrmAddqikan::SpeedButton19Click}}) {
        // The labels are UTF-8 literals in the tuples and are converted here.
        QToolButton* b = smallButton(name, QString::fromUtf8(text), slot);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pictureButtons->addWidget(b);
    }
    pictureButtons->addStretch();

    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 4, 6, 4);
    row->addLayout(grid, 1);
    row->addWidget(picturePanel);
    return box;
}

QWidget* TfrmAddqikan::buildBottom() {
    auto* panel = named<QWidget>(nullptr, "Panel2");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 2, 0, 0);
    auto tool = [this, row](const char* name, const QString& text, QStyle::StandardPixmap icon, void (TfrmAddqikan::*slot)()) {
        auto* b = named<QToolButton>(nullptr, name, text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(b, &QToolButton::clicked, this, slot);
        row->addWidget(b);
        return b;
    };
    tool("SpeedButton10", QStringLiteral("编号规则设置"), QStyle::SP_FileDialogDetailedView, &TfrmAddqikan::SpeedButton10Click);
    tool("SpeedButton11", QStringLiteral("复制其他书刊"), QStyle::SP_FileLinkIcon, &TfrmAddqikan::SpeedButton11Click);
    copyPrevious_ = named<QCheckBox>(nullptr, "CheckBox2", QStringLiteral("复制上本信息"));
    row->addWidget(copyPrevious_);
    referenceButton_ = tool("SpeedButton13", QStringLiteral("澜瀚版"), QStyle::SP_DriveNetIcon, &TfrmAddqikan::SpeedButton13Click);
    row->addStretch();
    tool("SpeedButton6", QStringLiteral("保存信息"), QStyle::SP_DialogSaveButton, &TfrmAddqikan::BitBtn1Click);
    tool("SpeedButton8", QStringLiteral("取消退出"), QStyle::SP_DialogCancelButton, &TfrmAddqikan::BitBtn2Click);
    // Alt+S saves and Alt+C (or Esc) cancels, as the two buttons outside the window do.
    auto* save = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
    save->setObjectName(QStringLiteral("BitBtn1"));
    connect(save, &QShortcut::activated, this, &TfrmAddqikan::BitBtn1Click);
    auto* cancel = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_C), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(cancel, &QShortcut::activated, this, &TfrmAddqikan::BitBtn2Click);
    return panel;
}

void TfrmAddqikan::setupKeys() {
    numberEdit_->installEventFilter(this);  // a double click: 自动编号
    // Up and Down move the focus to the neighbour in the same chain. The chains are kept apart, so
    // Down on 期刊开本 does not jump to 配送物品.
    chains_[0] = {numberEdit_,     issnEdit_,  titleEdit_,  editorEdit_,   priceEdit_,     classEdit_,
                  classNameEdit_,  publisherEdit_, placeEdit_, issueEdit_, issuesEdit_,    copiesEdit_,
                  remainingEdit_,  frequencyBox_,  languageBox_, formatBox_};
    chains_[1] = {enclosureEdit_, pagesEdit_, placeBox_};
    for (const auto& chain : chains_)
        for (QWidget* w : chain) {
            w->installEventFilter(this);
            // An editable combo box's inner line edit receives the keys and the focus, so it is
            // watched too; eventFilter maps it back to its box.
            if (auto* c = qobject_cast<QComboBox*>(w)) c->lineEdit()->installEventFilter(this);
        }
}

bool TfrmAddqikan::eventFilter(QObject* watched, QEvent* e) {
    // The double click is consumed here, so the edit does not also get it.
    if (watched == numberEdit_ && e->type() == QEvent::MouseButtonDblClick) {
        SpeedButton5Click();
        return true;
    }
    QWidget* w = qobject_cast<QWidget*>(watched);
    if (auto* le = qobject_cast<QLineEdit*>(watched); le && qobject_cast<QComboBox*>(le->parentWidget()))
        w = le->parentWidget();  // the edit line of a combo box counts as the box
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        for (const auto& chain : chains_) {
            const int at = int(chain.indexOf(w));
            // 存放位置, the last box of the second chain, keeps its own arrow keys.
            if (at < 0 || w == placeBox_ || (key != Qt::Key_Down && key != Qt::Key_Up)) continue;
            // While the box's list is open, the arrows choose within the list.
            if (auto* c = qobject_cast<QComboBox*>(w); c && c->view()->isVisible()) continue;
            const int to = key == Qt::Key_Down ? at + 1 : at - 1;
            // At either end of a chain the key is still consumed, so the focus stays where it is.
            if (to >= 0 && to < chain.size()) chain[to]->setFocus();
            return true;
        }
    } else if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) && w) {
        // The boxes of the chains but the number, the title and 存放位置 show where the cursor is.
        const bool coloured = w != numberEdit_ && w != titleEdit_ && w != placeBox_ &&
                              (chains_[0].contains(w) || chains_[1].contains(w));
        // Losing the focus clears the whole style sheet. That is why 期刊编号, which has its own blue
        // bold style, is left out.
        if (coloured) w->setStyleSheet(e->type() == QEvent::FocusIn ? kFocusStyle : QString());
    }
    return FormDialog::eventFilter(watched, e);
}

// ---- Opening --------------------------------------------------------------------------

bool TfrmAddqikan::openNew(QWidget* parent) {
    // This is read before instance(), which makes the window when there is none, so that present
    // knows whether it is new.
    const bool created = !windows::existing<TfrmAddqikan>();
    TfrmAddqikan* w = windows::instance<TfrmAddqikan>();
    try {
        w->startNew();
    } catch (const DbError& e) {
        // A failed open is reported over the caller's window, and the form is not presented.
        msg::error(e.message(), parent);
        return false;
    }
    windows::present(w, created, {}, [w] { w->setWindowTitle(addCaption()); });
    // The result is true when a save has been counted since startNew reset the count.
    return w->storedCount() > 0;
}

bool TfrmAddqikan::openEdit(const QVariant& id, QWidget* parent) {
    const bool created = !windows::existing<TfrmAddqikan>();
    TfrmAddqikan* w = windows::instance<TfrmAddqikan>();
    try {
        w->startEdit(id);
    } catch (const DbError& e) {
        msg::error(e.message(), parent);
        return false;
    }
    windows::present(w, created, {}, [w] { w->setWindowTitle(editCaption()); });
    return w->storedCount() > 0;
}

void TfrmAddqikan::startNew() {
    // A row left in edit from an earlier use is dropped before the new one opens.
    if (issue_->isEditing()) issue_->cancel();
    issue_->setConnection(&app::session().connection());
    issue_->openEmpty(QStringLiteral("期刊资料"));
    issue_->append();
    // Fills the new row's defaults, using today's date.
    periodicalentry::preset(*issue_, Day::today());
    stored_ = 0;
}

void TfrmAddqikan::startEdit(const QVariant& id) {
    if (issue_->isEditing()) issue_->cancel();
    issue_->setConnection(&app::session().connection());
    issue_->openRecord(QStringLiteral("期刊资料"), id);
    // A record that is gone raises the same error as a failed read, so openEdit reports it and
    // does not show the window.
    if (issue_->isEmpty()) throw DbError(QStringLiteral("该期刊已经被删除了！"));
    issue_->edit();
    stored_ = 0;
}

// The mode rests only on the title that present's callback sets. The constructor's own title
// matches neither caption, so it counts as edit.
bool TfrmAddqikan::isAddMode() const { return windowTitle() == addCaption(); }

QString TfrmAddqikan::getNum() const { return periodicalnumbering::getNum(app::session().connection()); }
int TfrmAddqikan::getNumLength() const { return periodicalnumbering::getNumLength(app::session().connection()); }
void TfrmAddqikan::incNum() const { periodicalnumbering::incNum(app::session().connection()); }

void TfrmAddqikan::FormShow() {
    // The reference-catalogue button shows only when the Lhb setting is 1.
    referenceButton_->setVisible(app::settings()->Lhb == 1);
    const Connection& c = app::session().connection();
    for (const auto& [box, dictionary] : {std::pair{languageBox_, QStringLiteral("所属语种")}, std::pair{placeBox_, QStringLiteral("存放位置")}}) {
        // The typed text is kept across the refill so that clearing the list does not lose it. If
        // the dictionary cannot be read, the box stays empty and free for typing.
        const QString shown = box->currentText();
        box->clear();
        try {
            box->addItems(dictionarystore::values(c, dictionary));
        } catch (const DbError&) {
            // No dictionary: the box takes what is typed.
        }
        box->setEditText(shown);
    }
    // The boxes are loaded after the lists are refilled, so the combo boxes show the record's own
    // values.
    binder_->load();
    const bool oneToOne = app::settings()->OneToOne == 1;
    // When OneToOne is 1, both count boxes are read-only.
    copiesEdit_->setReadOnly(oneToOne);
    remainingEdit_->setReadOnly(oneToOne);
    copyPrevious_->setChecked(false);
    // A row being inserted has no picture yet; other rows look up their stored file.
    if (issue_->state() == DataSet::State::Insert) cover_->hide();
    else showCover();
    issnSearch_->clear();
    titleSearch_->clear();
    issnSearch_->setFocus();
    if (auto* h = registry::get<periodicallookups::Handlers>()) h->shown(*this);
}

// ---- Boxes and pickers ----------------------------------------------------------------

void TfrmAddqikan::reload() { binder_->load(); }

void TfrmAddqikan::SpeedButton5Click() {
    if (!issue_->isEditing()) return;
    // Only the proposed number is written into the row; nothing here advances the numbering.
    guarded([&] { issue_->setValue(QStringLiteral("期刊编号"), getNum()); });
}

void TfrmAddqikan::DBEdit2Change() {
    if (!issue_->isEditing()) return;
    // textChanged also fires when the binder loads the title, so loading a row in edit recomputes
    // its 拼音.
    guarded([&] { issue_->setValue(QStringLiteral("拼音"), PinyinInitials(titleEdit_->text())); });
}

void TfrmAddqikan::SpeedButton1Click() {
    auto* picker = windows::open<Tfrmbooktypesl>();
    // The row is checked again after the picker closes, and an empty choice changes nothing.
    if (!picker->Ok || picker->selectedText().isEmpty() || !issue_->isEditing()) return;
    guarded([&] {
        issue_->setValue(QStringLiteral("中图分类"), picker->selectedCode());
        issue_->setValue(QStringLiteral("分类名称"), picker->selectedName());
    });
    // After a class is chosen, the focus jumps past 分类名称 to the publisher.
    publisherEdit_->setFocus();
}

void TfrmAddqikan::SpeedButton4Click() {
    auto* picker = windows::open<Tfrmchubanshe>({}, [](Tfrmchubanshe* w) { w->setPicking(true); });
    if (!picker->Ok || !issue_->isEditing()) return;
    guarded([&] {
        issue_->setValue(QStringLiteral("出版社名"), picker->chosenName());
        issue_->setValue(QStringLiteral("出版地点"), picker->chosenPlace());
    });
    issueEdit_->setFocus();
}

void TfrmAddqikan::SpeedButton10Click() { windows::open<TfrmSetNumLength>(); }

void TfrmAddqikan::SpeedButton11Click() {
    auto* picker = windows::open<TfrmSelQikanLd>();
    if (!picker->Ok) return;
    DataSet picked(&app::session().connection());
    guarded([&] {
        periodicalstore::openByNumber(picked, picker->QikanNumber);
        // This return leaves only the lambda. A number with no record, or a row no longer in edit,
        // copies nothing.
        if (picked.isEmpty() || !issue_->isEditing()) return;
        // The picked record's values go into the current row, passed with today's date.
        periodicalentry::copyFrom(*issue_, picked, Day::today());
    });
}

void TfrmAddqikan::SpeedButton13Click() {
    // The found window gets the current row as the target to write into.
    windows::open<TfrmFindLhbQikan>({}, [this](TfrmFindLhbQikan* w) { w->setTarget(issue_); });
}

void TfrmAddqikan::SpeedButton3Click() {
    auto* h = registry::get<periodicallookups::Handlers>();
    // No registered handler, or one that does not handle Search, gets the not-yet notice.
    if (!h || !h->handles(periodicallookups::Action::Search)) {
        msg::info(kNotYet, this);
        return;
    }
    h->run(periodicallookups::Action::Search, *this);
}

QString TfrmAddqikan::issnText() const { return issnSearch_->text(); }
QString TfrmAddqikan::titleSearchText() const { return titleSearch_->text(); }
void TfrmAddqikan::setIssnText(const QString& text) { issnSearch_->setText(text); }
void TfrmAddqikan::setTitleSearchText(const QString& text) { titleSearch_->setText(text); }
bool TfrmAddqikan::searchByIssn() const { return byIssn_->isChecked(); }
bool TfrmAddqikan::mainServer() const { return mainServer_->isChecked(); }
void TfrmAddqikan::focusIssn() { issnSearch_->setFocus(); }
void TfrmAddqikan::focusTitleSearch() { titleSearch_->setFocus(); }
void TfrmAddqikan::focusNumber() { numberEdit_->setFocus(); }

// ---- Pictures -------------------------------------------------------------------------

void TfrmAddqikan::showCover() {
    // With no open row or no current record, the name is empty, which load refuses, so the cover
    // is hidden.
    const QString file = issue_->isActive() && issue_->recNo() >= 0 ? issue_->text(kPicture) : QString();
    QPixmap p;
    // Only a bare file name in the pictures' folder is read.
    if (itempictures::load(file, p)) {
        cover_->setPixmap(p);
        cover_->show();
    } else {
        cover_->clear();
        cover_->hide();
    }
}

void TfrmAddqikan::SpeedButton2Click() {
    if (!issue_->isEditing()) return;
    QImage img;
    const std::optional<QString> name = itempictures::choose(this, &img);
    // Nothing is chosen, or the picture could not be read or kept; choose has already told the
    // user.
    if (!name) return;
    guarded([&] { issue_->setValue(kPicture, *name); });
    // The cover shows the image that choose read, so the file is not loaded again.
    cover_->setPixmap(QPixmap::fromImage(img));
    cover_->show();
}

void TfrmAddqikan::SpeedButton7Click() {
    if (!issue_->isEditing()) return;
    guarded([&] { issue_->setValue(kPicture, QString()); });
    cover_->clear();
    cover_->hide();
}

void TfrmAddqikan::SpeedButton19Click() {
    // The camera names its picture after the number, read through pictureNumber().
    if (numberEdit_->text().isEmpty()) {
        msg::info(QStringLiteral("请先输入期刊编号！"), this);
        numberEdit_->setFocus();
        return;
    }
    // The same notice as for the search is shown when the camera cannot be opened.
    if (!camera::openFor(this)) msg::info(kNotYet, this);
}

QString TfrmAddqikan::pictureNumber() const { return numberEdit_->text(); }

void TfrmAddqikan::takePicture(const QString& jpegFile) {
    if (!issue_->isEditing()) return;
    // The camera saves only under a number that is a bare file name.
    const QString name = QFileInfo(jpegFile).fileName();
    // A name that is not a plain file name leaves the row and the cover unchanged.
    if (!paths::isSafeFileName(name)) return;
    guarded([&] { issue_->setValue(kPicture, name); });
    showCover();
}

// ---- Save and cancel ------------------------------------------------------------------

void TfrmAddqikan::BitBtn1Click() {
    if (!issue_->isEditing()) return;
    if (const auto refusal = periodicalentry::check(numberEdit_->text(), titleEdit_->text())) {
        msg::warn(refusal->text, this);
        (refusal->field == periodicalentry::Field::Number ? numberEdit_ : titleEdit_)->setFocus();
        return;
    }
    // What the boxes show goes into the issue; a price that is no amount is named.
    if (!guarded([&] { binder_->store(); })) return;
    for (QLineEdit* count : {copiesEdit_, remainingEdit_})
        if (count->text().trimmed().isEmpty()) guarded([&] { issue_->setValue(binder_->fieldOf(count), QVariant()); });
    periodicalentry::Texts remembered;
    // The values are taken from the boxes before storing, because continueAdding reopens the row
    // empty. Columns whose widget is neither a line edit nor a combo box fall back to the row's
    // text.
    for (const QString& col : periodicalentry::copyPreviousColumns()) {
        QWidget* w = binder_->widgetOf(col);
        const auto* e = qobject_cast<QLineEdit*>(w);
        const auto* c = qobject_cast<QComboBox*>(w);
        remembered.push_back({col, e ? e->text() : c ? c->currentText() : issue_->text(col)});
    }
    const bool add = isAddMode();
    const periodicalentry::Outcome out = add ? periodicalentry::storeNew(*issue_) : periodicalentry::storeChange(*issue_);
    if (!out.ok()) {
        // A duplicate gets its own text under the 警告 title. Every failure puts the focus on 期刊编号.
        if (out.kind == periodicalentry::Outcome::Kind::Duplicate) msg::errorAs(QStringLiteral("警告"), periodicalentry::duplicateText(), this);
        else msg::error(out.message, this);
        numberEdit_->setFocus();
        return;
    }
    // The count feeds openNew's and openEdit's result.
    ++stored_;
    if (!add) {
        msg::info(QStringLiteral("期刊资料修改成功！"), this);
        accept();
        return;
    }
    // Declining to add another closes the window as accepted, with this save counted.
    if (!msg::askWarn(QStringLiteral("期刊资料保存成功！是否继续添加新期刊？"), this)) {
        accept();
        return;
    }
    continueAdding(remembered);
}

void TfrmAddqikan::continueAdding(const QVector<QPair<QString, QString>>& remembered) {
    // If the fresh row cannot be opened, the window closes rejected; the saved record and its
    // count remain.
    if (!guarded([&] {
            issue_->openEmpty(QStringLiteral("期刊资料"));
            issue_->append();
            periodicalentry::preset(*issue_, Day::today());
            // The remembered values apply only when 复制上本信息 is ticked, and FormShow unticks it on
            // each showing.
            if (copyPrevious_->isChecked()) periodicalentry::applyPrevious(*issue_, remembered);
        })) {
        reject();
        return;
    }
    // The boxes are refilled from the new row, and the last cover is cleared.
    reload();
    cover_->clear();
    cover_->hide();
    issnSearch_->setFocus();
}

void TfrmAddqikan::BitBtn2Click() { reject(); }

void TfrmAddqikan::done(int r) {
    // However the window closes: the camera goes with it, and an issue not saved is dropped.
    camera::closeFor(this);
    // The handlers delete this window's search host, so no reply arrives after closing.
    if (auto* h = registry::get<periodicallookups::Handlers>()) h->closing(*this);
    // Any row still in edit, whether new or changed, is cancelled without storing.
    if (issue_->isEditing()) issue_->cancel();
    FormDialog::done(r);
}
