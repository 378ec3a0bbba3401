/*
 * Edits the system parameters. Some are read from the system table through
 * systemtablestore::readParameters, the rest from app::settings().values(), and save writes them
 * all through Settings::saveSystemParameters. form() takes a plain SysSetForm snapshot.
 * checkSysSet returns the first refusal together with the object name of the widget to focus. save
 * then makes the backup folder and copies the form into SystemParameters. When bookfiguresstore
 * reports that the title columns change the counting, save passes a run that does the database
 * work on a worker behind a wait window. The card-reader box is saved apart from this, on every
 * click.
 */
#include "shell/windows/sysSetDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/rules/TitleColumns.h"
#include "core/storage/BackupStore.h"
#include "core/storage/BookFiguresStore.h"
#include "core/storage/SystemTableStore.h"
#include "shell/DlgKit.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/WaitWindow.h"
#include "shell/workers/WorkerRun.h"

namespace {

// out receives the parsed value even when it is out of range, or 0 when parsing fails. Example: "
// 7 " with 0..10 gives 7 and true; "abc" gives 0 and false.
bool wholeNumberIn(const QString& text, int lo, int hi, int* out = nullptr) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (out) *out = v;
    return ok && v >= lo && v <= hi;
}

}  // namespace

// Checks run in this order and the first failure wins. An empty focus name means no widget gets
// the focus. An empty message means the form passed.
SysSetRefusal checkSysSet(const SysSetForm& f) {
    if (f.bookFine.trimmed().isEmpty()) return {QStringLiteral("请输入书籍超期罚款金额！"), {}};
    if (f.periodicalFine.trimmed().isEmpty()) return {QStringLiteral("请输入期刊超期罚款金额！"), {}};
    // The page size must be a whole number from 1 to 100000.
    if (!wholeNumberIn(f.pageSize, 1, 100000)) return {QStringLiteral("请输入每页显示记录数！"), QStringLiteral("Edit4")};
    if (f.showOverdue.trimmed().isEmpty())
        return {QStringLiteral("请选择软件启动时是否显示到期超期记录！"), QStringLiteral("ComboBox1")};
    if (f.kindColumns.trimmed().isEmpty()) return {QStringLiteral("请选择书籍种类条件！"), {}};
    if (f.backup.trimmed().isEmpty()) return {QStringLiteral("自动备份路径不能为空！"), {}};
    // Reached only with non-empty text. A text that kindcolumns::parse cannot turn into any column
    // is refused.
    if (kindcolumns::parse(f.kindColumns).isEmpty()) return {QStringLiteral("书籍种类输入错误！"), QStringLiteral("Edit5")};
    if (!wholeNumberIn(f.validYears, 0, 100))
        return {QStringLiteral("读者证有效期请输入0到100之间的整数！"), QStringLiteral("Edit1")};
    if (!wholeNumberIn(f.fenleishu, 0, 10))
        return {QStringLiteral("中图分类号获取位数请输入0到10之间的整数！"), QStringLiteral("Edit7")};
    return {};
}

