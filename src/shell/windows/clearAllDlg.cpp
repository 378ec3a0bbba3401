/*
 * Runs the destructive maintenance actions: seven whole-table or orphan-loan purges driven by
 * kPurges, one typed SQL statement, and a delete over a book-number range. Every action first asks
 * a yes/no question. The SQL one also needs the 系统设置 right and the operator's password, which is
 * checked and the statement then run on workers behind a progress panel that can be stopped. A
 * DbError ends each action with its message and no success notice.
 */
#include "shell/windows/clearAllDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <optional>

#include "core/App.h"
#include "core/Session.h"
#include "core/rules/Numbering.h"
#include "core/storage/CleanUpStore.h"
#include "core/storage/OperatorStore.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/ProgressPanel.h"
#include "shell/StopQuestion.h"
#include "shell/Windows.h"
#include "shell/workers/WorkerRun.h"

namespace {

struct PurgeButton {
    const char* caption;
    const char* what;  // the part of the question between "是否确定删除" and "？请谨慎操作"
    cleanupstore::Purge purge;
};
// Position i belongs to button BitBtn(i+1) and to purgeClick(i); the captions and the questions
// both come from here.
const PurgeButton kPurges[] = {
    {"删除所有书籍数据", "所有图书数据和图书借阅记录", cleanupstore::Purge::AllBooks},
    {"删除所有期刊数据", "所有期刊数据和期刊借阅记录", cleanupstore::Purge::AllPeriodicals},
    {"删除所有读者资料", "所有读者资料和读者借阅记录", cleanupstore::Purge::AllReaders},
    {"删除所有书籍借阅记录", "所有图书借阅记录", cleanupstore::Purge::BookLoans},
    {"删除所有期刊借阅记录", "所有期刊借阅记录", cleanupstore::Purge::PeriodicalLoans},
    {"删除异常书籍借阅记录", "所有异常图书借阅记录", cleanupstore::Purge::OrphanBookLoans},
    {"删除异常期刊借阅记录", "所有异常期刊借阅记录", cleanupstore::Purge::OrphanPeriodicalLoans},
};

const QString kRight = QStringLiteral("系统设置");

}  // namespace

TfrmClearAll::TfrmClearAll(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmClearAll"));
    setWindowTitle(QStringLiteral("高级操作"));

    auto* purges = new QGroupBox(QStringLiteral("删除数据"));
    auto* purgeGrid = new QGridLayout(purges);
    // Seven buttons, the size of kPurges, two to a row, so BitBtn7 (i = 6) sits alone in row 3.
    for (int i = 0; i < 7; ++i) {
        const QByteArray name = QByteArray("BitBtn") + QByteArray::number(i + 1);
        auto* b = dlgkit::button(name.constData(), QString::fromUtf8(kPurges[i].caption), this, [this, i] { purgeClick(i); });
        purgeGrid->addWidget(b, i / 2, i % 2);
    }

    auto* sqlBox = new QGroupBox(QStringLiteral("操作SQL语句"));
    sqlText = ui::named<QPlainTextEdit>(nullptr, "memo1");
    auto* sqlLayout = new QVBoxLayout(sqlBox);
    sqlLayout->addWidget(sqlText);
    sqlLayout->addLayout(dlgkit::buttonRow({dlgkit::button("BitBtn8", QStringLiteral("执行SQL"), this, &TfrmClearAll::BitBtn8Click)}));

    auto* rangeBox = new QGroupBox(QStringLiteral("按书籍编号范围删除图书"));
    rangeFrom = ui::named<QLineEdit>(nullptr, "Edit1");
    rangeTo = ui::named<QLineEdit>(nullptr, "Edit2");
    // A book number is at most as long as the widest numbering rule (the column's width).
    for (QLineEdit* e : {rangeFrom, rangeTo}) e->setMaxLength(Numbering::maxWidth);
    auto* range = new QHBoxLayout(rangeBox);
    range->addWidget(new QLabel(QStringLiteral("书籍编号从")));
    range->addWidget(rangeFrom);
    range->addWidget(new QLabel(QStringLiteral("到")));
    range->addWidget(rangeTo);
    range->addWidget(dlgkit::button("BitBtn9", QStringLiteral("删除编号范围图书"), this, &TfrmClearAll::BitBtn9Click));

    auto* main = new QVBoxLayout(this);
    main->addWidget(purges);
    main->addWidget(sqlBox, 1);
    main->addWidget(rangeBox);
    resize(560, 460);
}

