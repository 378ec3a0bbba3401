/*
 * Shows one reader's open loans in one of two read-only grids, one for books and one for
 * periodical issues, each backed by its own DataSet. The caller first calls showLoansOf to choose
 * the kind and the reader, and that choice also sets which grid is visible. FormShow then centres
 * the window, attaches both data sets to the session connection and fills only the chosen one
 * through counterstore::openCurrentLoans, with errors handled by counterpanel::guarded.
 */
#include "circulation/windows/bookLendOkDlg.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "circulation/storage/CounterStore.h"
#include "circulation/windows/CounterPanel.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/DataSet.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmbookLendOk::TfrmbookLendOk(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmbookLendOk"));
    setWindowTitle(QStringLiteral("已借信息"));
    resize(900, 420);
    books_ = new DataSet(this);
    periodicals_ = new DataSet(this);

    bookGrid_ = ui::named<ListGrid>(this, "DBGridEh1");
    bookGrid_->setDataSet(books_);
    bookGrid_->setColumns({"书籍编号", "书籍名称", "读者编号", "读者姓名", "读者类型", "书籍价格", "中图分类", "分类名称",
                          "出版社名", "借阅日期", "应还日期"});
    bookGrid_->setFooterText("读者编号", QStringLiteral("合计"));
    bookGrid_->setFooterCount("读者姓名");
    bookGrid_->setFooterSum("书籍价格", 2);

    periodicalGrid_ = ui::named<ListGrid>(this, "DBGridEh2");
    periodicalGrid_->setDataSet(periodicals_);
    periodicalGrid_->setColumns({"期刊编号", "期刊名称", "读者编号", "读者姓名", "读者类型", "中图分类", "借阅日期", "应还日期",
                                "期刊价格", "主编信息", "分类名称", "出版社名", "期刊刊次"});
    periodicalGrid_->setFooterCount("期刊编号");
    periodicalGrid_->setFooterText("读者编号", QStringLiteral("合计"));
    periodicalGrid_->setFooterSum("期刊价格", 2);
    for (ListGrid* g : {bookGrid_, periodicalGrid_}) g->setEditable(false);

    auto* close = ui::named<QPushButton>(this, "BitBtn1", QStringLiteral("关闭"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* main = new QVBoxLayout(this);
    main->addWidget(bookGrid_, 1);
    main->addWidget(periodicalGrid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    main->addLayout(buttons);
}

void TfrmbookLendOk::showLoansOf(const counter::ItemKind& kind, const QString& reader) {
    // The kind is matched by its item table against the periodicals kind, so any other kind, books
    // included, lists book loans.
    periodical_ = kind.itemTable == counter::periodicals().itemTable;
    reader_ = reader;
    bookGrid_->setVisible(!periodical_);
    periodicalGrid_->setVisible(periodical_);
}

void TfrmbookLendOk::FormShow() {
    // Falls back to the primary screen while the window has no screen of its own yet, so the
    // window is still centred on its first show.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // Both data sets get the connection, but only the one chosen by showLoansOf is opened below.
    for (DataSet* ds : {books_, periodicals_}) ds->setConnection(&app::session().connection());
    counterpanel::guarded(this, [&] {
        if (periodical_) counterstore::openCurrentLoans(*periodicals_, counter::periodicals(), reader_);
        else counterstore::openCurrentLoans(*books_, counter::books(), reader_);
    });
}
