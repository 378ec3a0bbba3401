/*
 * Builds the summary window: one check box per summary column named by bookrankstore, ten to a
 * row, a button row and a grid whose columns are all declared up front. Ticking or unticking any
 * box, or pressing 开始统计, runs BitBtn1Click, which collects the ticked columns and has
 * bookrankstore::openSummary refill summary_; the grid then shows only the columns the result
 * holds. boxes_ and summaryColumns() share their indices, and chosenColumns and box depend on
 * that. The export button writes the grid to an Excel file.
 */
#include "catalogue/windows/bookHuizongDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "catalogue/storage/BookRankStore.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

namespace {

// The boxes' captions where they differ from their column.
QString captionOf(const QString& column) {
    // Only these two columns get another caption on their box; for example, the box for 当前本数 reads
    // 分卷册号, while its grid title below is 卷册号.
    if (column == QStringLiteral("当前本数")) return QStringLiteral("分卷册号");
    if (column == QStringLiteral("中图分类")) return QStringLiteral("分类号");
    return column;
}

}  // namespace

TfrmbookHuizong::TfrmbookHuizong(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmbookHuizong"));
    setWindowTitle(QStringLiteral("书籍汇总统计"));
    resize(1000, 640);
    summary_ = new DataSet(&app::session().connection(), this);

    auto* group = ui::named<QGroupBox>(this, "GroupBox1", QStringLiteral("选择统计字段"));
    group->setTitle(QStringLiteral("选择统计字段"));
    auto* boxes = new QGridLayout(group);
    const QStringList& columns = bookrankstore::summaryColumns();
    for (int i = 0; i < columns.size(); ++i) {
        // Object names count from 1, so summary column 0 gets CheckBox1.
        const QByteArray name = "CheckBox" + QByteArray::number(i + 1);
        auto* b = ui::named<QCheckBox>(group, name.constData(), captionOf(columns[i]));
        // A tick or untick counts again at once; unticking the last box gives the "请选择统计字段！"
        // warning instead of a count.
        connect(b, &QCheckBox::clicked, this, &TfrmbookHuizong::BitBtn1Click);
        // Row and column come from the index: index 13 lands in row 1, column 3.
        boxes->addWidget(b, i / 10, i % 10);
        // Boxes are appended in summary-column order, so boxes_[i] always belongs to
        // summaryColumns()[i].
        boxes_ << b;
    }

    auto* buttons = dlgkit::buttonRow({
        dlgkit::button("BitBtn1", QStringLiteral("开始统计"), this, &TfrmbookHuizong::BitBtn1Click),
        dlgkit::button("BitBtn2", QStringLiteral("导出Excel(&E)"), this, &TfrmbookHuizong::BitBtn2Click),
        dlgkit::button("BitBtn3", QStringLiteral("关闭退出(&C)"), this, &QDialog::reject),
    });

    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(summary_);
    // Every column in its fixed place; those of unticked boxes are not in the result.
    grid_->setColumns({
        QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("当前本数"), QStringLiteral("标准ISBN"),
        QStringLiteral("作者信息"), QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
        QStringLiteral("出版地点"), QStringLiteral("出版日期"), QStringLiteral("书籍页码"), QStringLiteral("书籍开本"),
        QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("书籍版次"), QStringLiteral("所属丛书"),
        QStringLiteral("印刷版面"), QStringLiteral("入库时间"), QStringLiteral("存放位置"), QStringLiteral("馆藏地"),
        QStringLiteral("册数"), QStringLiteral("书籍价格"), QStringLiteral("价格"),
    });
    grid_->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    grid_->setTitle(QStringLiteral("中图分类"), QStringLiteral("分类号"));
    grid_->setTitle(QStringLiteral("书籍价格"), QStringLiteral("定价"));
    grid_->setTitle(QStringLiteral("价格"), QStringLiteral("合计"));
    grid_->setFooterText(QStringLiteral("书籍编号"), QStringLiteral("本页合计"));
    grid_->setFooterCount(QStringLiteral("书籍名称"));
    // The 价格 column is summed in the footer with 2 decimals, next to the row count under 书籍名称.
    grid_->setFooterSum(QStringLiteral("价格"), 2);

    auto* main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addLayout(buttons);
    main->addWidget(grid_, 1);
}

// Walks the boxes in index order, so the grouping follows the order of the summary columns, not
// the order in which they were ticked.
QStringList TfrmbookHuizong::chosenColumns() const {
    QStringList out;
    for (int i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->isChecked()) out << bookrankstore::summaryColumns()[i];
    return out;
}

QCheckBox* TfrmbookHuizong::box(const QString& column) const {
    // indexOf gives -1 for a name that is not a summary column, and then the result is nullptr.
    const int i = int(bookrankstore::summaryColumns().indexOf(column));
    return i >= 0 ? boxes_[i] : nullptr;
}

void TfrmbookHuizong::BitBtn1Click() {
    const QStringList columns = chosenColumns();
    if (columns.isEmpty()) {
        msg::warn(QStringLiteral("请选择统计字段！"), this);
        return;
    }
    try {
        // The data set is pointed at the session's current connection before each count, not only
        // at construction.
        summary_->setConnection(&app::session().connection());
        bookrankstore::openSummary(*summary_, columns);
    } catch (const DbError& e) {
        // A database failure is shown in a message and goes no further.
        msg::error(e.message(), this);
    }
}

void TfrmbookHuizong::BitBtn2Click() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }
