/*
 * Builds the bulk reader dialog. One group retypes readers or moves them between departments, and
 * another group deletes the readers of a type or a department; each action runs only when its own
 * tick box is checked. FormShow relabels the department rows with the configured branch group
 * label, unticks every box and refills the combo boxes from the reader-type store and the 单位部门
 * dictionary. BitBtn1Click and BitBtn3Click each run their ticked actions in order, asking before
 * each store call. Each stops at the first refusal, the first equal-values check or the first
 * database error.
 */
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
// Extra choice appended to the two department boxes of the move row, standing for readers without
// a department; BitBtn1Click turns it into std::nullopt.
const QString kNone = QStringLiteral("空");
}

TfrmEditpiliangReader::TfrmEditpiliangReader(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmEditpiliangReader"));
    setWindowTitle(QStringLiteral("批量修改读者资料"));
    retypeTick_ = ui::named<QCheckBox>(this, "CheckBox1", QStringLiteral("修改读者类型  原类型："));
    oldType_ = ui::named<QComboBox>(this, "ComboBox1");
    newType_ = ui::named<QComboBox>(this, "ComboBox2");
    moveTick_ = ui::named<QCheckBox>(this, "CheckBox2");
    oldDepartment_ = ui::named<QComboBox>(this, "ComboBox3");
    newDepartmentLabel_ = ui::named<QLabel>(this, "Label2");
    newDepartment_ = ui::named<QComboBox>(this, "ComboBox4");
    removeTypeTick_ = ui::named<QCheckBox>(this, "CheckBox3", QStringLiteral("批量删除读者类型 请选择要删除的读者类型"));
    removedType_ = ui::named<QComboBox>(this, "ComboBox5");
    removeDepartmentTick_ = ui::named<QCheckBox>(this, "CheckBox4");
    removedDepartment_ = ui::named<QComboBox>(this, "ComboBox6");
    // The boxes are as wide as their longest value ("普通读者").
    for (QComboBox* b : {oldType_, newType_, oldDepartment_, newDepartment_, removedType_, removedDepartment_}) {
        b->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Keeps room for at least ten characters even while a box is empty, before FormShow fills
        // it.
        b->setMinimumContentsLength(10);
    }
    changeButton_ = dlgkit::button("BitBtn1", QStringLiteral("确定修改"), this, &TfrmEditpiliangReader::BitBtn1Click);
    removeButton_ = dlgkit::button("BitBtn3", QStringLiteral("确定删除"), this, &TfrmEditpiliangReader::BitBtn3Click);
    closeButton_ = dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject);

    auto* change = new QGroupBox(QStringLiteral("批量修改"));
    auto* cg = new QGridLayout(change);
    cg->addWidget(retypeTick_, 0, 0);
    cg->addWidget(oldType_, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("新类型：")), 0, 2);
    cg->addWidget(newType_, 0, 3);
    cg->addWidget(moveTick_, 1, 0);
    cg->addWidget(oldDepartment_, 1, 1);
    cg->addWidget(newDepartmentLabel_, 1, 2);
    cg->addWidget(newDepartment_, 1, 3);
    cg->addLayout(dlgkit::buttonRow({changeButton_}), 2, 0, 1, 4);
    auto* remove = new QGroupBox(QStringLiteral("批量删除"));
    auto* rg = new QGridLayout(remove);
    rg->addWidget(removeTypeTick_, 0, 0);
    rg->addWidget(removedType_, 0, 1);
    rg->addWidget(removeDepartmentTick_, 1, 0);
    rg->addWidget(removedDepartment_, 1, 1);
    rg->addLayout(dlgkit::buttonRow({removeButton_}), 2, 0, 1, 2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(change);
    main->addWidget(remove);
    main->addLayout(dlgkit::buttonRow({closeButton_}));
}

