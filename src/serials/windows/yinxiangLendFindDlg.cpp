/*
 * Builds the window shared by the audio-visual loan and return histories, plus its loan variant.
 * The constructor binds a grid to one DataSet and lays out a tool strip and a search strip. Each
 * search turns its input into a SqlCondition and passes it to list(), which opens the history of
 * the kind fixed at construction. The card reader fills the reader box and then runs the reader
 * search; the advanced search takes its condition from the condition builder. FormShow clears only
 * the boxes, so the grid keeps its last result.
 */
#include "serials/windows/yinxiangLendFindDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/windows/ItemListView.h"
#include "circulation/windows/DeskWindows.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/yulan2Dlg.h"

using ui::named;

// history_ is fixed for the window's life and decides the columns here, the rows list() opens and
// the tables the condition builder offers.
YinXiangHistoryDlg::YinXiangHistoryDlg(audiovisualstore::History history, const QString& caption, const QString& printTitle,
                                       QWidget* parent)
    : FormDialog(parent), history_(history), printTitle_(printTitle) {
    setWindowTitle(caption);
    resize(1000, 640);
    itemlistview::dressWindow(this);

    rows_ = new DataSet(this);
    rows_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(rows_);
    grid_->setColumns(audiovisualstore::historyColumns(history));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The footer labels the 读者编号 column 合计, counts the 编号 column and sums 价格 to 2 decimals.
    grid_->setFooterText(QStringLiteral("读者编号"), QStringLiteral("合计"));
    grid_->setFooterCount(QStringLiteral("编号"));
    grid_->setFooterSum(QStringLiteral("价格"), 2);
    itemlistview::colourFixedCells(grid_);

    itemBox_ = named<QLineEdit>(nullptr, "Edit1");
    readerBox_ = named<QLineEdit>(nullptr, "Edit2");
    // Enter in either box runs the same search as that box's 查询 button, empty-input warning
    // included.
    connect(itemBox_, &QLineEdit::returnPressed, this, &YinXiangHistoryDlg::SpeedButton1Click);
    connect(readerBox_, &QLineEdit::returnPressed, this, &YinXiangHistoryDlg::SpeedButton2Click);
    // Creates a named button captioned 查询 and connects its click to the member slot given.
    auto searchButton = [this](const char* name, void (YinXiangHistoryDlg::*slot)()) {
        auto* b = named<QToolButton>(nullptr, name);
        b->setText(QStringLiteral("查询"));
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("快速查询=>")));
    search->addWidget(new QLabel(QStringLiteral("资料编号：")));
    search->addWidget(itemBox_);
    search->addWidget(searchButton("SpeedButton1", &YinXiangHistoryDlg::SpeedButton1Click));
    search->addWidget(new QLabel(QStringLiteral("读者编号：")));
    search->addWidget(readerBox_);
    search->addWidget(searchButton("SpeedButton2", &YinXiangHistoryDlg::SpeedButton2Click));
    search->addWidget(dlgkit::button("BitBtn6", QStringLiteral("读卡"), this, &YinXiangHistoryDlg::BitBtn6Click));
    search->addStretch();

    auto* tools = new QHBoxLayout;
    // The lambda captures tools by reference; it is called only inside this constructor, while
    // tools is still in scope.
    auto tool = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, auto slot) {
        QToolButton* b = itemlistview::toolButton(name, text, icon, this);
        connect(b, &QToolButton::clicked, this, slot);
        tools->addWidget(b);
    };
    tool("SpeedButton19", QStringLiteral("高级查询"), QStyle::SP_FileDialogInfoView, &YinXiangHistoryDlg::SpeedButton19Click);
    tool("SpeedButton20", QStringLiteral("显示全部"), QStyle::SP_BrowserReload, &YinXiangHistoryDlg::SpeedButton20Click);
    // printTitle_ gives the loan and return windows their own report titles from the same code.
    tool("SpeedButton23", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon, [this] { printGrid(grid_, printTitle_, this); });
    tool("SpeedButton24", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton,
         [this] { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); });
    tool("SpeedButton25", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton, &QDialog::reject);
    tools->addStretch();

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->addLayout(tools);
    main->addLayout(search);
    // Stretch factor 1 gives the grid all the spare height below the two strips.
    main->addWidget(grid_, 1);
}

// The loan history: History::Loans with its own caption, report title and object name.
TfrmYinxiangLendFind::TfrmYinxiangLendFind(QWidget* parent)
    : YinXiangHistoryDlg(audiovisualstore::History::Loans, QStringLiteral("音像、资料、物品借出查询"),
                         QStringLiteral("音像借阅报表"), parent) {
    setObjectName(QStringLiteral("frmYinxiangLendFind"));
}

// rows_ is left open, so reopening the window still shows the previous search.
void YinXiangHistoryDlg::FormShow() {
    itemBox_->clear();
    readerBox_->clear();
    itemBox_->setFocus();
}

void YinXiangHistoryDlg::list(const query::SqlCondition& where) {
    // The connection is set again before each open, so every search runs on the session's current
    // connection.
    rows_->setConnection(&app::session().connection());
    dlgkit::guarded(this, [&] { audiovisualstore::openHistory(*rows_, history_, where); });
}

// An empty condition lists the whole history.
void YinXiangHistoryDlg::SpeedButton20Click() { list({}); }

void YinXiangHistoryDlg::SpeedButton1Click() {
    // Input of only spaces counts as empty: the warning shows, focus returns to the box, and no
    // search runs.
    if (itemBox_->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入编号！"), this);
        itemBox_->setFocus();
        return;
    }
    list(audiovisualstore::itemNumberIs(itemBox_->text()));
}

void YinXiangHistoryDlg::SpeedButton2Click() {
    if (readerBox_->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入读者编号！"), this);
        readerBox_->setFocus();
        return;
    }
    list(audiovisualstore::readerNumberIs(readerBox_->text()));
}

void YinXiangHistoryDlg::BitBtn6Click() {
    const std::optional<QString> read = deskwindows::readCardReader(this);
    // An empty optional means nothing was read; the box and the grid are left as they were.
    if (!read) return;
    readerBox_->setText(*read);
    // Going through the reader search means a blank card value gets the same warning as blank
    // typed input.
    SpeedButton2Click();
}

void YinXiangHistoryDlg::SpeedButton19Click() {
    const QString tables = audiovisualstore::historyTables(history_);
    // TableName is set in the setup callback handed to windows::open, so the builder knows which
    // tables of this history it works on.
    auto* f = windows::open<TfrmFindTy>({}, [&](TfrmFindTy* w) { w->TableName = tables; });
    // The grid changes only when the builder reports Ok; otherwise the last result stays.
    if (f->Ok) list(f->Condition);
}
