/*
 * Edits the system parameters kept in 参数设置 and in the settings file. TfrmsysSet builds the window,
 * and FormShow fills it from the database row and the settings values. On 保存, form() takes a
 * SysSetForm snapshot of the boxes and checkSysSet validates it; save then makes the backup folder
 * and hands a SystemParameters to the settings object to write. Only a save that passes every step
 * closes the window. The card-reader box is the exception: it writes its switch the moment it is
 * clicked. Two signal handlers keep the drive list, the folder tree and Edit6 in step.
 */
#include "shell/sysSetDlg.h"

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

#include "shell/App.h"
#include "shell/Settings.h"
#include "shell/storage/DbBackup.h"
#include "shell/storage/SystemTables.h"
#include "shell/DlgKit.h"
#include "shell/NamedWidgets.h"
#include "shell/Messages.h"
#include "shell/TitleColumns.h"
#include "shell/dmdal.h"

namespace {

// Trims the text, parses a base-10 integer and accepts it only inside lo..hi inclusive. `out` gets
// the parsed value even when the check fails, and gets 0 when the text is not a number. For
// example " 12 " with 1..100000 passes, "0" fails, and "12a" fails because toInt refuses it.
bool wholeNumberIn(const QString& text, int lo, int hi, int* out = nullptr) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (out) *out = v;
    return ok && v >= lo && v <= hi;
}

}  // namespace

// Runs the checks in a fixed order and returns only the first failure, so the operator fixes one
// box at a time. The empty-text checks ignore blanks. Checks with no box to point at leave focus
// empty.
SysSetRefusal checkSysSet(const SysSetForm& f) {
    if (f.bookFine.trimmed().isEmpty()) return {QStringLiteral("请输入书籍超期罚款金额！"), {}};
    if (f.periodicalFine.trimmed().isEmpty()) return {QStringLiteral("请输入期刊超期罚款金额！"), {}};
    // The page size must be a whole number from 1 to 100000, so "0" or blank text gives this
    // message and focuses Edit4.
    if (!wholeNumberIn(f.pageSize, 1, 100000)) return {QStringLiteral("请输入每页显示记录数！"), QStringLiteral("Edit4")};
    if (f.showOverdue.trimmed().isEmpty())
        return {QStringLiteral("请选择软件启动时是否显示到期超期记录！"), QStringLiteral("ComboBox1")};
    if (f.kindColumns.trimmed().isEmpty()) return {QStringLiteral("请选择书籍种类条件！"), {}};
    if (f.backup.trimmed().isEmpty()) return {QStringLiteral("自动备份路径不能为空！"), {}};
    // This runs after the empty check, so here the text is non-blank but kindcolumns::parse found
    // nothing in it.
    if (kindcolumns::parse(f.kindColumns).isEmpty()) return {QStringLiteral("书籍种类输入错误！"), QStringLiteral("Edit5")};
    // validYears and fenleishu come from spin boxes' cleanText, so they are normally in range.
    // These checks still reject any text outside it.
    if (!wholeNumberIn(f.validYears, 0, 100))
        return {QStringLiteral("读者证有效期请输入0到100之间的整数！"), QStringLiteral("Edit1")};
    if (!wholeNumberIn(f.fenleishu, 0, 10))
        return {QStringLiteral("中图分类号获取位数请输入0到10之间的整数！"), QStringLiteral("Edit7")};
    return {};
}

