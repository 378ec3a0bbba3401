/*
 * Qt Test cases for the book entry window TfrmAddBook, each test building its own TestHome and
 * database. They cover the Enter-key chain and the rules of each field, the offer to copy a stored
 * book with the same ISBN or title, the checks on save and the preset of the next row, the copy
 * and volume modes, edit mode, the drop-down lists, pictures and the camera, the look-up buttons
 * and the publisher picker. init makes every modal dialog reject at once so nothing blocks.
 * Questions are answered from home.messages.answers, and the messages shown are recorded in
 * home.messages so the tests can check them.
 */
#include <QAbstractItemView>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "catalogue/BookLookups.h"
#include "catalogue/PictureCamera.h"
#include "catalogue/rules/BookSave.h"
#include "catalogue/windows/SelBookDlg.h"
#include "catalogue/windows/addbookDlg.h"
#include "catalogue/windows/chubansheDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

// The connection that every helper below queries directly, without going through the window.
const Connection& db() { return dm->ADOConnection1; }
// The current value of the book-number counter in 系统信息; tests compare it to tell whether a number
// was drawn.
int counter() { return db().scalar("select [编号值] from [系统信息]").toInt(); }
int books() { return db().scalar("select count(*) from [书籍资料]").toInt(); }

// A small red 8×12 image encoded in the given format. Tests compare a stored picture with the
// bytes from a second call.
QByteArray pictureBytes(const char* format) {
    QImage img(8, 12, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return b;
}

// The ID of the stored book with that number, in the form startEdit takes.
qint64 bookId(const QString& number) { return db().scalar("select [ID] from [书籍资料] where [书籍编号]=?", {number}).toLongLong(); }

// The entry window on a new book of its own, as its openers open it; in edit mode the test
// opens the book to edit (w.startEdit).
struct Entry {
    // w is declared before ds, so the window exists when ds binds to its data set. Only the add
    // caption starts a new record here; with any other caption the test must call startEdit
    // itself. home is taken but not used.
    explicit Entry(TestHome& home, const QString& caption = TfrmAddBook::addCaption()) : ds(*w.dataSet()) {
        (void)home;
        if (caption == TfrmAddBook::addCaption()) w.startNew();
    }
    // Waits until the window is active, so key clicks reach its focus widget; the result of the
    // wait is ignored.
    void show() {
        w.show();
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(w, name); }
    // Replaces the field's whole text: it selects everything, then presses Delete for an empty
    // text or sends one key event that carries the text.
    void type(const char* name, const QString& text) {
        QLineEdit* e = edit(name);
        e->selectAll();
        if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
        // As typed, Chinese included (keyClicks takes Latin-1 only).
        else QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, text, Qt::NoModifier);
    }
    // Focuses the named widget and presses Return on it, which is how the window's Enter chain
    // moves on.
    void enter(const char* name) {
        QWidget* field = child(w, name);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Returns an empty name when nothing has focus, so a comparison fails instead of dereferencing
    // null.
    QString focus() const { return w.focusWidget() ? w.focusWidget()->objectName() : QString(); }
    void save() { child<QPushButton>(w, "BitBtn1")->click(); }

    TfrmAddBook w;
    DataSet& ds;  // the window's record
};

// A stored book with every column the copies pass on.
void storeBook(const QString& number, const QString& isbn, const QString& title, const QString& author) {
    // The row uses values that differ from a new row's presets: price 2580, 藏书总量 5, 馆内剩余 4, 在馆状态
    // 借出, and a JPEG in bookimage. This lets a copy test tell copied columns from columns left
    // alone.
    db().exec("insert into [书籍资料] ([书籍编号],[标准ISBN],[书籍名称],[拼音],[作者信息],[书籍价格],[中图分类],[分类名称],"
              "[出版社名],[出版地点],[出版日期],[书籍页码],[存放位置],[密级],[当前本数],[书籍开本],[所属语种],[配送物品],"
              "[书籍版次],[所属丛书],[印刷版面],[备注信息],[内容简介],[图片],[bookimage],[索书号],[种次号],[藏书总量],"
              "[馆内剩余],[馆藏地],[在馆状态],[入库时间]) values (?,?,?,'QQ',?,2580,'I247.5','小说','十月文艺','北京','1986',"
              "'560','三楼','第二批','上册','32开','中文','光盘','1','茅盾文学奖','横排','好书','平凡人的故事','a.jpg',?,"
              "'I247.5/4','4',5,4,'分馆','借出','2020-01-01')",
              {number, isbn, title, author, pictureBytes("JPG")});
}

}  // namespace

