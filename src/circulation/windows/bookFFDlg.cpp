/*
 * Hands copies of books out to one reader for good. Enter in the reader number box looks the
 * reader up and fills the name and type; an unknown number lets both be typed by hand. Each book
 * number, together with the current quantity, appends a line to lines_ and a row to lineList_ in
 * the same order, so one row index removes both. Commit checks the reader again, writes all lines
 * through distributionstore::commit behind a progress window, and clears the form on success.
 * Enter moves focus from the number to the name, type, quantity and book number, and after each
 * added line focus goes back to the quantity.
 */
#include "circulation/windows/bookFFDlg.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/SelBookLdDlg.h"
#include "circulation/rules/CounterRules.h"
#include "circulation/storage/CounterStore.h"
#include "circulation/windows/CounterPanel.h"
#include "circulation/windows/selreaderDlg.h"
#include "core/App.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/TextFit.h"
#include "shell/Windows.h"

using distributionstore::Line;

namespace {
// The connection is fetched from the session on every call, not kept.
const Connection& db() { return app::session().connection(); }
}  // namespace

TfrmBookFF::TfrmBookFF(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmBookFF"));
    setWindowTitle(QStringLiteral("书籍发放"));

    readerNumber_ = ui::named<QLineEdit>(this, "Edit1");
    readerPicker_ = ui::named<QToolButton>(this, "SpeedButton1", QStringLiteral("..."));
    readerName_ = ui::named<QLineEdit>(this, "Edit2");
    readerType_ = ui::named<QLineEdit>(this, "Edit3");
    quantity_ = ui::named<QLineEdit>(this, "Edit4");
    bookNumber_ = ui::named<QLineEdit>(this, "Edit5");
    bookNumber_->setStyleSheet(QStringLiteral("QLineEdit { background: yellow; }"));
    for (QLineEdit* scanBox : {readerNumber_, bookNumber_}) counterpanel::selectOnFocus(scanBox);
    bookSearch_ = ui::named<QToolButton>(this, "SpeedButton2", QStringLiteral("..."));
    bookPicker_ = dlgkit::button("BitBtn5", QStringLiteral("高级查询(&E)"), this, &TfrmBookFF::pickBook);

    // Enter in each box moves on to the next step: the number runs a look-up, the name and type
    // pass focus along, the quantity leads to the book number, and the book number adds a line.
    connect(readerNumber_, &QLineEdit::returnPressed, this, &TfrmBookFF::readerLookUp);
    connect(readerPicker_, &QToolButton::clicked, this, &TfrmBookFF::pickReader);
    connect(readerName_, &QLineEdit::returnPressed, readerType_, qOverload<>(&QWidget::setFocus));
    connect(readerType_, &QLineEdit::returnPressed, quantity_, qOverload<>(&QWidget::setFocus));
    connect(quantity_, &QLineEdit::returnPressed, bookNumber_, qOverload<>(&QWidget::setFocus));
    connect(bookNumber_, &QLineEdit::returnPressed, this, &TfrmBookFF::bookLookUp);
    connect(bookSearch_, &QToolButton::clicked, this, &TfrmBookFF::bookLookUp);

    auto* readerBox = new QGroupBox(QStringLiteral("发放人信息"));
    auto* readerForm = new QFormLayout(readerBox);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(readerNumber_, 1);
    numberRow->addWidget(readerPicker_);
    readerForm->addRow(QStringLiteral("读者编号："), numberRow);
    readerForm->addRow(QStringLiteral("读者姓名："), readerName_);
    readerForm->addRow(QStringLiteral("读者类型："), readerType_);

    auto* bookBox = new QGroupBox(QStringLiteral("书籍信息"));
    auto* bookForm = new QFormLayout(bookBox);
    bookForm->addRow(QStringLiteral("发放数量："), quantity_);
    auto* bookRow = new QHBoxLayout;
    bookRow->addWidget(bookNumber_, 1);
    bookRow->addWidget(bookSearch_);
    bookRow->addWidget(bookPicker_);
    bookForm->addRow(QStringLiteral("书籍编号："), bookRow);

    lineList_ = ui::named<QTreeWidget>(this, "ListView1");
    lineList_->setRootIsDecorated(false);
    lineList_->setHeaderLabels({QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("发放数量"),
                               QStringLiteral("书籍类型"), QStringLiteral("书籍价格"), QStringLiteral("出版社"), QStringLiteral("ID")});
    lineList_->setColumnWidth(0, 120);
    lineList_->setColumnWidth(1, 220);
    lineList_->setColumnWidth(2, 70);
    lineList_->setColumnWidth(3, 120);
    lineList_->setColumnWidth(4, 80);
    lineList_->setColumnWidth(5, 160);
    // A width of 1 keeps the book id in each row while leaving it practically invisible.
    lineList_->setColumnWidth(6, 1);

    commitButton_ = dlgkit::button("BitBtn1", QStringLiteral("发放【F5】"), this, &TfrmBookFF::commitClick);
    deleteButton_ = dlgkit::button("BitBtn2", QStringLiteral("删除【F6】"), this, &TfrmBookFF::deleteClick);
    clearButton_ = dlgkit::button("BitBtn3", QStringLiteral("清空【F7】"), this, &TfrmBookFF::clearClick);
    closeButton_ = dlgkit::button("BitBtn4", QStringLiteral("关闭ESC"), this, &QDialog::reject);
    // F5, F6 and F7 work anywhere in the window and call the same slots as the buttons.
    const std::pair<Qt::Key, void (TfrmBookFF::*)()> keys[] = {
        {Qt::Key_F5, &TfrmBookFF::commitClick}, {Qt::Key_F6, &TfrmBookFF::deleteClick}, {Qt::Key_F7, &TfrmBookFF::clearClick}};
    for (const auto& [key, slot] : keys) {
        auto* a = new QAction(this);
        a->setShortcut(QKeySequence(key));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    }

    operatorLabel_ = ui::named<QLabel>(this, "Label8");
    clockLabel_ = ui::named<QLabel>(this, "Label9");
    auto* status = new QGroupBox;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->addWidget(new QLabel(QStringLiteral("操作员：")));
    statusRow->addWidget(operatorLabel_);
    statusRow->addStretch(1);
    statusRow->addWidget(clockLabel_);
    clock_ = new QTimer(this);
    // The clock ticks every second but only starts in FormShow.
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &TfrmBookFF::tick);

    auto* top = new QHBoxLayout;
    top->addWidget(readerBox, 1);
    top->addWidget(bookBox, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(lineList_, 1);
    main->addLayout(dlgkit::buttonRow({commitButton_, deleteButton_, clearButton_, closeButton_}));
    main->addWidget(status);
    resize(860, 520);
}