TfrmsysSet::TfrmsysSet(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmsysSet"));
    setWindowTitle(QStringLiteral("系统参数设置"));

    auto* frame = ui::named<QGroupBox>(nullptr, "GroupBox1");
    frame->setTitle(QStringLiteral("基本参数"));
    auto* grid = new QGridLayout(frame);

    // Return mode
    auto* ret = new QGroupBox(QStringLiteral("还书方式设置："));
    auto* retL = new QVBoxLayout(ret);
    returnListsLoans = ui::named<QRadioButton>(nullptr, "RadioButton3", QStringLiteral("还书时扫描借书卡后显示出所有已借图书"));
    returnCardThenBooks = ui::named<QRadioButton>(nullptr, "RadioButton4", QStringLiteral("先扫借书卡，在扫书籍条码"));
    returnAtScan = ui::named<QRadioButton>(nullptr, "RadioButton11", QStringLiteral("扫书籍条码一键还书方式"));
    // Radio buttons end up with their group box as parent and are auto-exclusive within it. These
    // defaults hold until FormShow loads stored values.
    returnListsLoans->setChecked(true);
    retL->addWidget(returnListsLoans);
    retL->addWidget(returnCardThenBooks);
    retL->addWidget(returnAtScan);

    // Cover search
    auto* cover = new QGroupBox(QStringLiteral("封面搜索设置"));
    auto* coverL = new QVBoxLayout(cover);
    coverWithIsbn = ui::named<QCheckBox>(nullptr, "CheckBox6", QStringLiteral("通过ISBN号搜索书籍同时搜封面"));
    coverSource1 = ui::named<QRadioButton>(nullptr, "RadioButton5", QStringLiteral("封面搜索1"));
    coverSource2 = ui::named<QRadioButton>(nullptr, "RadioButton6", QStringLiteral("封面搜索2"));
    coverSource1->setChecked(true);
    coverL->addWidget(coverWithIsbn);
    auto* coverR = new QHBoxLayout;
    coverR->addWidget(coverSource1);
    coverR->addWidget(coverSource2);
    coverL->addLayout(coverR);

    // Copy model
    auto* copies = new QGroupBox(QStringLiteral("编号条码与馆藏数量对应关系"));
    auto* copiesL = new QVBoxLayout(copies);
    oneToOne = ui::named<QRadioButton>(nullptr, "RadioButton1", QStringLiteral("一对一"));
    oneToMany = ui::named<QRadioButton>(nullptr, "RadioButton2", QStringLiteral("一对多"));
    oneToOne->setChecked(true);
    auto* copiesR = new QHBoxLayout;
    copiesR->addWidget(oneToOne);
    copiesR->addWidget(oneToMany);
    copiesL->addLayout(copiesR);
    copiesL->addWidget(new QLabel(QStringLiteral("一对一：表示一个编号或条码只对应一本书或期刊")));
    copiesL->addWidget(new QLabel(QStringLiteral("一对多：表示一个编号或条码可对应多本书或期刊")));

    // Title columns
    auto* kinds = new QGroupBox(QStringLiteral("书籍种类条件设置"));
    auto* kindsL = new QGridLayout(kinds);
    titleByName = ui::named<QCheckBox>(nullptr, "CheckBox1", QStringLiteral("书籍名称"));
    titleByPublisher = ui::named<QCheckBox>(nullptr, "CheckBox2", QStringLiteral("出版社名"));
    titleByAuthor = ui::named<QCheckBox>(nullptr, "CheckBox3", QStringLiteral("作者信息"));
    titleByIsbn = ui::named<QCheckBox>(nullptr, "CheckBox4", QStringLiteral("ISBN"));
    kindColumns = ui::named<QLineEdit>(nullptr, "Edit5");
    kindsL->addWidget(titleByName, 0, 0);
    kindsL->addWidget(titleByPublisher, 0, 1);
    kindsL->addWidget(titleByAuthor, 0, 2);
    kindsL->addWidget(titleByIsbn, 0, 3);
    kindsL->addWidget(kindColumns, 1, 0, 1, 4);
    // clicked fires only on user action, not on setChecked. A click rebuilds Edit5 from the four
    // boxes, replacing any text typed there.
    for (QCheckBox* b : {titleByName, titleByPublisher, titleByAuthor, titleByIsbn})
        connect(b, &QCheckBox::clicked, this, &TfrmsysSet::buildKindColumns);

    // Basic settings
    auto* basic = new QGroupBox(QStringLiteral("基本设置"));
    auto* basicL = new QGridLayout(basic);
    pageSize = ui::named<QLineEdit>(nullptr, "Edit4");
    showOverdue = ui::named<QComboBox>(nullptr, "ComboBox1");
    // Editable, so FormShow can show any stored text. checkSysSet only requires it to be
    // non-empty.
    showOverdue->setEditable(true);
    showOverdue->addItems({QStringLiteral("是"), QStringLiteral("否")});
    validYears = ui::named<QSpinBox>(nullptr, "Edit1");
    // The spin box ranges match checkSysSet's limits of 0..100 years and 0..10 digits.
    validYears->setRange(0, 100);
    classDigits = ui::named<QSpinBox>(nullptr, "Edit7");
    classDigits->setRange(0, 10);
    basicL->addWidget(new QLabel(QStringLiteral("书籍、期刊每页显示记录数量：")), 0, 0);
    basicL->addWidget(pageSize, 0, 1);
    basicL->addWidget(new QLabel(QStringLiteral("软件启动时显示到期超期记录：")), 1, 0);
    basicL->addWidget(showOverdue, 1, 1);
    basicL->addWidget(new QLabel(QStringLiteral("读者证有效期：")), 2, 0);
    basicL->addWidget(validYears, 2, 1);
    basicL->addWidget(new QLabel(QStringLiteral("年")), 2, 2);
    basicL->addWidget(new QLabel(QStringLiteral("中图分类号获取位数：")), 3, 0);
    basicL->addWidget(classDigits, 3, 1);
    basicL->addWidget(new QLabel(QStringLiteral("位")), 3, 2);

    // Backup folder
    auto* backup = new QGroupBox(QStringLiteral("退出软件时自动备份路径设置"));
    auto* backupL = new QVBoxLayout(backup);
    drives = ui::named<QComboBox>(nullptr, "DriveComboBox1");
    // One entry per drive root. The tree follows the drive selected in the combo box.
    for (const QFileInfo& fi : QDir::drives()) drives->addItem(fi.absoluteFilePath());
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath(drives->currentText());
    folderList = ui::named<QTreeView>(nullptr, "DirectoryListBox1");
    folderList->setModel(folders_);
    folderList->setRootIndex(folders_->index(drives->currentText()));
    // Only the name column is kept, as a plain folder list.
    for (int c = 1; c < folders_->columnCount(); ++c) folderList->hideColumn(c);
    folderList->header()->hide();
    folderList->setMinimumHeight(120);
    backupFolder = ui::named<QLineEdit>(nullptr, "Edit6");
    backupL->addWidget(drives);
    backupL->addWidget(folderList);
    backupL->addWidget(backupFolder);
    connect(drives, &QComboBox::currentTextChanged, this, [this](const QString& drive) {
        folders_->setRootPath(drive);
        folderList->setRootIndex(folders_->index(drive));
    });
    // Picking a folder writes its full path into Edit6, which can also be typed into directly.
    connect(folderList->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmsysSet::folderChosen);

    // Other settings
    auto* other = new QGroupBox(QStringLiteral("其他设置"));
    auto* otherL = new QVBoxLayout(other);
    warnRepeatLoan = ui::named<QCheckBox>(nullptr, "CheckBox7", QStringLiteral("重复借阅时提醒"));
    openCardReader = ui::named<QCheckBox>(nullptr, "CheckBox5", QStringLiteral("启动软件时打开读写卡器"));
    autoNumber = ui::named<QCheckBox>(nullptr, "CheckBox8", QStringLiteral("录入图书时自动编号"));
    otherL->addWidget(warnRepeatLoan);
    otherL->addWidget(openCardReader);
    otherL->addWidget(autoNumber);
    // The card reader switch is written at once; it counts at the next login.
    connect(openCardReader, &QCheckBox::clicked, this, [this](bool on) {
        if (!app::settings().saveOpenCard(on)) {
            msg::error(Settings::notWrittenMessage(), this);
            // On a failed write the box is set back. setChecked does not emit clicked, so this
            // does not call the handler again.
            openCardReader->setChecked(!on);
        }
    });

    auto* kind = new QGroupBox(QStringLiteral("单位类型"));
    auto* kindL = new QHBoxLayout(kind);
    school = ui::named<QRadioButton>(nullptr, "RadioButton7", QStringLiteral("学校"));
    organisation = ui::named<QRadioButton>(nullptr, "RadioButton8", QStringLiteral("企事业单位"));
    school->setChecked(true);
    kindL->addWidget(school);
    kindL->addWidget(organisation);

    auto* lend = new QGroupBox(QStringLiteral("借书方式设置"));
    auto* lendL = new QHBoxLayout(lend);
    lendAtScan = ui::named<QRadioButton>(nullptr, "RadioButton9", QStringLiteral("一键借阅方式"));
    lendOnConfirm = ui::named<QRadioButton>(nullptr, "RadioButton10", QStringLiteral("确认借阅方式"));
    lendAtScan->setChecked(true);
    lendL->addWidget(lendAtScan);
    lendL->addWidget(lendOnConfirm);

    bookFine = ui::named<QLineEdit>(nullptr, "Edit2");
    periodicalFine = ui::named<QLineEdit>(nullptr, "Edit3");
    // Hidden, yet loaded by FormShow and passed through form() and checkSysSet into save, so the
    // stored fines go back as read.
    bookFine->hide();
    periodicalFine->hide();

    grid->addWidget(ret, 0, 0);
    grid->addWidget(cover, 1, 0);
    grid->addWidget(copies, 2, 0);
    grid->addWidget(kinds, 3, 0);
    grid->addWidget(basic, 0, 1, 2, 1);
    grid->addWidget(backup, 2, 1, 2, 1);
    grid->addWidget(other, 0, 2);
    grid->addWidget(kind, 1, 2);
    grid->addWidget(lend, 2, 2);
    grid->addWidget(bookFine, 4, 0);
    grid->addWidget(periodicalFine, 4, 1);

    auto* ok = dlgkit::defaultButton("BitBtn1", QStringLiteral("保存(&E)"), this, &TfrmsysSet::save);
    auto* buttons = dlgkit::buttonRow({ok, dlgkit::button("BitBtn2", QStringLiteral("关闭(&C)"), this, &QDialog::reject)});

    auto* main = new QVBoxLayout(this);
    main->addWidget(frame);
    main->addLayout(buttons);
}

