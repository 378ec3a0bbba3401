/*
 * Qt Test slots drive the reader entry window, its ID-card, card-writer and camera commands, and
 * the type picker it opens. Each slot builds a Run with a test home, fake devices and the shell's
 * windows. It queues ModalScript steps, each given the next modal dialog in the order they open,
 * so the checks run while that dialog is up. It then opens the entry action and checks the
 * database, the record and the messages shown. cleanup clears the registered ModalRunner after
 * every slot, so no runner is left set for the next one.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "FakeCamera.h"
#include "ReaderFixture.h"
#include "circulation/CirculationEntries.h"
#include "circulation/windows/IdCard.h"
#include "circulation/windows/addreaderDlg.h"
#include "circulation/windows/readerDlg.h"
#include "circulation/windows/readerTypeDlg.h"
#include "circulation/windows/zhaoxiangDlg.h"
#include "core/App.h"
#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "shell/Entries.h"
#include "shell/IoErrors.h"
#include "shell/ListGrid.h"
#include "support/FindChild.h"
#include "support/FakeDevices.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

using fixture::count;
using fixture::db;

namespace {

// As typed: the box's text replaced and the edit signalled (key clicks carry Latin-1 only).
void type(QLineEdit* e, const QString& text) {
    e->setText(text);
    // QLineEdit::setText does not emit textEdited, so the signal is raised by hand to reach
    // handlers that only follow user edits.
    emit e->textEdited(text);
}

void choose(QComboBox* c, const QString& text) {
    c->setCurrentText(text);
    // setCurrentText never emits activated, which Qt sends only for user choices, so the handler
    // bound to a choice needs this emit.
    emit c->activated(c->currentIndex());
}

// The identity-card record as the library fills it.
QByteArray cardRecord(const QString& name, const QString& sex, const QString& birth, const QString& address,
                      const QString& id, const QString& photo) {
    // The record starts all NUL, so a field whose text is shorter than its width, and the unused
    // gaps (bytes 38..57 and 186..291), read as NUL.
    QByteArray r(devices::kIdCardRecordSize, '\0');
    auto put = [&r](int offset, int width, const QString& s) {
        // Each field is encoded to GBK and cut to its width in bytes, not characters; a Chinese
        // character takes two bytes, so "甲" fills 2 of the 32 name bytes.
        const QByteArray b = toGbk(s).left(width);
        // replace swaps exactly b.size() bytes in place, so the record keeps kIdCardRecordSize
        // bytes and the rest of the field stays NUL.
        r.replace(offset, b.size(), b);
    };
    put(0, 32, name);
    put(32, 6, sex);
    put(58, 18, birth);
    put(76, 72, address);
    put(148, 38, id);
    put(292, 255, photo);
    return r;
}

QByteArray jpegBytes() { return fixture::jpeg(); }

void writeFile(const QString& path, const QByteArray& bytes) {
    // QFile::open does not create folders, so the parent path is made first, for example bookpic/
    // or excel/ under the test home.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A class in a test program folder: circulation's windows, the shell's, a login, fake devices.
struct Run {
    TestHome home;
    FakeDevices devices;
    std::unique_ptr<ShellWindows> shell;
    // The home's database is created before the entries are registered and the shell windows are
    // built on that home.
    Run() {
        home.createDm();
        circulation::registerEntries();
        shell = std::make_unique<ShellWindows>(home);
    }
    // Returns the single existing entry window; record() forwards to it, so both always see the
    // same window.
    TfrmAddreader* entry() const { return windows::existing<TfrmAddreader>(); }
    // The reader the entry window edits.
    DataSet* record() const { return entry()->record(); }
};

// A picture target of another kind (the book and periodical entry windows).
class OtherTarget : public PictureTarget {
public:
    explicit OtherTarget(Kind k) : kind(k) {}
    Kind kind;
    // The default number "B1" is what the book case expects in the saved file name; the periodical
    // case clears it to test the refusal.
    QString number = "B1";
    // taken records the file handed over by takePicture, and focused records a call to
    // focusPictureNumber, so the camera's hand-off can be checked.
    QString taken;
    bool focused = false;
    Kind pictureKind() const override { return kind; }
    QString pictureNumber() const override { return number; }
    void focusPictureNumber() override { focused = true; }
    void takePicture(const QString& file) override { taken = file; }
};

}  // namespace

class TestReaderEntry : public QObject {
    Q_OBJECT
private slots:
    // Runs after every slot, so a runner set by one test never answers the dialogs of the next.
    void cleanup() { registry::set<windows::ModalRunner>(nullptr); }

    void cardRecordFields() {
        // A name of 32 bytes without NUL is taken whole; blanks and control codes are trimmed.
        const QString name = "张三李四王五赵六孙七周八吴九郑十";
        // Sixteen Chinese characters are exactly 32 GBK bytes, so the name field has no NUL left
        // and parse must stop at the field's width.
        const IdCardRecord r = IdCardRecord::parse(
            cardRecord(name, "男", "19900102", "  北京市海淀区 \t", "11010819900102003X", "/tmp/x/photo.bmp"));
        QCOMPARE(toGbk(name).size(), 32);
        QCOMPARE(r.name, name);
        QCOMPARE(r.sex, QString("男"));
        QCOMPARE(r.birthDate, QString("19900102"));
        QCOMPARE(r.address, QString("北京市海淀区"));
        QCOMPARE(r.idNumber, QString("11010819900102003X"));
        QCOMPARE(r.photoFile, QString("/tmp/x/photo.bmp"));
        // Ten bytes end before the sex field at offset 32, so it reads as empty rather than past
        // the data.
        QCOMPARE(IdCardRecord::parse(QByteArray(10, 'A')).sex, QString());  // a short record reads as empty
    }

    // The outcomes of the read sequence on the fake reader, with the port closed on every path
    // that opened it.
    void readOutcomes_data() {
        // loaded says whether the card library is present; port, openResult and readResult are
        // what the fake returns at each step of the read.
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("openResult");
        QTest::addColumn<int>("readResult");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("no library") << false << 1001 << 0 << 0 << int(idcard::Outcome::NoReader) << "没有找到身份证读卡器！";
        QTest::newRow("no reader") << true << 0 << 0 << 0 << int(idcard::Outcome::NoReader) << "没有找到身份证读卡器！";
        // In these rows port 0 gives NoReader and 1000 gives SerialPort without opening the port;
        // 1001 lets the sequence go on to open and read.
        QTest::newRow("serial port") << true << 1000 << 0 << 0 << int(idcard::Outcome::SerialPort) << "";
        QTest::newRow("port fails") << true << 1001 << 1 << 0 << int(idcard::Outcome::OpenFailed) << "打开身份证读卡器端口失败！";
        QTest::newRow("card fails") << true << 1001 << 0 << 2 << int(idcard::Outcome::ReadFailed) << "读取身份证信息错误！请放好身份证！";
        QTest::newRow("read") << true << 1001 << 0 << 0 << int(idcard::Outcome::Read) << "";
    }
    void readOutcomes() {
        QFETCH(bool, loaded);
        QFETCH(int, port);
        QFETCH(int, openResult);
        QFETCH(int, readResult);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        TestHome home;
        FakeIdCard card;
        card.loaded = loaded;
        card.port = port;
        card.openResult = openResult;
        card.readResult = readResult;
        card.record = cardRecord("甲", "女", "", "", "123", "");
        IdCardRecord r;
        QCOMPARE(int(idcard::read(card, &r)), outcome);
        QCOMPARE(idcard::message(idcard::Outcome(outcome)), message);
        const bool opened = card.calls.contains("Syn_OpenPort");
        // Only Read and the outcomes ordered at or after OpenFailed have opened the port, so the
        // check relies on that order of the enum.
        QCOMPARE(opened, outcome == int(idcard::Outcome::Read) || outcome >= int(idcard::Outcome::OpenFailed));
        QCOMPARE(card.calls.contains("Syn_ClosePort"), opened);
        // Closing must be the fake's last call, so nothing is read or set after the port is
        // released.
        if (opened) QCOMPARE(card.calls.last(), QString("Syn_ClosePort"));
        if (outcome == int(idcard::Outcome::Read)) QCOMPARE(r.idNumber, QString("123"));
    }

    // The reader entry's ending: the record filled from the card; the photo file the card names
    // is read and deleted only inside the photo folder.
    void cardFillsTheRecord() {
        Run run;
        const QString inside = idcard::photoFolder() + "/zp.bmp";
        const QString outside = run.home.file("excel/keep.bmp");
        writeFile(inside, jpegBytes());
        writeFile(outside, jpegBytes());
        fixture::ModalScript script;
        // Three photo paths: one inside the photo folder, one outside it, and one that starts in
        // the photo folder but climbs out with "..", which must be treated as outside.
        for (const QString& photo : {inside, outside, idcard::photoFolder() + "/../excel/keep.bmp"}) {
            auto* fake = run.devices.lastIdCard();
            fake->record = cardRecord("王小明", "男", "19900102", "北京", "110108199001020031", photo);
            // The step captures the loop variable by reference, which works because entries::open
            // in the same iteration runs it before photo changes.
            script.steps << [&](QDialog*) {
                TfrmAddreader* w = run.entry();
                // The read fills every field below from the card; pinyin comes out as initials,
                // 王小明 giving WXM.
                child<QToolButton>(*w, "SpeedButton4")->click();
                DataSet* ds = run.record();
                QCOMPARE(ds->text("读者姓名"), QString("王小明"));
                QCOMPARE(ds->text("拼音"), QString("WXM"));
                QCOMPARE(ds->text("身份证号"), QString("110108199001020031"));
                QCOMPARE(ds->text("读者性别"), QString("男"));
                QCOMPARE(ds->text("联系地址"), QString("北京"));
                QCOMPARE(ds->text("照片"), photo);
                // Only the photo inside the folder is loaded into Image and shown; the other two
                // leave the record's picture empty while keeping their path in 照片.
                QCOMPARE(ds->value("Image").isNull(), photo != inside);
                QCOMPARE(!child<QLabel>(*w, "Image1")->pixmap().isNull(), photo == inside);
            };
            entries::open("actAddReader");
        }
        // The photo inside the folder was read and then deleted, while keep.bmp, reached both
        // directly and through "..", was left as it was.
        QVERIFY(!QFile::exists(inside));
        QVERIFY(QFile::exists(outside));  // never touched
        QVERIFY(run.home.messages.shown.isEmpty());
    }

    // F9, then three readers, the numbers from 自动编号, continuing after each save; the
    // counter rises with each stored reader only.
    void addSeveralReaders() {
        Run run;
        // Width 8 with the two-letter prefix leaves six digits, so the counter 37 gives DZ000037,
        // then DZ000038 and DZ000039.
        db().exec("update [系统信息] set [读者编号宽度]=8,[读者前置字符]='DZ',[读者编号值]=37");
        // The answers go to the three continue questions in turn; the final false ends the adding
        // and closes the window.
        run.home.messages.answers = {true, true, false};
        fixture::ModalScript script;
        script.steps << [&](QDialog* d) {
            TfrmAddreader* w = run.entry();
            QCOMPARE(d->windowTitle(), QString("添加新读者"));
            // The end date box starts disabled, since a new reader defaults to 无限制 "是".
            QVERIFY(!child<QLineEdit>(*w, "DBDateTimeEditEh3")->isEnabled());
            const QStringList names{"甲", "乙", "丙"};
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(run.record()->state(), DataSet::State::Insert);
                QCOMPARE(run.record()->text("办证日期"), Day::today().toString());
                QCOMPARE(run.record()->text("读者状态"), QString("正常"));
                QCOMPARE(run.record()->text("无限制"), QString("是"));
                QCOMPARE(child<QLabel>(*w, "Image1")->pixmap().isNull(), true);
                if (i == 0) {
                    // The first save is refused until the type is there.
                    child<QToolButton>(*w, "SpeedButton5")->click();
                    type(child<QLineEdit>(*w, "DBEdit2"), names[i]);
                    child<QPushButton>(*w, "BitBtn1")->click();
                    // This refusal happens before any save, so it does not use one of the queued
                    // answers or raise the counter.
                    QCOMPARE(run.home.messages.last(), QString("请选择读者类型！"));
                } else {
                    child<QToolButton>(*w, "SpeedButton5")->click();
                    type(child<QLineEdit>(*w, "DBEdit2"), names[i]);
                }
                QCOMPARE(child<QLineEdit>(*w, "DBEdit1")->text(), QString("DZ%1").arg(37 + i, 6, 10, QLatin1Char('0')));
                type(child<QLineEdit>(*w, "DBEdit4"), "普通读者");
                type(child<QLineEdit>(*w, "DBEdit6"), "12.5");
                child<QPushButton>(*w, "BitBtn1")->click();
                QCOMPARE(run.home.messages.last(), QString("读者保存成功！是否继续添加新读者"));
            }
        };
        entries::open("actAddReader");
        QCOMPARE(count("select count(*) from [读者资料]"), 3);
        // The counter went from 37 to 40, one per stored reader; the refused first save added
        // nothing.
        QCOMPARE(count("select [读者编号值] from [系统信息]"), 40);
        // The third reader 丙 gets the pinyin initial B.
        QCOMPARE(fixture::text("select [拼音] from [读者资料] where [读者编号]='DZ000039'"), QString("B"));
        QVERIFY(!run.entry()->isVisible());
        QCOMPARE(run.record()->state(), DataSet::State::Browse);
    }

    // 无截止日期: "否" enables 截止日期 and sets it to today + 有效期 × 365 days; "是" disables
    // it and keeps the date. Cancelling drops the whole row.
    void validityChoice() {
        Run run;
        // A validity of two years gives today plus 2 × 365 = 730 days, as computed at the line
        // with addDays(730).
        app::settings().valuesForTest().ValidPeriod = 2;
        fixture::ModalScript script;
        script.steps << [&](QDialog*) {
            TfrmAddreader* w = run.entry();
            choose(child<QComboBox>(*w, "DBComboBox1"), "否");
            QVERIFY(child<QLineEdit>(*w, "DBDateTimeEditEh3")->isEnabled());
            const QString until = Day::today().addDays(730).toString();
            QCOMPARE(run.record()->text("截止日期"), until);
            choose(child<QComboBox>(*w, "DBComboBox1"), "是");
            QVERIFY(!child<QLineEdit>(*w, "DBDateTimeEditEh3")->isEnabled());
            // Going back to "是" disables the box but leaves the date computed by "否" in the
            // record.
            QCOMPARE(run.record()->text("截止日期"), until);
            // BitBtn2 cancels, so the inserted row is dropped and the table stays empty.
            child<QPushButton>(*w, "BitBtn2")->click();
        };
        entries::open("actAddReader");
        QCOMPARE(count("select count(*) from [读者资料]"), 0);
        QCOMPARE(run.record()->state(), DataSet::State::Browse);
    }

    // From the list: 修改资料 changes the current reader, and a new number that another reader
    // has is refused with the window still open.
    void editFromTheList() {
        Run run;
        fixture::addReader("R1", "甲");
        fixture::addReader("R2", "乙");
        Tfrmreader* list = windows::existing<Tfrmreader>();
        fixture::ModalScript script;
        script.steps << [&](QDialog*) {};  // the list itself
        windows::open<Tfrmreader>();
        // The list is shown after its scripted step so the test can press its toolbar buttons
        // directly.
        list->show();
        QCOMPARE(list->dataSet()->recordCount(), 2);
        script.steps << [&](QDialog* d) {
            TfrmAddreader* w = run.entry();
            QCOMPARE(d->windowTitle(), QString("修改读者资料"));
            QCOMPARE(child<QLineEdit>(*w, "DBEdit1")->text(), QString("R1"));
            // R2 is held by the other reader, so the save must be refused and the window kept
            // open; R3 is free.
            type(child<QLineEdit>(*w, "DBEdit1"), "R2");
            child<QPushButton>(*w, "BitBtn1")->click();
            QCOMPARE(run.home.messages.last(), QString("读者编号已经存在！请重新输入！"));
            type(child<QLineEdit>(*w, "DBEdit1"), "R3");
            type(child<QLineEdit>(*w, "DBEdit10"), "13800000000");
            child<QPushButton>(*w, "BitBtn1")->click();
            QCOMPARE(run.home.messages.last(), QString("读者资料修改成功！"));
            QVERIFY(!w->isVisible());
        };
        // SpeedButton15 opens the entry window in edit mode on the current reader, R1, which the
        // step then renumbers to R3.
        child<QToolButton>(*list, "SpeedButton15")->click();
        QCOMPARE(fixture::text("select [联系电话] from [读者资料] where [读者编号]='R3'"), QString("13800000000"));
        QCOMPARE(list->dataSet()->text("读者编号"), QString("R3"));
    }

    // Every drop-down opens its list with the dictionary filled (the focus colour changes on
    // the same press), and the dictionary-filled 单位部门 shows the stored value: saving an
    // untouched reader keeps it, a new reader gets none.
    void dropDownsWithFilledDictionary() {
        Run run;
        db().exec("insert into [单位部门] ([单位部门]) values ('一班'),('二班')");
        // R1's 三班 is not among the two dictionary rows, so the box shows a value that is not one
        // of its items.
        fixture::addReader("R1", "甲", {{"单位部门", "三班"}});
        Tfrmreader* list = windows::existing<Tfrmreader>();
        auto clickEveryList = [](TfrmAddreader* w) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            for (QComboBox* c : w->findChildren<QComboBox*>()) {
                // The click lands 6 pixels in from the right edge, on the arrow, to open the list
                // as a user would.
                QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->width() - 6, c->height() / 2));
                // QTRY waits for the popup to appear, and the failure message names the box that
                // did not open.
                QTRY_VERIFY2(c->view()->isVisible(), qPrintable(c->objectName()));
                // Each popup is closed before the next box is clicked, so only one list is open at
                // a time.
                c->hidePopup();
            }
        };
        fixture::ModalScript script;
        script.steps << [&](QDialog*) {};  // the list itself
        windows::open<Tfrmreader>();
        list->show();
        script.steps << [&](QDialog*) {
            TfrmAddreader* w = run.entry();
            QCOMPARE(child<QComboBox>(*w, "DBComboBox3")->currentText(), QString("三班"));
            QCOMPARE(child<QComboBox>(*w, "DBComboBox3")->count(), 2);
            clickEveryList(w);
            type(child<QLineEdit>(*w, "DBEdit10"), "13800000000");
            child<QPushButton>(*w, "BitBtn1")->click();
            QCOMPARE(run.home.messages.last(), QString("读者资料修改成功！"));
        };
        child<QToolButton>(*list, "SpeedButton15")->click();
        QCOMPARE(fixture::text("select [单位部门] from [读者资料] where [读者编号]='R1'"), QString("三班"));

        // Declining the continue question closes the window after the new reader is saved.
        run.home.messages.answers = {false};
        script.steps << [&](QDialog*) {
            TfrmAddreader* w = run.entry();
            QCOMPARE(child<QComboBox>(*w, "DBComboBox3")->currentText(), QString());
            clickEveryList(w);
            child<QToolButton>(*w, "SpeedButton5")->click();
            type(child<QLineEdit>(*w, "DBEdit2"), "乙");
            type(child<QLineEdit>(*w, "DBEdit4"), "普通读者");
            child<QPushButton>(*w, "BitBtn1")->click();
            QCOMPARE(run.home.messages.iconsAndTexts().last(), QString("warning: 读者保存成功！是否继续添加新读者"));
        };
        entries::open("actAddReader");
        // ifnull makes a NULL and an empty department compare the same, so either passes as
        // "none".
        QCOMPARE(fixture::text("select ifnull([单位部门],'') from [读者资料] where [读者姓名]='乙'"), QString());
    }

    // The type picker: the type list with 选中读者类型 shown, its choice (the button, or Return
    // in the list) into 读者类型.
    void typePicker_data() {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("选中读者类型") << false;
        QTest::newRow("Return in the list") << true;
    }
    void typePicker() {
        QFETCH(bool, byReturn);
        Run run;
        db().exec("insert into [读者类型] ([类型名称]) values ('教师')");
        fixture::ModalScript script;
        script.steps << [&](QDialog*) {
            TfrmAddreader* w = run.entry();
            // The click opens the type window modally; the second step chooses there, and once it
            // returns the record already holds 教师.
            child<QToolButton>(*w, "SpeedButton1")->click();
            QCOMPARE(run.record()->text("读者类型"), QString("教师"));
            child<QPushButton>(*w, "BitBtn2")->click();
        };
        script.steps << [&](QDialog* d) {
            auto* types = static_cast<Tfrmreadertype*>(d);
            // In picking mode Button1 is shown, unlike the maintenance window opened from 读者类型设置.
            QVERIFY(!child<QPushButton>(*types, "Button1")->isHidden());
            // locate makes 教师 the current row, so both the button and Return pass that type back.
            types->dataSet()->locate("类型名称", "教师");
            if (byReturn) QTest::keyClick(child<ListGrid>(*types, "DBGridEh1"), Qt::Key_Return);
            else child<QPushButton>(*types, "Button1")->click();
        };
        entries::open("actAddReader");
        // The titles list the two dialogs in the order they opened, the type window inside the
        // entry window.
        QCOMPARE(script.opened, (QStringList{"添加新读者", "读者类型设置"}));
    }

    // 写卡 (hidden as laid out): the number on the card, never more than the card holds.
    void cardWrite() {
        Run run;
        fixture::ModalScript script;
        script.steps << [&](QDialog*) {
            TfrmAddreader* w = run.entry();
            FakeCardReader* rw = run.devices.lastCardReader();
            child<QToolButton>(*w, "SpeedButton3")->click();
            QCOMPARE(run.home.messages.last(), QString("请先输入读者编号，在写卡！"));
            type(child<QLineEdit>(*w, "DBEdit1"), QString(126, QChar(0x8BFB)));  // 252 GBK bytes
            child<QToolButton>(*w, "SpeedButton3")->click();
            QVERIFY(run.home.messages.last().startsWith("读者编号太长"));
            // Neither refusal reached the card writer.
            QVERIFY(rw->written.isEmpty());
            type(child<QLineEdit>(*w, "DBEdit1"), "DZ000001");
            child<QToolButton>(*w, "SpeedButton3")->click();
            QCOMPARE(rw->written, QByteArray("DZ000001"));
            QCOMPARE(run.home.messages.last(), QString("写卡成功！请继续输入其它信息！"));
            // A nonzero write result from the fake is shown as an error message, not as success.
            rw->writeResult = 3;
            child<QToolButton>(*w, "SpeedButton3")->click();
            QCOMPARE(run.home.messages.shown.last().kind, msg::Kind::Error);
            QCOMPARE(run.home.messages.last(), QString("初始化失败！请重新写入！"));
            child<QPushButton>(*w, "BitBtn2")->click();
        };
        // The card library is marked loaded and the port opened before the entry window exists, so
        // its writes reach this fake.
        run.devices.cardReader.loaded = true;
        devices::HCE300_Open(1);
        entries::open("actAddReader");
    }

    // 选择照片 and 取消照片: a picture is stored as it is, anything else refused.
    void photoCommands() {
        Run run;
        const QString good = run.home.file("bookpic/p.jpg"), bad = run.home.file("bookpic/p.txt");
        writeFile(good, jpegBytes());
        writeFile(bad, "not a picture");
        fixture::ModalScript script;
        script.steps << [&](QDialog*) {
            TfrmAddreader* w = run.entry();
            // photoChooser replaces the file dialog, so the test decides which file is picked.
            w->photoChooser = [&] { return bad; };
            child<QToolButton>(*w, "SpeedButton2")->click();
            QCOMPARE(run.home.messages.last(), QString("照片格式不对！"));
            QVERIFY(run.record()->value("Image").isNull());
            w->photoChooser = [&] { return good; };
            child<QToolButton>(*w, "SpeedButton2")->click();
            // The stored Image is byte for byte the chosen file, not a converted picture.
            QCOMPARE(run.record()->value("Image").toByteArray(), jpegBytes());
            QVERIFY(!child<QLabel>(*w, "Image1")->pixmap().isNull());
            // SpeedButton7 clears the picture again.
            child<QToolButton>(*w, "SpeedButton7")->click();
            QVERIFY(run.record()->value("Image").isNull());
            w->photoChooser = [&] { return good; };
            child<QToolButton>(*w, "SpeedButton2")->click();
            type(child<QLineEdit>(*w, "DBEdit1"), "P1");
            type(child<QLineEdit>(*w, "DBEdit2"), "甲");
            type(child<QLineEdit>(*w, "DBEdit4"), "普通读者");
            run.home.messages.answers = {false};
            child<QPushButton>(*w, "BitBtn1")->click();
        };
        entries::open("actAddReader");
        // The photo chosen last is what was saved with reader P1.
        QCOMPARE(db().scalar("select [Image] from [读者资料] where [读者编号]='P1'").toByteArray(), jpegBytes());
    }

    // The camera: the reader's snapshot into bookpic/ and the record; the other kinds show
    // their own button and hand the picture to their window; numbers that are no file name are
    // refused; no camera says so.
    void cameraDestinations() {
        Run run;
        FakeCameraInstalled camera;
        fixture::ModalScript script;
        TfrmZhaoxiang* cam = windows::existing<TfrmZhaoxiang>();
        script.steps << [&](QDialog*) {
            TfrmAddreader* w = run.entry();
            // Without a reader number the camera is refused and its window stays hidden.
            child<QToolButton>(*w, "SpeedButton19")->click();
            QCOMPARE(run.home.messages.last(), QString("请先输入读者编号！"));
            QVERIFY(!cam->isVisible());
            type(child<QLineEdit>(*w, "DBEdit1"), "R9");
            child<QToolButton>(*w, "SpeedButton19")->click();
            QVERIFY(cam->isVisible());
            QCOMPARE(cam->pos(), QPoint(0, 0));
            // Opened for a reader, only the reader save button shows; the plain, book and
            // periodical buttons stay hidden.
            QVERIFY(child<QToolButton>(*cam, "SpeedButton3")->isVisibleTo(cam));
            for (const char* b : {"SpeedButton7", "SpeedButton8", "SpeedButton9"}) QVERIFY(!child<QToolButton>(*cam, b)->isVisibleTo(cam));
            child<QToolButton>(*cam, "SpeedButton3")->click();  // no live picture yet: nothing
            QVERIFY(!QFile::exists(TfrmZhaoxiang::jpegFile("R9")));
            // SpeedButton1 starts the camera; with no camera present it gives the message checked
            // at the end.
            child<QToolButton>(*cam, "SpeedButton1")->click();
            // The number is changed after the camera opened, and the save uses the number at the
            // time of the click, R10.
            type(child<QLineEdit>(*w, "DBEdit1"), "R10");  // the number at the click counts
            child<QToolButton>(*cam, "SpeedButton3")->click();
            QCOMPARE(cam->RecordNumber, QString("R10"));
            QVERIFY(QFile::exists(TfrmZhaoxiang::bitmapFile("R10")));
            // The saved JPEG has the fake camera's 64 × 48 frame.
            QCOMPARE(QImage(TfrmZhaoxiang::jpegFile("R10")).size(), QSize(64, 48));
            QVERIFY(!run.record()->value("Image").toByteArray().isEmpty());
            // A number with a path part cannot serve as a file name, so nothing may be written
            // outside the picture folder.
            type(child<QLineEdit>(*w, "DBEdit1"), "../R11");
            child<QToolButton>(*cam, "SpeedButton3")->click();
            QVERIFY(run.home.messages.last().contains("不能用作图片文件名"));
            QVERIFY(!QFile::exists(run.home.file("R11.jpg")));
            // After SpeedButton2 stops the camera, a save has no frame and writes nothing for R12.
            child<QToolButton>(*cam, "SpeedButton2")->click();  // stopped: a save does nothing
            type(child<QLineEdit>(*w, "DBEdit1"), "R12");
            child<QToolButton>(*cam, "SpeedButton3")->click();
            QVERIFY(!QFile::exists(TfrmZhaoxiang::jpegFile("R12")));
            child<QPushButton>(*w, "BitBtn2")->click();
            QVERIFY(!cam->isVisible());  // closes with the entry window
        };
        entries::open("actAddReader");

        // A book target shows only SpeedButton8, and its saved file is named from the target's
        // number.
        OtherTarget book(PictureTarget::Kind::Book);
        camera::openFor(&book);
        QVERIFY(child<QToolButton>(*cam, "SpeedButton8")->isVisibleTo(cam) && !child<QToolButton>(*cam, "SpeedButton3")->isVisibleTo(cam));
        child<QToolButton>(*cam, "SpeedButton1")->click();
        child<QToolButton>(*cam, "SpeedButton8")->click();
        QCOMPARE(book.taken, TfrmZhaoxiang::jpegFile("B1"));
        OtherTarget serial(PictureTarget::Kind::Periodical);
        // An empty periodical number is refused, and the focus is moved to the target's number
        // box.
        serial.number.clear();
        camera::openFor(&serial);
        QVERIFY(child<QToolButton>(*cam, "SpeedButton9")->isVisibleTo(cam));
        child<QToolButton>(*cam, "SpeedButton9")->click();
        QCOMPARE(run.home.messages.last(), QString("请先输入期刊编号！"));
        QVERIFY(serial.focused && serial.taken.isEmpty());

        QString opened;
        // fileOpener replaces opening the file in another program, so the plain save can be
        // checked.
        cam->fileOpener = [&](const QString& f) { opened = f; };
        entries::open("actCamera");
        QVERIFY(child<QToolButton>(*cam, "SpeedButton7")->isVisibleTo(cam) && !child<QToolButton>(*cam, "SpeedButton8")->isVisibleTo(cam));
        child<QToolButton>(*cam, "SpeedButton7")->click();
        QCOMPARE(opened, TfrmZhaoxiang::plainFile());
        QVERIFY(QFile::exists(opened));

        // A failure while it runs is told, and the camera stops.
        QVERIFY(FakeCamera::last && FakeCamera::last->isActive());
        const QString failure = ioerrors::cameraText("摄像头出错", "Device '/dev/video0' is busy");
        FakeCamera::last->fail(failure);
        QTRY_COMPARE(run.home.messages.last(), failure);
        QVERIFY(!FakeCamera::last->isActive());

        // With no camera present, starting it reports that none was found.
        FakeCamera::present = false;
        child<QToolButton>(*cam, "SpeedButton1")->click();
        QVERIFY(run.home.messages.last().startsWith("没有找到摄像头！"));
    }
};

QTEST_MAIN(TestReaderEntry)
#include "test_readerentry.moc"
