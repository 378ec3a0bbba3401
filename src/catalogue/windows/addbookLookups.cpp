// The look-ups of the book entry window (TfrmAddBook): what Enter does in the number, ISBN,
// title, publisher, class and 书次号 boxes, the pickers beside them, the look-up group and the
// outside look-ups, which the exchange subsystem registers (catalogue/BookLookups.h).
#include "catalogue/windows/addbookDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include "catalogue/BookLookups.h"
#include "catalogue/rules/BookNumbering.h"
#include "catalogue/rules/BookSave.h"
#include "catalogue/rules/PublisherKey.h"
#include "catalogue/storage/BookEntryStore.h"
#include "catalogue/windows/SelBookDlg.h"
#include "catalogue/windows/SelBookLdDlg.h"
#include "catalogue/windows/booktypeslDlg.h"
#include "catalogue/windows/chubansheDlg.h"
#include "core/App.h"
#include "core/Day.h"
#include "core/DataSet.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "shell/DlgKit.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/setNumLengthDlg.h"

using booksave::Mode;

namespace {
// Enter handlers on the entry's fields move focus along fixed chains (number to ISBN to title to
// volume, publisher to author, class to class name), and when a box is empty they open the
// matching picker or generator instead. Filled values drive look-ups: the ISBN's publisher key
// fills publisher name and place, and the class code fills the class name and the call number
// through booknumbering. In add mode, a stored ISBN or title can be copied into the entry through
// offerDuplicates, choose and copyInto, which share the lazily made found_ data set. Look-up
// buttons go through runLookup to registry handlers, which read the group through the lookup
// getters and report back through setLookupStatus and lookupEnded; kNotYet is shown when no
// handler takes an action.
const QString kNotYet = QStringLiteral("该功能尚未提供！");
}  // namespace

// ---- Look-ups of the entry's fields -----------------------------------------------------

void TfrmAddBook::lookupIsbnEnter() {
    // A blank or whitespace-only box skips straight to the number field; any other text runs the
    // ISBN look-up, exactly as the search button does.
    if (isbnBox->text().trimmed().isEmpty()) numberEdit->setFocus();
    else SpeedButton8Click();
}

// An empty number asks SpeedButton3Click for a new one; a typed number goes to fillPublisher as if
// it were an ISBN, so only a text yielding a publisher key changes anything. Focus moves to the
// ISBN field in every case, even after a database error.
void TfrmAddBook::numberEnter() {
    if (numberEdit->text().isEmpty()) {
        SpeedButton3Click();
    } else {
        fillPublisher(numberEdit->text());
    }
    isbnEdit->setFocus();
}

// An empty ISBN just moves on. The duplicate offer runs only in add mode with copyByIsbn ticked,
// and focus stays put only when offerDuplicates returns false, that is, when the librarian asked
// for the matches and then left the picker without choosing.
void TfrmAddBook::isbnEnter() {
    const QString isbn = isbnEdit->text();
    if (isbn.isEmpty()) {
        titleEdit->setFocus();
        return;
    }
    fillPublisher(isbn);
    if (isAddMode() && copyByIsbn->isChecked() && !offerDuplicates(true, isbn)) return;
    titleEdit->setFocus();
}

// Same rule as isbnEnter, gated by checkTitle and a non-empty title; the publisher is not touched
// here.
void TfrmAddBook::titleEnter() {
    const QString title = titleEdit->text();
    if (isAddMode() && !title.isEmpty() && checkTitle->isChecked() && !offerDuplicates(false, title)) return;
    volumeEdit->setFocus();
}

// An empty publisher opens the publisher picker, which moves focus itself on success.
void TfrmAddBook::publisherEnter() {
    if (publisherEdit->text().isEmpty()) SpeedButton4Click();
    else authorEdit->setFocus();
}

