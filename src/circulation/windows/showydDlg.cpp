/*
 * Shows two read-only lists, reservations and return requests, each with its own delete,
 * delete-all, export and print buttons. Every show first points both data sets at the session
 * connection, purges expired reservations with today's date as the day passed, and only then opens
 * both lists, so purged rows are never listed. Deleting goes through deleteCurrent and deleteAll,
 * which take the store function to call and then refresh or reopen only the list concerned.
 */
#include "circulation/windows/showydDlg.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "circulation/storage/ReservationStore.h"
#include "circulation/windows/CounterPanel.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "core/storage/ReservationPurgeStore.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/windows/yulan2Dlg.h"

namespace {

// Builds one half of the window: a titled box with its buttons in a row, pushed left by a stretch,
// above the grid, which takes the spare height.
QGroupBox* half(const QString& title, ListGrid* grid, std::initializer_list<QPushButton*> buttons) {
    auto* box = new QGroupBox(title);
    auto* l = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons) row->addWidget(b);
    row->addStretch();
    l->addLayout(row);
    l->addWidget(grid, 1);
    return box;
}

}  // namespace

TfrmShowYd::TfrmShowYd(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmShowYd"));
    setWindowTitle(QStringLiteral("查看读者预定"));
    resize(900, 620);
    reservations_ = new DataSet(this);
    requests_ = new DataSet(this);

    reservationGrid_ = ui::named<ListGrid>(this, "DBGridEh1");
    reservationGrid_->setDataSet(reservations_);
    reservationGrid_->setColumns({"读者编号", "读者姓名", "联系电话", "当前本数", "书籍名称", "中图分类", "预定日期", "终止日期"});
    reservationGrid_->setTitle("当前本数", QStringLiteral("书籍编号"));
    requestGrid_ = ui::named<ListGrid>(this, "DBGridEh2");
    requestGrid_->setDataSet(requests_);
    requestGrid_->setColumns({"读者编号", "读者姓名", "联系电话", "书籍编号", "书籍名称", "中图分类", "申请日期"});
    for (ListGrid* g : {reservationGrid_, requestGrid_}) g->setEditable(false);

    purgeDate_ = ui::named<QDateEdit>(this, "DateTimePicker1");
    // Never shown: it only holds the day passed to the purge, set on every show.
    purgeDate_->hide();

    auto* b1 = dlgkit::button("BitBtn1", QStringLiteral("删除当前预定(&C)"), this, &TfrmShowYd::BitBtn1Click);
    auto* b2 = dlgkit::button("BitBtn2", QStringLiteral("删除全部预定(&D)"), this, &TfrmShowYd::BitBtn2Click);
    auto* b3 = dlgkit::button("BitBtn3", QStringLiteral("导出EXCEL"), this, &TfrmShowYd::BitBtn3Click);
    auto* b4 = dlgkit::button("BitBtn4", QStringLiteral("打印报表"), this, &TfrmShowYd::BitBtn4Click);
    // 关闭ESC rejects the dialog, the same result as the Escape key on a QDialog.
    auto* b5 = dlgkit::button("BitBtn5", QStringLiteral("关闭ESC"), this, &QDialog::reject);
    auto* b6 = dlgkit::button("BitBtn6", QStringLiteral("删除当前申请"), this, &TfrmShowYd::BitBtn6Click);
    auto* b7 = dlgkit::button("BitBtn7", QStringLiteral("删除全部申请"), this, &TfrmShowYd::BitBtn7Click);
    auto* b8 = dlgkit::button("BitBtn8", QStringLiteral("导出EXCEL"), this, &TfrmShowYd::BitBtn8Click);
    auto* b9 = dlgkit::button("BitBtn9", QStringLiteral("打印报表"), this, &TfrmShowYd::BitBtn9Click);

    auto* main = new QVBoxLayout(this);
    main->addWidget(half(QStringLiteral("读者预定记录"), reservationGrid_, {b1, b2, b3, b4, b5}), 1);
    main->addWidget(half(QStringLiteral("申请归还记录"), requestGrid_, {b6, b7, b8, b9}), 1);
}

void TfrmShowYd::openReservations() { reservationstore::openReservations(*reservations_); }

void TfrmShowYd::openRequests() {
    reservationstore::openRequests(*requests_);
    // The request time carries the hour: the column is widened once the rows are there.
    requestGrid_->setFieldWidth("申请日期", 150);
}

void TfrmShowYd::FormShow() {
    const Connection& c = app::session().connection();
    // The connection is set on both data sets before any open, refresh or purge below.
    for (DataSet* ds : {reservations_, requests_}) ds->setConnection(&c);
    purgeDate_->setDate(Day::today().date());
    counterpanel::guarded(this, [&] { reservationpurgestore::purgeExpired(c, Day(purgeDate_->date())); });
    counterpanel::guarded(this, [this] {
        openReservations();
        openRequests();
    });
}

void TfrmShowYd::deleteCurrent(DataSet* rows, const QString& question, const QString& key,
                               bool (*remove)(const Connection&, long long)) {
    // An empty list has nothing current to delete; otherwise the user confirms, then the row's key
    // column is read as a 64-bit id, ID for reservations and 序号 for requests.
    if (rows->isEmpty()) return;
    if (!msg::askNo(question, this)) return;
    counterpanel::guarded(this, [&] {
        remove(app::session().connection(), rows->value(key).toLongLong());
        msg::info(QStringLiteral("删除成功！"), this);
        // The success message and the refresh of the same data set come only after the store call
        // returns, so the deleted row then leaves the grid.
        rows->refresh();
    });
}

// Deletes every row of one list after a confirmation captioned 确认, then reopens that list through
// reopen, so openRequests widens its date column again.
void TfrmShowYd::deleteAll(const QString& question, void (*remove)(const Connection&), const std::function<void()>& reopen) {
    if (!msg::askNoAs(QStringLiteral("确认"), question, this)) return;
    counterpanel::guarded(this, [&] {
        remove(app::session().connection());
        reopen();
    });
}

void TfrmShowYd::BitBtn1Click() {
    deleteCurrent(reservations_, QStringLiteral("是否删除当前预定记录？"), QStringLiteral("ID"), reservationstore::deleteReservation);
}

void TfrmShowYd::BitBtn2Click() {
    deleteAll(QStringLiteral("是否确定删除全部预定？"), reservationstore::deleteAllReservations, [this] { openReservations(); });
}

void TfrmShowYd::BitBtn3Click() { gridexport::exportGrid(reservationGrid_, gridexport::Format::Excel, this); }
void TfrmShowYd::BitBtn4Click() { printGrid(reservationGrid_, QStringLiteral("预定记录"), this); }

void TfrmShowYd::BitBtn6Click() {
    deleteCurrent(requests_, QStringLiteral("是否删除当前申请归还记录？"), QStringLiteral("序号"), reservationstore::deleteRequest);
}

void TfrmShowYd::BitBtn7Click() {
    deleteAll(QStringLiteral("是否确定删除全部申请记录？"), reservationstore::deleteAllRequests, [this] { openRequests(); });
}

void TfrmShowYd::BitBtn8Click() { gridexport::exportGrid(requestGrid_, gridexport::Format::Excel, this); }
void TfrmShowYd::BitBtn9Click() { printGrid(requestGrid_, QStringLiteral("申请归还记录"), this); }
