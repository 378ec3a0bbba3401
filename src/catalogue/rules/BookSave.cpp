/*
 * Carries out a save from the book entry window. check refuses the first bad typed field, and
 * readPrice and readCount parse the typed texts. plan turns the mode options into one RowPlan per
 * extra row, with its number, volume and 种次号 source. BookSaver::storeNew posts the edited row,
 * then inserts every further row as a copy of that stored row, all inside one Transaction. On a
 * DbError it tells a taken number from other failures and puts the typed values back. classNext_
 * caches the class's next 种次号 for one storeNew and is cleared when that save starts.
 */
#include "catalogue/rules/BookSave.h"

#include <QRegularExpression>
#include <cmath>

#include "catalogue/rules/BookNumbering.h"
#include "catalogue/storage/BookEntryStore.h"
#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/rules/TextRoutines.h"

namespace booksave {

namespace {

const QString kNumber = QStringLiteral("书籍编号");
const QString kSsh = QStringLiteral("种次号");
const QString kCallNumber = QStringLiteral("索书号");
const QString kClass = QStringLiteral("中图分类");
const QString kVolume = QStringLiteral("当前本数");

// The list is taken by value. Every occurrence of each dropped name is removed from the copy.
QStringList without(QStringList l, const QStringList& drop) {
    for (const QString& d : drop) l.removeAll(d);
    return l;
}

// The first row's 种次号 plus one when it holds a number.
std::optional<QString> sshPlusOne(const QString& ssh) {
    bool ok = false;
    const double v = ssh.trimmed().toDouble(&ok);
    // A volume 种次号 such as "X:1" is not a number, so it yields nothing and the caller falls back
    // to the class's next.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    // "12" gives "13". With 15 significant digits, whole values print without a decimal point.
    return QString::number(v + 1, 'g', 15);
}

}  // namespace

// ---- Checks ---------------------------------------------------------------------------

Price readPrice(const QString& text) {
    bool ok = false;
    // The trimmed text must convert whole, so "12元" or an empty text fails here and stores 0.
    const double yuan = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(yuan)) return {};  // no number: stored as 0
    // The amount is left at zero. Only the flag matters, because check refuses the row on it.
    if (yuan > 100000.0) return {Money(), true};
    if (const auto m = Money::parseRounded(text)) return {*m, false};
    // An exponent ("1.5e2"), which Money does not read; a huge negative amount is no price.
    if (yuan < -1e12) return {};
    // For example, "1.5e2" reads as 150 yuan and is stored as 15000 cents.
    return {Money::fromCents(std::llround(yuan * 100.0)), false};
}

std::optional<int> readCount(const QString& text) {
    // At most nine digits stay below the int limit, so toInt cannot overflow. Signs, inner blanks
    // and decimals are refused, and "0" is accepted.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return std::nullopt;
    return t.toInt();
}

std::optional<Refusal> check(const Entry& e, bool addMode) {
    const QString tip = QStringLiteral("提示");
    // The checks run in a fixed order and only the first refusal is returned.
    if (e.number.trimmed().isEmpty()) return Refusal{Field::Number, tip, QStringLiteral("请输入书籍编号！")};
    if (e.title.trimmed().isEmpty()) return Refusal{Field::Title, tip, QStringLiteral("请输入书籍名称！")};
    // The price refusal is the only one marked with the error icon.
    if (readPrice(e.price).tooLarge) return Refusal{Field::Price, QStringLiteral("错误"), QStringLiteral("价格输入太大！"), true};
    // The count is checked only in add mode, because only an add writes further rows.
    if (addMode && e.mode == Mode::Copies && !readCount(e.count))
        return Refusal{Field::Count, tip, QStringLiteral("请输入复本数量！")};
    if (addMode && e.mode == Mode::Volumes && !readCount(e.count))
        return Refusal{Field::Count, tip, QStringLiteral("请输入卷、集数量！")};
    return std::nullopt;
}

// ---- The rows of a mode ---------------------------------------------------------------

std::optional<NumericStart> numericStart(const QString& number) {
    // The pattern is anchored and needs at least one digit, so "A001", "-1" and an empty text have
    // no numeric start.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(number).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 n = number.toLongLong(&ok);
    if (!ok || n > 2147483647LL) return std::nullopt;
    // The width is the text length, so leading zeros survive: "0099" gives n 99, width 4.
    return NumericStart{n, int(number.size())};
}

