/*
 * Builds the dialog that the card windows share. A number box with its picker and a hidden 查询
 * button sits above read-only name and type boxes, the action button and 关闭. A look-up stores the
 * found reader and fills the boxes, or clears both on a miss, and the derived window's showReader
 * is told either way. The action works only on the stored reader: it asks question, calls act,
 * reports act's message and accepts.
 */
#include "circulation/windows/ReaderCardDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/windows/selreaderDlg.h"
#include "core/App.h"
#include "core/Db.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

ReaderCardDlg::ReaderCardDlg(const char* objectName, const QString& caption, const QString& action, QWidget* parent)
    : FormDialog(parent) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    numberBox_ = ui::named<QLineEdit>(this, "Edit1");
    picker_ = ui::named<QToolButton>(this, "SpeedButton5");
    picker_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    picker_->setToolTip(QStringLiteral("选择读者"));
    lookUpButton_ = ui::named<QToolButton>(this, "SpeedButton1", QStringLiteral("查询"));
    // The hidden 查询 stays connected; the look-up is reached by Enter or the picker.
    lookUpButton_->hide();
    nameBox_ = ui::named<QLineEdit>(this, "Edit2");
    typeBox_ = ui::named<QLineEdit>(this, "Edit3");
    // NoFocus keeps the shown-only boxes out of tab order.
    for (QLineEdit* e : {nameBox_, typeBox_}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    actionButton_ = dlgkit::button("BitBtn1", action, this, &ReaderCardDlg::BitBtn1Click);
    closeButton_ = dlgkit::button("BitBtn2", QStringLiteral("关闭(&C)"), this, &QDialog::reject);
    connect(numberBox_, &QLineEdit::returnPressed, this, &ReaderCardDlg::SpeedButton1Click);
    connect(lookUpButton_, &QToolButton::clicked, this, &ReaderCardDlg::SpeedButton1Click);
    connect(picker_, &QToolButton::clicked, this, &ReaderCardDlg::SpeedButton5Click);

    auto* number = new QHBoxLayout;
    number->addWidget(numberBox_, 1);
    number->addWidget(picker_);
    number->addWidget(lookUpButton_);
    form_ = new QFormLayout;
    form_->addRow(QStringLiteral("读者编号："), number);
    form_->addRow(QStringLiteral("读者姓名："), nameBox_);
    form_->addRow(QStringLiteral("读者类型："), typeBox_);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form_);
    main->addLayout(dlgkit::buttonRow({actionButton_, closeButton_}));
}

// Passing nullopt lets the derived window empty its own boxes as well.
void ReaderCardDlg::clearReader() {
    reader_.reset();
    nameBox_->clear();
    typeBox_->clear();
    showReader(std::nullopt);
}

// Each show starts with no reader.
void ReaderCardDlg::FormShow() {
    clearReader();
    numberBox_->setFocus();
}

void ReaderCardDlg::SpeedButton1Click() {
    std::optional<readerstore::Reader> r;
    try {
        // A DbError returns before reader_ changes, so the previous reader and boxes stay.
        r = readerstore::find(app::session().connection(), numberBox_->text());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (!r) {
        // A miss clears the stored reader, so the action cannot work on an earlier one.
        clearReader();
        msg::warn(QStringLiteral("没有找到该读者，请重新输入读者编号！"), this);
        numberBox_->selectAll();
        numberBox_->setFocus();
        return;
    }
    reader_ = r;
    numberBox_->setText(r->number);
    nameBox_->setText(r->name);
    typeBox_->setText(r->type);
    showReader(reader_);
}

void ReaderCardDlg::SpeedButton5Click() {
    if (TfrmSelReader::pick(numberBox_)) SpeedButton1Click();
}

void ReaderCardDlg::BitBtn1Click() {
    // Every check must pass: a stored reader, a non-blank number, and filled name and type boxes.
    if (!reader_ || numberBox_->text().trimmed().isEmpty() || nameBox_->text().isEmpty() || typeBox_->text().isEmpty()) {
        msg::warn(QStringLiteral("请先输入读者编号！"), this);
        numberBox_->setFocus();
        return;
    }
    if (!msg::askNo(question(*reader_), this)) return;
    QString done;
    try {
        // When act throws, its message is shown and the dialog stays open with the reader still
        // looked up.
        done = act(*reader_);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    msg::info(done, this);
    accept();
}
