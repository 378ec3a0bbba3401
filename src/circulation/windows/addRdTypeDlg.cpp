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
    DBEdit1 = ui::named<QLineEdit>(this, "DBEdit1");
    binder_->bind(DBEdit1, QStringLiteral("类型名称"));
    grid->addWidget(new QLabel(QStringLiteral("读者类型名称：")), 0, 0);
    grid->addWidget(DBEdit1, 0, 1, 1, 4);
    DBComboBox1 = ui::named<QComboBox>(this, "DBComboBox1");
    DBComboBox1->addItems({QStringLiteral("否"), QStringLiteral("是")});
    binder_->bind(DBComboBox1, QStringLiteral("无限制"));

    auto* amount = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}(\\.\\d{0,2})?")), this);
    auto* count = new QIntValidator(0, 100000, this);
    int i = 0;
    for (const Rule& r : kRules) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("DBEdit%1").arg(i + 2));
        e->setValidator(r.money ? static_cast<QValidator*>(amount) : count);
        binder_->bind(e, QString::fromUtf8(r.column));
        rules << e;
        const int row = 1 + i / 2, col = (i % 2) * 3;
        grid->addWidget(new QLabel(QString::fromUtf8(r.label)), row, col);
        grid->addWidget(e, row, col + 1);
        grid->addWidget(new QLabel(QString::fromUtf8(r.unit)), row, col + 2);
        ++i;
        if (i == 4) {  // 无借阅天数限制 after the counts and days
            grid->addWidget(new QLabel(QStringLiteral("无借阅天数限制：")), 3, 0);
            grid->addWidget(DBComboBox1, 3, 1);
            i = 6;
        }
    }
    BitBtn1 = dlgkit::button("BitBtn1", QStringLiteral("保存(&S)"), this, &TfrmAddRdType::BitBtn1Click);
    BitBtn2 = dlgkit::button("BitBtn2", QStringLiteral("取消(&C)"), this, &TfrmAddRdType::BitBtn2Click);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(dlgkit::buttonRow({BitBtn1, BitBtn2}));
}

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
    if (type_->isEmpty()) throw DbError(QStringLiteral("这个读者类型已经被删除了！"));
    type_->edit();
}

void TfrmAddRdType::FormShow() {
    binder_->load();
    DBEdit1->setFocus();
}

void TfrmAddRdType::BitBtn1Click() {
    DataSet* ds = type_;
    if (!ds->isEditing()) {
        accept();
        return;
    }
    try {
        binder_->store();
        if (DBEdit1->text().isEmpty()) {
            msg::warn(QStringLiteral("请输入读者类型名称！"), this);
            DBEdit1->setFocus();
            return;
        }
        // The counters find a type by its name: two types of one name would be one.
        const QVariant id = ds->state() == DataSet::State::Edit ? ds->value(QStringLiteral("ID")) : QVariant();
        if (readertypestore::nameTaken(*ds->connection(), DBEdit1->text(), id)) {
            msg::warn(QStringLiteral("读者类型名称已经存在！请重新输入！"), this);
            DBEdit1->setFocus();
            return;
        }
        for (int i = 0; i < rules.size(); ++i)
            if (rules[i]->text().trimmed().isEmpty()) ds->setValue(binder_->fieldOf(rules[i]), 0);
        ds->post();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    accept();
}

void TfrmAddRdType::BitBtn2Click() { reject(); }

void TfrmAddRdType::reject() {
    if (type_->isEditing()) type_->cancel();
    FormDialog::reject();
}
