#include "circulation/windows/bookFFDlg.h"

#include <QAction>
#include <QDateTime>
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
#include "circulation/windows/selreaderDlg.h"
#include "core/App.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"

using distributionstore::Line;

namespace {
const Connection& db() { return dm->ADOConnection1; }
}  // namespace

TfrmBookFF::TfrmBookFF(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmBookFF"));
    setWindowTitle(QStringLiteral("书籍发放"));

    readerNumber = ui::named<QLineEdit>(this, "Edit1");
    readerPicker = ui::named<QToolButton>(this, "SpeedButton1", QStringLiteral("..."));
    readerName = ui::named<QLineEdit>(this, "Edit2");
    readerType = ui::named<QLineEdit>(this, "Edit3");
    quantity = ui::named<QLineEdit>(this, "Edit4");
    bookNumber = ui::named<QLineEdit>(this, "Edit5");
    bookNumber->setStyleSheet(QStringLiteral("QLineEdit { background: yellow; }"));
    bookSearch = ui::named<QToolButton>(this, "SpeedButton2", QStringLiteral("..."));
    bookPicker = dlgkit::button("BitBtn5", QStringLiteral("高级查询(&E)"), this, &TfrmBookFF::pickBook);

    connect(readerNumber, &QLineEdit::returnPressed, this, &TfrmBookFF::readerLookUp);
    connect(readerPicker, &QToolButton::clicked, this, &TfrmBookFF::pickReader);
    connect(readerName, &QLineEdit::returnPressed, readerType, qOverload<>(&QWidget::setFocus));
    connect(readerType, &QLineEdit::returnPressed, quantity, qOverload<>(&QWidget::setFocus));
    connect(quantity, &QLineEdit::returnPressed, bookNumber, qOverload<>(&QWidget::setFocus));
    connect(bookNumber, &QLineEdit::returnPressed, this, &TfrmBookFF::bookLookUp);
    connect(bookSearch, &QToolButton::clicked, this, &TfrmBookFF::bookLookUp);

    auto* readerBox = new QGroupBox(QStringLiteral("发放人信息"));
    auto* readerForm = new QFormLayout(readerBox);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(readerNumber, 1);
    numberRow->addWidget(readerPicker);
    readerForm->addRow(QStringLiteral("读者编号："), numberRow);
    readerForm->addRow(QStringLiteral("读者姓名："), readerName);
    readerForm->addRow(QStringLiteral("读者类型："), readerType);

    auto* bookBox = new QGroupBox(QStringLiteral("书籍信息"));
    auto* bookForm = new QFormLayout(bookBox);
    bookForm->addRow(QStringLiteral("发放数量："), quantity);
    auto* bookRow = new QHBoxLayout;
    bookRow->addWidget(bookNumber, 1);
    bookRow->addWidget(bookSearch);
    bookRow->addWidget(bookPicker);
    bookForm->addRow(QStringLiteral("书籍编号："), bookRow);

    lineList = ui::named<QTreeWidget>(this, "ListView1");
    lineList->setRootIsDecorated(false);
    lineList->setHeaderLabels({QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("发放数量"),
                               QStringLiteral("书籍类型"), QStringLiteral("书籍价格"), QStringLiteral("出版社"), QStringLiteral("ID")});
    lineList->setColumnWidth(0, 120);
    lineList->setColumnWidth(1, 220);
    lineList->setColumnWidth(2, 70);
    lineList->setColumnWidth(3, 120);
    lineList->setColumnWidth(4, 80);
    lineList->setColumnWidth(5, 160);
    lineList->setColumnWidth(6, 1);

    commitButton = dlgkit::button("BitBtn1", QStringLiteral("发放【F5】"), this, &TfrmBookFF::commitClick);
    deleteButton = dlgkit::button("BitBtn2", QStringLiteral("删除【F6】"), this, &TfrmBookFF::deleteClick);
    clearButton = dlgkit::button("BitBtn3", QStringLiteral("清空【F7】"), this, &TfrmBookFF::clearClick);
    closeButton = dlgkit::button("BitBtn4", QStringLiteral("关闭ESC"), this, &QDialog::reject);
    const std::pair<Qt::Key, void (TfrmBookFF::*)()> keys[] = {
        {Qt::Key_F5, &TfrmBookFF::commitClick}, {Qt::Key_F6, &TfrmBookFF::deleteClick}, {Qt::Key_F7, &TfrmBookFF::clearClick}};
    for (const auto& [key, slot] : keys) {
        auto* a = new QAction(this);
        a->setShortcut(QKeySequence(key));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    }

    operatorLabel = ui::named<QLabel>(this, "Label8");
    clockLabel = ui::named<QLabel>(this, "Label9");
    auto* status = new QGroupBox;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->addWidget(new QLabel(QStringLiteral("操作员：")));
    statusRow->addWidget(operatorLabel);
    statusRow->addStretch(1);
    statusRow->addWidget(clockLabel);
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &TfrmBookFF::tick);

    auto* top = new QHBoxLayout;
    top->addWidget(readerBox, 1);
    top->addWidget(bookBox, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(lineList, 1);
    main->addLayout(dlgkit::buttonRow({commitButton, deleteButton, clearButton, closeButton}));
    main->addWidget(status);
    resize(860, 520);
}

