/*
 * Edits one row of 读者资料 through a DataSet bound to the form's boxes by a FieldBinder. showForNew
 * and showForEdit prepare the single shared window with startNew or startEdit before opening it,
 * and return the number saved, or an empty string. FormShow fills the department list, loads the
 * boxes from the row and shows its photo; 保存 stores the boxes back and calls readerrecord::save,
 * turning each refusal into a warning and a focus move. The photo, ID card, type picker and 无限制
 * handlers write into the row directly. done cancels any unsaved edit and closes the camera. An
 * event filter adds Enter and arrow navigation, the aqua focus colour and auto numbering on double
 * click.
 */
#include "circulation/windows/addreaderDlg.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QAbstractItemView>
#include <QVBoxLayout>
#include <QVector>

#include "circulation/rules/ReaderRecord.h"
#include "circulation/windows/IdCard.h"
#include "circulation/windows/readerTypeDlg.h"
#include "core/App.h"
#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "core/storage/DictionaryStore.h"
#include "shell/Devices.h"
#include "shell/FieldBinder.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/setNumLengthDlg.h"

namespace {

const QString kNumber = QStringLiteral("读者编号");
const QString kImage = QStringLiteral("Image");
const QString kValidTo = QStringLiteral("截止日期");
constexpr int kCardBytes = 250;  // what the card holds of a reader number

}  // namespace

