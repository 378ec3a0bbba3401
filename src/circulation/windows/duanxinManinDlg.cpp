/*
 * Builds a list of mobile numbers and sends one message to all of them through the SMS gateway.
 * Numbers reach the list in several ways: typed in TfrmDuanxinAdd, read from a text file, looked
 * up by reader number, or imported for a reader group. Every one passes through offerNumber, which
 * asks sms::takesNumber before adding a row and refreshing the count label. FormShow rereads the
 * stored account into SmsUser, SmsPassword and passwordLost_, which the server test and the send
 * both use, and both first check sms::gatewaySet and then accountUsable.
 */
#include "circulation/windows/duanxinManinDlg.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "circulation/SmsJob.h"
#include "circulation/rules/SmsAccount.h"
#include "circulation/rules/SmsRules.h"
#include "circulation/windows/duanxinAdd.h"
#include "circulation/windows/selreaderDlg.h"
#include "core/App.h"
#include "core/Day.h"
#include "core/Db.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"

using smsreaderstore::Group;

TfrmDuanXinMain::TfrmDuanXinMain(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmDuanXinMain"));
    setWindowTitle(QStringLiteral("发送短信"));

    numberList = ui::named<QTreeWidget>(nullptr, "ListView1");
    numberList->setColumnCount(2);
    numberList->setHeaderLabels({QStringLiteral("手机号码"), QStringLiteral("姓名")});
    numberList->setRootIsDecorated(false);
    numberList->setToolTip(QStringLiteral("双击删除手机号"));
    numberList->header()->resizeSection(0, 130);
    numberList->setMinimumWidth(260);
    connect(numberList, &QTreeWidget::itemDoubleClicked, this, &TfrmDuanXinMain::ListView1DblClick);
    numberCount = ui::named<QLabel>(nullptr, "Label1");

    readerNumber = ui::named<QLineEdit>(nullptr, "Edit1");
    connect(readerNumber, &QLineEdit::returnPressed, this, &TfrmDuanXinMain::lookUpReader);
    readerPicker = ui::named<QToolButton>(nullptr, "SpeedButton5");
    readerPicker->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    readerPicker->setToolTip(QStringLiteral("选择读者"));
    // When pick returns false, nothing is looked up.
    connect(readerPicker, &QToolButton::clicked, this, [this] {
        if (TfrmSelReader::pick(readerNumber)) lookUpReader();
    });
    lookUpButton = ui::named<QToolButton>(nullptr, "SpeedButton1");
    lookUpButton->hide();
    connect(lookUpButton, &QToolButton::clicked, this, &TfrmDuanXinMain::lookUpReader);

    auto* numbersBox = new QGroupBox(QStringLiteral("手机号码"));
    auto* numbersLayout = new QVBoxLayout(numbersBox);
    numbersLayout->addWidget(numberList);
    numbersLayout->addWidget(numberCount);

    auto* importBox = new QGroupBox(QStringLiteral("添加号码"));
    auto* imports = new QVBoxLayout(importBox);
    imports->addWidget(new QLabel(QStringLiteral("输入读者编号查手机号(回车)")));
    auto* lookUp = new QHBoxLayout;
    lookUp->addWidget(readerNumber);
    lookUp->addWidget(readerPicker);
    lookUp->addWidget(lookUpButton);
    imports->addLayout(lookUp);
    // Each button made here is stacked under the reader lookup in the 添加号码 box, in call order.
    auto add = [this, imports](const char* name, const QString& text, auto slot) {
        QPushButton* b = dlgkit::button(name, text, this, slot);
        imports->addWidget(b);
        return b;
    };
    add("BitBtn1", QStringLiteral("手动添加号码"), &TfrmDuanXinMain::BitBtn1Click);
    add("BitBtn3", QStringLiteral("清空号码列表"), &TfrmDuanXinMain::BitBtn3Click);
    add("BitBtn4", QStringLiteral("导入文本文档里手机号码"), &TfrmDuanXinMain::BitBtn4Click);
    const std::pair<const char*, Group> groups[] = {{"Button1", Group::All},
                                                    {"Button2", Group::Expired},
                                                    {"Button3", Group::BirthdayThisMonth},
                                                    {"Button4", Group::BirthdayToday},
                                                    {"Button5", Group::ExpiringThisMonth}};
    const QString captions[] = {QStringLiteral("导入全部读者会员手机号"), QStringLiteral("导入已过期读者手机号码"),
                                QStringLiteral("导入本月生日读者手机号"), QStringLiteral("导入今天生日读者手机号"),
                                QStringLiteral("导入本月到期读者手机号")};
    // groups and captions are paired by index, so both arrays and the bound of 5 must change
    // together when a group is added.
    for (int i = 0; i < 5; ++i) {
        const Group g = groups[i].second;
        // Each button captures its own group by value, so the five buttons import different
        // groups.
        add(groups[i].first, captions[i], [this, g] { importReaders(g); });
    }
    imports->addStretch();

    content = ui::named<QPlainTextEdit>(nullptr, "Memo1");
    content->setFixedHeight(70);
    content->installEventFilter(this);
    // The lambda reads contentLength only when the text changes, which happens after contentLength
    // is assigned below. It uses the same sms::contentLength as the size check in BitBtn11Click,
    // so the shown count matches what is checked.
    connect(content, &QPlainTextEdit::textChanged, this,
            [this] { contentLength->setText(QString::number(sms::contentLength(content->toPlainText()))); });
    contentLength = ui::named<QLineEdit>(nullptr, "Edit3", QStringLiteral("0"));
    contentLength->setReadOnly(true);
    contentLength->setMaximumWidth(60);
    failedNumbers = ui::named<QPlainTextEdit>(nullptr, "Memo2");
    failedNumbers->setFixedHeight(50);
    joinedNumbers = ui::named<QPlainTextEdit>(nullptr, "Memo3");
    joinedNumbers->hide();

    auto* messageBox = new QGroupBox(QStringLiteral("短信内容"));
    auto* message = new QGridLayout(messageBox);
    message->addWidget(content, 0, 0, 1, 4);
    message->addWidget(new QLabel(QStringLiteral("短消息正文长度：")), 1, 0);
    message->addWidget(contentLength, 1, 1);
    message->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(dlgkit::button("BitBtn8", QStringLiteral("【测试服务器】"), this, &TfrmDuanXinMain::BitBtn8Click));
    buttons->addWidget(dlgkit::button("BitBtn11", QStringLiteral("发送短信"), this, &TfrmDuanXinMain::BitBtn11Click));
    message->addLayout(buttons, 1, 3);
    message->addWidget(new QLabel(QStringLiteral("发送失败号码")), 2, 0);
    message->addWidget(failedNumbers, 3, 0, 1, 4);

    auto* top = new QHBoxLayout;
    top->addWidget(numbersBox, 1);
    top->addWidget(importBox);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(messageBox);
    main->addWidget(joinedNumbers);
    resize(560, 560);
    // Sets the count label to 0 for the still empty list.
    listChanged();
}

