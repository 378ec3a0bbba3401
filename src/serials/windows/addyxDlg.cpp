/*
 * Adds or edits one audio-visual item on a two-tab form. Its boxes are bound by a FieldBinder to a
 * DataSet, and it has pickers for the type, publisher, file and picture. openNew and openEdit
 * prepare the shared window through startNew or startEdit, which set the caption to 添加 or 修改, and
 * adding() reads that caption back as the mode. FormShow refills the dictionary combos, loads the
 * boxes and shows the picture. Each picker changes the dataset and then reloads the boxes from it.
 * In add mode a save can start the next item, filled from the saved row when the copy box is
 * ticked, and reject drops an unsaved item.
 */
#include "serials/windows/addyxDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/windows/chubansheDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "serials/storage/AudioVisualStore.h"
#include "serials/windows/ItemPictures.h"
#include "serials/windows/yinxiangtypedlg.h"
#include "shell/DlgKit.h"
#include "shell/FieldBinder.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"

namespace {

const QString kTable = QStringLiteral("音像制品");
const QString kPicture = QStringLiteral("图片");

// A new item: entered today, on the shelf, one copy.
void preset(DataSet& ds) {
    ds.setValue(QStringLiteral("入库时间"), QVariant::fromValue(Day::today()));
    ds.setValue(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
    ds.setValue(QStringLiteral("总数量"), 1);
    ds.setValue(QStringLiteral("剩余数量"), 1);
}

}  // namespace

TfrmAddYx::TfrmAddYx(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAddYx"));
    setWindowTitle(QStringLiteral("添加修改"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no close box
    item_ = new DataSet(this);
    binder_ = new FieldBinder(item_, this);
    binder_->setEmptyAsNull(true);  // an untouched box stores no value, as imported items hold it

    auto* basics = new QWidget;
    auto* grid = new QGridLayout(basics);
    int cell = 0;
    // Widgets are laid out two per row. Cell 0 goes to row 0, columns 0 to 2; cell 1 to row 0,
    // columns 3 to 5; cell 2 to row 1, columns 0 to 2; and so on. Each cell holds a label, a box
    // and an optional button.
    auto place = [&](const QString& label, QWidget* w, QWidget* button = nullptr) {
        const int row = cell / 2, col = (cell % 2) * 3;
        grid->addWidget(new QLabel(label), row, col);
        grid->addWidget(w, row, col + 1);
        if (button) grid->addWidget(button, row, col + 2);
        ++cell;
    };
    auto edit = [&](const char* name, const char* field, const QString& label, QWidget* button = nullptr) {
        auto* e = ui::named<QLineEdit>(this, name);
        binder_->bind(e, QString::fromUtf8(field));
        place(label, e, button);
        return e;
    };
    // Editable combos are kept in dictionaryBoxes_ so that FormShow can refill their lists from
    // the dictionary of each combo's bound column.
    auto combo = [&](const char* name, const char* field, const QString& label) {
        auto* c = ui::named<QComboBox>(this, name);
        c->setEditable(true);
        binder_->bind(c, QString::fromUtf8(field));
        place(label, c);
        dictionaryBoxes_ << c;
        return c;
    };
    auto picker = [&](const char* name, void (TfrmAddYx::*slot)()) {
        auto* b = ui::named<QToolButton>(this, name);
        b->setText(QStringLiteral("..."));
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    numberEdit_ = edit("DBEdit1", "编号", QStringLiteral("编    号："));
    nameEdit_ = edit("DBEdit2", "名称", QStringLiteral("名    称："));
    edit("DBEdit3", "ISBN", QStringLiteral("标准ISBN："));
    edit("DBEdit4", "主演", QStringLiteral("主    演："));
    edit("DBEdit11", "导演", QStringLiteral("导    演："));
    edit("DBEdit5", "价格", QStringLiteral("价    格："));
    // The picker button is made first so that it sits in the same cell, to the right of its box.
    edit("DBEdit6", "分类号", QStringLiteral("分 类 号："), picker("SpeedButton1", &TfrmAddYx::SpeedButton1Click));
    edit("DBEdit7", "分类名称", QStringLiteral("分类名称："));
    edit("DBEdit8", "出版社名", QStringLiteral("出 版 社："), picker("SpeedButton4", &TfrmAddYx::SpeedButton4Click));
    edit("DBEdit9", "出版地点", QStringLiteral("出版地点："));
    edit("DBEdit10", "出版日期", QStringLiteral("出版日期："));
    copiesEdit_ = edit("DBEdit12", "总数量", QStringLiteral("总 数 量："));
    remainingEdit_ = edit("DBEdit13", "剩余数量", QStringLiteral("剩余数量："));
    gradeBox_ = combo("DBComboBox1", "密级", QStringLiteral("密    级："));
    combo("DBComboBox5", "存放位置", QStringLiteral("存放位置："));
    goodsBox_ = combo("DBComboBox4", "商品类型", QStringLiteral("商品类型："));
    combo("DBComboBox6", "区域类型", QStringLiteral("区域类型："));
    combo("DBComboBox2", "所属语种", QStringLiteral("所属语种："));
    combo("DBComboBox3", "印刷版面", QStringLiteral("印刷版面："));
    edit("DBEdit15", "配送物品", QStringLiteral("配送物品："));
    auto* entered = ui::named<QDateEdit>(this, "DBDateTimeEditEh1");
    entered->setCalendarPopup(true);
    entered->setDisplayFormat(Day::textFormat());
    binder_->bind(entered, QStringLiteral("入库时间"));
    place(QStringLiteral("入库时间："), entered);
    pathEdit_ = edit("DBEdit14", "路径", QStringLiteral("选择文件："), picker("SpeedButton3", &TfrmAddYx::SpeedButton3Click));
    auto* remarks = ui::named<QPlainTextEdit>(this, "DBMemo1");
    remarks->setMaximumHeight(70);
    binder_->bind(remarks, QStringLiteral("备注信息"));
    // The memo takes the row after the last one used. Here 22 cells are placed (0 to 21), filling
    // rows 0 to 10, and (22 + 1) / 2 gives row 11. With an odd count, such as 21, the rounding up
    // skips the half-filled row 10.
    const int memoRow = (cell + 1) / 2;
    grid->addWidget(new QLabel(QStringLiteral("备注信息：")), memoRow, 0);
    // The memo spans columns 1 to 5, the width of both cell columns after its label.
    grid->addWidget(remarks, memoRow, 1, 1, 5);

    auto* pictures = new QWidget;
    auto* pictureLayout = new QVBoxLayout(pictures);
    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(dlgkit::button("SpeedButton2", QStringLiteral("选择图片"), this, &TfrmAddYx::SpeedButton2Click));
    pictureButtons->addWidget(dlgkit::button("SpeedButton7", QStringLiteral("取消图片"), this, &TfrmAddYx::SpeedButton7Click));
    pictureButtons->addStretch();
    picture_ = ui::named<QLabel>(this, "Image1");
    picture_->setScaledContents(true);
    picture_->setFixedSize(240, 300);
    // The picture's file name sits in a hidden bound box, so binder load and store carry it along
    // with the other columns.
    auto* hiddenPicture = ui::named<QLineEdit>(this, "DBEdit18");
    hiddenPicture->hide();
    binder_->bind(hiddenPicture, kPicture);
    auto* holder = new QLabel(QStringLiteral("此处为图片"));
    holder->setAlignment(Qt::AlignCenter);
    pictureLayout->addLayout(pictureButtons);
    pictureLayout->addWidget(holder);
    pictureLayout->addWidget(picture_, 1, Qt::AlignHCenter);

    tabs_ = ui::named<QTabWidget>(this, "PageControl1");
    tabs_->addTab(basics, QStringLiteral("【基础信息】"));
    tabs_->addTab(pictures, QStringLiteral("【图片】"));

    copyBox_ = ui::named<QCheckBox>(this, "CheckBox2");
    copyBox_->setText(QStringLiteral("复制当前信息"));
    QPushButton* save = dlgkit::button("BitBtn1", QStringLiteral("保存信息(&S)"), this, &TfrmAddYx::BitBtn1Click);
    // This is connected through QDialog::reject, which is virtual, so the override below still
    // cancels an unsaved item.
    QPushButton* cancel = dlgkit::button("BitBtn2", QStringLiteral("取消退出(&C)"), this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(copyBox_);
    bottom->addStretch();
    bottom->addWidget(save);
    bottom->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(tabs_, 1);
    main->addLayout(bottom);
}

void TfrmAddYx::openNew(QWidget* parent) {
    const bool created = !windows::existing<TfrmAddYx>();
    TfrmAddYx* w = windows::instance<TfrmAddYx>();
    // If startNew throws, the error is shown under `parent` and nothing is presented.
    if (!dlgkit::guarded(parent, [w] { w->startNew(); })) return;
    // The caption is set again when presenting, because adding() depends on it.
    windows::present(w, created, {}, [w] { w->setWindowTitle(QStringLiteral("添加")); });
}

void TfrmAddYx::openEdit(const QVariant& id, QWidget* parent) {
    const bool created = !windows::existing<TfrmAddYx>();
    TfrmAddYx* w = windows::instance<TfrmAddYx>();
    if (!dlgkit::guarded(parent, [w, id] { w->startEdit(id); })) return;
    windows::present(w, created, {}, [w] { w->setWindowTitle(QStringLiteral("修改")); });
}

void TfrmAddYx::startNew() {
    // A window reused from an earlier opening may still hold an item in insert or edit state, so
    // that item is cancelled first.
    if (item_->isEditing()) item_->cancel();
    item_->setConnection(&app::session().connection());
    item_->setMoneyFields({QStringLiteral("价格")});
    // The table is opened with no rows, one new row is appended, and the presets fill it. The
    // caption change then makes adding() true.
    item_->openEmpty(kTable);
    item_->append();
    preset(*item_);
    setWindowTitle(QStringLiteral("添加"));
}

void TfrmAddYx::startEdit(const QVariant& id) {
    if (item_->isEditing()) item_->cancel();
    item_->setConnection(&app::session().connection());
    item_->setMoneyFields({QStringLiteral("价格")});
    item_->openRecord(kTable, id);
    // A key that no longer matches a row throws, so the opener shows the message and presents
    // nothing.
    if (item_->isEmpty()) throw DbError(QStringLiteral("该资料已经被删除了！"));
    item_->edit();
    setWindowTitle(QStringLiteral("修改"));
}

// The mode is read from the caption, so it is correct only after startNew, startEdit or present's
// callback has set it.
bool TfrmAddYx::adding() const { return windowTitle() == QStringLiteral("添加"); }

void TfrmAddYx::FormShow() {
    for (QComboBox* c : dictionaryBoxes_) {
        // The typed text is kept and put back, so refilling the list does not lose it. binder load
        // then sets the item's value.
        const QString current = c->currentText();
        dlgkit::fillFromDictionary(c, app::session().connection(), binder_->fieldOf(c));
        c->setCurrentText(current);
    }
    binder_->load();
    // When OneToOne is 1, 总数量 and 剩余数量 are shown read-only.
    const bool oneToOne = app::settings()->OneToOne == 1;
    copiesEdit_->setReadOnly(oneToOne);
    remainingEdit_->setReadOnly(oneToOne);
    showPicture();
    // Focus goes to 编号 only when the basics tab is the current tab.
    if (tabs_->currentIndex() == 0) numberEdit_->setFocus();
}

void TfrmAddYx::showPicture() {
    // A new item shows no picture even if the dataset holds a name. In edit mode the stored 图片
    // name goes to itempictures::load, and a failed load clears and hides the label.
    const QString file = item_->isActive() && !adding() ? item_->text(kPicture) : QString();
    QPixmap p;
    if (itempictures::load(file, p)) {
        picture_->setPixmap(p);
        picture_->show();
    } else {
        picture_->clear();
        picture_->hide();
    }
}

void TfrmAddYx::BitBtn1Click() {
    if (!item_->isEditing()) return;
    // 编号 and 名称 are required. A box holding only spaces is not empty, so it passes.
    if (numberEdit_->text().isEmpty()) {
        msg::warn(QStringLiteral("请输入编号！"), this);
        numberEdit_->setFocus();
        return;
    }
    if (nameEdit_->text().isEmpty()) {
        msg::warn(QStringLiteral("请输入名称！"), this);
        nameEdit_->setFocus();
        return;
    }
    // The 编号 is taken before posting so that the copy step can find the saved row again.
    const QString number = numberEdit_->text();
    // A refused save shows the database's reason; the item stays in the window unsaved.
    if (!dlgkit::guarded(this, [this] {
            binder_->store();
            item_->post();
        }))
        return;
    // In edit mode a save ends with a message and closes the window.
    if (!adding()) {
        msg::info(QStringLiteral("保存成功！"), this);
        accept();
        return;
    }
    // With the copy box ticked, adding goes on without asking. Unticked, answering No closes the
    // window.
    const bool copy = copyBox_->isChecked();
    if (!copy && !msg::askInfo(QStringLiteral("保存成功！是否继续添加？（Y/N）"), this)) {
        accept();
        return;
    }
    // The next item starts as in startNew. Each column of the saved row found by 编号 then
    // overwrites the presets, so copied values win over the defaults. An error is shown and the
    // boxes are reloaded anyway.
    dlgkit::guarded(this, [&] {
        item_->openEmpty(kTable);
        item_->append();
        preset(*item_);
        if (copy)
            for (const auto& [column, value] : audiovisualstore::copySource(app::session().connection(), number).asKeyValueRange())
                item_->setValue(column, value);
    });
    // The form returns to the basics tab, with focus on 编号 for the next item.
    binder_->load();
    showPicture();
    tabs_->setCurrentIndex(0);
    numberEdit_->setFocus();
}

void TfrmAddYx::reject() {
    // Every cancel path drops an item still in insert or edit state before the window closes.
    if (item_->isEditing()) item_->cancel();
    FormDialog::reject();
}

void TfrmAddYx::SpeedButton1Click() {
    auto* types = windows::open<TfrmYinXiangType>();
    // Nothing changes if the type window was cancelled, returned no code, or no item is being
    // edited.
    if (!types->Ok || types->selectedCode().isEmpty() || !item_->isEditing()) return;
    dlgkit::guarded(this, [&] {
        audiovisualstore::setType(*item_, types->selectedCode(), types->selectedName());
    });
    binder_->load();
    // The reload shows the picked type, and focus moves on to 密级.
    gradeBox_->setFocus();
}

void TfrmAddYx::SpeedButton4Click() {
    auto* picker = windows::open<Tfrmchubanshe>({}, [](Tfrmchubanshe* w) { w->setPicking(true); });
    if (!picker->Ok || !item_->isEditing()) return;
    dlgkit::guarded(this, [&] {
        // The boxes are stored first so that typed text survives the reload after the publisher's
        // values are set.
        binder_->store();
        audiovisualstore::setPublisher(*item_, picker->chosenName(), picker->chosenPlace(),
                                       picker->dataSet()->text(QStringLiteral("ISBN")));
    });
    binder_->load();
    goodsBox_->setFocus();
}

void TfrmAddYx::SpeedButton3Click() {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"));
    // Only the file name, without its folder, goes into the 路径 box. It reaches the dataset at the
    // next store.
    if (!file.isEmpty()) pathEdit_->setText(QFileInfo(file).fileName());
}

void TfrmAddYx::SpeedButton2Click() {
    if (!item_->isEditing()) return;
    QImage img;
    const std::optional<QString> name = itempictures::choose(this, &img);
    // choose gives no name when the user cancels, and then nothing changes.
    if (!name) return;
    // The reload copies the new name into the hidden 图片 box, so a later store writes the new name
    // rather than the box's old text.
    dlgkit::guarded(this, [&] { item_->setValue(kPicture, *name); });
    binder_->load();
    picture_->setPixmap(QPixmap::fromImage(img));
    picture_->show();
}

void TfrmAddYx::SpeedButton7Click() {
    if (!item_->isEditing()) return;
    // After the reload the hidden box is empty, which the binder, with empty-as-null set, stores
    // as no value.
    dlgkit::guarded(this, [&] { item_->setValue(kPicture, QString()); });
    binder_->load();
    picture_->clear();
    picture_->hide();
}