class TestAddBook : public QObject {
    Q_OBJECT

private slots:
    // Auto=0 turns off automatic numbering; plainSaveAndNextRow turns it on for one step. Every
    // modal dialog is rejected at once unless a test installs another runner.
    void init() {
        app::settings().valuesForTest().Auto = 0;
        windows::setModalRunner([](QDialog* d) { d->reject(); });
    }
    // Undoes everything a test may have set: the modal runner, the open windows, the registered
    // look-up handlers and the camera.
    void cleanup() {
        windows::setModalRunner({});
        windows::destroyAll();
        registry::set<booklookup::Handlers>(nullptr);
        camera::setCamera({}, {});
    }

    // Enter moves along the chain; the number, ISBN, class and 种次号 fields run their rules.
    void enterChainAndFieldRules() {
        TestHome home;
        home.createDm();
        db().exec("insert into [出版社] ([ISBN],[出版社名称],[出版地]) values ('7-04','高等教育出版社','北京'),"
                  "('7-5006','中国青年出版社','北京')");
        db().exec("insert into [图书类型] ([分类号],[分类名称],[父号]) values ('I247.5','新体长篇小说',0)");
        db().exec("insert into [ztfl] ([ztcode],[ztname]) values ('TP312','程序语言')");
        // Number width 6, prefix TS and counter 41, so an empty number field is expected to become
        // TS0041: six characters, prefix included.
        db().exec("update [系统信息] set [编号宽度]=6,[前置字符]='TS',[编号值]=41");
        Entry e(home);
        e.show();
        QCOMPARE(e.focus(), QString("Edit2"));
        e.enter("Edit2");  // blank: to the number
        QCOMPARE(e.focus(), QString("DBEdit1"));
        e.enter("DBEdit1");  // empty: the counter's number, not drawn
        QCOMPARE(e.ds.text("书籍编号"), QString("TS0041"));
        // The counter is still 41: entering shows the number without drawing it, and only a save
        // steps the counter.
        QCOMPARE(counter(), 41);
        QCOMPARE(e.focus(), QString("DBEdit3"));

        // A scanned ISBN in the number field: publisher, place and ISBN filled, the number kept.
        e.type("DBEdit1", "9787040123456");
        e.enter("DBEdit1");
        // The 13-digit ISBN is expected to match the publisher stored under 7-04.
        QCOMPARE(e.ds.text("出版社名"), QString("高等教育出版社"));
        QCOMPARE(e.ds.text("出版地点"), QString("北京"));
        QCOMPARE(e.ds.text("标准ISBN"), QString("9787040123456"));
        QCOMPARE(e.ds.text("书籍编号"), QString("9787040123456"));
        // A hyphenated ISBN-10 finds its publisher by its digits.
        e.type("DBEdit3", "7-5006-1234-5");
        e.enter("DBEdit3");
        QCOMPARE(e.ds.text("出版社名"), QString("中国青年出版社"));
        QCOMPARE(e.ds.text("标准ISBN"), QString("7-5006-1234-5"));
        QCOMPARE(e.focus(), QString("DBEdit2"));
        e.type("DBEdit2", "平凡的世界");
        // The pinyin initials are expected to follow the title as soon as it is typed, before
        // Enter is pressed.
        QCOMPARE(e.ds.text("拼音"), QString("PFDSJ"));
        e.enter("DBEdit2");

        // The plain chain, and the combo boxes move on Enter as when an item is chosen.
        const char* chain[] = {"DBEdit19", "DBEdit8",     "DBEdit4",  "DBEdit9",  "DBEdit5",     "DBEdit11",
                               "DBEdit10", "DBComboBox4", "DBComboBox2", "DBEdit15", "DBEdit16", "DBComboBox3",
                               "DBEdit17", "DBEdit12",    "DBEdit13", "DBComboBox1", "DBEdit6"};
        // The loop presses Enter on each field but the last and expects the next field to get the
        // focus, which leaves the focus on DBEdit6.
        for (int i = 0; i + 1 < int(std::size(chain)); ++i) {
            QCOMPARE(e.focus(), QString(chain[i]));
            e.enter(chain[i]);
        }
        QCOMPARE(e.focus(), QString("DBEdit6"));
        // Only the focused field carries the focus colour; DBEdit8 has lost it again.
        QCOMPARE(child(e.w, "DBEdit8")->styleSheet(), QString());
        QVERIFY(child(e.w, "DBEdit6")->styleSheet().contains("0, 255, 255"));

        // The class: 图书类型, then ztfl, else the typed text; each gets 种次号 and 索书号.
        struct Class { const char* typed; const char* code; const char* name; };
        // ZZ9 is in neither table, so its code is the typed text, and its name is expected to keep
        // the 程序语言 left by the case before. Each case is expected to give 种次号 1 and therefore 索书号
        // code/1.
        const Class classes[] = {{"I247.5", "I247.5", "新体长篇小说"}, {"TP312", "TP312", "程序语言"}, {"ZZ9", "ZZ9", "程序语言"}};
        for (const Class& c : classes) {
            e.type("DBEdit6", c.typed);
            e.enter("DBEdit6");
            QCOMPARE(e.ds.text("中图分类"), QString(c.code));
            QCOMPARE(e.ds.text("分类名称"), QString(c.name));
            QCOMPARE(e.ds.text("种次号"), QString("1"));
            QCOMPARE(e.ds.text("索书号"), QString(c.code) + "/1");
            QCOMPARE(e.focus(), QString("DBEdit7"));
        }
        e.enter("DBEdit7");
        e.type("DBEdit23", "9");
        e.enter("DBEdit23");  // 索书号 follows; the focus stays
        QCOMPARE(e.ds.text("索书号"), QString("ZZ9/9"));
        QCOMPARE(e.focus(), QString("DBEdit23"));

        // The arrows where they leave the Enter chain.
        const QList<QStringList> arrows = {{"DBEdit13", "down", "DBEdit6"}, {"DBEdit6", "up", "DBEdit13"},
                                           {"DBEdit22", "down", "DBComboBox5"}, {"DBComboBox5", "down", "DBComboBox1"},
                                           {"DBEdit1", "up", "DBEdit1"}};
        // Each triple is the start widget, the arrow key and the widget expected to have focus
        // afterwards; Up on DBEdit1 must leave the focus where it is.
        for (const QStringList& a : arrows) {
            QWidget* from = child(e.w, a[0]);
            from->setFocus();
            QTest::keyClick(from, a[1] == "down" ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(e.focus(), a[2]);
        }
        // No message may have been shown anywhere along the chain.
        QVERIFY(home.messages.shown.isEmpty());
    }

    // The duplicate offer copies its list of columns and nothing else; in edit mode it is
    // never made; a cancelled choice copies nothing and keeps the focus.
    void duplicateCopy() {
        // S1 and S2 share the title but not the ISBN. The ISBN case therefore finds one book, and
        // the title case finds two, which brings up the picker.
        TestHome home;
        home.createDm();
        storeBook("S1", "9787530212345", "平凡的世界", "路遥");
        storeBook("S2", "9787530299999", "平凡的世界", "路遥二");
        // When byIsbn is true, the typed ISBN matches S1 only. When it is false, a different ISBN
        // is set directly and the title matches both books, so the runner picks the grid's second
        // row, S2.
        for (const bool byIsbn : {true, false}) {
            Entry e(home);
            e.show();
            e.type("DBEdit1", "N1");
            e.ds.setValue("馆藏地", "总馆");
            if (byIsbn) {
                e.type("DBEdit3", "9787530212345");
            } else {
                e.ds.setValue("标准ISBN", "111");
                e.type("DBEdit2", "平凡的世界");
                windows::setModalRunner([](QDialog* d) {  // the picker: choose the second book
                    if (auto* p = qobject_cast<TfrmSelBook*>(d)) {
                        child<QTableView>(*p, "DBGridEh1")->selectRow(1);
                        child<QToolButton>(*p, "SpeedButton1")->click();
                    }
                });
            }
            // A snapshot of every field before the copy. Afterwards each field must equal the
            // source book's value when booksave::columns lists it, and this snapshot otherwise.
            QMap<QString, QVariant> before;
            for (const QString& f : e.ds.fieldNames()) before[f] = e.ds.value(f);
            e.enter(byIsbn ? "DBEdit3" : "DBEdit2");
            QCOMPARE(home.messages.last(), byIsbn ? QString("检测到系统中已经存在相同的ISBN,是否调出相应信息？")
                                                  : QString("检测到系统中已经存在相同名称的书籍,是否调出相应信息？"));
            QCOMPARE(e.focus(), QString(byIsbn ? "DBEdit2" : "DBEdit19"));
            DataSet source(&db());
            source.openTable("书籍资料", "[书籍编号]=?", {byIsbn ? "S1" : "S2"});
            const QStringList copied = booksave::columns(byIsbn ? booksave::Copy::SameIsbn : booksave::Copy::SameTitle);
            for (const QString& f : e.ds.fieldNames()) {
                if (f == "拼音") continue;  // follows the title
                const QVariant want = copied.contains(f) ? source.value(f) : before[f];
                // Values are compared both as text and as bytes, so pictures and other binary
                // columns are checked too.
                QVERIFY2(asText(e.ds.value(f)) == asText(want) && e.ds.value(f).toByteArray() == want.toByteArray(),
                         qPrintable(f + ": " + asText(e.ds.value(f))));
            }
            QCOMPARE(e.ds.text("拼音"), QString("PFDSJ"));
            // Never copied, whatever the list says.
            QCOMPARE(e.ds.text("书籍编号"), QString("N1"));
            QCOMPARE(e.ds.text("馆藏地"), QString("总馆"));
            // The source has 5, 4 and 借出; the copy keeps the new row's 1, 1 and 在馆.
            QCOMPARE(e.ds.text("藏书总量"), QString("1"));
            QCOMPARE(e.ds.text("馆内剩余"), QString("1"));
            QCOMPARE(e.ds.text("在馆状态"), QString("在馆"));
            QCOMPARE(e.ds.text("入库时间"), QDate::currentDate().toString("yyyy-MM-dd"));
            QVERIFY(!child<QLabel>(e.w, "Image1")->pixmap().isNull());
            home.messages.clear();
        }

        // Two books of the title, the picker left by its cancel: nothing copied, focus stays.
        windows::setModalRunner([](QDialog* d) { d->reject(); });
        Entry e(home);
        e.show();
        e.type("DBEdit2", "平凡的世界");
        e.enter("DBEdit2");
        QCOMPARE(e.ds.text("作者信息"), QString());
        QCOMPARE(e.focus(), QString("DBEdit2"));
        // Answered No: nothing copied, the focus moves on.
        home.messages.answers = {false};
        // The single queued answer, false, refuses the copy question, and the focus then moves on
        // as after a plain Enter.
        e.enter("DBEdit2");
        QCOMPARE(e.ds.text("作者信息"), QString());
        QCOMPARE(e.focus(), QString("DBEdit19"));
        // Unticked check: no question.
        home.messages.clear();
        child<QCheckBox>(e.w, "CheckBox3")->setChecked(false);
        e.type("DBEdit3", "9787530212345");
        e.enter("DBEdit3");
        QVERIFY(home.messages.shown.isEmpty());

        // Edit mode never offers a copy.
        Entry edit(home, TfrmAddBook::editCaption());
        // startEdit must succeed for S2. Its 作者信息 路遥二 must survive both S1's ISBN and the shared
        // title, because no copy is offered.
        QVERIFY(edit.w.startEdit(bookId("S2")));
        edit.show();
        QVERIFY(!child(edit.w, "Panel3")->isVisible());
        edit.type("DBEdit3", "9787530212345");
        edit.enter("DBEdit3");
        edit.type("DBEdit2", "平凡的世界");
        edit.enter("DBEdit2");
        QVERIFY(home.messages.shown.isEmpty());
        QCOMPARE(edit.ds.text("作者信息"), QString("路遥二"));
    }

    // Save: the checks in order with their messages and focus; a plain add stores the row and
    // its counter step and prepares the next row with the last list texts, without a message.
    void plainSaveAndNextRow() {
        TestHome home;
        home.createDm();
        db().exec("update [系统信息] set [编号宽度]=6,[前置字符]='TS',[编号值]=7");
        storeBook("S1", "1", "旧书", "某");
        Entry e(home);
        e.show();
        struct Step { const char* field; QString text; QString message; const char* focus; };
        // Each step types a text. When the step has a message, the test saves and expects exactly
        // that message and focus; otherwise it only types. The order shows the sequence of checks:
        // number, title, a price over the limit (100000.5), then the duplicate number. s1 is
        // expected to clash with the stored S1, so the check ignores case.
        const Step steps[] = {
            {"DBEdit2", "", "请输入书籍编号！", "DBEdit1"},
            {"DBEdit1", "s1", "请输入书籍名称！", "DBEdit2"},
            {"DBEdit2", "O'Reilly -- 指南", "", ""},
            {"DBEdit5", "100000.5", "价格输入太大！", "DBEdit5"},
            {"DBEdit5", "12元", "书籍编号已经存在！请重新输入！", "DBEdit1"},
        };
        for (const Step& s : steps) {
            e.type(s.field, s.text);
            if (s.message.isEmpty()) continue;
            home.messages.clear();
            e.save();
            QCOMPARE(home.messages.texts(), QStringList{s.message});
            QCOMPARE(e.focus(), QString(s.focus));
        }
        // The last refusal is shown as an error with the caption 警告. Nothing has been stored and
        // the counter has not moved.
        QCOMPARE(home.messages.shown.last().caption, QString("警告"));
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Error);
        QCOMPARE(books(), 1);
        QCOMPARE(counter(), 7);

        // Three hundred copies of one character, expected back unchanged from the database as the
        // author.
        const QString longText(300, QChar(0x4E66));
        e.type("DBEdit1", "B1");
        e.type("DBEdit4", longText);
        e.ds.setValue("存放位置", "二楼");
        e.ds.setValue("密级", "第三批");
        home.messages.clear();
        e.save();
        QVERIFY(home.messages.shown.isEmpty());
        QVERIFY(e.w.Saved);
        // A plain add steps the counter from 7 to 8 even though the number B1 was typed by hand.
        QCOMPARE(counter(), 8);
        const auto row = db().rows("select [书籍名称],[作者信息],[书籍价格],[拼音] from [书籍资料] where [书籍编号]='B1'");
        QCOMPARE(row.size(), 1);
        // The title with a quote and a double dash comes back intact, and the price text 12元 is
        // stored as 0.
        QCOMPARE(row[0][0].toString(), QString("O'Reilly -- 指南"));
        QCOMPARE(row[0][1].toString(), longText);
        QCOMPARE(row[0][2].toInt(), 0);  // "12元"
        // The next row: presets with the last texts, focus in the ISBN box.
        QCOMPARE(e.ds.state(), DataSet::State::Insert);
        QCOMPARE(e.ds.text("书籍编号"), QString());
        QCOMPARE(e.ds.text("存放位置"), QString("二楼"));
        QCOMPARE(e.ds.text("密级"), QString("第三批"));
        QCOMPARE(e.ds.text("在馆状态"), QString("在馆"));
        QCOMPARE(e.ds.text("藏书总量"), QString("1"));
        QCOMPARE(e.focus(), QString("Edit2"));
        // LastLocation holds the last 存放位置 saved, and the next row is preset with it.
        QCOMPARE(e.w.LastLocation, QString("二楼"));

        // With automatic numbering the next row is numbered.
        app::settings().valuesForTest().Auto = 1;
        e.type("DBEdit1", "B2");
        e.type("DBEdit2", "第二本");
        e.save();
        // The counter stood at 8, so the next row gets TS0009 and the counter becomes 9.
        QCOMPARE(e.ds.text("书籍编号"), QString("TS0009"));
        QCOMPARE(counter(), 9);

        // Closing cancels the pending row.
        child<QPushButton>(e.w, "BitBtn2")->click();
        QVERIFY(!e.w.isVisible());
        QVERIFY(!e.ds.isEditing());
        // Three books in all: S1, B1 and B2. The row pending after B2 is not stored.
        QCOMPARE(books(), 3);
    }

