/*
 * Shows the readers of a search in a report preview, either as barcode labels or as borrowing
 * cards, and prints them. The rows are loaded into readers_, either all readers or those matching
 * a condition from the advanced search window, and each load ends in Button1Click. Button1Click
 * rebuilds the report from the layout file named by the radio buttons, with rows from readers_,
 * and hands it to the page view. The report and its row adapter are owned here and are replaced
 * together, and the view is detached from the old report before the report is released.
 */
#include "circulation/windows/allreaderdlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/storage/ReaderStore.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"
#include "shell/windows/PrintPreview.h"
#include "shell/windows/findtyDlg.h"

TfrmAllreader::TfrmAllreader(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAllreader"));
    setWindowTitle(QStringLiteral("打印读者条形码、读者借阅证"));
    readers_ = new DataSet(this);
    preview_ = new PageView(this);
    preview_->setObjectName(QStringLiteral("frPreview1"));

    // Each of the four bar buttons gets its object name, its text, a standard style icon and text
    // beside the icon, so they look alike.
    auto tool = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = ui::named<QToolButton>(this, name, text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    };
    advancedButton_ = tool("SpeedButton19", QStringLiteral("高级查询"), QStyle::SP_FileDialogContentsView);
    allButton_ = tool("SpeedButton20", QStringLiteral("显示全部"), QStyle::SP_BrowserReload);
    printButton_ = tool("SpeedButton23", QStringLiteral("开始打印"), QStyle::SP_DialogSaveButton);
    closeButton_ = tool("SpeedButton25", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton);
    connect(advancedButton_, &QToolButton::clicked, this, &TfrmAllreader::SpeedButton19Click);
    connect(allButton_, &QToolButton::clicked, this, &TfrmAllreader::SpeedButton20Click);
    connect(printButton_, &QToolButton::clicked, this, &TfrmAllreader::SpeedButton23Click);
    connect(closeButton_, &QToolButton::clicked, this, &QDialog::reject);
    labelsChoice_ = ui::named<QRadioButton>(this, "RadioButton1", QStringLiteral("预览读者条形码"));
    cardsChoice_ = ui::named<QRadioButton>(this, "RadioButton2", QStringLiteral("预览读者借阅证"));
    labelsChoice_->setChecked(true);
    // Both radio buttons rebuild the preview, so switching between labels and cards loads the
    // other layout against the same rows without querying again.
    connect(labelsChoice_, &QRadioButton::clicked, this, &TfrmAllreader::Button1Click);
    connect(cardsChoice_, &QRadioButton::clicked, this, &TfrmAllreader::Button1Click);
    auto* refresh = ui::named<QPushButton>(this, "Button1");
    refresh->hide();
    connect(refresh, &QPushButton::clicked, this, &TfrmAllreader::Button1Click);

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{advancedButton_, allButton_, printButton_, closeButton_, labelsChoice_, cardsChoice_})
        bar->addWidget(w);
    bar->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(preview_, 1);
    resize(1000, 720);
}

// report_ and rows_ are destroyed after this body runs, but the page view is a child widget that
// is deleted later by the base class. Detaching it first means the view never holds a freed
// report.
TfrmAllreader::~TfrmAllreader() { preview_->setDocument(nullptr); }

void TfrmAllreader::FormShow() {
    preview_->setZoomMode(PageView::FitToWidth);
    // Opening the window loads every reader straight away.
    SpeedButton20Click();
}

void TfrmAllreader::SpeedButton20Click() {
    try {
        readers_->setConnection(&app::session().connection());
        // An empty condition means all readers. After a DbError the message is shown and the
        // preview keeps what it showed before.
        readerstore::openWhole(*readers_, {});
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    Button1Click();
}

void TfrmAllreader::SpeedButton19Click() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("读者资料"); });
    // When the search window is not confirmed, the rows and the preview stay unchanged.
    if (!f->Ok) return;
    try {
        readers_->setConnection(&app::session().connection());
        readerstore::openWhole(*readers_, readerstore::builderCondition(f->Condition.sql, f->Condition.params));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    Button1Click();
}

void TfrmAllreader::Button1Click() {
    // The view drops the report before the report is reset, so it never draws a freed one. If the
    // layout cannot be read, the preview stays empty and report_ stays null, and that stops
    // printing.
    preview_->setDocument(nullptr);
    report_.reset();
    const QString base = cardsChoice_->isChecked() ? QStringLiteral("reader") : QStringLiteral("readercode");
    report::Layout layout;
    QString error;
    if (!report::load(report::layoutFile(base), layout, &error)) {
        msg::error(error, this);
        return;
    }
    // The picture named Picture1 shows each reader's own photo (none when the reader has none).
    for (report::Object& o : layout.objects)
        if (o.kind == report::ObjectKind::Picture && o.name.compare(QStringLiteral("Picture1"), Qt::CaseInsensitive) == 0) {
            // The picture takes each row's Image column in place of a fixed file.
            o.field = QStringLiteral("Image");
            o.file.clear();
        }
    // rows_ is created before report_ because the report takes a raw pointer to it.
    rows_ = std::make_unique<report::DataSetRows>(readers_);
    report_ = std::make_unique<report::Report>(layout, rows_.get());
    preview_->setDocument(report_.get());
}

void TfrmAllreader::SpeedButton23Click() {
    // Printing needs a report and at least one reader row.
    if (!report_ || readers_->isEmpty()) return;
    preview_->printWithDialog();
}