bool TfrmDuanXinMain::eventFilter(QObject* watched, QEvent* e) {
    // The message stays one line: Enter in the content box is swallowed.
    if (watched == content && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    // Keys other than Return and Enter, and events for any other watched object, go on to the base
    // filter.
    return FormDialog::eventFilter(watched, e);
}

// The number list is kept across showings; only the message and failed-number boxes are emptied,
// and the account is read afresh each time.
void TfrmDuanXinMain::FormShow() {
    content->clear();
    failedNumbers->clear();
    const sms::Account a = sms::readAccount(app::session().connection());
    SmsUser = a.user;
    SmsPassword = a.password;
    passwordLost_ = a.passwordLost;
}

QStringList TfrmDuanXinMain::numbers() const {
    QStringList out;
    for (int i = 0; i < numberList->topLevelItemCount(); ++i) out << numberList->topLevelItem(i)->text(0);
    return out;
}

bool TfrmDuanXinMain::offerNumber(const QString& number, const QString& name) {
    // The whole current list is handed to sms::takesNumber, so the decision can depend on numbers
    // already present. numbers() rebuilds that list from the rows on each call.
    if (!sms::takesNumber(numbers(), number)) return false;
    new QTreeWidgetItem(numberList, {number, name});
    listChanged();
    return true;
}

void TfrmDuanXinMain::listChanged() {
    numberCount->setText(QStringLiteral("手机号码数量：%1").arg(numberList->topLevelItemCount()));
}

void TfrmDuanXinMain::BitBtn1Click() {
    auto* input = windows::open<TfrmDuanxinAdd>();
    // Ok stays false unless the input dialog was closed with 确定 after non-blank text, so a
    // cancelled input adds nothing.
    if (!input->Ok) return;
    // Each typed line, blank ones included, goes to offerNumber as is, and skipped lines are not
    // reported.
    for (const QString& n : input->numbers()) offerNumber(n);
}

void TfrmDuanXinMain::BitBtn3Click() {
    numberList->clear();
    readerNumber->clear();
    listChanged();
}

void TfrmDuanXinMain::BitBtn4Click() {
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("OpenDialog1"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(QStringLiteral("txt (*.txt)"));
    // Only one existing .txt file may be chosen, and cancelling the dialog ends the import without
    // a message.
    if (windows::execModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const QString path = dlg.selectedFiles().first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        msg::error(QStringLiteral("文件【%1】无法打开！").arg(path), this);
        return;
    }
    // The file passes through the box 发送失败号码, as the librarian may see it flash by.
    failedNumbers->clear();
    QTextStream in(&file);
    failedNumbers->setPlainText(in.readAll());
    const QStringList lines = failedNumbers->toPlainText().split(QLatin1Char('\n'));
    failedNumbers->clear();
    for (QString line : lines) {
        // Files with CR LF line ends leave a trailing carriage return after splitting on newline:
        // "111\r" becomes "111" here.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        offerNumber(line);
    }
}

void TfrmDuanXinMain::importReaders(Group g) {
    // Each group import replaces the list instead of adding to it. If the query throws, the list
    // is left empty.
    numberList->clear();
    listChanged();
    try {
        // Today's date is passed so the birthday and expiry groups are judged against the current
        // day.
        for (const auto& p : smsreaderstore::phones(app::session().connection(), g, Day::today())) offerNumber(p.phone, p.name);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmDuanXinMain::lookUpReader() {
    const QString number = readerNumber->text().trimmed();
    std::optional<smsreaderstore::Phone> found;
    // An empty box skips the query and falls into the not-found branch below, which shows its own
    // message.
    if (!number.isEmpty()) {
        try {
            found = smsreaderstore::phoneOf(app::session().connection(), number);
        } catch (const DbError& e) {
            msg::error(e.message(), this);
            return;
        }
    }
    if (!found) {
        msg::warn(number.isEmpty() ? QStringLiteral("请输入读者编号！") : QStringLiteral("没有找到该读者编号！"), this);
        readerNumber->selectAll();
        readerNumber->setFocus();
        return;
    }
    offerNumber(found->phone, found->name);
    // After a successful add, the box is cleared and refocused for the next reader number.
    readerNumber->clear();
    readerNumber->setFocus();
}

void TfrmDuanXinMain::ListView1DblClick() {
    // The item passed by the signal is not used. The current row is removed only when it is also
    // selected, and deleting the item takes it out of the tree.
    QTreeWidgetItem* row = numberList->currentItem();
    if (!row || !row->isSelected()) return;
    delete row;
    listChanged();
}

bool TfrmDuanXinMain::accountUsable() {
    if (!passwordLost_) return true;
    msg::warn(sms::lostPasswordMessage(), this);
    return false;
}

void TfrmDuanXinMain::BitBtn8Click() {
    // The gateway check runs first, so when it fails, accountUsable's message is not shown.
    if (!sms::gatewaySet(this) || !accountUsable()) return;
    qint64 left = 0;
    try {
        left = sms::request(this, [this](const sms::GatewayClient& g) { return g.selSum(SmsUser, SmsPassword); });
    } catch (const sms::GatewayError& e) {
        msg::error(e.message(), this);
        return;
    }
    // selSum's reply is the remaining message count; a negative reply is read as a wrong user or
    // password.
    if (left >= 0) msg::warn(QStringLiteral("剩余短信数量：%1 条，测试通过，可以发短信！").arg(left), this);
    else msg::plain(QStringLiteral("帐号或密码错误，请重新输入在保存！"), this);
}

void TfrmDuanXinMain::BitBtn11Click() {
    // Checks run in this order: a non-empty list, non-blank text, the length limit, then the
    // gateway and the account.
    if (numberList->topLevelItemCount() == 0) {
        msg::warn(QStringLiteral("请输入手机号码！"), this);
        return;
    }
    // The text is sent as typed; trimming is used only for the blank check.
    const QString text = content->toPlainText();
    if (text.trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入短信内容！"), this);
        content->setFocus();
        return;
    }
    if (sms::contentLength(text) > sms::kMaxContent) {
        msg::warn(QStringLiteral("短信内容最大为128个字符！"), this);
        content->setFocus();
        return;
    }
    if (!sms::gatewaySet(this) || !accountUsable()) return;
    // Rows are joined with commas through the hidden Memo3 box: rows 111 and 222 give "111,222",
    // the mobiles argument for batchSend.
    joinedNumbers->setPlainText(numbers().join(QLatin1Char(',')));
    const QString mobiles = joinedNumbers->toPlainText();
    qint64 reply = 0;
    try {
        reply = sms::request(this, [&](const sms::GatewayClient& g) { return g.batchSend(SmsUser, SmsPassword, mobiles, text); });
    } catch (const sms::GatewayError& e) {
        msg::error(e.message(), this);
        return;
    }
    // A negative batchSend reply is treated as an account error.
    if (reply >= 0) msg::warn(QStringLiteral("短信发送成功！"), this);
    else msg::plain(QStringLiteral("帐号或密码错误，请重新输入！"), this);
}