QString TfrmClearAll::askPassword(const QString& operatorName) {
    QInputDialog d(this);
    d.setObjectName(QStringLiteral("PasswordDlg"));
    d.setWindowTitle(QStringLiteral("执行SQL"));
    d.setLabelText(QStringLiteral("请再次输入操作员【%1】的密码：").arg(operatorName));
    d.setTextEchoMode(QLineEdit::Password);
    // Cancel and an accepted empty entry both give an empty string, which BitBtn8Click takes as
    // giving up.
    return windows::execModal(&d) == QDialog::Accepted ? d.textValue() : QString();
}

// button indexes kPurges directly and must be 0 to 6.
void TfrmClearAll::purgeClick(int button) {
    const PurgeButton& p = kPurges[button];
    // A false answer returns before anything is deleted.
    if (!msg::askNo(QStringLiteral("是否确定删除%1？请谨慎操作，确定删除请点【是】，取消点【否】？").arg(QString::fromUtf8(p.what)), this))
        return;
    try {
        cleanupstore::purge(app::session().connection(), p.purge);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    msg::info(QStringLiteral("删除成功！"), this);
}

void TfrmClearAll::BitBtn8Click() {
    const Session& s = app::session();
    // The right is checked before the question and the password, so an operator without it is
    // never asked for either.
    if (!s.OperatorRights.has(kRight)) {
        msg::warn(QStringLiteral("执行SQL语句需要【%1】权限！").arg(kRight), this);
        return;
    }
    if (!msg::askNo(QStringLiteral("是否确定执行SQL语句操作？请谨慎操作，确定请点【是】，取消点【否】？"), this)) return;
    const QString password = askPassword(s.OperatorName);
    // No message here: a cancelled or empty password box just ends the action.
    if (password.isEmpty()) return;
    // The statement and the name are taken as local copies before the workers start, and the
    // worker lambdas capture them by reference.
    const Connection& c = app::session().connection();
    const QString sql = sqlText->toPlainText();
    const QString operatorName = s.OperatorName;
    // What came of it: none when the password did not match.
    std::optional<cleanupstore::Typed> done;
    try {
        // On workers with connections of their own, behind the progress panel: the password's
        // hash is worked out (a part of a second, by design) and the statement run while the
        // window stays painted, other windows and workstations go on saving, and a click or
        // Escape asks whether to stop.
        RunStop stop;
        ProgressPanel panel(this, QStringLiteral("正在核对密码，请稍候……"));
        const StopQuestion question(this, stop, QStringLiteral("是否停止执行SQL语句？停止后不会写入任何数据。"), &panel);
        const bool matches = workerrun::run<bool>(
            c, [&](const Connection& own, const workerrun::Progress&) { return operatorstore::verify(own, operatorName, password); }, {},
            QEventLoop::AllEvents, Connection::Use::Window);
        // A stop during the password check ends with Stopped. The statement is never run, and
        // neither the password warning nor the success message shows.
        if (stop.confirmed()) {
            done = cleanupstore::Typed::Stopped;
        } else if (matches) {
            panel.setText(QStringLiteral("正在执行SQL语句，请稍候……"));
            // The same RunStop is handed to runTypedStatement, whose result, Done or Stopped,
            // lands in done.
            done = workerrun::run<cleanupstore::Typed>(
                c, [&](const Connection& own, const workerrun::Progress&) { return cleanupstore::runTypedStatement(own, sql, stop); }, {},
                QEventLoop::AllEvents, Connection::Use::Window);
        }
    } catch (const DbError& e) {
        // Why, in the program's words (nothing was written), and for a statement the database
        // refused its own words too, which name what the operator typed wrong.
        msg::errorAs(msg::caption(), QStringLiteral("语句错误！\n") + cleanupstore::typedStatementFailure(e), this);
        // Nothing after the catch runs, so a refused statement shows only the error, never the
        // password warning.
        return;
    }
    if (!done) {
        msg::warn(QStringLiteral("密码输入错误！"), this);
        return;
    }
    // Stopped by the operator, who was told that nothing is written.
    if (*done == cleanupstore::Typed::Done) msg::info(QStringLiteral("操作成功！"), this);
}

void TfrmClearAll::BitBtn9Click() {
    const QString from = rangeFrom->text().trimmed();
    const QString to = rangeTo->text().trimmed();
    if (from.isEmpty() || to.isEmpty()) {
        msg::warn(QStringLiteral("请输入书籍编号范围！"), this);
        (from.isEmpty() ? rangeFrom : rangeTo)->setFocus();
        return;
    }
    if (!msg::askNo(QStringLiteral("是否确定删除编号范围从【%1】到【%2】之间的图书资料？删除之后不能恢复，请谨慎操作！")
                        .arg(rangeFrom->text(), rangeTo->text()),
                    this))
        return;
    try {
        // The trimmed numbers go to deleteBookRange; no order between them is checked here.
        cleanupstore::deleteBookRange(app::session().connection(), from, to);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    msg::info(QStringLiteral("删除成功！"), this);
}