Plan plan(const Options& o, const QString& number, const QString& ssh) {
    Plan p;
    p.first.number = number;
    // By default the edited row keeps its typed number and 种次号. The volume modes replace this
    // below.
    p.first.ssh = RowPlan::Ssh::Copied;
    std::optional<NumericStart> start = numericStart(number);
    // The lambda advances the shared start on each call: from "0099" it gives "0100", then "0101".
    // Without a start it returns nothing, so that row draws a counter number. getNum2 never cuts,
    // so "99" goes on to "100".
    auto nextNumber = [&start]() -> std::optional<QString> {
        if (!start) return std::nullopt;
        ++start->n;
        return booknumbering::getNum2(start->n, start->width);
    };
    auto given = [](const QString& text) {
        RowPlan r;
        r.ssh = RowPlan::Ssh::Given;
        r.sshText = text;
        return r;
    };
    auto volumeSsh = [&ssh](int i) { return ssh + QLatin1Char(':') + QString::number(i); };

    switch (o.mode) {
    case Mode::Plain:
    case Mode::CopyBook: break;
    case Mode::ThreeVolumes:
    case Mode::TwoVolumes: {
        const int rows = o.mode == Mode::ThreeVolumes ? 3 : 2;
        p.first = given(volumeSsh(1));
        p.first.number = number;
        p.first.volume = QStringLiteral("上册");
        for (int i = 2; i <= rows; ++i) {
            RowPlan r = given(volumeSsh(i));
            r.number = nextNumber();
            // The middle volume exists only with three rows, at i == 2.
            r.volume = rows == 3 && i == 2 ? QStringLiteral("中册") : QStringLiteral("下册");
            p.further << r;
        }
        break;
    }
    case Mode::Copies: {
        // Every copy is computed from the first row, so all copies get the same 种次号.
        RowPlan copy;
        // Keep copies the first row's 种次号. Increment uses the first row's value plus one when it
        // is numeric, else the class's next.
        if (o.ssh == SshOption::Keep) copy.ssh = RowPlan::Ssh::Copied;
        else if (const auto v = sshPlusOne(ssh)) copy = given(*v);
        else copy.ssh = RowPlan::Ssh::ClassNext;
        // The edited row is the first copy, so a count of 1 or less adds no rows.
        for (int i = 1; i < o.count; ++i) {
            RowPlan r = copy;
            r.number = nextNumber();
            p.further << r;
        }
        break;
    }
    case Mode::Volumes: {
        p.first = given(volumeSsh(1));
        p.first.number = number;
        p.first.volume = QStringLiteral("第1") + o.unit;
        // With the unit "卷" and a count of 3 the volumes are "第1卷", "第2卷" and "第3卷".
        for (int i = 2; i <= o.count; ++i) {
            // 递增 starts from the first row's 种次号, "X:1", which is no number: the class's next.
            RowPlan r;
            // Keep gives each volume "X:i". Increment reads the class's next at store time.
            if (o.ssh == SshOption::Keep) r = given(volumeSsh(i));
            else r.ssh = RowPlan::Ssh::ClassNext;
            r.number = nextNumber();
            r.volume = QStringLiteral("第") + QString::number(i) + o.unit;
            p.further << r;
        }
        break;
    }
    }
    return p;
}

// ---- Columns passed from book to book -------------------------------------------------

const QStringList& columns(Copy which) {
    // All the lists are function-local statics built once. The derived lists below are computed
    // from this one on the first call.
    static const QStringList stored = {
        QStringLiteral("书籍名称"), QStringLiteral("拼音"),     QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
        QStringLiteral("书籍价格"), QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
        QStringLiteral("出版地点"), QStringLiteral("出版日期"), QStringLiteral("书籍页码"), QStringLiteral("存放位置"),
        QStringLiteral("密级"),     QStringLiteral("当前本数"), QStringLiteral("书籍开本"), QStringLiteral("所属语种"),
        QStringLiteral("配送物品"), QStringLiteral("书籍版次"), QStringLiteral("所属丛书"), QStringLiteral("印刷版面"),
        QStringLiteral("备注信息"), QStringLiteral("内容简介"), QStringLiteral("图片"),     QStringLiteral("bookimage"),
        QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("馆藏地"),
    };
    static const QStringList volume = without(stored, {kVolume});
    static const QStringList upperLower = without(stored, {QStringLiteral("拼音"), kVolume});
    static const QStringList existing = stored + QStringList{kCallNumber, kSsh};
    static const QStringList sameIsbn =
        without(stored, {QStringLiteral("拼音"), QStringLiteral("标准ISBN"), QStringLiteral("藏书总量"),
                         QStringLiteral("馆内剩余"), QStringLiteral("馆藏地")}) +
        QStringList{kCallNumber, kSsh};
    static const QStringList sameTitle = [] {
        QStringList l = sameIsbn;
        // sameIsbn already lacks 标准ISBN, so this puts it in the place that 书籍名称 held.
        l[l.indexOf(QStringLiteral("书籍名称"))] = QStringLiteral("标准ISBN");
        return l;
    }();
    switch (which) {
    case Copy::StoredBook: return stored;
    case Copy::Volume: return volume;
    case Copy::UpperLower: return upperLower;
    case Copy::ExistingBook: return existing;
    case Copy::SameIsbn: return sameIsbn;
    case Copy::SameTitle: return sameTitle;
    }
    // Reached only for a value outside the listed cases.
    return stored;
}