void TfrmsysSet::FormShow() {
    if (!app::session().hasConnection()) return;
    try {
        const systemtablestore::Parameters p = systemtablestore::readParameters(app::session().connection());
        validYears->setValue(p.validYears.toInt());
        bookFine->setText(p.bookFine);
        periodicalFine->setText(p.periodicalFine);
        pageSize->setText(p.pageSize);
        // The default column list is used when the system table holds no kind columns.
        kindColumns->setText(p.hasKindColumns ? p.kindColumns : QStringLiteral("[书籍名称],[标准ISBN],[作者信息],[出版社名]"));
        showOverdue->setEditText(p.showOverdue);
        (p.oneToOne == QStringLiteral("1") ? oneToOne : oneToMany)->setChecked(true);
        if (p.returnMode == QStringLiteral("0")) returnCardThenBooks->setChecked(true);
        else if (p.returnMode == QStringLiteral("1")) returnListsLoans->setChecked(true);
        else if (p.returnMode == QStringLiteral("2")) returnAtScan->setChecked(true);
    } catch (const DbError& e) {
        // The values from the settings below are still loaded after a database error.
        msg::error(e.message(), this);
    }
    const SettingValues& v = app::settings().values();
    openCardReader->setChecked(v.IsOpenCard);
    coverWithIsbn->setChecked(v.Hh == 1);
    // Ss 1 selects source 1 and 0 selects source 2. Any other value, and likewise for OneLend and
    // SoftType below, leaves the current choice.
    if (v.Ss == 1) coverSource1->setChecked(true);
    else if (v.Ss == 0) coverSource2->setChecked(true);
    warnRepeatLoan->setChecked(v.Chongfu == 1);
    if (v.OneLend == 1) lendAtScan->setChecked(true);
    else if (v.OneLend == 0) lendOnConfirm->setChecked(true);
    autoNumber->setChecked(v.Auto == 1);
    if (v.SoftType == QStringLiteral("学校")) school->setChecked(true);
    else if (v.SoftType == QStringLiteral("单位")) organisation->setChecked(true);
    classDigits->setValue(v.Fenleishu);
    // The folder is selected only when the model can resolve the path. Selecting it fires
    // folderChosen, and the next line then restores Edit6 to the stored text exactly.
    const QModelIndex at = folders_->index(v.Backup);
    if (at.isValid()) {
        folderList->setCurrentIndex(at);
        folderList->scrollTo(at);
    }
    backupFolder->setText(v.Backup);
}

