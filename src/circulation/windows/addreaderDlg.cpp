#include "circulation/windows/addreaderDlg.h"

#include <QComboBox>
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
#include "circulation/windows/readerDlg.h"
#include "circulation/windows/readerTypeDlg.h"
#include "core/App.h"
#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "shell/Devices.h"
#include "shell/FieldBinder.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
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
    DataSet* ds = dataSet();
    binder_ = new FieldBinder(ds, this);

    auto edit = [this](const char* name, const QString& field) {
        auto* e = ui::named<QLineEdit>(this, name);
        binder_->bind(e, field);
        return e;
    };
    auto combo = [this](const char* name, const QString& field, const QStringList& items, bool editable) {
        auto* c = ui::named<QComboBox>(this, name);
        c->setEditable(editable);
        c->addItems(items);
        binder_->bind(c, field);
        return c;
    };
    auto glyph = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = ui::named<QToolButton>(this, name, text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };

    DBEdit1 = edit("DBEdit1", kNumber);
    SpeedButton5 = glyph("SpeedButton5", QStringLiteral("自动编号"), QStyle::SP_ArrowRight);
    SpeedButton3 = glyph("SpeedButton3", QStringLiteral("写卡"), QStyle::SP_DriveFDIcon);
    SpeedButton3->hide();  // not shown in the window as laid out
    DBEdit3 = edit("DBEdit3", QStringLiteral("身份证号"));
    SpeedButton4 = glyph("SpeedButton4", QStringLiteral("读身份证"), QStyle::SP_FileDialogInfoView);
    DBEdit2 = edit("DBEdit2", QStringLiteral("读者姓名"));
    DBEdit4 = edit("DBEdit4", QStringLiteral("读者类型"));
    SpeedButton1 = glyph("SpeedButton1", QString(), QStyle::SP_FileDialogListView);
    SpeedButton1->setToolTip(QStringLiteral("选择读者类型"));
    DBComboBox4 = combo("DBComboBox4", QStringLiteral("读者性别"), {QStringLiteral("男"), QStringLiteral("女")}, true);
    departmentLabel = new QLabel(this);
    DBComboBox3 = combo("DBComboBox3", QStringLiteral("单位部门"), {}, true);
    DBEdit6 = edit("DBEdit6", QStringLiteral("押金金额"));
    DBEdit6->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}(\\.\\d{0,2})?")), DBEdit6));
    DBDateTimeEditEh1 = edit("DBDateTimeEditEh1", QStringLiteral("出生日期"));
    DBDateTimeEditEh2 = edit("DBDateTimeEditEh2", QStringLiteral("办证日期"));
    DBComboBox1 = combo("DBComboBox1", QStringLiteral("无限制"), {QStringLiteral("否"), QStringLiteral("是")}, false);
    DBDateTimeEditEh3 = edit("DBDateTimeEditEh3", kValidTo);
    for (QLineEdit* d : {DBDateTimeEditEh1, DBDateTimeEditEh2, DBDateTimeEditEh3}) d->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    DBEdit10 = edit("DBEdit10", QStringLiteral("联系电话"));
    DBEdit11 = edit("DBEdit11", QStringLiteral("电子邮件"));
    DBEdit12 = edit("DBEdit12", QStringLiteral("联系地址"));
    DBComboBox2 = combo("DBComboBox2", QStringLiteral("读者状态"),
                        {QStringLiteral("正常"), QStringLiteral("挂失"), QStringLiteral("注销")}, false);
    DBMemo1 = ui::named<QPlainTextEdit>(this, "DBMemo1");
    DBMemo1->setTabChangesFocus(true);
    DBMemo1->setMaximumHeight(70);
    binder_->bind(DBMemo1, QStringLiteral("备注信息"));
    DBEdit18 = edit("DBEdit18", QStringLiteral("照片"));
    DBEdit14 = edit("DBEdit14", QStringLiteral("拼音"));
    DBEdit18->hide();
    DBEdit14->hide();

    Image1 = ui::named<QLabel>(this, "Image1");
    Image1->setFixedSize(150, 190);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::StyledPanel);
    SpeedButton2 = glyph("SpeedButton2", QStringLiteral("选择照片"), QStyle::SP_DirOpenIcon);
    SpeedButton7 = glyph("SpeedButton7", QStringLiteral("取消照片"), QStyle::SP_DialogDiscardButton);
    SpeedButton19 = glyph("SpeedButton19", QStringLiteral("视频照相"), QStyle::SP_ComputerIcon);
    BitBtn1 = dlgkit::button("BitBtn1", QStringLiteral("保存信息(&S)"), this, &TfrmAddreader::BitBtn1Click);
    BitBtn2 = dlgkit::button("BitBtn2", QStringLiteral("取消退出(&C)"), this, &TfrmAddreader::BitBtn2Click);
    for (QPushButton* b : {BitBtn1, BitBtn2}) b->setFocusPolicy(Qt::TabFocus);
    SpeedButton6 = glyph("SpeedButton6", QString(), QStyle::SP_DialogSaveButton);
    SpeedButton8 = glyph("SpeedButton8", QString(), QStyle::SP_DialogCancelButton);
    SpeedButton10 = glyph("SpeedButton10", QString(), QStyle::SP_FileDialogDetailedView);
    SpeedButton6->setToolTip(QStringLiteral("保存"));
    SpeedButton8->setToolTip(QStringLiteral("取消"));
    SpeedButton10->setToolTip(QStringLiteral("编号宽度设置"));

    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton5Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton4Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton2Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton7Click);
    connect(SpeedButton19, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton19Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TfrmAddreader::BitBtn1Click);
    connect(SpeedButton8, &QToolButton::clicked, this, &TfrmAddreader::BitBtn2Click);
    connect(SpeedButton10, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton10Click);
    // After the binder's own handler (bound above), so the record holds the name already.
    connect(DBEdit2, &QLineEdit::textChanged, this, &TfrmAddreader::nameChanged);
    connect(DBEdit2, &QLineEdit::textEdited, this, &TfrmAddreader::nameChanged);
    connect(DBComboBox1, &QComboBox::activated, this, &TfrmAddreader::DBComboBox1Click);
    connect(DBComboBox4, &QComboBox::activated, this, [this] { DBComboBox3->setFocus(); });
    connect(DBComboBox3, &QComboBox::activated, this, [this] { DBEdit6->setFocus(); });

    photoChooser = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("选择照片"), paths::file(QStringLiteral("bookpic")),
                                            QStringLiteral("All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)"));
    };

    // Arrows, Enter, the aqua field and the number's double click.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, DBEdit3, DBEdit2, DBEdit4, DBComboBox4, DBComboBox3, DBEdit6,
                                                      DBDateTimeEditEh1, DBDateTimeEditEh2, DBComboBox1, DBDateTimeEditEh3,
                                                      DBEdit10, DBEdit11, DBEdit12, DBComboBox2}) {
        w->installEventFilter(this);
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->installEventFilter(this);
    }

    // Layout: the fields in two columns beside the photo.
    auto* fields = new QGridLayout;
    int row = 0;
    auto line = [&](const QString& label, QWidget* w, QWidget* extra = nullptr, QWidget* extra2 = nullptr) {
        fields->addWidget(new QLabel(label), row, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(w, 1);
        if (extra) h->addWidget(extra);
        if (extra2) h->addWidget(extra2);
        fields->addLayout(h, row, 1);
        ++row;
    };
    line(QStringLiteral("读者编号："), DBEdit1, SpeedButton5, SpeedButton3);
    line(QStringLiteral("身份证号："), DBEdit3, SpeedButton4);
    line(QStringLiteral("读者姓名："), DBEdit2);
    line(QStringLiteral("读者类型："), DBEdit4, SpeedButton1);
    line(QStringLiteral("读者性别："), DBComboBox4);
    fields->addWidget(departmentLabel, row, 0);
    fields->addWidget(DBComboBox3, row++, 1);
    line(QStringLiteral("押金金额："), DBEdit6);
    line(QStringLiteral("出生日期："), DBDateTimeEditEh1);
    line(QStringLiteral("办证日期："), DBDateTimeEditEh2);
    line(QStringLiteral("无截止日期："), DBComboBox1);
    line(QStringLiteral("截止日期："), DBDateTimeEditEh3);
    line(QStringLiteral("联系电话："), DBEdit10);
    line(QStringLiteral("电子邮件："), DBEdit11);
    line(QStringLiteral("联系地址："), DBEdit12);
    line(QStringLiteral("读者状态："), DBComboBox2);
    line(QStringLiteral("备注信息："), DBMemo1);

    auto* photoBox = new QGroupBox(QStringLiteral("此处为照片"));
    auto* photoLayout = new QVBoxLayout(photoBox);
    photoLayout->addWidget(Image1, 0, Qt::AlignHCenter);
    for (QToolButton* b : {SpeedButton2, SpeedButton7, SpeedButton19}) photoLayout->addWidget(b);
    photoLayout->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(photoBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton10);
    buttons->addStretch();
    buttons->addWidget(SpeedButton6);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(SpeedButton8);
    buttons->addWidget(BitBtn2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);

    setTabOrder(DBEdit1, DBEdit3);
    QWidget* order[] = {DBEdit3, DBEdit2, DBEdit4, DBComboBox4, DBComboBox3, DBEdit6, DBDateTimeEditEh1,
                        DBDateTimeEditEh2, DBComboBox1, DBDateTimeEditEh3, DBEdit10, DBEdit11, DBEdit12, DBComboBox2,
                        DBMemo1, BitBtn1, BitBtn2};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

DataSet* TfrmAddreader::dataSet() const { return windows::instance<Tfrmreader>()->dataSet(); }

QString TfrmAddreader::getNum() { return readerrecord::nextNumber(dm->ADOConnection1); }
int TfrmAddreader::getNumLength() { return readerrecord::numberWidth(dm->ADOConnection1); }
void TfrmAddreader::incNum() { readerrecord::raiseCounter(dm->ADOConnection1); }

void TfrmAddreader::showForNew() {
    windows::open<TfrmAddreader>({}, [](TfrmAddreader* w) {
        w->setWindowTitle(QStringLiteral("添加新读者"));
        w->DBDateTimeEditEh3->setEnabled(false);
    });
}

void TfrmAddreader::showForEdit() {
    windows::open<TfrmAddreader>({}, [](TfrmAddreader* w) { w->setWindowTitle(QStringLiteral("修改读者资料")); });
}

void TfrmAddreader::FormShow() {
    try {
        dm->FillComboFromDictionary(DBComboBox3, QStringLiteral("单位部门"));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    departmentLabel->setText(app::settings()->BranchGroupLabel + QStringLiteral("："));
    binder_->load();
    DataSet* ds = dataSet();
    if (ds->state() == DataSet::State::Insert) showPhoto({});
    else showPhoto(ds->isActive() && ds->recNo() >= 0 ? ds->value(kImage).toByteArray() : QByteArray());
    DBEdit1->setFocus();
}

void TfrmAddreader::showPhoto(const QByteArray& bytes) {
    QPixmap p;
    if (!bytes.isEmpty()) p.loadFromData(bytes);  // the format is read from the data
    if (p.isNull()) {
        Image1->setPixmap(QPixmap());
        Image1->setText(QStringLiteral("此处为照片"));
        return;
    }
    Image1->setPixmap(p.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmAddreader::setPhoto(const QByteArray& bytes) {
    DataSet* ds = dataSet();
    if (!ds->isEditing()) ds->edit();
    ds->setValue(kImage, bytes);
    showPhoto(bytes);
}

void TfrmAddreader::nameChanged(const QString& name) {
    DataSet* ds = dataSet();
    if (!ds->isEditing() || !ds->hasField(QStringLiteral("拼音"))) return;
    // Typing signals the change before the binder has put it into the record; the pinyin
    // follows once it is there.
    if (ds->text(QStringLiteral("读者姓名")) != name) return;
    const QString pinyin = PinyinInitials(name);
    if (ds->text(QStringLiteral("拼音")) != pinyin) ds->setValue(QStringLiteral("拼音"), pinyin);
}

void TfrmAddreader::BitBtn1Click() {
    DataSet* ds = dataSet();
    if (!ds->isEditing()) return;
    if (ds->state() == DataSet::State::Edit) DBMemo1->setFocus();
    try {
        binder_->store();
    } catch (const DbError& e) {
        msg::warn(e.message(), this);  // a box whose text the field does not take
        return;
    }
    const readerrecord::SaveOutcome o = readerrecord::save(dm->ADOConnection1, *ds);
    switch (o.result) {
    case readerrecord::Save::NoNumber:
        msg::warn(QStringLiteral("请输入读者编号！"), this);
        DBEdit1->setFocus();
        return;
    case readerrecord::Save::NoName:
        msg::warn(QStringLiteral("请输入读者名称！"), this);
        DBEdit2->setFocus();
        return;
    case readerrecord::Save::NoType:
        msg::warn(QStringLiteral("请选择读者类型！"), this);
        DBEdit4->setFocus();
        return;
    case readerrecord::Save::BadDate: {
        QLineEdit* box = binder_->widgetOf(o.field) ? qobject_cast<QLineEdit*>(binder_->widgetOf(o.field)) : nullptr;
        msg::warn(o.field + QStringLiteral("不是正确的日期！请按 2024-01-10 的格式输入。"), this);
        if (box) box->setFocus();
        return;
    }
    case readerrecord::Save::NumberTaken:
        msg::warn(QStringLiteral("读者编号已经存在！请重新输入！"), this);
        DBEdit1->setFocus();
        return;
    case readerrecord::Save::WriteRefused:
        msg::errorAs(QStringLiteral("警告"), QStringLiteral("读者编号已经存在！请重新输入！"), this);
        DBEdit1->setFocus();
        return;
    case readerrecord::Save::WriteFailed:
        msg::error(o.error, this);
        return;
    case readerrecord::Save::Saved: break;
    }
    if (!isAdding()) {
        msg::info(QStringLiteral("读者资料修改成功！"), this);
        accept();
        return;
    }
    if (!msg::ask(QStringLiteral("读者保存成功！是否继续添加新读者"), this)) {
        accept();
        return;
    }
    startNewRow();
}

void TfrmAddreader::startNewRow() {
    DataSet* ds = dataSet();
    try {
        ds->append();
        readerrecord::presetNew(*ds, QDate::currentDate());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    DBDateTimeEditEh3->setEnabled(false);
    showPhoto({});
    DBEdit1->setFocus();
}

void TfrmAddreader::BitBtn2Click() { reject(); }

void TfrmAddreader::done(int r) {
    // Whatever closes the window: the camera closes with it and unsaved input is dropped.
    camera::closeFor(this);
    DataSet* ds = dataSet();
    if (ds->isEditing()) ds->cancel();
    FormDialog::done(r);
}

void TfrmAddreader::SpeedButton5Click() {
    DataSet* ds = dataSet();
    if (!ds->isActive() || ds->recNo() < 0) return;
    try {
        ds->setValue(kNumber, getNum());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmAddreader::SpeedButton3Click() {
    const QString number = DBEdit1->text();
    if (number.isEmpty()) {
        msg::warn(QStringLiteral("请先输入读者编号，在写卡！"), this);
        DBEdit1->setFocus();
        return;
    }
    const QByteArray bytes = toGbk(number);
    if (bytes.size() > kCardBytes) {
        msg::warn(QStringLiteral("读者编号太长，卡上最多只能写入%1个字节！").arg(kCardBytes), this);
        DBEdit1->setFocus();
        return;
    }
    if (devices::cardReader()->Write(2, bytes) == 0) {
        msg::info(QStringLiteral("写卡成功！请继续输入其它信息！"), this);
        DBEdit2->setFocus();
    } else {
        msg::error(QStringLiteral("初始化失败！请重新写入！"), this);
    }
}

void TfrmAddreader::SpeedButton4Click() {
    const auto card = idcard::ReadIdCard(this);
    if (!card) return;
    DataSet* ds = dataSet();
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

void TfrmAddreader::SpeedButton1Click() {
    auto* types = windows::open<Tfrmreadertype>({}, [](Tfrmreadertype* w) { w->setPicking(true); });
    if (!types->Ok) return;
    DataSet* ds = dataSet();
    if (ds->isActive() && ds->recNo() >= 0) ds->setValue(QStringLiteral("读者类型"), types->chosenName());
}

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

void TfrmAddreader::SpeedButton7Click() {
    DataSet* ds = dataSet();
    if (!ds->isActive() || ds->recNo() < 0) return;
    if (!ds->isEditing()) ds->edit();
    if (!ds->value(kImage).isNull()) ds->setValue(kImage, QVariant());
    showPhoto({});
}

void TfrmAddreader::SpeedButton19Click() {
    if (DBEdit1->text().isEmpty()) {
        msg::info(QStringLiteral("请先输入读者编号！"), this);
        DBEdit1->setFocus();
        return;
    }
    camera::openFor(this);
}

void TfrmAddreader::SpeedButton10Click() { windows::open<TfrmSetNumLength>(); }

void TfrmAddreader::DBComboBox1Click() {
    if (DBComboBox1->currentText() == QStringLiteral("是")) {
        DBDateTimeEditEh3->setEnabled(false);
        return;
    }
    DBDateTimeEditEh3->setEnabled(true);
    DataSet* ds = dataSet();
    if (!ds->isActive() || ds->recNo() < 0) return;
    const QDate until = readerrecord::validUntil(QDate::currentDate(), app::settings()->ValidPeriod);
    ds->setValue(kValidTo, until.toString(QStringLiteral("yyyy-MM-dd")));
}

QString TfrmAddreader::pictureNumber() const { return DBEdit1->text(); }

void TfrmAddreader::focusPictureNumber() { DBEdit1->setFocus(); }

void TfrmAddreader::takePicture(const QString& jpegFile) {
    QFile f(jpegFile);
    if (!f.open(QIODevice::ReadOnly)) return;
    try {
        setPhoto(f.readAll());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

QWidget* TfrmAddreader::nextInChain(QWidget* w, bool down, bool enter) const {
    // Enter walks the whole form (passing over a disabled 截止日期); the arrows walk two chains.
    const QVector<QWidget*> all = {DBEdit1, DBEdit3, DBEdit2, DBEdit4, DBComboBox4, DBComboBox3, DBEdit6, DBDateTimeEditEh1,
                                   DBDateTimeEditEh2, DBComboBox1, DBDateTimeEditEh3, DBEdit10, DBEdit11, DBEdit12,
                                   DBComboBox2, DBMemo1};
    if (enter) {
        for (int i = all.indexOf(w) + 1; i > 0 && i < all.size(); ++i)
            if (all[i]->isEnabled()) return all[i];
        return nullptr;
    }
    if (w == DBDateTimeEditEh3) return down ? DBEdit10 : static_cast<QWidget*>(DBComboBox1);
    if (w == DBEdit6 && !down) return DBComboBox3;
    const QVector<QWidget*> chains[] = {
        {DBEdit1, DBEdit3, DBEdit2, DBEdit4, DBComboBox4},
        {DBEdit6, DBDateTimeEditEh1, DBDateTimeEditEh2, DBComboBox1, DBEdit10, DBEdit11, DBEdit12, DBComboBox2},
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
        if (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) break;
        if (!enter && !arrow) break;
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
        for (const char* n : aqua) {
            if (w->objectName() != QLatin1String(n)) continue;
            w->setStyleSheet(e->type() == QEvent::FocusIn ? QStringLiteral("background-color: #00FFFF;") : QString());
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (w == DBEdit1) SpeedButton5Click();
        break;
    default: break;
    }
    return FormDialog::eventFilter(o, e);
}
