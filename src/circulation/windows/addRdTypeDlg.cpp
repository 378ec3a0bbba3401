/*
 * Adds or edits one record of 读者类型 through a DataSet that a FieldBinder ties to the dialog's
 * edits. startNew or startEdit must prepare the record before FormShow loads it into the widgets.
 * Saving stores the widgets back, checks the name is present and not taken, writes 0 into blank
 * rule fields and posts; cancelling drops the pending edit.
 */
#include "circulation/windows/addRdTypeDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "circulation/storage/ReaderTypeStore.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/FieldBinder.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

namespace {
// One rule field: its column, its label, its unit, and whether it takes money amounts or whole
// counts.
struct Rule {
    const char* column;
    const char* label;
    const char* unit;
    bool money;
};
// In the order of the window: counts and days, the rates, the renewals.
const Rule kRules[] = {
    {"书籍借出册数", "书籍借出册数：", "册", false}, {"书籍借出天数", "书籍借出天数：", "天", false},
    {"杂志借出册数", "期刊借出册数：", "册", false}, {"杂志借出天数", "期刊借出天数：", "天", false},
    {"书籍每日租金", "书籍每日租金：", "元/天", true}, {"书籍超期罚款", "书籍超期罚款：", "元/天", true},
    {"期刊每日租金", "期刊每日租金：", "元/天", true}, {"期刊超期罚款", "期刊超期罚款：", "元/天", true},
    {"书籍续借次数", "书籍续借次数：", "次", false}, {"书籍续借天数", "书籍续借天数：", "天", false},
    {"期刊续借次数", "期刊续借次数：", "次", false}, {"期刊续借天数", "期刊续借天数：", "天", false},
};
}  // namespace

TfrmAddRdType::TfrmAddRdType(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAddRdType"));
    setWindowTitle(QStringLiteral("添加修改读者类型"));
    type_ = new DataSet(this);
    binder_ = new FieldBinder(type_, this);

    auto* grid = new QGridLayout;
    nameEdit_ = ui::named<QLineEdit>(this, "DBEdit1");
    binder_->bind(nameEdit_, QStringLiteral("类型名称"));
    grid->addWidget(new QLabel(QStringLiteral("读者类型名称：")), 0, 0);
    grid->addWidget(nameEdit_, 0, 1, 1, 4);
    unlimitedBox_ = ui::named<QComboBox>(this, "DBComboBox1");
    unlimitedBox_->addItems({QStringLiteral("否"), QStringLiteral("是")});
    binder_->bind(unlimitedBox_, QStringLiteral("无限制"));

    // Amounts allow up to nine digits and at most two decimals, e.g. 12.5; counts are integers
    // from 0 to 100000.
    auto* amount = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}(\\.\\d{0,2})?")), this);
    auto* count = new QIntValidator(0, 100000, this);
    int i = 0;
    for (const Rule& r : kRules) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("DBEdit%1").arg(i + 2));
        e->setValidator(r.money ? static_cast<QValidator*>(amount) : count);
        binder_->bind(e, QString::fromUtf8(r.column));
        ruleEdits_ << e;
        // Two rules per row, each in three cells: label, edit, unit. Trace: i 0 and 1 fill row 1,
        // and i 2 and 3 fill row 2, at columns 0 and 3.
        const int row = 1 + i / 2, col = (i % 2) * 3;
        grid->addWidget(new QLabel(QString::fromUtf8(r.label)), row, col);
        grid->addWidget(e, row, col + 1);
        grid->addWidget(new QLabel(QString::fromUtf8(r.unit)), row, col + 2);
        ++i;
        if (i == 4) {  // 无借阅天数限制 after the counts and days
            grid->addWidget(new QLabel(QStringLiteral("无借阅天数限制：")), 3, 0);
            grid->addWidget(unlimitedBox_, 3, 1);
            // Jumping to 6 places the next rule at row 4 and leaves row 3 for the combo box. It
            // also skips the names DBEdit6 and DBEdit7, so the later edits are DBEdit8 to
            // DBEdit15.
            i = 6;
        }
    }
    saveButton_ = dlgkit::button("BitBtn1", QStringLiteral("保存(&S)"), this, &TfrmAddRdType::BitBtn1Click);
    cancelButton_ = dlgkit::button("BitBtn2", QStringLiteral("取消(&C)"), this, &TfrmAddRdType::BitBtn2Click);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(dlgkit::buttonRow({saveButton_, cancelButton_}));
}

// A new record starts with every rule at 0 and 无限制 at 否.
void TfrmAddRdType::startNew() {
    if (type_->isEditing()) type_->cancel();
    type_->setConnection(&app::session().connection());
    type_->openEmpty(QStringLiteral("读者类型"));
    type_->append();
    for (const Rule& r : kRules) type_->setValue(QString::fromUtf8(r.column), 0);
    type_->setValue(QStringLiteral("无限制"), QStringLiteral("否"));
}

void TfrmAddRdType::startEdit(const QVariant& id) {
    if (type_->isEditing()) type_->cancel();
    type_->setConnection(&app::session().connection());
    type_->openRecord(QStringLiteral("读者类型"), id);
    // A missing record throws instead of opening an empty edit; the caller has to handle the
    // DbError.
    if (type_->isEmpty()) throw DbError(QStringLiteral("这个读者类型已经被删除了！"));
    type_->edit();
}

void TfrmAddRdType::FormShow() {
    // The widgets take the values of the record prepared by startNew or startEdit.
    binder_->load();
    nameEdit_->setFocus();
}

void TfrmAddRdType::BitBtn1Click() {
    DataSet* ds = type_;
    // With no pending record there is nothing to save, so the dialog just closes.
    if (!ds->isEditing()) {
        accept();
        return;
    }
    try {
        // The record takes the typed values first; the checks after it read the name from the
        // edit.
        binder_->store();
        if (nameEdit_->text().isEmpty()) {
            msg::warn(QStringLiteral("请输入读者类型名称！"), this);
            nameEdit_->setFocus();
            return;
        }
        // The counters find a type by its name: two types of one name would be one.
        const QVariant id = ds->state() == DataSet::State::Edit ? ds->value(QStringLiteral("ID")) : QVariant();
        // When editing, the record's own ID is passed; a new record passes an empty QVariant.
        if (readertypestore::nameTaken(*ds->connection(), nameEdit_->text(), id)) {
            msg::warn(QStringLiteral("读者类型名称已经存在！请重新输入！"), this);
            nameEdit_->setFocus();
            return;
        }
        for (int i = 0; i < ruleEdits_.size(); ++i)
            if (ruleEdits_[i]->text().trimmed().isEmpty()) ds->setValue(binder_->fieldOf(ruleEdits_[i]), 0);
        ds->post();
    } catch (const DbError& e) {
        // Any DbError from storing, the name check or posting is shown, and the dialog stays open.
        msg::error(e.message(), this);
        return;
    }
    accept();
}

void TfrmAddRdType::BitBtn2Click() { reject(); }

void TfrmAddRdType::reject() {
    // A pending append or edit is cancelled, so the DataSet is not left in edit state.
    if (type_->isEditing()) type_->cancel();
    FormDialog::reject();
}