// Widgets are created without a parent and get one when the layouts below are installed on the
// frame and the dialog. The objectNames given through ui::named are the names checkSysSet returns
// as focus and save looks up with findChild.
TfrmsysSet::TfrmsysSet(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmsysSet"));
    setWindowTitle(QStringLiteral("系统参数设置"));

    auto* frame = ui::named<QGroupBox>(nullptr, "GroupBox1");
    frame->setTitle(QStringLiteral("基本参数"));
    auto* grid = new QGridLayout(frame);

    // Return mode
    auto* ret = new QGroupBox(QStringLiteral("还书方式设置："));
    auto* retL = new QVBoxLayout(ret);
    RadioButton3 = ui::named<QRadioButton>(nullptr, "RadioButton3", QStringLiteral("还书时扫描借书卡后显示出所有已借图书"));
    RadioButton4 = ui::named<QRadioButton>(nullptr, "RadioButton4", QStringLiteral("先扫借书卡，在扫书籍条码"));
    RadioButton11 = ui::named<QRadioButton>(nullptr, "RadioButton11", QStringLiteral("扫书籍条码一键还书方式"));
    // Radio buttons that share a group box are exclusive with each other. Checking one per box up
    // front means form() always finds a choice, even if FormShow loads nothing.
    RadioButton3->setChecked(true);
    retL->addWidget(RadioButton3);
    retL->addWidget(RadioButton4);
    retL->addWidget(RadioButton11);

    // Cover search
    auto* cover = new QGroupBox(QStringLiteral("封面搜索设置"));
    auto* coverL = new QVBoxLayout(cover);
    CheckBox6 = ui::named<QCheckBox>(nullptr, "CheckBox6", QStringLiteral("通过ISBN号搜索书籍同时搜封面"));
    RadioButton5 = ui::named<QRadioButton>(nullptr, "RadioButton5", QStringLiteral("封面搜索1"));
    RadioButton6 = ui::named<QRadioButton>(nullptr, "RadioButton6", QStringLiteral("封面搜索2"));
    RadioButton5->setChecked(true);
    coverL->addWidget(CheckBox6);
    auto* coverR = new QHBoxLayout;
    coverR->addWidget(RadioButton5);
    coverR->addWidget(RadioButton6);
    coverL->addLayout(coverR);

    // Copy model
    auto* copies = new QGroupBox(QStringLiteral("编号条码与馆藏数量对应关系"));
    auto* copiesL = new QVBoxLayout(copies);
    RadioButton1 = ui::named<QRadioButton>(nullptr, "RadioButton1", QStringLiteral("一对一"));
    RadioButton2 = ui::named<QRadioButton>(nullptr, "RadioButton2", QStringLiteral("一对多"));
    RadioButton1->setChecked(true);
    auto* copiesR = new QHBoxLayout;
    copiesR->addWidget(RadioButton1);
    copiesR->addWidget(RadioButton2);
    copiesL->addLayout(copiesR);
    copiesL->addWidget(new QLabel(QStringLiteral("一对一：表示一个编号或条码只对应一本书或期刊")));
    copiesL->addWidget(new QLabel(QStringLiteral("一对多：表示一个编号或条码可对应多本书或期刊")));

    // Title columns
    auto* kinds = new QGroupBox(QStringLiteral("书籍种类条件设置"));
    auto* kindsL = new QGridLayout(kinds);
    CheckBox1 = ui::named<QCheckBox>(nullptr, "CheckBox1", QStringLiteral("书籍名称"));
    CheckBox2 = ui::named<QCheckBox>(nullptr, "CheckBox2", QStringLiteral("出版社名"));
    CheckBox3 = ui::named<QCheckBox>(nullptr, "CheckBox3", QStringLiteral("作者信息"));
    CheckBox4 = ui::named<QCheckBox>(nullptr, "CheckBox4", QStringLiteral("ISBN"));
    Edit5 = ui::named<QLineEdit>(nullptr, "Edit5");
    kindsL->addWidget(CheckBox1, 0, 0);
    kindsL->addWidget(CheckBox2, 0, 1);
    kindsL->addWidget(CheckBox3, 0, 2);
    kindsL->addWidget(CheckBox4, 0, 3);
    kindsL->addWidget(Edit5, 1, 0, 1, 4);
    // Each click rebuilds Edit5 from the four boxes alone, replacing whatever text FormShow loaded
    // or the operator typed. setChecked does not emit clicked, so loading values never triggers a
    // rebuild.
    for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        connect(b, &QCheckBox::clicked, this, &TfrmsysSet::buildKindColumns);

    // Basic settings
    auto* basic = new QGroupBox(QStringLiteral("基本设置"));
    auto* basicL = new QGridLayout(basic);
    Edit4 = ui::named<QLineEdit>(nullptr, "Edit4");
    ComboBox1 = ui::named<QComboBox>(nullptr, "ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("是"), QStringLiteral("否")});
    Edit1 = ui::named<QSpinBox>(nullptr, "Edit1");
    Edit1->setRange(0, 100);
    Edit7 = ui::named<QSpinBox>(nullptr, "Edit7");
    Edit7->setRange(0, 10);
    basicL->addWidget(new QLabel(QStringLiteral("书籍、期刊每页显示记录数量：")), 0, 0);
    basicL->addWidget(Edit4, 0, 1);
    basicL->addWidget(new QLabel(QStringLiteral("软件启动时显示到期超期记录：")), 1, 0);
    basicL->addWidget(ComboBox1, 1, 1);
    basicL->addWidget(new QLabel(QStringLiteral("读者证有效期：")), 2, 0);
    basicL->addWidget(Edit1, 2, 1);
    basicL->addWidget(new QLabel(QStringLiteral("年")), 2, 2);
    basicL->addWidget(new QLabel(QStringLiteral("中图分类号获取位数：")), 3, 0);
    basicL->addWidget(Edit7, 3, 1);
    basicL->addWidget(new QLabel(QStringLiteral("位")), 3, 2);

    // Backup folder
    auto* backup = new QGroupBox(QStringLiteral("退出软件时自动备份路径设置"));
    auto* backupL = new QVBoxLayout(backup);
    DriveComboBox1 = ui::named<QComboBox>(nullptr, "DriveComboBox1");
    // Lists the roots that QDir::drives reports; the tree below starts at the first of them.
    for (const QFileInfo& fi : QDir::drives()) DriveComboBox1->addItem(fi.absoluteFilePath());
    folders_ = new QFileSystemModel(this);
    // Directories only, without . and .., because the tree is used to pick a backup folder.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath(DriveComboBox1->currentText());
    DirectoryListBox1 = ui::named<QTreeView>(nullptr, "DirectoryListBox1");
    DirectoryListBox1->setModel(folders_);
    DirectoryListBox1->setRootIndex(folders_->index(DriveComboBox1->currentText()));
    // Keeps only the name column visible; the model's other columns (size, type, date) are hidden.
    for (int c = 1; c < folders_->columnCount(); ++c) DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();
    DirectoryListBox1->setMinimumHeight(120);
    Edit6 = ui::named<QLineEdit>(nullptr, "Edit6");
    backupL->addWidget(DriveComboBox1);
    backupL->addWidget(DirectoryListBox1);
    backupL->addWidget(Edit6);
    // Switching drive re-roots both the model and the view, so the tree shows the new drive's
    // folders.
    connect(DriveComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& drive) {
        folders_->setRootPath(drive);
        DirectoryListBox1->setRootIndex(folders_->index(drive));
    });
    // Choosing a folder writes its path into Edit6, which is what save reads. Text typed into
    // Edit6 by hand counts the same.
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmsysSet::folderChosen);

    // Other settings
    auto* other = new QGroupBox(QStringLiteral("其他设置"));
    auto* otherL = new QVBoxLayout(other);
    CheckBox7 = ui::named<QCheckBox>(nullptr, "CheckBox7", QStringLiteral("重复借阅时提醒"));
    CheckBox5 = ui::named<QCheckBox>(nullptr, "CheckBox5", QStringLiteral("启动软件时打开读写卡器"));
    CheckBox8 = ui::named<QCheckBox>(nullptr, "CheckBox8", QStringLiteral("录入图书时自动编号"));
    otherL->addWidget(CheckBox7);
    otherL->addWidget(CheckBox5);
    otherL->addWidget(CheckBox8);
    // The card reader switch is written at once; it counts at the next login.
    connect(CheckBox5, &QCheckBox::clicked, this, [this](bool on) {
        // On a failed write the box is flipped back so it matches the file. setChecked does not
        // emit clicked, so this does not re-enter the handler.
        if (!app::settings().saveOpenCard(on)) {
            msg::error(Settings::notWrittenMessage(), this);
            CheckBox5->setChecked(!on);
        }
    });

    auto* kind = new QGroupBox(QStringLiteral("单位类型"));
    auto* kindL = new QHBoxLayout(kind);
    RadioButton7 = ui::named<QRadioButton>(nullptr, "RadioButton7", QStringLiteral("学校"));
    RadioButton8 = ui::named<QRadioButton>(nullptr, "RadioButton8", QStringLiteral("企事业单位"));
    RadioButton7->setChecked(true);
    kindL->addWidget(RadioButton7);
    kindL->addWidget(RadioButton8);

    auto* lend = new QGroupBox(QStringLiteral("借书方式设置"));
    auto* lendL = new QHBoxLayout(lend);
    RadioButton9 = ui::named<QRadioButton>(nullptr, "RadioButton9", QStringLiteral("一键借阅方式"));
    RadioButton10 = ui::named<QRadioButton>(nullptr, "RadioButton10", QStringLiteral("确认借阅方式"));
    RadioButton9->setChecked(true);
    lendL->addWidget(RadioButton9);
    lendL->addWidget(RadioButton10);

    // The fine boxes are never shown. They carry the fines read in FormShow through to save, and
    // checkSysSet refuses them when empty.
    Edit2 = ui::named<QLineEdit>(nullptr, "Edit2");
    Edit3 = ui::named<QLineEdit>(nullptr, "Edit3");
    Edit2->hide();
    Edit3->hide();

    // The grid has three columns. On the left are return, cover, copy and kind settings. In the
    // middle are basic settings and the backup folder, each spanning two rows. On the right are
    // other settings, unit type and lending. The hidden fine boxes sit in row 4.
    grid->addWidget(ret, 0, 0);
    grid->addWidget(cover, 1, 0);
    grid->addWidget(copies, 2, 0);
    grid->addWidget(kinds, 3, 0);
    grid->addWidget(basic, 0, 1, 2, 1);
    grid->addWidget(backup, 2, 1, 2, 1);
    grid->addWidget(other, 0, 2);
    grid->addWidget(kind, 1, 2);
    grid->addWidget(lend, 2, 2);
    grid->addWidget(Edit2, 4, 0);
    grid->addWidget(Edit3, 4, 1);

    auto* ok = dlgkit::defaultButton("BitBtn1", QStringLiteral("保存(&E)"), this, &TfrmsysSet::save);
    // 关闭 goes through reject and writes nothing.
    auto* buttons = dlgkit::buttonRow({ok, dlgkit::button("BitBtn2", QStringLiteral("关闭(&C)"), this, &QDialog::reject)});

    auto* main = new QVBoxLayout(this);
    main->addWidget(frame);
    main->addLayout(buttons);
}

