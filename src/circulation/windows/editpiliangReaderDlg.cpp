#include "circulation/windows/editpiliangReaderDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "circulation/storage/ReaderTypeStore.h"
#include "core/App.h"
#include "core/Db.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/storage/DictionaryStore.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

namespace {
const QString kNone = QStringLiteral("空");
}

TfrmEditpiliangReader::TfrmEditpiliangReader(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmEditpiliangReader"));
    setWindowTitle(QStringLiteral("批量修改读者资料"));
    CheckBox1 = ui::named<QCheckBox>(this, "CheckBox1", QStringLiteral("修改读者类型  原类型："));
    ComboBox1 = ui::named<QComboBox>(this, "ComboBox1");
    ComboBox2 = ui::named<QComboBox>(this, "ComboBox2");
    CheckBox2 = ui::named<QCheckBox>(this, "CheckBox2");
    ComboBox3 = ui::named<QComboBox>(this, "ComboBox3");
    Label2 = ui::named<QLabel>(this, "Label2");
    ComboBox4 = ui::named<QComboBox>(this, "ComboBox4");
    CheckBox3 = ui::named<QCheckBox>(this, "CheckBox3", QStringLiteral("批量删除读者类型 请选择要删除的读者类型"));
    ComboBox5 = ui::named<QComboBox>(this, "ComboBox5");
    CheckBox4 = ui::named<QCheckBox>(this, "CheckBox4");
    ComboBox6 = ui::named<QComboBox>(this, "ComboBox6");
    BitBtn1 = dlgkit::button("BitBtn1", QStringLiteral("确定修改"), this, &TfrmEditpiliangReader::BitBtn1Click);
    BitBtn3 = dlgkit::button("BitBtn3", QStringLiteral("确定删除"), this, &TfrmEditpiliangReader::BitBtn3Click);
    BitBtn2 = dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject);

    auto* change = new QGroupBox(QStringLiteral("批量修改"));
    auto* cg = new QGridLayout(change);
    cg->addWidget(CheckBox1, 0, 0);
    cg->addWidget(ComboBox1, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("新类型：")), 0, 2);
    cg->addWidget(ComboBox2, 0, 3);
    cg->addWidget(CheckBox2, 1, 0);
    cg->addWidget(ComboBox3, 1, 1);
    cg->addWidget(Label2, 1, 2);
    cg->addWidget(ComboBox4, 1, 3);
    cg->addLayout(dlgkit::buttonRow({BitBtn1}), 2, 0, 1, 4);
    auto* remove = new QGroupBox(QStringLiteral("批量删除"));
    auto* rg = new QGridLayout(remove);
    rg->addWidget(CheckBox3, 0, 0);
    rg->addWidget(ComboBox5, 0, 1);
    rg->addWidget(CheckBox4, 1, 0);
    rg->addWidget(ComboBox6, 1, 1);
    rg->addLayout(dlgkit::buttonRow({BitBtn3}), 2, 0, 1, 2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(change);
    main->addWidget(remove);
    main->addLayout(dlgkit::buttonRow({BitBtn2}));
}

void TfrmEditpiliangReader::FormShow() {
    const QString group = app::settings()->BranchGroupLabel;
    CheckBox2->setText(QStringLiteral("修改") + group + QStringLiteral(" 原") + group);
    CheckBox4->setText(QStringLiteral("批量删除") + group + QStringLiteral(" 请选择要删除的") + group);
    Label2->setText(QStringLiteral("新") + group);
    for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) b->setChecked(false);
    for (QComboBox* b : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6}) b->clear();
    try {
        const QStringList types = readertypestore::names(app::session().connection(), false);
        for (QComboBox* b : {ComboBox1, ComboBox2, ComboBox5}) b->addItems(types);
        const QStringList departments = dictionarystore::values(app::session().connection(), QStringLiteral("单位部门"));
        for (QComboBox* b : {ComboBox3, ComboBox4, ComboBox6}) b->addItems(departments);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    ComboBox3->addItem(kNone);
    ComboBox4->addItem(kNone);
    for (QComboBox* b : {ComboBox1, ComboBox2, ComboBox3, ComboBox4}) b->setCurrentIndex(b->count() > 0 ? 0 : -1);
    ComboBox5->setCurrentIndex(-1);
    ComboBox6->setCurrentIndex(-1);
}

void TfrmEditpiliangReader::BitBtn1Click() {
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
        msg::warn(QStringLiteral("请选择要修改的字段！"), this);
        return;
    }
    const Connection& c = app::session().connection();
    const QString group = app::settings()->BranchGroupLabel;
    try {
        if (CheckBox1->isChecked()) {
            if (ComboBox1->currentText() == ComboBox2->currentText()) {
                msg::warn(QStringLiteral("新类型和旧类型一样！"), this);
                return;
            }
            if (!msg::ask(QStringLiteral("是否确定批量修改读者类型？"), this)) return;
            readertypestore::retype(c, ComboBox1->currentText(), ComboBox2->currentText());
            msg::info(QStringLiteral("读者类型修改成功！"), this);
        }
        if (CheckBox2->isChecked()) {
            const QString from = ComboBox3->currentText(), to = ComboBox4->currentText();
            if (from == to) {
                msg::warn(QStringLiteral("新和旧一样！"), this);
                return;
            }
            if (!msg::ask(QStringLiteral("是否确定批量修改") + group + QStringLiteral("？"), this)) return;
            readertypestore::moveDepartment(c, from == kNone ? std::nullopt : std::optional<QString>(from),
                                        to == kNone ? std::nullopt : std::optional<QString>(to));
            msg::info(QStringLiteral("修改成功！"), this);
        }
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmEditpiliangReader::BitBtn3Click() {
    if (!CheckBox3->isChecked() && !CheckBox4->isChecked()) {
        msg::warn(QStringLiteral("请选择要删除的内容！"), this);
        return;
    }
    const Connection& c = app::session().connection();
    const QString group = app::settings()->BranchGroupLabel;
    // A ticked box without a choice deletes nothing: an empty name would match every reader
    // whose type or department is empty.
    if (CheckBox3->isChecked() && ComboBox5->currentText().isEmpty()) {
        msg::warn(QStringLiteral("请选择要删除的读者类型！"), this);
        ComboBox5->setFocus();
        return;
    }
    if (CheckBox4->isChecked() && ComboBox6->currentText().isEmpty()) {
        msg::warn(QStringLiteral("请选择要删除的") + group + QStringLiteral("！"), this);
        ComboBox6->setFocus();
        return;
    }
    try {
        if (CheckBox3->isChecked()) {
            if (!msg::ask(QStringLiteral("是否确定批量删除读者类型？"), this)) return;
            readertypestore::deleteReadersOfType(c, ComboBox5->currentText());
            msg::info(QStringLiteral("读者类型删除成功！"), this);
        }
        if (CheckBox4->isChecked()) {
            if (!msg::ask(QStringLiteral("是否确定批量删除单位部门？"), this)) return;
            readertypestore::deleteReadersOfDepartment(c, ComboBox6->currentText());
            msg::info(QStringLiteral("删除成功！"), this);
        }
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}