void TfrmsysSet::buildKindColumns() {
    QStringList cols;
    const QStringList& names = kindcolumns::choices();
    // This order must match kindcolumns::choices(). For example, with the first and fourth boxes
    // checked, Edit5 becomes names[0] and names[3] joined by a comma.
    const QCheckBox* boxes[] = {titleByName, titleByPublisher, titleByAuthor, titleByIsbn};
    for (int i = 0; i < 4; ++i)
        if (boxes[i]->isChecked()) cols << names[i];
    kindColumns->setText(cols.join(QLatin1Char(',')));
}

void TfrmsysSet::folderChosen() {
    const QModelIndex i = folderList->currentIndex();
    // Losing the current folder clears the path.
    backupFolder->setText(i.isValid() ? folders_->filePath(i) : QString());
}

SysSetForm TfrmsysSet::form() const {
    SysSetForm f;
    // cleanText gives the spin box value as text, which checkSysSet parses again.
    f.validYears = validYears->cleanText();
    f.bookFine = bookFine->text();
    f.periodicalFine = periodicalFine->text();
    f.pageSize = pageSize->text();
    f.showOverdue = showOverdue->currentText();
    f.kindColumns = kindColumns->text();
    f.backup = backupFolder->text();
    f.fenleishu = classDigits->cleanText();
    // Neither card-then-books nor at-scan means mode 1, the listing of all loans.
    f.returnMode = returnCardThenBooks->isChecked() ? 0 : returnAtScan->isChecked() ? 2 : 1;
    f.oneToOne = oneToOne->isChecked();
    f.hh = coverWithIsbn->isChecked();
    // Source 1 is stored as 1; source 2, or neither checked, as 0.
    f.ss = coverSource1->isChecked() ? 1 : 0;
    f.chongfu = warnRepeatLoan->isChecked();
    f.autoNumber = autoNumber->isChecked();
    f.school = school->isChecked();
    f.oneLend = lendAtScan->isChecked();
    return f;
}