TfrmAddreader::TfrmAddreader(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAddreader"));
    setWindowTitle(QStringLiteral("添加修改读者资料"));
    reader_ = new DataSet(this);
    binder_ = new FieldBinder(reader_, this);

    // Each box is bound to its field, so binder_->load and binder_->store carry text between the
    // row and the box.
    auto edit = [this](const char* name, const QString& field) {
        auto* e = ui::named<QLineEdit>(this, name);
        binder_->bind(e, field);
        return e;
    };
    // Only 读者性别 and 单位部门 accept free text; 无限制 and 读者状态 take only their listed items.
    auto combo = [this](const char* name, const QString& field, const QStringList& items, bool editable) {
        auto* c = ui::named<QComboBox>(this, name);
        c->setEditable(editable);
        c->addItems(items);
        binder_->bind(c, field);
        return c;
    };
    // An empty text gives an icon-only button. NoFocus keeps every glyph out of Tab and out of the
    // Enter and arrow chains.
    auto glyph = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = ui::named<QToolButton>(this, name, text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };

    numberBox_ = edit("DBEdit1", kNumber);
    autoNumber_ = glyph("SpeedButton5", QStringLiteral("自动编号"), QStyle::SP_ArrowRight);
    writeCard_ = glyph("SpeedButton3", QStringLiteral("写卡"), QStyle::SP_DriveFDIcon);
    writeCard_->hide();  // not shown in the window as laid out
    idNumberBox_ = edit("DBEdit3", QStringLiteral("身份证号"));
    readIdCard_ = glyph("SpeedButton4", QStringLiteral("读身份证"), QStyle::SP_FileDialogInfoView);
    nameBox_ = edit("DBEdit2", QStringLiteral("读者姓名"));
    typeBox_ = edit("DBEdit4", QStringLiteral("读者类型"));
    typePicker_ = glyph("SpeedButton1", QString(), QStyle::SP_FileDialogListView);
    typePicker_->setToolTip(QStringLiteral("选择读者类型"));
    sexBox_ = combo("DBComboBox4", QStringLiteral("读者性别"), {QStringLiteral("男"), QStringLiteral("女")}, true);
    departmentLabel_ = new QLabel(this);
    departmentBox_ = combo("DBComboBox3", QStringLiteral("单位部门"), {}, true);
    depositBox_ = edit("DBEdit6", QStringLiteral("押金金额"));
    // Allows an optional minus sign, up to nine digits and at most two decimals: "-12.50" passes,
    // "1.234" does not.
    depositBox_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}(\\.\\d{0,2})?")), depositBox_));
    birthBox_ = edit("DBDateTimeEditEh1", QStringLiteral("出生日期"));
    issuedBox_ = edit("DBDateTimeEditEh2", QStringLiteral("办证日期"));
    unlimitedBox_ = combo("DBComboBox1", QStringLiteral("无限制"), {QStringLiteral("否"), QStringLiteral("是")}, false);
    validToBox_ = edit("DBDateTimeEditEh3", kValidTo);
    // The dates are plain text boxes, so a malformed date only shows up at save time as
    // Save::BadDate.
    for (QLineEdit* d : {birthBox_, issuedBox_, validToBox_}) d->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    phoneBox_ = edit("DBEdit10", QStringLiteral("联系电话"));
    emailBox_ = edit("DBEdit11", QStringLiteral("电子邮件"));
    addressBox_ = edit("DBEdit12", QStringLiteral("联系地址"));
    stateBox_ = combo("DBComboBox2", QStringLiteral("读者状态"),
                        {QStringLiteral("正常"), QStringLiteral("挂失"), QStringLiteral("注销")}, false);
    remarkBox_ = ui::named<QPlainTextEdit>(this, "DBMemo1");
    remarkBox_->setTabChangesFocus(true);
    remarkBox_->setMaximumHeight(70);
    binder_->bind(remarkBox_, QStringLiteral("备注信息"));
    photoFileBox_ = edit("DBEdit18", QStringLiteral("照片"));
    pinyinBox_ = edit("DBEdit14", QStringLiteral("拼音"));
    // Hidden but still bound, so 照片 (set from the ID card) and 拼音 (set by nameChanged) travel
    // through load and store like the visible fields.
    photoFileBox_->hide();
    pinyinBox_->hide();

    photo_ = ui::named<QLabel>(this, "Image1");
    photo_->setFixedSize(150, 190);
    photo_->setAlignment(Qt::AlignCenter);
    photo_->setFrameShape(QFrame::StyledPanel);
    choosePhoto_ = glyph("SpeedButton2", QStringLiteral("选择照片"), QStyle::SP_DirOpenIcon);
    dropPhoto_ = glyph("SpeedButton7", QStringLiteral("取消照片"), QStyle::SP_DialogDiscardButton);
    camera_ = glyph("SpeedButton19", QStringLiteral("视频照相"), QStyle::SP_ComputerIcon);
    saveButton_ = dlgkit::button("BitBtn1", QStringLiteral("保存信息(&S)"), this, &TfrmAddreader::BitBtn1Click);
    cancelButton_ = dlgkit::button("BitBtn2", QStringLiteral("取消退出(&C)"), this, &TfrmAddreader::BitBtn2Click);
    // The two main buttons take focus by Tab only, not by click.
    for (QPushButton* b : {saveButton_, cancelButton_}) b->setFocusPolicy(Qt::TabFocus);
    saveGlyph_ = glyph("SpeedButton6", QString(), QStyle::SP_DialogSaveButton);
    cancelGlyph_ = glyph("SpeedButton8", QString(), QStyle::SP_DialogCancelButton);
    widthButton_ = glyph("SpeedButton10", QString(), QStyle::SP_FileDialogDetailedView);
    saveGlyph_->setToolTip(QStringLiteral("保存"));
    cancelGlyph_->setToolTip(QStringLiteral("取消"));
    widthButton_->setToolTip(QStringLiteral("编号宽度设置"));

    connect(autoNumber_, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton5Click);
    connect(writeCard_, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton3Click);
    connect(readIdCard_, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton4Click);
    connect(typePicker_, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton1Click);
    connect(choosePhoto_, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton2Click);
    connect(dropPhoto_, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton7Click);
    connect(camera_, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton19Click);
    connect(saveGlyph_, &QToolButton::clicked, this, &TfrmAddreader::BitBtn1Click);
    connect(cancelGlyph_, &QToolButton::clicked, this, &TfrmAddreader::BitBtn2Click);
    connect(widthButton_, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton10Click);
    // After the binder's own handler (bound above), so the record holds the name already.
    connect(nameBox_, &QLineEdit::textChanged, this, &TfrmAddreader::nameChanged);
    // Both signals reach nameChanged; the comparison and the equality check inside it make a
    // repeated call harmless.
    connect(nameBox_, &QLineEdit::textEdited, this, &TfrmAddreader::nameChanged);
    // activated fires only on a choice by the user, so loading a row into the combo does not reset
    // 截止日期.
    connect(unlimitedBox_, &QComboBox::activated, this, &TfrmAddreader::DBComboBox1Click);
    connect(sexBox_, &QComboBox::activated, this, [this] { departmentBox_->setFocus(); });
    connect(departmentBox_, &QComboBox::activated, this, [this] { depositBox_->setFocus(); });

    // A replaceable member; SpeedButton2Click treats an unset chooser like a cancelled dialog.
    photoChooser = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("选择照片"), paths::file(QStringLiteral("bookpic")),
                                            QStringLiteral("All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)"));
    };

    // Arrows, Enter, the aqua field and the number's double click.
    for (QWidget* w : std::initializer_list<QWidget*>{numberBox_, idNumberBox_, nameBox_, typeBox_, sexBox_, departmentBox_, depositBox_,
                                                      birthBox_, issuedBox_, unlimitedBox_, validToBox_,
                                                      phoneBox_, emailBox_, addressBox_, stateBox_}) {
        w->installEventFilter(this);
        // An editable combo's keys and focus land on its inner line edit, so that edit is filtered
        // too; eventFilter maps it back to the combo.
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->installEventFilter(this);
    }

    // Layout: the fields in two columns beside the photo.
    auto* fields = new QGridLayout;
    int row = 0;
    // Each call fills one grid row and advances the shared row counter, so the order of the calls
    // is the order on screen.
    auto line = [&](const QString& label, QWidget* w, QWidget* extra = nullptr, QWidget* extra2 = nullptr) {
        fields->addWidget(new QLabel(label), row, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(w, 1);
        if (extra) h->addWidget(extra);
        if (extra2) h->addWidget(extra2);
        fields->addLayout(h, row, 1);
        ++row;
    };
    line(QStringLiteral("读者编号："), numberBox_, autoNumber_, writeCard_);
    line(QStringLiteral("身份证号："), idNumberBox_, readIdCard_);
    line(QStringLiteral("读者姓名："), nameBox_);
    line(QStringLiteral("读者类型："), typeBox_, typePicker_);
    line(QStringLiteral("读者性别："), sexBox_);
    // The department label has no text here; FormShow sets it from BranchGroupLabel each time the
    // window opens.
    fields->addWidget(departmentLabel_, row, 0);
    fields->addWidget(departmentBox_, row++, 1);
    line(QStringLiteral("押金金额："), depositBox_);
    line(QStringLiteral("出生日期："), birthBox_);
    line(QStringLiteral("办证日期："), issuedBox_);
    line(QStringLiteral("无截止日期："), unlimitedBox_);
    line(QStringLiteral("截止日期："), validToBox_);
    line(QStringLiteral("联系电话："), phoneBox_);
    line(QStringLiteral("电子邮件："), emailBox_);
    line(QStringLiteral("联系地址："), addressBox_);
    line(QStringLiteral("读者状态："), stateBox_);
    line(QStringLiteral("备注信息："), remarkBox_);

    auto* photoBox = new QGroupBox(QStringLiteral("此处为照片"));
    auto* photoLayout = new QVBoxLayout(photoBox);
    photoLayout->addWidget(photo_, 0, Qt::AlignHCenter);
    for (QToolButton* b : {choosePhoto_, dropPhoto_, camera_}) photoLayout->addWidget(b);
    photoLayout->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(photoBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(widthButton_);
    buttons->addStretch();
    buttons->addWidget(saveGlyph_);
    buttons->addWidget(saveButton_);
    buttons->addWidget(cancelGlyph_);
    buttons->addWidget(cancelButton_);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);

    setTabOrder(numberBox_, idNumberBox_);
    QWidget* order[] = {idNumberBox_, nameBox_, typeBox_, sexBox_, departmentBox_, depositBox_, birthBox_,
                        issuedBox_, unlimitedBox_, validToBox_, phoneBox_, emailBox_, addressBox_, stateBox_,
                        remarkBox_, saveButton_, cancelButton_};
    // Chains the boxes from 读者编号 down to 取消退出 in on-screen order.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

namespace {
const Connection& db() { return app::session().connection(); }
}  // namespace

QString TfrmAddreader::getNum() { return readerrecord::nextNumber(db()); }
int TfrmAddreader::getNumLength() { return readerrecord::numberWidth(db()); }
void TfrmAddreader::incNum() { readerrecord::raiseCounter(db()); }

// A pending edit is cancelled first so the dataset can reopen. It then opens 读者资料 with no rows,
// appends a new one and lets presetNew fill its defaults for today.
void TfrmAddreader::startNew() {
    if (reader_->isEditing()) reader_->cancel();
    reader_->setConnection(&db());
    reader_->openEmpty(QStringLiteral("读者资料"));
    reader_->append();
    readerrecord::presetNew(*reader_, Day::today());
}

// A number whose row no longer exists leaves the dataset empty and throws, and showForEdit shows
// that message.
void TfrmAddreader::startEdit(const QString& number) {
    if (reader_->isEditing()) reader_->cancel();
    reader_->setConnection(&db());
    reader_->openRecord(QStringLiteral("读者资料"), number);
    if (reader_->isEmpty()) throw DbError(QStringLiteral("这个读者已经被删除了！"));
    reader_->edit();
}

// The shared instance is prepared before it opens, so the load in FormShow sees the new row; if
// preparing fails, the window never opens and the result is empty. saved_ is cleared so that a
// cancel returns empty; after several saves it holds the last number saved.
QString TfrmAddreader::showForNew() {
    TfrmAddreader* w = windows::instance<TfrmAddreader>();
    w->saved_.clear();
    try {
        w->startNew();
    } catch (const DbError& e) {
        msg::error(e.message());
        return {};
    }
    windows::open<TfrmAddreader>({}, [](TfrmAddreader* a) {
        a->setWindowTitle(QStringLiteral("添加新读者"));
        // A new reader starts with 截止日期 disabled; DBComboBox1Click enables it again when 无限制 is
        // set to "否".
        a->validToBox_->setEnabled(false);
    });
    return w->saved_;
}

QString TfrmAddreader::showForEdit(const QString& number) {
    TfrmAddreader* w = windows::instance<TfrmAddreader>();
    w->saved_.clear();
    try {
        w->startEdit(number);
    } catch (const DbError& e) {
        msg::error(e.message());
        return {};
    }
    windows::open<TfrmAddreader>({}, [](TfrmAddreader* a) { a->setWindowTitle(QStringLiteral("修改读者资料")); });
    return w->saved_;
}

// A failure to read the department list is reported, but the row is still loaded and shown.
void TfrmAddreader::FormShow() {
    try {
        // Filling the list tells nobody: the record's own value is shown by the load below.
        const QSignalBlocker quiet(departmentBox_);
        departmentBox_->clear();
        departmentBox_->addItems(dictionarystore::values(db(), QStringLiteral("单位部门")));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    departmentLabel_->setText(app::settings()->BranchGroupLabel + QStringLiteral("："));
    binder_->load();
    if (reader_->state() == DataSet::State::Insert) showPhoto({});
    else showPhoto(reader_->isActive() && reader_->recNo() >= 0 ? reader_->value(kImage).toByteArray() : QByteArray());
    numberBox_->setFocus();
}

// Empty or undecodable bytes show the placeholder text; otherwise the picture is scaled to fit the
// 150×190 label with its proportions kept.
void TfrmAddreader::showPhoto(const QByteArray& bytes) {
    QPixmap p;
    if (!bytes.isEmpty()) p.loadFromData(bytes);  // the format is read from the data
    if (p.isNull()) {
        photo_->setPixmap(QPixmap());
        photo_->setText(QStringLiteral("此处为照片"));
        return;
    }
    photo_->setPixmap(p.scaled(photo_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Puts the row into edit mode if needed, stores the raw bytes in Image and shows them.
void TfrmAddreader::setPhoto(const QByteArray& bytes) {
    DataSet* ds = reader_;
    if (!ds->isEditing()) ds->edit();
    ds->setValue(kImage, bytes);
    showPhoto(bytes);
}

// Does nothing unless the row is being edited and has a 拼音 field; 拼音 is written only when its
// initials actually change.
void TfrmAddreader::nameChanged(const QString& name) {
    DataSet* ds = reader_;
    if (!ds->isEditing() || !ds->hasField(QStringLiteral("拼音"))) return;
    // Typing signals the change before the binder has put it into the record; the pinyin
    // follows once it is there.
    if (ds->text(QStringLiteral("读者姓名")) != name) return;
    const QString pinyin = PinyinInitials(name);
    if (ds->text(QStringLiteral("拼音")) != pinyin) ds->setValue(QStringLiteral("拼音"), pinyin);
}

// Does nothing unless the row is being edited. Each refusal below returns with the row still in
// edit, so the user can correct it and save again.
void TfrmAddreader::BitBtn1Click() {
    DataSet* ds = reader_;
    if (!ds->isEditing()) return;
    if (ds->state() == DataSet::State::Edit) remarkBox_->setFocus();
    try {
        binder_->store();
    } catch (const DbError& e) {
        msg::warn(e.message(), this);  // a box whose text the field does not take
        return;
    }
    const readerrecord::SaveOutcome o = readerrecord::save(db(), *ds);
    switch (o.result) {
    case readerrecord::Save::NoNumber:
        msg::warn(QStringLiteral("请输入读者编号！"), this);
        numberBox_->setFocus();
        return;
    case readerrecord::Save::NoName:
        msg::warn(QStringLiteral("请输入读者名称！"), this);
        nameBox_->setFocus();
        return;
    case readerrecord::Save::NoType:
        msg::warn(QStringLiteral("请选择读者类型！"), this);
        typeBox_->setFocus();
        return;
    case readerrecord::Save::BadDate: {
        // o.field names the date field that failed; its box gets focus when the binder knows it as
        // a line edit.
        QLineEdit* box = binder_->widgetOf(o.field) ? qobject_cast<QLineEdit*>(binder_->widgetOf(o.field)) : nullptr;
        msg::warn(o.field + QStringLiteral("不是正确的日期！请按 2024-01-10 的格式输入。"), this);
        if (box) box->setFocus();
        return;
    }
    case readerrecord::Save::NumberTaken:
        msg::warn(QStringLiteral("读者编号已经存在！请重新输入！"), this);
        numberBox_->setFocus();
        return;
    case readerrecord::Save::WriteRefused:
        msg::errorAs(QStringLiteral("警告"), QStringLiteral("读者编号已经存在！请重新输入！"), this);
        numberBox_->setFocus();
        return;
    case readerrecord::Save::WriteFailed:
        msg::error(o.error, this);
        return;
    case readerrecord::Save::Saved: break;
    }
    saved_ = ds->text(kNumber);
    // An edit ends the window after the message. When adding, answering yes keeps the window open
    // on a fresh row; answering no accepts it.
    if (!isAdding()) {
        msg::info(QStringLiteral("读者资料修改成功！"), this);
        accept();
        return;
    }
    if (!msg::askWarn(QStringLiteral("读者保存成功！是否继续添加新读者"), this)) {
        accept();
        return;
    }
    startNewRow();
}

// Repeats what showForNew and FormShow do for a new reader: 截止日期 disabled, no photo, focus on
// 读者编号.
void TfrmAddreader::startNewRow() {
    try {
        startNew();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    validToBox_->setEnabled(false);
    showPhoto({});
    numberBox_->setFocus();
}

void TfrmAddreader::BitBtn2Click() { reject(); }

// Accept, reject and Esc all pass through here, so no exit leaves the dataset in edit or the
// camera open.
void TfrmAddreader::done(int r) {
    // Whatever closes the window: the camera closes with it and unsaved input is dropped.
    camera::closeFor(this);
    DataSet* ds = reader_;
    if (ds->isEditing()) ds->cancel();
    FormDialog::done(r);
}

// Needs a current row; the next number from readerrecord::nextNumber is written into the row, and
// a failure only shows its message.
void TfrmAddreader::SpeedButton5Click() {
    DataSet* ds = reader_;
    if (!ds->isActive() || ds->recNo() < 0) return;
    try {
        ds->setValue(kNumber, getNum());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

// The number is written as GBK bytes, which must fit the card's 250 bytes; the code treats a Write
// result of 0 as success.
void TfrmAddreader::SpeedButton3Click() {
    const QString number = numberBox_->text();
    if (number.isEmpty()) {
        msg::warn(QStringLiteral("请先输入读者编号，在写卡！"), this);
        numberBox_->setFocus();
        return;
    }
    const QByteArray bytes = toGbk(number);
    if (bytes.size() > kCardBytes) {
        msg::warn(QStringLiteral("读者编号太长，卡上最多只能写入%1个字节！").arg(kCardBytes), this);
        numberBox_->setFocus();
        return;
    }
    if (devices::cardReader()->Write(2, bytes) == 0) {
        msg::info(QStringLiteral("写卡成功！请继续输入其它信息！"), this);
        nameBox_->setFocus();
    } else {
        msg::error(QStringLiteral("初始化失败！请重新写入！"), this);
    }
}

// A cancelled read changes nothing. The ID card fields go into the row, and its photo replaces the
// current one only when the bytes decode as a picture.
void TfrmAddreader::SpeedButton4Click() {
    const auto card = idcard::ReadIdCard(this);
    if (!card) return;
    DataSet* ds = reader_;
    try {
        if (!ds->isEditing()) ds->edit();
        ds->setValue(QStringLiteral("读者姓名"), card->name);
        ds->setValue(QStringLiteral("身份证号"), card->idNumber);
        ds->setValue(QStringLiteral("读者性别"), card->sex);
        ds->setValue(QStringLiteral("出生日期"), card->birthDate);
        ds->setValue(QStringLiteral("联系地址"), card->address);
        ds->setValue(QStringLiteral("照片"), card->photoFile);
        const QByteArray photo = idcard::takePhoto(card->photoFile);
        if (QPixmap p; p.loadFromData(photo)) setPhoto(photo);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

// Opens the type list in picking mode; without a choice (Ok false) the row keeps its type.
void TfrmAddreader::SpeedButton1Click() {
    auto* types = windows::open<Tfrmreadertype>({}, [](Tfrmreadertype* w) { w->setPicking(true); });
    if (!types->Ok) return;
    DataSet* ds = reader_;
    if (ds->isActive() && ds->recNo() >= 0) ds->setValue(QStringLiteral("读者类型"), types->chosenName());
}

// The file is read whole; a file that cannot be read or decoded gives 照片格式不对！ and leaves the row
// unchanged.
void TfrmAddreader::SpeedButton2Click() {
    const QString file = photoChooser ? photoChooser() : QString();
    if (file.isEmpty()) return;
    QFile f(file);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    QPixmap p;
    if (bytes.isEmpty() || !p.loadFromData(bytes)) {
        msg::warn(QStringLiteral("照片格式不对！"), this);
        return;
    }
    try {
        setPhoto(bytes);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

// Writes a null Image only when one is stored, so removing an absent photo changes no field.
void TfrmAddreader::SpeedButton7Click() {
    DataSet* ds = reader_;
    if (!ds->isActive() || ds->recNo() < 0) return;
    if (!ds->isEditing()) ds->edit();
    if (!ds->value(kImage).isNull()) ds->setValue(kImage, QVariant());
    showPhoto({});
}

// The camera is opened only once 读者编号 has text.
void TfrmAddreader::SpeedButton19Click() {
    if (numberBox_->text().isEmpty()) {
        msg::info(QStringLiteral("请先输入读者编号！"), this);
        numberBox_->setFocus();
        return;
    }
    camera::openFor(this);
}

void TfrmAddreader::SpeedButton10Click() { windows::open<TfrmSetNumLength>(); }

// "是" disables 截止日期 and leaves its value alone. Any other choice enables it and sets it to
// readerrecord::validUntil(today, ValidPeriod).
void TfrmAddreader::DBComboBox1Click() {
    if (unlimitedBox_->currentText() == QStringLiteral("是")) {
        validToBox_->setEnabled(false);
        return;
    }
    validToBox_->setEnabled(true);
    DataSet* ds = reader_;
    if (!ds->isActive() || ds->recNo() < 0) return;
    ds->setValue(kValidTo, readerrecord::validUntil(Day::today(), app::settings()->ValidPeriod).toString());
}

QString TfrmAddreader::pictureNumber() const { return numberBox_->text(); }

void TfrmAddreader::focusPictureNumber() { numberBox_->setFocus(); }

// A file that cannot be opened is ignored without a message.
void TfrmAddreader::takePicture(const QString& jpegFile) {
    QFile f(jpegFile);
    if (!f.open(QIODevice::ReadOnly)) return;
    try {
        setPhoto(f.readAll());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

// With Enter, a box not in the list makes indexOf return -1, so i starts at 0, the loop never runs
// and the result is null. The arrows walk two columns: Down from 读者性别 is past the end of the first
// chain, so it also gives null.
QWidget* TfrmAddreader::nextInChain(QWidget* w, bool down, bool enter) const {
    // Enter walks the whole form (passing over a disabled 截止日期); the arrows walk two chains.
    const QVector<QWidget*> all = {numberBox_, idNumberBox_, nameBox_, typeBox_, sexBox_, departmentBox_, depositBox_, birthBox_,
                                   issuedBox_, unlimitedBox_, validToBox_, phoneBox_, emailBox_, addressBox_,
                                   stateBox_, remarkBox_};
    if (enter) {
        for (int i = all.indexOf(w) + 1; i > 0 && i < all.size(); ++i)
            if (all[i]->isEnabled()) return all[i];
        return nullptr;
    }
    // 截止日期 is left out of the second chain, so the arrows step over it: Down from 无限制 goes
    // straight to 联系电话, and only these two entries lead into and out of it.
    if (w == validToBox_) return down ? phoneBox_ : static_cast<QWidget*>(unlimitedBox_);
    // 单位部门 is in neither chain; only Up from 押金金额 reaches it.
    if (w == depositBox_ && !down) return departmentBox_;
    const QVector<QWidget*> chains[] = {
        {numberBox_, idNumberBox_, nameBox_, typeBox_, sexBox_},
        {depositBox_, birthBox_, issuedBox_, unlimitedBox_, phoneBox_, emailBox_, addressBox_, stateBox_},
    };
    for (const auto& chain : chains) {
        const int i = chain.indexOf(w);
        if (i < 0) continue;
        const int j = down ? i + 1 : i - 1;
        return j >= 0 && j < chain.size() ? chain[j] : nullptr;
    }
    return nullptr;
}

bool TfrmAddreader::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    // A combo's own line edit acts for its combo.
    if (w && qobject_cast<QComboBox*>(w->parentWidget())) w = w->parentWidget();
    if (!w) return FormDialog::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const bool arrow = k->key() == Qt::Key_Down || k->key() == Qt::Key_Up;
        // Keys with Alt or Ctrl, and keys other than Enter and the two arrows, keep their normal
        // handling.
        if (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) break;
        if (!enter && !arrow) break;
        // While a combo's list is open, Enter and the arrows belong to the list.
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->view()->isVisible()) break;
        if (QWidget* next = nextInChain(w, k->key() != Qt::Key_Up, enter)) {
            next->setFocus(Qt::TabFocusReason);  // a box's text is selected, so typing replaces it
            return true;
        }
        if (enter) return true;  // Enter never saves by itself
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // The lower fields show the focus in aqua.
        static const char* const aqua[] = {"DBEdit6", "DBDateTimeEditEh1", "DBDateTimeEditEh2", "DBComboBox1",
                                           "DBDateTimeEditEh3", "DBEdit10", "DBEdit11", "DBEdit12", "DBComboBox2"};
        // Only the boxes named here change colour, matched by object name, on focus in and on
        // focus out.
        for (const char* n : aqua)
            if (w->objectName() == QLatin1String(n)) dlgkit::markFocus(w, e->type() == QEvent::FocusIn, QColor(0, 255, 255));
        break;
    }
    case QEvent::MouseButtonDblClick:
        // A double click in 读者编号 works like the 自动编号 button.
        if (w == numberBox_) SpeedButton5Click();
        break;
    default: break;
    }
    return FormDialog::eventFilter(o, e);
}
