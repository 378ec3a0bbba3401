#include "circulation/windows/allreaderdlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/storage/ReaderStore.h"
#include "core/DataSet.h"
#include "shell/Messages.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/PrintPreview.h"
#include "shell/windows/findtyDlg.h"

TfrmAllreader::TfrmAllreader(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAllreader"));
    setWindowTitle(QStringLiteral("打印读者条形码、读者借阅证"));
    ADOQuery1 = new DataSet(dm ? &dm->ADOConnection1 : nullptr, this);
    frPreview1 = new PageView(this);
    frPreview1->setObjectName(QStringLiteral("frPreview1"));

    auto tool = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = ui::named<QToolButton>(this, name, text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    };
    SpeedButton19 = tool("SpeedButton19", QStringLiteral("高级查询"), QStyle::SP_FileDialogContentsView);
    SpeedButton20 = tool("SpeedButton20", QStringLiteral("显示全部"), QStyle::SP_BrowserReload);
    SpeedButton23 = tool("SpeedButton23", QStringLiteral("开始打印"), QStyle::SP_DialogSaveButton);
    SpeedButton25 = tool("SpeedButton25", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton);
    connect(SpeedButton19, &QToolButton::clicked, this, &TfrmAllreader::SpeedButton19Click);
    connect(SpeedButton20, &QToolButton::clicked, this, &TfrmAllreader::SpeedButton20Click);
    connect(SpeedButton23, &QToolButton::clicked, this, &TfrmAllreader::SpeedButton23Click);
    connect(SpeedButton25, &QToolButton::clicked, this, &QDialog::reject);
    RadioButton1 = ui::named<QRadioButton>(this, "RadioButton1", QStringLiteral("预览读者条形码"));
    RadioButton2 = ui::named<QRadioButton>(this, "RadioButton2", QStringLiteral("预览读者借阅证"));
    RadioButton1->setChecked(true);
    connect(RadioButton1, &QRadioButton::clicked, this, &TfrmAllreader::Button1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TfrmAllreader::Button1Click);
    auto* refresh = ui::named<QPushButton>(this, "Button1");
    refresh->hide();
    connect(refresh, &QPushButton::clicked, this, &TfrmAllreader::Button1Click);

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton19, SpeedButton20, SpeedButton23, SpeedButton25, RadioButton1, RadioButton2})
        bar->addWidget(w);
    bar->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(frPreview1, 1);
    resize(1000, 720);
}

TfrmAllreader::~TfrmAllreader() { frPreview1->setDocument(nullptr); }

void TfrmAllreader::FormShow() {
    frPreview1->setZoomMode(QPrintPreviewWidget::FitToWidth);
    SpeedButton20Click();
}

void TfrmAllreader::SpeedButton20Click() {
    try {
        readerstore::openWhole(*ADOQuery1, {});
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    Button1Click();
}

void TfrmAllreader::SpeedButton19Click() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("读者资料"); });
    if (!f->Ok) return;
    try {
        readerstore::openWhole(*ADOQuery1, readerstore::builderCondition(f->Condition.sql, f->Condition.params));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    Button1Click();
}

void TfrmAllreader::Button1Click() {
    frPreview1->setDocument(nullptr);
    report_.reset();
    const QString base = RadioButton2->isChecked() ? QStringLiteral("reader") : QStringLiteral("readercode");
    report::Layout layout;
    QString error;
    if (!report::load(report::layoutFile(base), layout, &error)) {
        msg::error(error, this);
        return;
    }
    // The picture named Picture1 shows each reader's own photo (none when the reader has none).
    for (report::Object& o : layout.objects)
        if (o.kind == report::ObjectKind::Picture && o.name.compare(QStringLiteral("Picture1"), Qt::CaseInsensitive) == 0) {
            o.field = QStringLiteral("Image");
            o.file.clear();
        }
    rows_ = std::make_unique<report::DataSetRows>(ADOQuery1);
    report_ = std::make_unique<report::Report>(layout, rows_.get());
    frPreview1->setDocument(report_.get());
}

void TfrmAllreader::SpeedButton23Click() {
    if (!report_ || ADOQuery1->isEmpty()) return;
    frPreview1->printWithDialog();
}
