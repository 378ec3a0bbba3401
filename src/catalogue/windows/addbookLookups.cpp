// The look-ups of the book entry window (TfrmAddBook): what Enter does in the number, ISBN,
// title, publisher, class and 书次号 boxes, the pickers beside them, and the outside look-ups,
// which the exchange subsystem registers (catalogue/BookLookups.h).
#include "catalogue/windows/addbookDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>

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
#include "core/DataSet.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/setNumLengthDlg.h"

using booksave::Mode;

namespace {
const QString kNotYet = QStringLiteral("该功能尚未提供！");
}  // namespace

// ---- Look-ups of the entry's fields -----------------------------------------------------

void TfrmAddBook::lookupIsbnEnter() {
    if (Edit2->text().trimmed().isEmpty()) numberEdit->setFocus();
    else SpeedButton8Click();
}

void TfrmAddBook::numberEnter() {
    if (numberEdit->text().isEmpty()) {
        SpeedButton3Click();
    } else {
        fillPublisher(numberEdit->text());
    }
    isbnEdit->setFocus();
}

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

void TfrmAddBook::titleEnter() {
    const QString title = titleEdit->text();
    if (isAddMode() && !title.isEmpty() && checkTitle->isChecked() && !offerDuplicates(false, title)) return;
    volumeEdit->setFocus();
}

void TfrmAddBook::publisherEnter() {
    if (publisherEdit->text().isEmpty()) SpeedButton4Click();
    else authorEdit->setFocus();
}

void TfrmAddBook::classEnter() {
    const QString cls = classEdit->text();
    if (cls.isEmpty()) {
        SpeedButton1Click();
        return;
    }
    try {
        if (const auto found = bookentrystore::classByCode(dm->ADOConnection1, cls)) {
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

void TfrmAddBook::setCallNumberFor(const QString& cls) {
    const QString ssh = booknumbering::getSsh(dm->ADOConnection1, cls);
    setField(QStringLiteral("索书号"), booknumbering::callNumber(cls, ssh));
    setField(QStringLiteral("种次号"), ssh);
}

void TfrmAddBook::sshEnter() {
    setField(QStringLiteral("索书号"), booknumbering::callNumber(classEdit->text(), sshEdit->text()));
}

// ---- Look-ups of the entry's own fields -------------------------------------------------

void TfrmAddBook::fillPublisher(const QString& isbnText) {
    const auto key = bookentry::publisherKey(isbnText);
    if (!key) return;
    try {
        const auto publisher = bookentrystore::publisherByKey(dm->ADOConnection1, *key);
        if (!publisher) return;
        setField(QStringLiteral("出版社名"), publisher->name);
        setField(QStringLiteral("出版地点"), publisher->place);
        setField(QStringLiteral("标准ISBN"), isbnText);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

bool TfrmAddBook::offerSameIsbn(const QString& isbn) { return offerDuplicates(true, isbn); }

bool TfrmAddBook::offerDuplicates(bool byIsbn, const QString& text) {
    if (!found_) {
        found_ = new DataSet(this);
        found_->setObjectName(QStringLiteral("ADOQuery3"));
    }
    found_->setConnection(&dm->ADOConnection1);
    try {
        if (byIsbn) bookentrystore::openSameIsbn(*found_, text);
        else bookentrystore::openSameTitle(*found_, text);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return true;
    }
    if (found_->isEmpty()) return true;
    if (!msg::ask(byIsbn ? QStringLiteral("检测到系统中已经存在相同的ISBN,是否调出相应信息？")
                         : QStringLiteral("检测到系统中已经存在相同名称的书籍,是否调出相应信息？"),
                  this))
        return true;
    if (!choose(found_)) return false;
    copyInto(*found_, byIsbn ? booksave::Copy::SameIsbn : booksave::Copy::SameTitle);
    return true;
}

bool TfrmAddBook::choose(DataSet* candidates) {
    if (candidates->recordCount() <= 1) return !candidates->isEmpty();
    auto* picker = windows::instance<TfrmSelBook>();
    picker->setDataSource(candidates);
    windows::open<TfrmSelBook>();
    return picker->Ok;
}

void TfrmAddBook::copyInto(const DataSet& from, booksave::Copy which) {
    if (!editing()) return;
    try {
        booksave::copyRow(*ds_, from, which);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    showStoredCover();
}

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
    if (!picker->Ok || picker->selectedText().isEmpty()) return;
    applyClass(picker->selectedCode(), picker->selectedName());
    priceEdit->setFocus();
}

void TfrmAddBook::SpeedButton4Click() {
    auto* picker = windows::open<Tfrmchubanshe>({}, [](Tfrmchubanshe* w) { w->setPicking(true); });
    if (!picker->Ok) return;
    setField(QStringLiteral("出版社名"), picker->chosenName());
    setField(QStringLiteral("出版地点"), picker->chosenPlace());
    authorEdit->setFocus();
}

void TfrmAddBook::SpeedButton3Click() {
    try {
        setField(QStringLiteral("书籍编号"), booknumbering::getNum(dm->ADOConnection1));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmAddBook::SpeedButton11Click() {
    auto* picker = windows::open<TfrmSelBookLd>();
    if (!picker->Ok) return;
    if (!found_) found_ = new DataSet(this);
    found_->setConnection(&dm->ADOConnection1);
    try {
        bookentrystore::openByNumber(*found_, picker->BookNumber);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (!choose(found_) || !editing()) return;
    setField(QStringLiteral("入库时间"), QDate::currentDate());
    setField(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
    copyInto(*found_, booksave::Copy::ExistingBook);
}

void TfrmAddBook::SpeedButton10Click() { windows::open<TfrmSetNumLength>(); }

// ---- Look-ups of the exchange subsystem -------------------------------------------------

void TfrmAddBook::runLookup(int action) {
    const auto a = static_cast<booklookup::Action>(action);
    booklookup::Handlers* h = registry::get<booklookup::Handlers>();
    if (!h || !h->handles(a)) {
        msg::info(kNotYet, this);
        return;
    }
    h->run(a, *this);
}

void TfrmAddBook::SpeedButton8Click() { runLookup(int(booklookup::Action::Isbn)); }
void TfrmAddBook::Button12Click() { runLookup(int(booklookup::Action::BookInfo1)); }
void TfrmAddBook::Button13Click() { runLookup(int(booklookup::Action::BookInfo2)); }
void TfrmAddBook::Button14Click() { runLookup(int(booklookup::Action::BookInfo3)); }
void TfrmAddBook::SpeedButton15Click() { runLookup(int(booklookup::Action::CoverSearch)); }
void TfrmAddBook::SpeedButton9Click() { runLookup(int(booklookup::Action::NextCover)); }
void TfrmAddBook::SpeedButton12Click() { runLookup(int(booklookup::Action::CoverAgain)); }
void TfrmAddBook::Button4Click() { runLookup(int(booklookup::Action::ReferenceCatalogue)); }