void TfrmBookFF::FormShow() {
    clock_->start();
    // Clearing also paints the clock and the operator at once, before the first tick.
    clearClick();
}

void TfrmBookFF::tick() { clockLabel_->setText(counterpanel::clockText()); }

// The quantity box is not cleared here, so the last quantity carries over to the next hand-out.
void TfrmBookFF::clearClick() {
    tick();
    operatorLabel_->setText(app::session().OperatorName);
    readerNumber_->clear();
    readerName_->clear();
    readerType_->clear();
    bookNumber_->clear();
    lines_.clear();
    lineList_->clear();
    readerNumber_->setFocus();
}

void TfrmBookFF::readerLookUp() {
    const QString number = readerNumber_->text().trimmed();
    // With no number, focus skips to the name so a recipient can be typed by hand.
    if (number.isEmpty()) {
        readerName_->setFocus();
        return;
    }
    std::optional<counter::Reader> r;
    try {
        r = counterstore::reader(db(), number);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // An unknown number is no error: the name and type may be typed by hand.
    if (!r) {
        readerName_->setFocus();
        return;
    }
    // A refused reader leaves the name and type empty and keeps focus on the number.
    if (const auto refused = counter::checkReader(number, r, Day::today(), true); refused != counter::ReaderRefusal::None) {
        msg::warn(counter::message(refused), this);
        readerNumber_->setFocus();
        return;
    }
    readerName_->setText(r->name);
    readerType_->setText(r->type);
    quantity_->setFocus();
}

void TfrmBookFF::pickReader() {
    // The look-up runs only when the picker reports a choice, on the number it placed in the box.
    if (TfrmSelReader::pick(readerNumber_)) readerLookUp();
}

void TfrmBookFF::pickBook() {
    auto* picker = windows::instance<TfrmSelBookLd>();
    // The picker opens just below the quantity box.
    picker->move(quantity_->mapToGlobal(QPoint(0, quantity_->height())));
    windows::execModal(picker);
    if (!picker->Ok) return;
    bookNumber_->setText(picker->BookNumber);
    bookLookUp();
}

void TfrmBookFF::bookLookUp() {
    int copies = 0;
    // The quantity is checked first, so a line is never added without a valid quantity. An invalid
    // entry is cleared and must be typed again.
    switch (distributionstore::parseQuantity(quantity_->text(), &copies)) {
    case distributionstore::Quantity::Empty:
        msg::warn(QStringLiteral("请输入发放数量！"), this);
        quantity_->setFocus();
        return;
    case distributionstore::Quantity::Invalid:
        msg::warn(QStringLiteral("发放数量输入错误！"), this);
        quantity_->clear();
        quantity_->setFocus();
        return;
    case distributionstore::Quantity::Ok: break;
    }
    const QString number = bookNumber_->text().trimmed();
    if (number.isEmpty()) {
        msg::warn(QStringLiteral("请输入书籍编号！"), this);
        bookNumber_->setFocus();
        return;
    }
    std::optional<distributionstore::Book> book;
    try {
        book = distributionstore::findBook(db(), number);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (!book) {
        msg::warn(QStringLiteral("没有找到该书籍编号！"), this);
        bookNumber_->selectAll();
        bookNumber_->setFocus();
        return;
    }
    // The lines already listed for the book count against its shelf too.
    if (book->onShelf < distributionstore::listedCopies(lines_, book->line.bookId) + copies) {
        msg::warn(QStringLiteral("此书馆内剩余数量小于发放数量！"), this);
        bookNumber_->setFocus();
        return;
    }
    // The line is the found book's line with its quantity replaced by the number typed.
    Line line = book->line;
    line.quantity = copies;
    addLine(line);
    bookNumber_->clear();
    // The quantity is selected, so the next scan reuses it unless a new number is typed over it.
    quantity_->selectAll();
    quantity_->setFocus();
}

// Appending to lines_ and to lineList_ together keeps their indexes equal, and deleteClick relies
// on that. Only the price column is widened to fit its texts.
void TfrmBookFF::addLine(const Line& line) {
    lines_ << line;
    auto* item = new QTreeWidgetItem(lineList_);
    item->setText(0, line.number);
    item->setText(1, line.title);
    item->setText(2, QString::number(line.quantity));
    item->setText(3, line.className);
    item->setText(4, line.price ? line.price->toString() : QString());
    item->setText(5, line.publisher);
    item->setText(6, QString::number(line.bookId));
    textfit::widenToTexts(lineList_, {4});
}

void TfrmBookFF::deleteClick() {
    QTreeWidgetItem* item = lineList_->currentItem();
    // A row is removed only when the current item is also selected.
    if (!item || !item->isSelected()) return;
    const int row = lineList_->indexOfTopLevelItem(item);
    if (row < 0) return;
    delete lineList_->takeTopLevelItem(row);
    // Removing the same index from lines_ keeps it aligned with the list.
    lines_.removeAt(row);
}

void TfrmBookFF::commitClick() {
    if (lines_.isEmpty()) {
        msg::warn(QStringLiteral("请输入书籍信息！"), this);
        bookNumber_->setFocus();
        return;
    }
    if (!msg::askWarn(QStringLiteral("是否确定书籍发放？"), this)) return;
    // The recipient is taken from the boxes as they stand, so the number may be empty and the name
    // and type may have been typed by hand.
    const distributionstore::Recipient to{readerNumber_->text(), readerName_->text(), readerType_->text()};
    distributionstore::Outcome done;
    try {
        // The reader may have lost the card since the look-up.
        if (const QString number = to.number.trimmed(); !number.isEmpty()) {
            if (const auto r = counterstore::reader(db(), number)) {
                if (const auto refused = counter::checkReader(number, r, Day::today(), true);
                    refused != counter::ReaderRefusal::None) {
                    msg::warn(counter::message(refused), this);
                    readerNumber_->setFocus();
                    return;
                }
            }
        }
        // The progress window is sized to the line count and moved on by the commit's per-step
        // callback.
        TfrmDaoChu progress;
        progress.start(QStringLiteral("系统正在进行书籍发放,请稍后......"), lines_.size());
        done = distributionstore::commit(db(), to, lines_, app::session().OperatorName, Day::today(),
                                    [&progress](int step) { progress.setPosition(step); });
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // When the commit reports a short book, the list is kept so the lines can be changed and
    // committed again.
    if (!done.done) {
        msg::warn(QStringLiteral("书籍【%1】馆内剩余数量小于发放数量！").arg(done.shortBook), this);
        return;
    }
    msg::info(QStringLiteral("书籍发放成功！"), this);
    clearClick();
}