void copyRow(DataSet& to, const DataSet& from, Copy which) {
    // Every listed column is written, including null ones, so values the target row already had
    // are overwritten.
    for (const QString& col : columns(which)) to.setValue(col, from.value(col));
}

// ---- The store ------------------------------------------------------------------------

BookSaver::BookSaver(DataSet& ds) : ds_(ds), c_(*ds.connection()) {}

QString BookSaver::nextSsh(const RowPlan& r, const QString& cls, const QString& firstSsh) {
    switch (r.ssh) {
    // A Given row carries its own text; Copied rows reuse the stored first row's value.
    case RowPlan::Ssh::Given: return r.sshText;
    case RowPlan::Ssh::Copied: return firstSsh;
    case RowPlan::Ssh::ClassNext:
        // The copies share the first row's title columns, so the class's count is the same
        // for each of them: read once.
        if (classNext_.isNull()) classNext_ = booknumbering::getSsh(c_, cls);
        return classNext_;
    }
    // Reached only for a value outside the listed cases.
    return {};
}

void BookSaver::restorePending(const QVector<QPair<QString, QVariant>>& typed) {
    // When the post failed before leaving edit state, the row is still pending and only its values
    // need rewriting.
    if (!ds_.isEditing()) {
        // The edited row was posted before the refusal: it is no longer in the table, so the
        // dataset is read again and the row appended anew with what was typed.
        ds_.refresh();
        ds_.append();
    }
    for (const auto& [field, value] : typed)
        if (field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0) ds_.setValue(field, value);
}