void TfrmEditpiliangReader::FormShow() {
    const QString group = app::settings()->BranchGroupLabel;
    moveTick_->setText(QStringLiteral("修改") + group + QStringLiteral(" 原") + group);
    removeDepartmentTick_->setText(QStringLiteral("批量删除") + group + QStringLiteral(" 请选择要删除的") + group);
    newDepartmentLabel_->setText(QStringLiteral("新") + group);
    // Every action starts unticked on each showing, so nothing left ticked from an earlier showing
    // runs by accident.
    for (QCheckBox* b : {retypeTick_, moveTick_, removeTypeTick_, removeDepartmentTick_}) b->setChecked(false);
    // Cleared before refilling; without this, each showing would append the lists again.
    for (QComboBox* b : {oldType_, newType_, oldDepartment_, newDepartment_, removedType_, removedDepartment_}) b->clear();
    try {
        // If the type query throws, the department boxes are not filled either; the error is shown
        // and the dialog continues with whatever was filled.
        const QStringList types = readertypestore::names(app::session().connection(), false);
        for (QComboBox* b : {oldType_, newType_, removedType_}) b->addItems(types);
        const QStringList departments = dictionarystore::values(app::session().connection(), QStringLiteral("单位部门"));
        for (QComboBox* b : {oldDepartment_, newDepartment_, removedDepartment_}) b->addItems(departments);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    // Added after the dictionary values and even after a failed query, so 空 is the last choice of
    // the move row, and the only one when nothing loaded.
    oldDepartment_->addItem(kNone);
    newDepartment_->addItem(kNone);
    // Selects the first entry, or -1 for an empty box; both department boxes hold at least 空, so
    // they always have a selection.
    for (QComboBox* b : {oldType_, newType_, oldDepartment_, newDepartment_}) b->setCurrentIndex(b->count() > 0 ? 0 : -1);
    // The deletion boxes start with no selection, so currentText() stays empty until the user
    // picks one, which BitBtn3Click checks.
    removedType_->setCurrentIndex(-1);
    removedDepartment_->setCurrentIndex(-1);
}

void TfrmEditpiliangReader::BitBtn1Click() {
    // Runs the type change first and then the department change. A return inside either branch
    // (equal values or a declined question) also skips the later step, even after a type change
    // already ran.
    if (!retypeTick_->isChecked() && !moveTick_->isChecked()) {
        msg::warn(QStringLiteral("请选择要修改的字段！"), this);
        return;
    }
    const Connection& c = app::session().connection();
    const QString group = app::settings()->BranchGroupLabel;
    try {
        if (retypeTick_->isChecked()) {
            // Compared as text: old and new both 普通读者 stops here before any change is made.
            if (oldType_->currentText() == newType_->currentText()) {
                msg::warn(QStringLiteral("新类型和旧类型一样！"), this);
                return;
            }
            if (!msg::ask(QStringLiteral("是否确定批量修改读者类型？"), this)) return;
            readertypestore::retype(c, oldType_->currentText(), newType_->currentText());
            msg::info(QStringLiteral("读者类型修改成功！"), this);
        }
        if (moveTick_->isChecked()) {
            const QString from = oldDepartment_->currentText(), to = newDepartment_->currentText();
            if (from == to) {
                msg::warn(QStringLiteral("新和旧一样！"), this);
                return;
            }
            if (!msg::ask(QStringLiteral("是否确定批量修改") + group + QStringLiteral("？"), this)) return;
            // 空 on either side becomes std::nullopt, so the store gets "no department" rather than
            // the literal text; from 空 to a named department moves the readers without one into
            // it.
            readertypestore::moveDepartment(c, from == kNone ? std::nullopt : std::optional<QString>(from),
                                        to == kNone ? std::nullopt : std::optional<QString>(to));
            msg::info(QStringLiteral("修改成功！"), this);
        }
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmEditpiliangReader::BitBtn3Click() {
    if (!removeTypeTick_->isChecked() && !removeDepartmentTick_->isChecked()) {
        msg::warn(QStringLiteral("请选择要删除的内容！"), this);
        return;
    }
    const Connection& c = app::session().connection();
    // The group label is read here only for the wording of the warning.
    const QString group = app::settings()->BranchGroupLabel;
    // A ticked box without a choice deletes nothing: an empty name would match every reader
    // whose type or department is empty.
    if (removeTypeTick_->isChecked() && removedType_->currentText().isEmpty()) {
        msg::warn(QStringLiteral("请选择要删除的读者类型！"), this);
        removedType_->setFocus();
        return;
    }
    if (removeDepartmentTick_->isChecked() && removedDepartment_->currentText().isEmpty()) {
        msg::warn(QStringLiteral("请选择要删除的") + group + QStringLiteral("！"), this);
        removedDepartment_->setFocus();
        return;
    }
    try {
        if (removeTypeTick_->isChecked()) {
            // Each deletion is confirmed separately; declining the type deletion returns before
            // the department deletion is even asked.
            if (!msg::ask(QStringLiteral("是否确定批量删除读者类型？"), this)) return;
            readertypestore::deleteReadersOfType(c, removedType_->currentText());
            msg::info(QStringLiteral("读者类型删除成功！"), this);
        }
        if (removeDepartmentTick_->isChecked()) {
            if (!msg::ask(QStringLiteral("是否确定批量删除单位部门？"), this)) return;
            // removedDepartment_ never receives 空, so readers without a department cannot be
            // chosen for deletion here.
            readertypestore::deleteReadersOfDepartment(c, removedDepartment_->currentText());
            msg::info(QStringLiteral("删除成功！"), this);
        }
    } catch (const DbError& e) {
        // A database error stops the remaining action; a deletion already made is not undone here.
        msg::error(e.message(), this);
    }
}