    // The multi-record modes through the window: questions, counts, closing questions.
    void multiRecordModes() {
        TestHome home;
        home.createDm();
        Entry e(home);
        e.show();
        auto fill = [&e](const QString& number) {
            e.type("DBEdit1", number);
            e.type("DBEdit2", "三体");
            e.type("DBEdit23", "7");
        };
        auto* copies = child<QCheckBox>(e.w, "CheckBox4");
        auto* volumes = child<QCheckBox>(e.w, "CheckBox7");
        auto* keep = child<QRadioButton>(e.w, "RadioButton2");
        // One box at a time; ticking selects 不变, clearing 递增.
        copies->setChecked(true);
        QVERIFY(keep->isChecked());
        volumes->setChecked(true);
        QVERIFY(!copies->isChecked());
        QVERIFY(keep->isChecked());
        volumes->setChecked(false);
        QVERIFY(child<QRadioButton>(e.w, "RadioButton1")->isChecked());

        // An empty count is refused before any question; No to the question stores nothing.
        copies->setChecked(true);
        // With CheckBox4 ticked, the save checks the count in Edit1 before it asks any question.
        fill("000100");
        e.type("Edit1", "");
        e.save();
        QCOMPARE(home.messages.texts(), QStringList{"请输入复本数量！"});
        QCOMPARE(e.focus(), QString("Edit1"));
        e.type("Edit1", "3");
        home.messages.clear();
        home.messages.answers = {false};
        e.save();
        QCOMPARE(home.messages.texts(), QStringList{"您选择了复本录入，是否继续（Y/N）"});
        QCOMPARE(books(), 0);

        // Yes, then Yes to go on: three rows, a new row, the box cleared and 递增.
        home.messages.clear();
        // Two answers are queued: the first continues the copy entry, the second answers the
        // question about adding another book. The count 3 gives three rows.
        home.messages.answers = {true, true};
        e.save();
        QCOMPARE(home.messages.texts(), (QStringList{"您选择了复本录入，是否继续（Y/N）", "复本录入保存成功！是否继续添加新书？（Y/N）"}));
        QCOMPARE(books(), 3);
        QVERIFY(e.w.Saved);
        // After success the mode box is cleared, and RadioButton1 is selected again.
        QVERIFY(!copies->isChecked());
        QVERIFY(child<QRadioButton>(e.w, "RadioButton1")->isChecked());
        QCOMPARE(e.ds.state(), DataSet::State::Insert);

        // 卷/集 without a unit: the second question; No stops.
        volumes->setChecked(true);
        fill("000200");
        // A unit made only of a blank counts as empty, so the second question, about the empty
        // volume mark, is asked.
        e.type("Edit11", " ");
        home.messages.clear();
        home.messages.answers = {true, false};
        e.save();
        QCOMPARE(home.messages.texts(), (QStringList{"您选择了卷、集录入，是否继续（Y/N）", "卷集标识为空！是否继续录入？"}));
        QCOMPARE(books(), 3);
        // Yes to both, then No: the window closes.
        home.messages.clear();
        // The third answer, false, refuses to add another book, so the window is expected to
        // close.
        home.messages.answers = {true, true, false};
        e.save();
        QCOMPARE(home.messages.last(), QString("卷、集录入保存成功！是否继续添加新书？（Y/N）"));
        // Two volume rows are expected from number 000200 on, their 当前本数 reading 第1 and 第2.
        QCOMPARE(db().scalar("select group_concat([当前本数],',') from [书籍资料] where [书籍编号]>='000200'").toString(),
                 QString("第1,第2"));
        QVERIFY(!e.w.isVisible());

        // 复制本书: the row stored, the next row a copy without a number; the box stays ticked.
        Entry c(home);
        c.show();
        QVERIFY(!child<QCheckBox>(c.w, "CheckBox2")->isChecked());
        child<QCheckBox>(c.w, "CheckBox2")->setChecked(true);
        c.type("DBEdit1", "C1");
        c.type("DBEdit2", "三体二");
        home.messages.clear();
        c.save();
        QCOMPARE(home.messages.texts(), QStringList{"是否确定复制本书的信息？（Y/N）"});
        // Six rows in all: three copies, two volumes and C1.
        QCOMPARE(books(), 6);
        // The next row keeps C1's title but has no number, and the focus waits in the number
        // field.
        QCOMPARE(c.ds.text("书籍编号"), QString());
        QCOMPARE(c.ds.text("书籍名称"), QString("三体二"));
        QCOMPARE(c.focus(), QString("DBEdit1"));
        QVERIFY(child<QCheckBox>(c.w, "CheckBox2")->isChecked());
    }