BookSaver::Outcome BookSaver::storeNew(const Options& o, const Progress& progress) {
    Outcome out;
    // These are read before any change or post, so the plan and the class come from what was
    // typed.
    const QString number = ds_.text(kNumber);
    const QString ssh = ds_.text(kSsh);
    const QString cls = ds_.text(kClass);
    const Plan p = plan(o, number, ssh);
    // The cache is cleared so a 种次号 read during an earlier save is not reused.
    classNext_ = QString();

    QVector<QPair<QString, QVariant>> typed;
    for (const QString& f : ds_.fieldNames()) {
        const QVariant v = ds_.value(f);
        // Null fields are skipped except 当前本数, 种次号 and 索书号. Those are recorded as null so that
        // restoring clears the values the plan wrote into the edited row.
        if (!v.isNull() && v.isValid()) typed.push_back({f, v});
        else if (f == kVolume || f == kSsh || f == kCallNumber) typed.push_back({f, QVariant()});
    }

    // current and currentIsEdited follow the row being stored, so a refusal can report which
    // number failed.
    QString current = number;
    bool currentIsEdited = true;
    {
        Transaction tx(c_);
        try {
            if (p.first.volume) ds_.setValue(kVolume, *p.first.volume);
            if (p.first.ssh == RowPlan::Ssh::Given) {
                ds_.setValue(kSsh, p.first.sshText);
                ds_.setValue(kCallNumber, booknumbering::callNumber(cls, p.first.sshText));
            }
            ds_.post();
            // The counter steps once for the edited row after it is posted, whatever the row's
            // number is.
            booknumbering::incNum(c_);
            ++out.rows;
            if (progress) progress(out.rows);

            if (!p.further.isEmpty()) {
                // The posted row's ID is the source that insertCopy takes its columns from.
                const qint64 sourceId = ds_.value(QStringLiteral("ID")).toLongLong();
                // This is read after the post, so it holds the stored 种次号, including a Given one
                // set above.
                const QString firstSsh = ds_.text(kSsh);
                // Copies and any other mode that reaches here copy the full stored columns.
                const Copy copy = o.mode == Mode::Volumes ? Copy::Volume
                                  : (o.mode == Mode::ThreeVolumes || o.mode == Mode::TwoVolumes) ? Copy::UpperLower
                                                                                                 : Copy::StoredBook;
                // The UpperLower columns leave out 拼音, so each volume gets initials computed here
                // from the title.
                const QString pinyin = PinyinInitials(ds_.text(QStringLiteral("书籍名称")));
                const QVariant today = QVariant::fromValue(o.today);
                QVector<qint64> stored;
                for (const RowPlan& r : p.further) {
                    currentIsEdited = false;
                    // A number of the counter is drawn with its step; a numbered copy steps after.
                    current = r.number ? *r.number : booknumbering::takeNum(c_);
                    QVariantMap v;
                    v.insert(kNumber, current);
                    v.insert(QStringLiteral("入库时间"), today);
                    v.insert(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
                    if (r.volume) v.insert(kVolume, *r.volume);
                    const QString rowSsh = nextSsh(r, cls, firstSsh);
                    v.insert(kSsh, rowSsh);
                    v.insert(kCallNumber,
                             r.ssh == RowPlan::Ssh::Copied ? ds_.value(kCallNumber) : QVariant(booknumbering::callNumber(cls, rowSsh)));
                    if (copy == Copy::UpperLower) v.insert(QStringLiteral("拼音"), pinyin);
                    stored << bookentrystore::insertCopy(c_, sourceId, columns(copy), v);
                    // A numbered row steps the counter after its insert; takeNum already stepped
                    // for a drawn one.
                    if (r.number) booknumbering::incNum(c_);
                    ++out.rows;
                    if (progress) progress(out.rows);
                }
                // The further rows are announced in one call, inside the transaction and before
                // commit.
                changes::announce(c_, changes::Kind::Book, changes::Action::Added, stored);
            }
            tx.commit();
            return out;
        } catch (const DbError& e) {
            // Told apart while the rows of this save are still visible: a number stored earlier
            // in the same save is a duplicate too.
            bool taken = false;
            try {
                // If even this check fails, its error is swallowed and the outcome is Failed
                // rather than Duplicate.
                taken = bookentrystore::numberTaken(c_, current);
            } catch (const DbError&) {
            }
            out.kind = taken ? Outcome::Kind::Duplicate : Outcome::Kind::Failed;
            out.number = current;
            out.editedRow = currentIsEdited;
            out.message = e.message();
            // The transaction is not committed, so no row of this save remains and the count is
            // reset.
            out.rows = 0;
        }
    }  // rolled back
    try {
        // This runs after the transaction's scope has closed, on the rolled-back dataset.
        restorePending(typed);
    } catch (const DbError& e) {
        // A Duplicate whose restore also fails takes the restore's message; an earlier Failed
        // message is kept.
        if (out.kind != Outcome::Kind::Failed) out.message = e.message();
        out.kind = Outcome::Kind::Failed;
    }
    return out;
}

BookSaver::Outcome BookSaver::storeChange() {
    Outcome out;
    const QString number = ds_.text(kNumber);
    try {
        ds_.post();
        out.rows = 1;
    } catch (const DbError& e) {
        bool taken = false;
        try {
            // The check gets the row's own ID along with the number.
            taken = bookentrystore::numberTaken(c_, number, ds_.value(QStringLiteral("ID")).toLongLong());
        } catch (const DbError&) {
        }
        out.kind = taken ? Outcome::Kind::Duplicate : Outcome::Kind::Failed;
        out.number = number;
        out.message = e.message();
    }
    return out;
}

void BookSaver::appendCopyOf(const QString& number, SshOption ssh, const Day& today) {
    DataSet stored(&c_);
    // The source book is read into a separate dataset, so the edited dataset only receives the new
    // row.
    bookentrystore::openByNumber(stored, number);
    ds_.append();
    ds_.setValue(QStringLiteral("入库时间"), QVariant::fromValue(today));
    ds_.setValue(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
    if (stored.isEmpty()) return;
    copyRow(ds_, stored, Copy::StoredBook);
    const QString firstSsh = stored.text(kSsh);
    if (ssh == SshOption::Keep) {
        // Keep takes the stored book's 种次号 and 索书号 unchanged.
        ds_.setValue(kSsh, stored.value(kSsh));
        ds_.setValue(kCallNumber, stored.value(kCallNumber));
        return;
    }
    // The class is read after copyRow, so it is the stored book's class.
    const QString cls = ds_.text(kClass);
    const auto plusOne = sshPlusOne(firstSsh);
    // Increment uses the stored 种次号 plus one when it is numeric, else the class's next title
    // number.
    const QString v = plusOne ? *plusOne : booknumbering::getSsh(c_, cls);
    ds_.setValue(kSsh, v);
    ds_.setValue(kCallNumber, booknumbering::callNumber(cls, v));
}

}  // namespace booksave
