#include "circulation/windows/ReaderCardDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/windows/selreaderDlg.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/dmdal.h"

ReaderCardDlg::ReaderCardDlg(const char* objectName, const QString& caption, const QString& action, QWidget* parent)
    : FormDialog(parent) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    Edit1 = ui::named<QLineEdit>(this, "Edit1");
    SpeedButton5 = ui::named<QToolButton>(this, "SpeedButton5");
    SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedButton5->setToolTip(QStringLiteral("选择读者"));
    SpeedButton1 = ui::named<QToolButton>(this, "SpeedButton1", QStringLiteral("查询"));
    SpeedButton1->hide();
    Edit2 = ui::named<QLineEdit>(this, "Edit2");
    Edit3 = ui::named<QLineEdit>(this, "Edit3");
    for (QLineEdit* e : {Edit2, Edit3}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    BitBtn1 = dlgkit::button("BitBtn1", action, this, &ReaderCardDlg::BitBtn1Click);
    BitBtn2 = dlgkit::button("BitBtn2", QStringLiteral("关闭(&C)"), this, &QDialog::reject);
    connect(Edit1, &QLineEdit::returnPressed, this, &ReaderCardDlg::SpeedButton1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &ReaderCardDlg::SpeedButton1Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &ReaderCardDlg::SpeedButton5Click);

    auto* number = new QHBoxLayout;
    number->addWidget(Edit1, 1);
    number->addWidget(SpeedButton5);
    number->addWidget(SpeedButton1);
    form_ = new QFormLayout;
    form_->addRow(QStringLiteral("读者编号："), number);
    form_->addRow(QStringLiteral("读者姓名："), Edit2);
    form_->addRow(QStringLiteral("读者类型："), Edit3);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form_);
    main->addLayout(dlgkit::buttonRow({BitBtn1, BitBtn2}));
}

void ReaderCardDlg::clearReader() {
    reader_.reset();
    Edit2->clear();
    Edit3->clear();
    showReader(std::nullopt);
}

void ReaderCardDlg::FormShow() {
    clearReader();
    Edit1->setFocus();
}

void ReaderCardDlg::SpeedButton1Click() {
    std::optional<readerstore::Reader> r;
    try {
        r = readerstore::find(dm->ADOConnection1, Edit1->text());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (!r) {
        clearReader();
        msg::warn(QStringLiteral("没有找到该读者，请重新输入读者编号！"), this);
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    reader_ = r;
    Edit1->setText(r->number);
    Edit2->setText(r->name);
    Edit3->setText(r->type);
    showReader(reader_);
}

void ReaderCardDlg::SpeedButton5Click() {
    if (TfrmSelReader::pick(Edit1)) SpeedButton1Click();
}

void ReaderCardDlg::BitBtn1Click() {
    if (!reader_ || Edit1->text().trimmed().isEmpty() || Edit2->text().isEmpty() || Edit3->text().isEmpty()) {
        msg::warn(QStringLiteral("请先输入读者编号！"), this);
        Edit1->setFocus();
        return;
    }
    if (!msg::askNo(question(*reader_), this)) return;
    QString done;
    try {
        done = act(*reader_);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    msg::info(done, this);
    accept();
}
