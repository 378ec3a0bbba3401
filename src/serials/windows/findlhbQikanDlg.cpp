/*
 * Runs a search dialog over the reference periodical catalogue. It has four criterion boxes with
 * text fields, a fuzzy option, a result grid bound to hits_, and a button that copies the current
 * hit into the target record. A search takes the first ticked criterion and builds a condition
 * through periodicalreferencestore::search. It keeps that condition in kept_ and opens hits_ with
 * it on connection_, which FormShow fills from the session's reference connection when none was
 * set. setTarget must be called before a choice can work, since BitBtn3Click does nothing without
 * a target in edit state.
 */
#include "serials/windows/findlhbQikanDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "serials/rules/PeriodicalEntry.h"
#include "serials/storage/PeriodicalReferenceStore.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmFindLhbQikan::TfrmFindLhbQikan(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmFindLhbQikan"));
    setWindowTitle(QStringLiteral("澜瀚版查询期刊数据库"));
    resize(792, 491);

    auto* group = new QGroupBox(QStringLiteral("期刊查询条件"));
    auto* form = new QGridLayout(group);
    // The four arrays share one index: box i, edit i and caption i form one criterion, in the same
    // order as kinds[] in BitBtn1Click (ISSN, 拼音, title, unified number).
    static const char* const boxes[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"};
    static const char* const edits[] = {"Edit1", "Edit2", "Edit3", "Edit4"};
    static const char* const captions[] = {"ISSN：", "刊名拼音：", "期刊名称：", "统一刊号："};
    for (int i = 0; i < 4; ++i) {
        criteria_[i] = ui::named<QCheckBox>(nullptr, boxes[i], QString::fromUtf8(captions[i]));
        texts_[i] = ui::named<QLineEdit>(nullptr, edits[i]);
        // QCheckBox::clicked fires only on a user's click, not on setChecked, so the unticking
        // done inside criterionClicked does not call it again.
        connect(criteria_[i], &QCheckBox::clicked, this, [this, i] { criterionClicked(i); });
        connect(texts_[i], &QLineEdit::returnPressed, this, &TfrmFindLhbQikan::BitBtn1Click);
        // The pairs fill a two-by-two block: i/2 is the row and (i%2)*2 the column, so criterion 3
        // lands in row 1, columns 2 and 3.
        form->addWidget(criteria_[i], i / 2, (i % 2) * 2);
        form->addWidget(texts_[i], i / 2, (i % 2) * 2 + 1);
    }
    // ISSN starts ticked, so the first search has a criterion even if the user ticks nothing.
    criteria_[0]->setChecked(true);
    fuzzy_ = ui::named<QCheckBox>(nullptr, "CheckBox5", QStringLiteral("模糊查询"));
    auto* search = dlgkit::button("BitBtn1", QStringLiteral("查询"), this, &TfrmFindLhbQikan::BitBtn1Click);
    auto* cancel = dlgkit::button("BitBtn2", QStringLiteral("取消"), this, &TfrmFindLhbQikan::BitBtn2Click);
    // Fuzzy and 查询 share row 0 in columns 4 and 5, 取消 sits under 查询, and only the two edit columns
    // (1 and 3) stretch.
    form->addWidget(fuzzy_, 0, 4);
    form->addWidget(search, 0, 5);
    form->addWidget(cancel, 1, 5);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    hits_ = new DataSet(this);
    hits_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(hits_);
    // The price field name comes from the store, and the grid column and its 价格 title are both
    // keyed by that name.
    const QString price = periodicalreferencestore::priceField();
    grid_->setColumns({QStringLiteral("期刊名称"), QStringLiteral("ISSN"), QStringLiteral("主编信息"), price, QStringLiteral("中图分类"),
                       QStringLiteral("分类名称"), QStringLiteral("出版社名"), QStringLiteral("出版地点")});
    grid_->setTitle(price, QStringLiteral("价格"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { BitBtn3Click(); });
    // The filter turns Return and Enter on the grid into a choice of the current hit; see
    // eventFilter.
    grid_->installEventFilter(this);
    auto* choose = dlgkit::button("BitBtn3", QStringLiteral("选中当前期刊"), this, &TfrmFindLhbQikan::BitBtn3Click);

    auto* main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addWidget(grid_, 1);
    main->addLayout(dlgkit::buttonRow({choose}));
}

void TfrmFindLhbQikan::setConnection(const Connection* c) {
    connection_ = c;
    hits_->setConnection(c);
}

// Only a missing connection is filled in, so one given through setConnection beforehand is kept.
void TfrmFindLhbQikan::FormShow() {
    if (!connection_) setConnection(app::session().referenceConnection());
}

// Only a tick acts: unticking leaves every box clear, and BitBtn1Click then reruns kept_. Ticking
// box 2 clears 0, 1 and 3, so user clicks leave at most one box ticked.
void TfrmFindLhbQikan::criterionClicked(int index) {
    if (!criteria_[index]->isChecked()) return;
    for (int i = 0; i < 4; ++i)
        if (i != index) criteria_[i]->setChecked(false);
    texts_[index]->selectAll();
    texts_[index]->setFocus();
}

void TfrmFindLhbQikan::BitBtn1Click() {
    using periodicalreferencestore::Criterion;
    static const Criterion kinds[] = {Criterion::Issn, Criterion::Pinyin, Criterion::Title, Criterion::UnifiedNumber};
    // The first ticked box wins, and its text is passed untrimmed.
    for (int i = 0; i < 4; ++i) {
        if (!criteria_[i]->isChecked()) continue;
        kept_ = periodicalreferencestore::search(kinds[i], texts_[i]->text(), fuzzy_->isChecked());  // as typed
        searched_ = true;
        break;
    }
    // Without a ticked criterion the last search runs again; before any search, nothing runs.
    if (!searched_) return;
    // kept_ and searched_ are already set here, so after a connection arrives a search with no
    // ticked box can rerun this condition.
    if (!connection_) {
        msg::error(QStringLiteral("澜瀚版数据库没有连接！"), this);
        return;
    }
    try {
        periodicalreferencestore::open(*hits_, kept_);
    } catch (const DbError& e) {
        // Closing on failure leaves hits_ inactive, so BitBtn3Click will not copy from a result
        // that failed to open.
        hits_->close();
        msg::error(e.message(), this);
        return;
    }
    // The count is reported even when it is zero.
    msg::info(QStringLiteral("共找到 %1 条期刊！").arg(hits_->recordCount()), this);
}

void TfrmFindLhbQikan::BitBtn3Click() {
    // With no open result, an empty one, no target or a target not in edit state, nothing happens
    // and the dialog stays open without a message.
    if (!hits_->isActive() || hits_->isEmpty()) return;
    if (!target_ || !target_->isEditing()) return;
    try {
        // A failed copy keeps the dialog open for another choice; only a successful copy accepts
        // it.
        periodicalentry::copyReference(*target_, *hits_);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    accept();
}

void TfrmFindLhbQikan::BitBtn2Click() { reject(); }

// Return and Enter on the grid are consumed here and never reach the grid; every other key and
// object goes on to FormDialog.
bool TfrmFindLhbQikan::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grid_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtn3Click();
            return true;
        }
    }
    return FormDialog::eventFilter(watched, e);
}