void TfrmsysSet::save() {
    const SysSetForm f = form();
    const SysSetRefusal no = checkSysSet(f);
    if (!no.message.isEmpty()) {
        msg::warn(no.message, this);
        // Focus moves only when a widget name came back and a child with that object name exists.
        if (auto* w = findChild<QWidget*>(no.focus); w && !no.focus.isEmpty()) w->setFocus();
        return;
    }
    // The exit backup's folder is made now, so that a folder that cannot be made is known
    // before the first backup.
    if (!backupstore::makeFolder(f.backup.trimmed())) {
        msg::warn(QStringLiteral("自动备份路径【%1】无法创建或写入，请重新选择！").arg(QDir::toNativeSeparators(f.backup.trimmed())), this);
        backupFolder->setFocus();
        return;
    }
    SystemParameters p;
    p.bookFine = f.bookFine;
    p.periodicalFine = f.periodicalFine;
    // toInt is safe here because checkSysSet already accepted these texts as whole numbers in
    // range.
    p.validYears = f.validYears.trimmed().toInt();
    p.pageSize = f.pageSize.trimmed().toInt();
    p.showOverdue = f.showOverdue;
    p.kindColumns = f.kindColumns;
    p.oneToOne = f.oneToOne;
    p.returnMode = f.returnMode;
    p.hh = f.hh;
    p.ss = f.ss;
    p.chongfu = f.chongfu;
    p.autoNumber = f.autoNumber;
    p.school = f.school;
    p.oneLend = f.oneLend;
    p.fenleishu = f.fenleishu.trimmed().toInt();
    p.backup = f.backup;
    const Connection& c = app::session().connection();
    try {
        // Other title columns count the kept titles of every book anew, in the row's transaction:
        // on a worker with a connection of its own, behind a window asking to wait, while this
        // one stays painted. Not stopped: a stop could only undo the row with them.
        Settings::DatabaseRun run;
        // Without a recount, run stays empty and is passed on as such.
        if (bookfiguresstore::countsTitlesAnew(c, p.kindColumns)) {
            // run is called only within saveSystemParameters below, while this frame and c still
            // exist, so capturing c by reference holds.
            run = [this, &c](const std::function<void(const Connection&)>& work) {
                WaitWindow wait(QStringLiteral("统计书籍种类"), QStringLiteral("正在按新的书籍种类条件统计书籍种类，请稍候……"), this);
                wait.paintByEventLoop();
                // The worker hands work its own connection. User input to the windows is excluded
                // while it runs, and the progress callback is ignored.
                workerrun::runVoid(c, [&work](const Connection& own, const workerrun::Progress&) { work(own); }, {},
                                   QEventLoop::ExcludeUserInputEvents, Connection::Use::Window);
            };
        }
        // A failed write keeps the window open with everything as entered.
        if (!app::settings().saveSystemParameters(c, p, run)) {
            msg::error(Settings::notWrittenMessage(), this);
            return;
        }
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    msg::info(QStringLiteral("保存成功！"), this);
    // The window closes only after a successful save.
    accept();
}
