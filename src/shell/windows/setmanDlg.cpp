#include "shell/windows/setmanDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "core/DataSet.h"
#include "core/Db.h"
#include "core/Schema.h"
#include "core/storage/OperatorStore.h"
#include "shell/FieldBinder.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

namespace {
// Shown in place of the stored password, which itself is never put into the box.
const QString kStandIn = QStringLiteral("********");
const QString kName = QStringLiteral("用户名");
const QString kPassword = QStringLiteral("密码");
// The right to the settings windows, this one among them: somebody must always keep it.
const QString kSettingsRight = QStringLiteral("系统设置");
QString noSettingsHolder() { return QStringLiteral("至少要有一个管理员拥有【系统设置】权限！"); }
}  // namespace

TfrmSetMan::TfrmSetMan(QWidget* parent)
    : RowEditDialog({QStringLiteral("增加管理员(&A)"), QStringLiteral("修改管理员(&E)"), QStringLiteral("删除管理员(&D)"),
                     QStringLiteral("保存管理员(&B)"), QStringLiteral("取消管理员(&Q)"), QStringLiteral("退出当前操作(&Q)")},
                    QStringLiteral("管理员"), {}, {kName}, QStringLiteral("是否确定删除当前管理员？"),
                    1,  // the last operator cannot be deleted
                    parent) {
    setObjectName(QStringLiteral("frmSetMan"));
    setWindowTitle(QStringLiteral("管理员设置"));
    rowList->setMinimumWidth(160);
    // Every move to another row runs showPassword again, which also clears passwordTouched_.
    connect(ds_, &DataSet::currentChanged, this, &TfrmSetMan::showPassword);

    userName = ui::named<QLineEdit>(nullptr, "DBEdit1");
    password = ui::named<QLineEdit>(nullptr, "DBEdit2");
    password->setEchoMode(QLineEdit::Password);
    // Only the name is bound. The password text reaches the dataset solely through completeRow.
    binder_->bind(userName, kName);
    connect(password, &QLineEdit::textEdited, this, &TfrmSetMan::passwordEdited);
    editors_ = {userName, password};

    auto* info = new QGridLayout;
    info->addWidget(new QLabel(QStringLiteral("用户名")), 0, 0);
    info->addWidget(userName, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("密码")), 1, 0);
    info->addWidget(password, 1, 1);

    auto* rights = new QGroupBox(QStringLiteral("权限"));
    auto* rightsL = new QGridLayout(rights);
    const QStringList& cols = schema::rightFlags();
    for (int i = 0; i < cols.size(); ++i) {
        // The deposit right is stored in the column 读者续费.
        const QString caption = cols[i] == QStringLiteral("读者续费") ? QStringLiteral("充扣押金") : cols[i];
        auto* b = new QCheckBox(caption);
        b->setObjectName(QStringLiteral("DBCheckBox%1").arg(i + 1));
        binder_->bindCheck(b, cols[i], 1, 0);
        flags_ << b;
        editors_ << b;
        // Five check boxes to a row: flag i goes to row i/5, column i%5. For example, flag 7 lands
        // at row 1, column 2.
        rightsL->addWidget(b, i / 5, i % 5);
    }

    auto* right = new QVBoxLayout;
    right->addLayout(info);
    right->addWidget(rights);
    auto* top = new QHBoxLayout;
    top->addWidget(rowList);
    top->addLayout(right, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(dlgkit::buttonRow({add_, modify_, delete_, save_, cancel_, close_}));
}

void TfrmSetMan::prepareNew() {
    // A new operator starts with every right off, so completeRow requires another holder of 系统设置
    // before it can be saved.
    for (const QString& f : schema::rightFlags()) ds_->setValue(f, 0);
}

void TfrmSetMan::editingChanged() { showPassword(); }

void TfrmSetMan::showPassword() {
    passwordTouched_ = false;
    const bool stored = ds_->isActive() && ds_->recNo() >= 0 && ds_->state() != DataSet::State::Insert &&
                        !ds_->text(kPassword).isEmpty();
    passwordShown_ = stored;
    password->setText(stored ? kStandIn : QString());
}

void TfrmSetMan::passwordEdited(const QString& text) {
    // Only the first edit after showPassword is handled; later keystrokes pass untouched.
    if (passwordTouched_) return;
    passwordTouched_ = true;
    if (!passwordShown_) return;
    // The first keystroke replaces the stand-in: typed after it, or deleting from it.
    QString typed = text;
    // Example: "********a" becomes "a", and "*******" (one star deleted) becomes empty. Any other
    // text, such as "x" typed over a selection, is kept as typed.
    if (text.startsWith(kStandIn)) typed = text.mid(kStandIn.size());
    else if (kStandIn.startsWith(text)) typed.clear();
    if (typed != text) password->setText(typed);
}

bool TfrmSetMan::completeRow() {
    const QString name = ds_->text(kName);
    if (name.trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入用户名！"), this);
        userName->setFocus();
        return false;
    }
    const Connection& c = *ds_->connection();
    const QVariant id = ds_->value(QStringLiteral("ID"));
    // The login takes names without the blanks around them.
    if (const QString other = operatorstore::nameDifferingOnlyByBlanks(c, name, id); !other.isEmpty()) {
        msg::warn(QStringLiteral("用户名【%1】与管理员【%2】只差前后的空格，请换一个用户名！").arg(name, other), this);
        userName->setFocus();
        return false;
    }
    const bool keepStored = passwordShown_ && !passwordTouched_;
    if (!keepStored && password->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入密码！"), this);
        password->setFocus();
        return false;
    }
    // A row that holds the right needs no check. Only a row without it requires that some other
    // operator still holds it.
    if (ds_->integer(kSettingsRight) == 0 && !operatorstore::othersHoldRight(c, kSettingsRight, id)) {
        msg::warn(noSettingsHolder(), this);
        return false;
    }
    if (!keepStored) ds_->setValue(kPassword, operatorstore::storedPassword(password->text()));
    return true;
}

bool TfrmSetMan::mayDelete() {
    const QVariant id = ds_->value(QStringLiteral("ID"));
    // Deleting a holder of the right is allowed only when another operator also holds it.
    if (ds_->integer(kSettingsRight) != 0 && !operatorstore::othersHoldRight(*ds_->connection(), kSettingsRight, id)) {
        msg::warn(noSettingsHolder(), this);
        return false;
    }
    return true;
}