    // Edit mode: no mode panel, a plain store whatever box is ticked, its own messages.
    void editModeSave() {
        TestHome home;
        home.createDm();
        storeBook("S1", "1", "甲", "某");
        storeBook("S2", "2", "乙", "某");
        // The dictionaries lack the row's 第二批 and 分馆 but contain its 三楼. The row must keep all
        // three values through the edit.
        db().exec("insert into [存放位置] ([存放位置]) values ('一楼'),('三楼')");
        db().exec("insert into [密级] ([密级]) values ('第一批')");
        db().exec("insert into [馆藏地] ([馆藏地]) values ('总馆')");
        const int start = counter();
        Entry e(home, TfrmAddBook::editCaption());
        QVERIFY(e.w.startEdit(bookId("S2")));
        // The copies box is ticked before the window shows, yet edit mode must store one plain
        // row.
        child<QCheckBox>(e.w, "CheckBox4")->setChecked(true);
        e.show();
        QVERIFY(!child(e.w, "Panel3")->isVisible());
        QVERIFY(!child<QLabel>(e.w, "Image1")->pixmap().isNull());
        e.type("DBEdit1", "s1");
        e.save();
        QCOMPARE(home.messages.texts(), QStringList{"书籍编号已经存在！请重新输入！"});
        QCOMPARE(e.focus(), QString("DBEdit1"));
        QVERIFY(e.w.isVisible());
        e.type("DBEdit1", "S2");
        e.type("DBEdit2", "乙二");
        home.messages.clear();
        e.save();
        QCOMPARE(home.messages.texts(), QStringList{"书籍资料保存成功！"});
        // In edit mode Saved stays false and the window closes after the success message. No row
        // is added and the counter does not move.
        QVERIFY(!e.w.Saved);
        QVERIFY(!e.w.isVisible());
        QCOMPARE(books(), 2);
        QCOMPARE(counter(), start);
        // The lists were refilled when the window showed; the row kept its texts.
        const auto row = db().rows("select [书籍名称],[存放位置],[密级],[馆藏地],[书籍价格] from [书籍资料] where [书籍编号]='S2'");
        QCOMPARE(row[0][0].toString(), QString("乙二"));
        QCOMPARE(row[0][1].toString(), QString("三楼"));
        QCOMPARE(row[0][2].toString(), QString("第二批"));
        QCOMPARE(row[0][3].toString(), QString("分馆"));
        QCOMPARE(row[0][4].toInt(), 2580);
    }