// An empty class opens the class picker and stops. A known code stores the stored code and its
// name; an unknown one keeps the typed text as the code and leaves the class name as it was. The
// call number is always built from the typed text. A DbError from either the look-up or the
// numbering leaves focus in the class box.
void TfrmAddBook::classEnter() {
    const QString cls = classEdit->text();
    if (cls.isEmpty()) {
        SpeedButton1Click();
        return;
    }
    try {
        if (const auto found = bookentrystore::classByCode(connection(), cls)) {
            setField(QStringLiteral("中图分类"), found->code);
            setField(QStringLiteral("分类名称"), found->name);
        } else {
            setField(QStringLiteral("中图分类"), cls);
        }
        setCallNumberFor(cls);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    classNameEdit->setFocus();
}

// getSsh gives the 书次号 for the class, callNumber joins class and 书次号 into 索书号, and the same 书次号 is
// stored in 种次号. DbError from getSsh is not caught here; each caller catches it.
void TfrmAddBook::setCallNumberFor(const QString& cls) {
    const QString ssh = booknumbering::getSsh(connection(), cls);
    setField(QStringLiteral("索书号"), booknumbering::callNumber(cls, ssh));
    setField(QStringLiteral("种次号"), ssh);
}

void TfrmAddBook::sshEnter() {
    // Only recombines the two boxes as they stand, with no database access, so a hand-edited 书次号
    // is kept.
    setField(QStringLiteral("索书号"), booknumbering::callNumber(classEdit->text(), sshEdit->text()));
}

// ---- Look-ups of the entry's own fields -------------------------------------------------

void TfrmAddBook::fillPublisher(const QString& isbnText) {
    // Nothing changes when the text yields no publisher key or the key has no stored publisher.
    // Only on a match are name and place set, and 标准ISBN then takes the text exactly as passed in,
    // which for numberEnter is the book number.
    const auto key = bookentry::publisherKey(isbnText);
    if (!key) return;
    try {
        const auto publisher = bookentrystore::publisherByKey(connection(), *key);
        if (!publisher) return;
        setField(QStringLiteral("出版社名"), publisher->name);
        setField(QStringLiteral("出版地点"), publisher->place);
        setField(QStringLiteral("标准ISBN"), isbnText);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

// Thin wrapper that always checks by ISBN.
bool TfrmAddBook::offerSameIsbn(const QString& isbn) { return offerDuplicates(true, isbn); }

// Returns false only when matches exist, the librarian agreed to see them, and choose then failed;
// every other path (database error, no match, declined offer, copied row) returns true, which
// callers read as "move on".
bool TfrmAddBook::offerDuplicates(bool byIsbn, const QString& text) {
    // found_ is made once and reused; the connection is set again on each call.
    if (!found_) {
        found_ = new DataSet(this);
        found_->setObjectName(QStringLiteral("ADOQuery3"));
    }
    found_->setConnection(&connection());
    try {
        if (byIsbn) bookentrystore::openSameIsbn(*found_, text);
        else bookentrystore::openSameTitle(*found_, text);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return true;
    }
    // No duplicate means nothing to offer.
    if (found_->isEmpty()) return true;
    if (!msg::ask(byIsbn ? QStringLiteral("检测到系统中已经存在相同的ISBN,是否调出相应信息？")
                         : QStringLiteral("检测到系统中已经存在相同名称的书籍,是否调出相应信息？"),
                  this))
        return true;
    if (!choose(found_)) return false;
    // The Copy mode tells copyRow which fields a same-ISBN or same-title row may bring over.
    copyInto(*found_, byIsbn ? booksave::Copy::SameIsbn : booksave::Copy::SameTitle);
    return true;
}

bool TfrmAddBook::choose(DataSet* candidates) {
    // Zero rows gives false and one row gives true with no picker, so the data set's current row
    // is used. Only with two or more rows, say three titles alike, is TfrmSelBook shown over the
    // data set, and its Ok after open returns is the answer.
    if (candidates->recordCount() <= 1) return !candidates->isEmpty();
    auto* picker = windows::instance<TfrmSelBook>();
    picker->setDataSource(candidates);
    windows::open<TfrmSelBook>();
    return picker->Ok;
}

void TfrmAddBook::copyInto(const DataSet& from, booksave::Copy which) {
    // Outside editing nothing is copied and the cover is not refreshed.
    if (!editing()) return;
    try {
        booksave::copyRow(*book_, from, which);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    // Runs after a failed copy too, so the cover shown matches whatever the record now holds.
    showStoredCover();
}

// Used after a class is picked rather than typed: no look-up by code, so the only DbError possible
// comes from the call number.
void TfrmAddBook::applyClass(const QString& code, const QString& name) {
    setField(QStringLiteral("中图分类"), code);
    setField(QStringLiteral("分类名称"), name);
    try {
        setCallNumberFor(code);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmAddBook::SpeedButton1Click() {
    auto* picker = windows::open<Tfrmbooktypesl>();
    // A cancelled picker or an empty selection changes nothing. On success focus jumps to the
    // price, past the class name just filled.
    if (!picker->Ok || picker->selectedText().isEmpty()) return;
    applyClass(picker->selectedCode(), picker->selectedName());
    priceEdit->setFocus();
}

void TfrmAddBook::SpeedButton4Click() {
    // The init callback puts the publisher window into picking mode before it is shown.
    auto* picker = windows::open<Tfrmchubanshe>({}, [](Tfrmchubanshe* w) { w->setPicking(true); });
    if (!picker->Ok) return;
    setField(QStringLiteral("出版社名"), picker->chosenName());
    setField(QStringLiteral("出版地点"), picker->chosenPlace());
    authorEdit->setFocus();
}

void TfrmAddBook::SpeedButton3Click() {
    try {
        // On a database error the number field keeps its old value.
        setField(QStringLiteral("书籍编号"), booknumbering::getNum(connection()));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmAddBook::SpeedButton11Click() {
    // The picked book number may match several rows; choose decides which one supplies the copy.
    auto* picker = windows::open<TfrmSelBookLd>();
    if (!picker->Ok) return;
    if (!found_) found_ = new DataSet(this);
    found_->setConnection(&connection());
    try {
        bookentrystore::openByNumber(*found_, picker->BookNumber);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // The arrival date and the 在馆 state are set before copyInto runs, so the copied row is entered
    // as a fresh arrival.
    if (!choose(found_) || !editing()) return;
    setField(QStringLiteral("入库时间"), QVariant::fromValue(Day::today()));
    setField(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
    copyInto(*found_, booksave::Copy::ExistingBook);
}

// Opens the window that sets the number length.
void TfrmAddBook::SpeedButton10Click() { windows::open<TfrmSetNumLength>(); }

// ---- The look-up group ---------------------------------------------------------------

void TfrmAddBook::buildLookupGroup() {
    // Most widgets are created without a parent; the grid below reparents them into lookupGroup.
    // The main server starts checked, and Z39.50 stays hidden until showLookupGroup finds a host.
    lookupGroup = ui::named<QGroupBox>(nullptr, "GroupBox4");
    lookupGroup->setTitle(QStringLiteral("特色功能：输入ISBN号或书籍名称自动通过互联网查找书目信息"));
    isbnBox = ui::named<QLineEdit>(nullptr, "Edit2");
    isbnBox->setToolTip(QStringLiteral("13位ISBN号码"));
    titleBox = ui::named<QLineEdit>(nullptr, "Edit12");
    titleBox->setToolTip(QStringLiteral("输入书名搜索"));
    auto* isbnSearch = bookpicker::pictureButton("SpeedButton8", QString(), QStyle::SP_FileDialogContentsView, this);
    isbnSearch->setToolTip(QStringLiteral("检索"));
    connect(isbnSearch, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton8Click);
    auto* titleSearch = bookpicker::pictureButton("SpeedButton16", QStringLiteral("点击搜书名"), QStyle::SP_FileDialogContentsView, this);
    connect(titleSearch, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton16Click);
    mainSource = ui::named<QRadioButton>(nullptr, "RadioButton6", QStringLiteral("主服务器"));
    mainSource->setChecked(true);
    backupSource = ui::named<QRadioButton>(nullptr, "RadioButton3", QStringLiteral("备服务器"));
    connect(backupSource, &QRadioButton::clicked, this, &TfrmAddBook::RadioButton3Click);
    englishSource = ui::named<QRadioButton>(nullptr, "RadioButton4", QStringLiteral("英文图书"));
    z3950Source = ui::named<QRadioButton>(nullptr, "RadioButtonZ3950", QStringLiteral("Z39.50"));
    z3950Source->setVisible(false);
    // The search buttons take no keyboard focus, so Tab and the Enter chains pass over them.
    for (QToolButton* b : {isbnSearch, titleSearch}) b->setFocusPolicy(Qt::NoFocus);
    coverSearch = bookpicker::pictureButton("SpeedButton15", QStringLiteral("搜图"), QStyle::SP_DirIcon, this);
    coverSearch->setFocusPolicy(Qt::NoFocus);
    connect(coverSearch, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton15Click);
    referenceButton = dlgkit::button("Button4", QStringLiteral("澜瀚版"), this, &TfrmAddBook::Button4Click);
    referenceButton->setVisible(false);
    lookupStatus = ui::named<QLabel>(nullptr, "Label43", QStringLiteral("等待搜索......"));
    lookupStatus->setStyleSheet(QStringLiteral("color: #0000C0;"));

    // Hidden: 预编库, the work memos and the buttons the look-ups run themselves.
    precatalogueBox = ui::named<QCheckBox>(lookupGroup, "CheckBox8", QStringLiteral("预编库"));
    marcMemo = ui::named<QPlainTextEdit>(lookupGroup, "Memo_marc");
    scratchMemo = ui::named<QPlainTextEdit>(lookupGroup, "Memo_notf");
    const QList<QWidget*> hidden = {
        precatalogueBox, marcMemo, scratchMemo,
        dlgkit::button("Button12", QString(), this, &TfrmAddBook::Button12Click),
        dlgkit::button("Button13", QString(), this, &TfrmAddBook::Button13Click),
        dlgkit::button("Button14", QString(), this, &TfrmAddBook::Button14Click),
        dlgkit::button("Button1", QStringLiteral("搜索图片"), this, &TfrmAddBook::Button1Click),
        dlgkit::button("Button2", QStringLiteral("获取图片"), this, &TfrmAddBook::Button2Click),
    };
    // These widgets are in no layout, so they need the group as parent explicitly; hiding them
    // leaves their slots callable by the look-ups.
    for (QWidget* w : hidden) {
        w->setParent(lookupGroup);
        w->setVisible(false);
    }

    // Row 0 holds the ISBN label, box, search button and the source choices; row 1 the title
    // label, box, button and status. Columns 1 and 3 share extra width 2:3.
    auto* grid = new QGridLayout(lookupGroup);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(2);
    grid->addWidget(ui::named<QLabel>(nullptr, "Label15", QStringLiteral("ISBN号码：")), 0, 0);
    grid->addWidget(isbnBox, 0, 1);
    grid->addWidget(isbnSearch, 0, 2);
    auto* sources = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{mainSource, backupSource, englishSource, z3950Source, coverSearch, referenceButton})
        sources->addWidget(w);
    sources->addStretch();
    grid->addLayout(sources, 0, 3);
    grid->addWidget(ui::named<QLabel>(nullptr, "Label32", QStringLiteral("按书名搜：")), 1, 0);
    grid->addWidget(titleBox, 1, 1);
    grid->addWidget(titleSearch, 1, 2);
    grid->addWidget(lookupStatus, 1, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);
}

// Each showing: 英文图书 with the proxy on; Z39.50 only with a server.
void TfrmAddBook::showLookupGroup() {
    // Dl equal to 1 selects 英文图书 on each showing but never unselects it. A hidden Z39.50 choice
    // that was checked falls back to the main server, so no invisible source stays selected.
    const SettingValues& s = app::settings().values();
    if (s.Dl == 1) englishSource->setChecked(true);
    const bool z3950 = !s.Z3950Host.trimmed().isEmpty();
    z3950Source->setVisible(z3950);
    if (!z3950 && z3950Source->isChecked()) mainSource->setChecked(true);
    lookupStatus->setText(QStringLiteral("等待搜索......"));
}

QString TfrmAddBook::lookupIsbn() const { return isbnBox->text(); }
QString TfrmAddBook::lookupTitle() const { return titleBox->text(); }

// Checked in this order, and Z39.50 counts only while visible; anything else means the main
// server.
booklookup::Source TfrmAddBook::lookupSource() const {
    if (backupSource->isChecked()) return booklookup::Source::Backup;
    if (englishSource->isChecked()) return booklookup::Source::English;
    if (z3950Source->isChecked() && !z3950Source->isHidden()) return booklookup::Source::Z3950;
    return booklookup::Source::Main;
}

bool TfrmAddBook::lookupPrecatalogue() const { return precatalogueBox->isChecked(); }
// isHidden reflects an explicit hide of the button, not whether the window itself is showing.
bool TfrmAddBook::coversShown() const { return !coverSearch->isHidden(); }
void TfrmAddBook::setLookupStatus(const QString& text) { lookupStatus->setText(text); }
// The screen point at the box's lower-left corner: a box at global (100, 200) with height 24 gives
// (100, 224).
QPoint TfrmAddBook::underIsbnBox() const { return isbnBox->mapToGlobal(QPoint(0, isbnBox->height())); }

// Filled clears the ISBN box so the next scan starts empty and shows the new cover. A refusal
// returns focus to the box whose text was refused; Untouched leaves focus as it is.
void TfrmAddBook::lookupEnded(booklookup::Ending e) {
    switch (e) {
    case booklookup::Ending::Filled:
        isbnBox->clear();
        showStoredCover();
        numberEdit->setFocus();
        break;
    case booklookup::Ending::Kept: numberEdit->setFocus(); break;
    case booklookup::Ending::IsbnRefused: isbnBox->setFocus(); break;
    case booklookup::Ending::TitleRefused: titleBox->setFocus(); break;
    case booklookup::Ending::Untouched: break;
    }
}

// ---- Look-ups of the exchange subsystem -------------------------------------------------

void TfrmAddBook::runLookup(int action) {
    // Both a missing registry entry and a handler that does not take the action end in the kNotYet
    // notice.
    const auto a = static_cast<booklookup::Action>(action);
    booklookup::Handlers* h = registry::get<booklookup::Handlers>();
    if (!h || !h->handles(a)) {
        msg::info(kNotYet, this);
        return;
    }
    h->run(a, *this);
}

// Each look-up button maps to one Action; the Action's int value goes through runLookup.
void TfrmAddBook::SpeedButton8Click() { runLookup(int(booklookup::Action::Isbn)); }
void TfrmAddBook::SpeedButton16Click() { runLookup(int(booklookup::Action::Title)); }
void TfrmAddBook::Button12Click() { runLookup(int(booklookup::Action::BookInfo1)); }
void TfrmAddBook::Button13Click() { runLookup(int(booklookup::Action::BookInfo2)); }
void TfrmAddBook::Button14Click() { runLookup(int(booklookup::Action::BookInfo3)); }
void TfrmAddBook::SpeedButton15Click() { runLookup(int(booklookup::Action::CoverSearch)); }
void TfrmAddBook::SpeedButton9Click() { runLookup(int(booklookup::Action::NextCover)); }
void TfrmAddBook::SpeedButton12Click() { runLookup(int(booklookup::Action::CoverAgain)); }
void TfrmAddBook::Button1Click() { runLookup(int(booklookup::Action::FindCover)); }
void TfrmAddBook::Button2Click() { runLookup(int(booklookup::Action::LoadCover)); }
void TfrmAddBook::Button4Click() { runLookup(int(booklookup::Action::ReferenceCatalogue)); }

void TfrmAddBook::RadioButton3Click() {
    // Choosing the source asks for nothing when nobody handles it.
    booklookup::Handlers* h = registry::get<booklookup::Handlers>();
    if (h && h->handles(booklookup::Action::BackupChosen)) h->run(booklookup::Action::BackupChosen, *this);
}
