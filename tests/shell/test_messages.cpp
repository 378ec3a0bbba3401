// The real message boxes on a 1024×768 screen.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "shell/Messages.h"
#include "support/Screen1024.h"

namespace {

// The text a shown box holds, and where it fell short: its frame or a button off the available
// area (empty when none).
struct BoxSeen {
    QString text;
    QString fault = QStringLiteral("no box shown");
};

QMessageBox* shownBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Looks at the box once it is shown, then answers 是 (or 确定).
void answerWhenShown(BoxSeen& seen) {
    QTimer::singleShot(0, [&seen] {
        QMessageBox* box = shownBox();
        if (!box) return;
        const QRect area = box->screen()->availableGeometry();
        const QRect frame = box->frameGeometry();
        seen.text = box->text();
        seen.fault.clear();
        if (!area.contains(frame))
            seen.fault = QStringLiteral("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
        for (QAbstractButton* b : box->buttons())
            if (!area.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) seen.fault += QStringLiteral(" button ") + b->text();
        (box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes) : box->button(QMessageBox::Ok))->click();
    });
}

QString lines(int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i) out << QStringLiteral("第%1行").arg(i);
    return out.join(QLatin1Char('\n'));
}

}  // namespace

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    // Every box fits the available area with its buttons: a text that fits is shown whole; long
    // values are elided in their middle, keeping both ends of each and the sentence around them;
    // past the rows, the lines in the middle give way.
    void boxesFitTheScreen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");  // parts the box shows; the whole text when empty
        const QString question = QStringLiteral("是否确定删除编号范围从【%1】到【%2】之间的图书资料？删除之后不能恢复，请谨慎操作！");
        QTest::newRow("text that fits") << question.arg("1", "3") << QStringList{};
        QTest::newRow("values of 5,000 digits")
            << question.arg(QString(5000, QChar('9')), QString(5000, QChar('8')))
            << QStringList{"是否确定删除编号范围从【999", "999】到【888", "888】之间的图书资料？删除之后不能恢复，请谨慎操作！"};
        QTest::newRow("Chinese value of 5,000 characters")
            << QStringLiteral("没有找到【%1】！").arg(QString(5000, QChar(0x4E66)))
            << QStringList{QStringLiteral("没有找到【书书"), QStringLiteral("书书】！")};
        QTest::newRow("value without a place to wrap") << QStringLiteral("编号【%1】").arg(QString("12,").repeated(400))
                                                       << QStringList{"编号【12,12", "12,】"};
        QTest::newRow("300 lines") << lines(300) << QStringList{QStringLiteral("第1行\n第2行"), QStringLiteral("第300行")};
        // A value full of marks is elided as one value: the question's own words stay whole.
        const QString mixed = QStringLiteral("书名长Latin'\"%_;--").repeated(320);
        const QString chinese = QString(4800, QChar(0x4E66));
        const QString location = QStringLiteral("是否确定修改存放位置为【%1】？");
        const QString field = QStringLiteral("是否确定修改字段【存放位置】内容为【%1】？");
        QTest::newRow("location, mixed value") << location.arg(mixed)
                                               << QStringList{QStringLiteral("是否确定修改存放位置为【书"), QStringLiteral("-】？")};
        QTest::newRow("location, Chinese value") << location.arg(chinese)
                                                 << QStringList{QStringLiteral("是否确定修改存放位置为【书"), QStringLiteral("书】？")};
        QTest::newRow("field, mixed value") << field.arg(mixed)
                                            << QStringList{QStringLiteral("是否确定修改字段【存放位置】内容为【书"), QStringLiteral("-】？")};
        QTest::newRow("field, Chinese value") << field.arg(chinese)
                                              << QStringList{QStringLiteral("是否确定修改字段【存放位置】内容为【书"), QStringLiteral("书】？")};
    }
    void boxesFitTheScreen() {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        BoxSeen seen;
        answerWhenShown(seen);
        QVERIFY(msg::askNo(text));
        QCOMPARE(seen.fault, QString());
        if (shown.isEmpty()) QCOMPARE(seen.text, text);
        for (const QString& part : shown) QVERIFY2(seen.text.contains(part), qPrintable(part + " in " + seen.text.left(300)));
    }
};

SCREEN1024_TEST_MAIN(TestMessages)
#include "test_messages.moc"