void TfrmsysSet::FormShow() {
    // Without the data module nothing is loaded, not even the settings-file values, and the boxes
    // keep their built-in choices.
    if (!dm) return;
    try {
        // A database error shows its message, and the settings-file part below still loads.
        const systables::Parameters p = systables::readParameters(dm->ADOConnection1);
        // Non-numeric text gives 0, and the spin box clamps any value into 0..100.
        Edit1->setValue(p.validYears.toInt());
        Edit2->setText(p.bookFine);
        Edit3->setText(p.periodicalFine);
        Edit4->setText(p.pageSize);
        // When hasKindColumns is false, this fixed list is shown instead of the stored text.
        Edit5->setText(p.hasKindColumns ? p.kindColumns : QStringLiteral("[书籍名称],[标准ISBN],[作者信息],[出版社名]"));
        ComboBox1->setEditText(p.showOverdue);
        (p.oneToOne == QStringLiteral("1") ? RadioButton1 : RadioButton2)->setChecked(true);
        // A return mode other than "0", "1" or "2" leaves whichever button was last checked.
        if (p.returnMode == QStringLiteral("0")) RadioButton4->setChecked(true);
        else if (p.returnMode == QStringLiteral("1")) RadioButton3->setChecked(true);
        else if (p.returnMode == QStringLiteral("2")) RadioButton11->setChecked(true);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    const SettingValues& v = app::settings().values();
    CheckBox5->setChecked(v.IsOpenCard);
    CheckBox6->setChecked(v.Hh == 1);
    // Ss and OneLend outside 0/1, and SoftType other than 学校/单位, likewise leave the previous
    // choice in place.
    if (v.Ss == 1) RadioButton5->setChecked(true);
    else if (v.Ss == 0) RadioButton6->setChecked(true);
    CheckBox7->setChecked(v.Chongfu == 1);
    if (v.OneLend == 1) RadioButton9->setChecked(true);
    else if (v.OneLend == 0) RadioButton10->setChecked(true);
    CheckBox8->setChecked(v.Auto == 1);
    if (v.SoftType == QStringLiteral("学校")) RadioButton7->setChecked(true);
    else if (v.SoftType == QStringLiteral("单位")) RadioButton8->setChecked(true);
    Edit7->setValue(v.Fenleishu);
    // The saved folder is selected in the tree only when the model yields a valid index for that
    // path. Edit6 gets the path either way.
    const QModelIndex at = folders_->index(v.Backup);
    if (at.isValid()) {
        DirectoryListBox1->setCurrentIndex(at);
        DirectoryListBox1->scrollTo(at);
    }
    Edit6->setText(v.Backup);
}

// Joins the chosen names with commas in CheckBox1..4 order, taken by index from
// kindcolumns::choices, which must hold at least four entries. For example, with the first and
// fourth boxes checked the text is names[0],names[3]. With none checked it is empty, which
// checkSysSet rejects.
void TfrmsysSet::buildKindColumns() {
    QStringList cols;
    const QStringList& names = kindcolumns::choices();
    const QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4};
    for (int i = 0; i < 4; ++i)
        if (boxes[i]->isChecked()) cols << names[i];
    Edit5->setText(cols.join(QLatin1Char(',')));
}

