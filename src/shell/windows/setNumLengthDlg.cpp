/*
 * Edits the width, prefix, suffix and next counter value of the three numbering rules (books,
 * periodicals, readers) kept by systemtablestore. The constructor builds twelve line edits in
 * three group boxes, indexed g*4+i so that kind g has its width, prefix, suffix and counter at
 * offsets 0 to 3. FormShow fills them and records the counters as shown. BitBtn1Click checks all
 * three groups before anything is written, then writes the rules and only the changed counters in
 * one transaction. If FormShow has not filled shownCounters_, they stay empty, so any non-empty
 * counter counts as changed and is written.
 */
#include "shell/windows/setNumLengthDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Session.h"
#include "core/rules/Numbering.h"
#include "core/storage/SystemTableStore.h"
#include "shell/DlgKit.h"
#include "shell/Messages.h"

namespace {

// Index g here is the store kind of edits g*4 to g*4+3 and of shownCounters_[g]. The order must
// match the group captions in the constructor and the kind names in BitBtn1Click.
const systemtablestore::NumberKind kKinds[3] = {systemtablestore::NumberKind::Book, systemtablestore::NumberKind::Periodical,
                                         systemtablestore::NumberKind::Reader};

}  // namespace

TfrmSetNumLength::TfrmSetNumLength(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmSetNumLength"));
    setWindowTitle(QStringLiteral("设置编号宽度"));
    // At most nine digits keeps any accepted width or counter within int range. An empty text
    // passes the validator but later fails toInt and toLongLong, so BitBtn1Click refuses it.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this);
    // Prefix and suffix take letters only and may be left empty.
    auto* letters = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]*")), this);
    const QString groups[] = {QStringLiteral("书籍编号设置"), QStringLiteral("期刊编号设置"), QStringLiteral("读者编号设置")};
    const QString labels[] = {QStringLiteral("编号宽度："), QStringLiteral("前置字符："), QStringLiteral("后置字符："),
                              QStringLiteral("编号数值：")};
    auto* main = new QVBoxLayout(this);
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(groups[g]);
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < 4; ++i) {
            const int n = g * 4 + i;
            auto* e = new QLineEdit;
            // Edits are named Edit1 to Edit12 in group order: books Edit1 to Edit4, periodicals
            // Edit5 to Edit8, readers Edit9 to Edit12.
            e->setObjectName(QStringLiteral("Edit%1").arg(n + 1));
            e->setValidator(i == 0 || i == 3 ? digits : letters);
            edits_[n] = e;
            // Two fields to a grid row. For i=0 the width goes to row 0, column 1; the prefix to
            // row 0, column 3; the suffix to row 1, column 1; the counter to row 1, column 3. Each
            // label sits one column to the left of its edit.
            grid->addWidget(new QLabel(labels[i]), i / 2, (i % 2) * 2);
            grid->addWidget(e, i / 2, (i % 2) * 2 + 1);
        }
        main->addWidget(box);
    }
    auto* buttons = dlgkit::buttonRow({dlgkit::button("BitBtn3", QStringLiteral("举例"), this, &TfrmSetNumLength::BitBtn3Click),
                                       dlgkit::defaultButton("BitBtn1", QStringLiteral("保存"), this, &TfrmSetNumLength::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject)});
    main->addLayout(buttons);
}

void TfrmSetNumLength::FormShow() {
    // Without a connection the edits and shownCounters_ keep whatever they held.
    if (!app::session().hasConnection()) return;
    try {
        for (int g = 0; g < 3; ++g) {
            const systemtablestore::NumberRuleText r = systemtablestore::readNumberRule(app::session().connection(), kKinds[g]);
            edits_[g * 4]->setText(r.width);
            edits_[g * 4 + 1]->setText(r.prefix);
            edits_[g * 4 + 2]->setText(r.suffix);
            edits_[g * 4 + 3]->setText(r.counter);
            // Trimmed here because BitBtn1Click compares it with the trimmed text of the edit.
            shownCounters_[g] = r.counter.trimmed();
        }
    } catch (const DbError& e) {
        // Groups read before the failing one keep their new values; the remaining groups are left
        // unchanged.
        msg::error(e.message(), this);
    }
}

void TfrmSetNumLength::BitBtn3Click() {
    msg::infoAs(QStringLiteral("举例"),
                QStringLiteral("如果编号宽度为６位，前置字符为“A”，后置字符为“Z”\n则书籍编号为【A0001Z】"), this);
}

void TfrmSetNumLength::BitBtn1Click() {
    const QString kinds[] = {QStringLiteral("书籍"), QStringLiteral("期刊"), QStringLiteral("读者")};
    for (int g = 0; g < 3; ++g) {
        QLineEdit* width = edits_[g * 4];
        QLineEdit* value = edits_[g * 4 + 3];
        // refuse returns void, so `return refuse(...)` ends the whole click at the first bad
        // group, with focus on the offending edit and nothing saved.
        auto refuse = [&](const QString& text, QLineEdit* focus) {
            msg::warn(text, this);
            focus->setFocus();
        };
        bool okWidth = false, okValue = false;
        const int w = width->text().trimmed().toInt(&okWidth);
        // The counter is only checked for parsing; its value is read again as text when saving.
        value->text().trimmed().toLongLong(&okValue);
        // A width the number columns cannot hold is refused like a missing one.
        if (!okWidth || !Numbering::isWidth(w)) return refuse(QStringLiteral("输入%1编号宽度！").arg(kinds[g]), width);
        if (!okValue) return refuse(QStringLiteral("输入%1编号数值！").arg(kinds[g]), value);
        // This is reached only with a width that parsed and passed Numbering::isWidth.
        if (!Numbering::fits(w, edits_[g * 4 + 1]->text(), edits_[g * 4 + 2]->text()))
            return refuse(QStringLiteral("%1编号宽度太小！").arg(kinds[g]), width);
    }
    // Reached only after all three groups passed every check.
    try {
        const Connection& c = app::session().connection();
        Transaction tx(c);
        systemtablestore::NumberRuleUpdate rules[3];
        for (int g = 0; g < 3; ++g) {
            rules[g].width = edits_[g * 4]->text().trimmed().toInt();
            rules[g].prefix = edits_[g * 4 + 1]->text().trimmed();
            rules[g].suffix = edits_[g * 4 + 2]->text().trimmed();
        }
        systemtablestore::writeNumberRules(c, rules);
        for (int g = 0; g < 3; ++g) {
            const QString counter = edits_[g * 4 + 3]->text().trimmed();
            // Example: the window showed 120 and another workstation meanwhile drew numbers up to
            // 125. If 120 is left untouched, no counter is written and 125 stays in force.
            if (counter != shownCounters_[g]) systemtablestore::writeCounter(c, kKinds[g], counter.toLongLong());
        }
        tx.commit();
        // Updated only after the commit succeeds, so a failed save leaves the counters as first
        // shown.
        for (int g = 0; g < 3; ++g) shownCounters_[g] = edits_[g * 4 + 3]->text().trimmed();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    msg::warn(QStringLiteral("保存成功！"), this);
    // The dialog closes only on a successful save; every refusal or error keeps it open.
    accept();
}