    // With every dictionary filled, each drop-down opens its list on a click (the focus colour
    // changes during the same press), and opening a list writes nothing into the row.
    void dropDownsWithFilledDictionaries() {
        TestHome home;
        home.createDm();
        storeBook("S1", "1", "甲", "某");
        // Each dictionary table has a single column with the table's own name and gets two rows,
        // 甲… and 乙….
        for (const char* d : {"存放位置", "密级", "馆藏地", "书籍开本", "所属语种", "印刷版面"})
            db().exec(QString("insert into [%1] ([%1]) values ('甲%1'),('乙%1')").arg(QString::fromUtf8(d)));
        // 在馆状态 has no dictionary table here, but its text is checked as well.
        const char* const fields[] = {"存放位置", "密级", "馆藏地", "书籍开本", "所属语种", "印刷版面", "在馆状态"};
        for (const QString& caption : {TfrmAddBook::editCaption(), TfrmAddBook::addCaption()}) {
            Entry e(home, caption);
            if (caption == TfrmAddBook::editCaption()) QVERIFY(e.w.startEdit(bookId("S1")));
            e.show();
            QStringList before;
            for (const char* f : fields) before << e.ds.text(QString::fromUtf8(f));
            // Each visible combo box is clicked near its right edge, and the test waits for its
            // list to show. Hidden boxes are skipped.
            for (QComboBox* c : e.w.findChildren<QComboBox*>()) {
                if (!c->isVisibleTo(&e.w)) continue;
                QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->width() - 6, c->height() / 2));
                QTRY_VERIFY2(c->view()->isVisible(), qPrintable(c->objectName()));
                c->hidePopup();
            }
            QStringList after;
            for (const char* f : fields) after << e.ds.text(QString::fromUtf8(f));
            QCOMPARE(after, before);
            e.ds.cancel();
            e.w.close();
        }
    }

    // Pictures are decoded by content (JPEG or BMP); anything else changes nothing.
    void pictures() {
        TestHome home;
        home.createDm();
        Entry e(home);
        e.show();
        // Three files: a real BMP, plain text under a .jpg name, and a real PNG. Only the BMP is
        // expected to load, so the file name does not decide the format and PNG is refused.
        const QString bmp = home.file("bookpic/cover.bmp");
        const QString fake = home.file("bookpic/fake.jpg");
        const QString png = home.file("bookpic/cover.png");
        for (const auto& [path, bytes] : {std::pair{bmp, pictureBytes("BMP")}, {fake, QByteArray("not a picture")},
                                          {png, pictureBytes("PNG")}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QString chosen;
        // The file chooser is replaced by a lambda that returns chosen, so the test picks files
        // without a dialog.
        e.w.pictureFileChooser = [&chosen] { return chosen; };
        chosen = bmp;
        child<QToolButton>(e.w, "SpeedButton2")->click();
        QCOMPARE(e.ds.text("图片"), QString("cover.bmp"));
        // 图片 takes only the file name; bookimage takes the file's bytes.
        QCOMPARE(e.ds.value("bookimage").toByteArray(), pictureBytes("BMP"));
        QVERIFY(!child<QLabel>(e.w, "Image1")->pixmap().isNull());
        for (const QString& bad : {fake, png}) {
            chosen = bad;
            child<QToolButton>(e.w, "SpeedButton2")->click();
            QCOMPARE(home.messages.last(), QString("照片格式不对！"));
            QCOMPARE(e.ds.text("图片"), QString("cover.bmp"));
            QCOMPARE(e.ds.value("bookimage").toByteArray(), pictureBytes("BMP"));
        }
        // SpeedButton7 clears the picture: bookimage becomes null, 图片 empty, and the label loses
        // its pixmap.
        child<QToolButton>(e.w, "SpeedButton7")->click();
        QVERIFY(e.ds.value("bookimage").isNull());
        QCOMPARE(e.ds.text("图片"), QString());
        QVERIFY(child<QLabel>(e.w, "Image1")->pixmap().isNull());

        // The camera: a number first; without the camera window it says so; with it, the
        // snapshot becomes the cover, bookimage and 图片.
        home.messages.clear();
        // Without a number the camera button refuses and sends the focus to DBEdit1.
        child<QToolButton>(e.w, "SpeedButton19")->click();
        QCOMPARE(home.messages.texts(), QStringList{"请先输入书籍编号！"});
        QCOMPARE(e.focus(), QString("DBEdit1"));
        e.type("DBEdit1", "B7");
        child<QToolButton>(e.w, "SpeedButton19")->click();
        // No camera has been set yet, so the button reports that the function is not available.
        QCOMPARE(home.messages.last(), QString("该功能尚未提供！"));
        PictureTarget* opened = nullptr;
        // The fake camera only records the target it receives. The test then plays the camera's
        // part by calling takePicture with a JPEG it wrote itself.
        camera::setCamera([&opened](PictureTarget* t) { opened = t; }, {});
        child<QToolButton>(e.w, "SpeedButton19")->click();
        QCOMPARE(opened, static_cast<PictureTarget*>(&e.w));
        QCOMPARE(opened->pictureNumber(), QString("B7"));
        const QString jpg = home.file("bookpic/B7.jpg");
        QFile f(jpg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pictureBytes("JPG"));
        f.close();
        opened->takePicture(jpg);
        QCOMPARE(e.ds.text("图片"), QString("B7.jpg"));
        QCOMPARE(e.ds.value("bookimage").toByteArray(), pictureBytes("JPG"));
        QVERIFY(!child<QLabel>(e.w, "Image1")->pixmap().isNull());
    }

    // The look-up controls: shown by the settings, their handlers from the exchange subsystem.
    void lookupControls() {
        TestHome home;
        home.createDm();
        struct Fake : booklookup::Handlers {
            QList<booklookup::Action> ran;
            int shownCount = 0;
            void shown(TfrmAddBook&) override { ++shownCount; }
            bool handles(booklookup::Action a) const override { return a == booklookup::Action::Isbn; }
            void run(booklookup::Action a, TfrmAddBook& w) override {
                ran << a;
                w.dataSet()->setValue("书籍名称", "网上的书");
            }
        };
        // Each case sets Hh, Ss, Lhb and Dl and lists the expected visibility of the search, next,
        // again and reference controls, and whether RadioButton4 is checked.
        struct Case { int hh, ss, lhb, dl; bool search, next, again, reference, english; };
        const Case cases[] = {{1, 2, 0, 0, true, true, true, false, false},
                              {1, 1, 1, 1, true, false, true, true, true},
                              {0, 2, 0, 0, false, false, false, false, false}};
        for (const Case& c : cases) {
            SettingValues& s = app::settings().valuesForTest();
            s.Hh = c.hh;
            s.Ss = c.ss;
            s.Lhb = c.lhb;
            s.Dl = c.dl;
            Entry e(home);
            e.show();
            QCOMPARE(child(e.w, "SpeedButton15")->isVisible(), c.search);
            QCOMPARE(child(e.w, "SpeedButton9")->isVisible(), c.next);
            QCOMPARE(child(e.w, "SpeedButton12")->isVisible(), c.again);
            QCOMPARE(child(e.w, "Button4")->isVisible(), c.reference);
            QCOMPARE(child(e.w, "SpeedButton13")->isVisible(), c.reference);
            QCOMPARE(child<QRadioButton>(e.w, "RadioButton4")->isChecked(), c.english);
        }
        Entry e(home);
        e.show();
        e.type("Edit2", "9787530212345");
        e.enter("Edit2");
        // With no handlers registered, the ISBN look-up reports that the function is not
        // available.
        QCOMPARE(home.messages.texts(), QStringList{"该功能尚未提供！"});
        auto fake = std::make_shared<Fake>();
        registry::set<booklookup::Handlers>(fake);
        // The window is hidden and shown again after the handlers are registered, and shown is
        // expected to be called exactly once.
        e.w.hide();
        e.w.show();
        QCOMPARE(fake->shownCount, 1);
        e.type("Edit2", "9787530212345");
        e.enter("Edit2");
        QCOMPARE(fake->ran, QList<booklookup::Action>{booklookup::Action::Isbn});
        QCOMPARE(e.ds.text("书籍名称"), QString("网上的书"));
        // Fake::handles accepts only Isbn, so Button12's action falls back to the not-available
        // message.
        child<QPushButton>(e.w, "Button12")->click();  // not handled
        QCOMPARE(home.messages.last(), QString("该功能尚未提供！"));
    }

    // The publisher picker and the class picker fill their fields.
    void pickers() {
        TestHome home;
        home.createDm();
        db().exec("insert into [出版社] ([ISBN],[出版社名称],[出版地]) values ('7-02','人民文学出版社','北京')");
        Entry e(home);
        e.show();
        // The runner checks that the publisher dialog was opened for picking, then presses its
        // Button1, which is expected to pick the single stored publisher.
        windows::setModalRunner([](QDialog* d) {
            if (auto* p = qobject_cast<Tfrmchubanshe*>(d)) {
                QVERIFY(p->isPicking());
                child<QPushButton>(*p, "Button1")->click();
            }
        });
        e.enter("DBEdit8");  // empty: the picker
        QCOMPARE(e.ds.text("出版社名"), QString("人民文学出版社"));
        QCOMPARE(e.ds.text("出版地点"), QString("北京"));
        // Picking fills both publisher fields and moves the focus on to DBEdit4, as Enter would.
        QCOMPARE(e.focus(), QString("DBEdit4"));
    }
};

// Generates main with a QApplication, which the widgets under test need.
QTEST_MAIN(TestAddBook)
#include "test_addbook.moc"