void TfrmsysSet::folderChosen() {
    const QModelIndex i = DirectoryListBox1->currentIndex();
    // An invalid current index clears Edit6.
    Edit6->setText(i.isValid() ? folders_->filePath(i) : QString());
}

// Reads every box as it stands without checking anything; the spin boxes give cleanText, so there
// is no prefix or suffix.
SysSetForm TfrmsysSet::form() const {
    SysSetForm f;
    f.validYears = Edit1->cleanText();
    f.bookFine = Edit2->text();
    f.periodicalFine = Edit3->text();
    f.pageSize = Edit4->text();
    f.showOverdue = ComboBox1->currentText();
    f.kindColumns = Edit5->text();
    f.backup = Edit6->text();
    f.fenleishu = Edit7->cleanText();
    // RadioButton4 maps to 0, RadioButton11 to 2, and anything else (normally RadioButton3) to 1.
    // These are the same codes FormShow reads back.
    f.returnMode = RadioButton4->isChecked() ? 0 : RadioButton11->isChecked() ? 2 : 1;
    f.oneToOne = RadioButton1->isChecked();
    f.hh = CheckBox6->isChecked();
    // 1 for RadioButton5 and 0 otherwise, matching the Ss codes that FormShow maps back.
    f.ss = RadioButton5->isChecked() ? 1 : 0;
    f.chongfu = CheckBox7->isChecked();
    f.autoNumber = CheckBox8->isChecked();
    f.school = RadioButton7->isChecked();
    f.oneLend = RadioButton9->isChecked();
    return f;
}