void TfrmBookFF::FormShow() {
    clock_->start();
    clearClick();
}

void TfrmBookFF::tick() { clockLabel->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); }

void TfrmBookFF::clearClick() {
    tick();
    operatorLabel->setText(app::session().OperatorName);
    readerNumber->clear();
    readerName->clear();
    readerType->clear();
    bookNumber->clear();
    lines_.clear();
    lineList->clear();
    readerNumber->setFocus();
}

void TfrmBookFF::readerLookUp() {
    const QString number = readerNumber->text().trimmed();
    if (number.isEmpty()) {
        readerName->setFocus();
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
        readerName->setFocus();
        return;
    }
    if (const auto refused = counter::checkReader(number, r, QDate::currentDate(), true); refused != counter::ReaderRefusal::None) {
        msg::warn(counter::message(refused), this);
        readerNumber->setFocus();
        return;
    }
    readerName->setText(r->name);
    readerType->setText(r->type);
    quantity->setFocus();
}

void TfrmBookFF::pickReader() {
    if (TfrmSelReader::pick(readerNumber)) readerLookUp();
}

void TfrmBookFF::pickBook() {
    auto* picker = windows::instance<TfrmSelBookLd>();
    picker->move(quantity->mapToGlobal(QPoint(0, quantity->height())));
    windows::execModal(picker);
    if (!picker->Ok) return;
    bookNumber->setText(picker->BookNumber);
    bookLookUp();
}

void TfrmBookFF::bookLookUp() {
    int copies = 0;
    switch (distributionstore::parseQuantity(quantity->text(), &copies)) {
    case distributionstore::Quantity::Empty:
        msg::warn(QStringLiteral("请输入发放数量！"), this);
        quantity->setFocus();
        return;
    case distributionstore::Quantity::Invalid:
        msg::warn(QStringLiteral("发放数量输入错误！"), this);
        quantity->clear();
        quantity->setFocus();
        return;
    case distributionstore::Quantity::Ok: break;
    }
    const QString number = bookNumber->text().trimmed();
    if (number.isEmpty()) {
        msg::warn(QStringLiteral("请输入书籍编号！"), this);
        bookNumber->setFocus();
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
        bookNumber->selectAll();
        bookNumber->setFocus();
        return;
    }
    // The lines already listed for the book count against its shelf too.
    if (book->onShelf < distributionstore::listedCopies(lines_, book->line.bookId) + copies) {
        msg::warn(QStringLiteral("此书馆内剩余数量小于发放数量！"), this);
        bookNumber->setFocus();
        return;
    }
    Line line = book->line;
    line.quantity = copies;
    addLine(line);
    bookNumber->clear();
    quantity->selectAll();
    quantity->setFocus();
}

void TfrmBookFF::addLine(const Line& line) {
    lines_ << line;
    auto* item = new QTreeWidgetItem(lineList);
    item->setText(0, line.number);
    item->setText(1, line.title);
    item->setText(2, QString::number(line.quantity));
    item->setText(3, line.className);
    item->setText(4, line.price ? line.price->toString() : QString());
    item->setText(5, line.publisher);
    item->setText(6, QString::number(line.bookId));
}

void TfrmBookFF::deleteClick() {
    QTreeWidgetItem* item = lineList->currentItem();
    if (!item || !item->isSelected()) return;
    const int row = lineList->indexOfTopLevelItem(item);
    if (row < 0) return;
    delete lineList->takeTopLevelItem(row);
    lines_.removeAt(row);
}

void TfrmBookFF::commitClick() {
    if (lines_.isEmpty()) {
        msg::warn(QStringLiteral("请输入书籍信息！"), this);
        bookNumber->setFocus();
        return;
    }
    if (!msg::ask(QStringLiteral("是否确定书籍发放？"), this)) return;
    const distributionstore::Recipient to{readerNumber->text(), readerName->text(), readerType->text()};
    distributionstore::Outcome done;
    try {
        // The reader may have lost the card since the look-up.
        if (const QString number = to.number.trimmed(); !number.isEmpty()) {
            if (const auto r = counterstore::reader(db(), number)) {
                if (const auto refused = counter::checkReader(number, r, QDate::currentDate(), true);
                    refused != counter::ReaderRefusal::None) {
                    msg::warn(counter::message(refused), this);
                    readerNumber->setFocus();
                    return;
                }
            }
        }
        TfrmDaoChu progress;
        progress.start(QStringLiteral("系统正在进行书籍发放,请稍后......"), lines_.size());
        done = distributionstore::commit(db(), to, lines_, app::session().OperatorName, QDate::currentDate(),
                                    [&progress](int step) { progress.setPosition(step); });
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (!done.done) {
        msg::warn(QStringLiteral("书籍【%1】馆内剩余数量小于发放数量！").arg(done.shortBook), this);
        return;
    }
    msg::info(QStringLiteral("书籍发放成功！"), this);
    clearClick();
}