// Order matters: the checks first, then the backup folder, then one write. Each refusal returns
// before saveSystemParameters is called.
void TfrmsysSet::save() {
    const SysSetForm f = form();
    const SysSetRefusal no = checkSysSet(f);
    if (!no.message.isEmpty()) {
        msg::warn(no.message, this);
        // The empty-name test is needed because findChild with an empty name matches any child.
        // When a box is named, it gets focus.
        if (auto* w = findChild<QWidget*>(no.focus); w && !no.focus.isEmpty()) w->setFocus();
        return;
    }
    // The exit backup's folder is made now, so that a folder that cannot be made is known
    // before the first backup.
    if (!dbbackup::makeFolder(f.backup.trimmed())) {
        msg::warn(QStringLiteral("自动备份路径【%1】无法创建或写入，请重新选择！").arg(QDir::toNativeSeparators(f.backup.trimmed())), this);
        Edit6->setFocus();
        return;
    }
    SystemParameters p;
    p.bookFine = f.bookFine;
    p.periodicalFine = f.periodicalFine;
    // These toInt calls follow checkSysSet, so the text is known to parse; the fines stay as text.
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
    try {
        // false means the settings object could not write, and a DbError comes from the database
        // write. Either way the window stays open with the typed values intact.
        if (!app::settings().saveSystemParameters(dm->ADOConnection1, p)) {
            msg::error(Settings::notWrittenMessage(), this);
            return;
        }
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    msg::info(QStringLiteral("保存成功！"), this);
    // accept closes the dialog only after a successful write.
    accept();
}
