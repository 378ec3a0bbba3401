#pragma once
// The save of the book entry window without its screen: the checks of a book row, the price it
// stores, the columns one book passes to another, and the rows each entry mode writes with
// their numbers, 种次号 and 索书号.
//
// A save in add mode stores the edited row, then the further rows of its mode, each raising
// the book counter by one, all in one transaction: a refusal anywhere leaves no row stored, the
// counter where it was and the edited row pending as it was typed. The rows stored are
// announced (core/Changes.h) when that transaction commits: the edited row by its dataset, the
// further rows together.
//
//   mode          further rows                                       edited row becomes
//   Plain         none                                               as typed
//   CopyBook      none stored; the next new row is a copy (appendCopyOf), its number empty
//   ThreeVolumes  中册 X:2, 下册 X:3                                   上册 X:1
//   TwoVolumes    下册 X:2                                            上册 X:1
//   Copies        count − 1 copies, 种次号 by the option              as typed
//   Volumes       第2<unit> X:2 ... 第<count><unit> X:count            第1<unit> X:1
//
// X is the typed 种次号 and 索书号 = 中图分类 + "/" + 种次号 throughout. A further row's number
// is the edited number plus 1, 2 ... left-padded to its length when that number is a whole
// number (0 to 2147483647), else the number the counter gives.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

#include "core/Day.h"
#include "core/Money.h"

class Connection;
class DataSet;

namespace booksave {

// The five mode boxes of the entry window; Plain when none is ticked.
enum class Mode { Plain, CopyBook, ThreeVolumes, TwoVolumes, Copies, Volumes };
// The 种次号 option of the copies: 递增 (the first row's 种次号 plus 1, else the class's next)
// or 不变 (the first row's).
enum class SshOption { Increment, Keep };

// ---- Checks ---------------------------------------------------------------------------

// What the librarian typed that a save checks, as texts.
struct Entry {
    QString number;  // 书籍编号
    QString title;   // 书籍名称
    QString price;   // 书籍价格
    Mode mode = Mode::Plain;
    QString count;   // the count of 复本 or 卷/集
};
enum class Field { Number, Title, Price, Count };
struct Refusal {
    Field field;
    QString caption;
    QString text;
    bool error = false;  // error icon (else warning)
};
// The first refusal of a save, in the order number, title, price, count (the count only in
// add mode with 复本 or 卷/集 ticked); nothing when the row may be stored.
std::optional<Refusal> check(const Entry& e, bool addMode);

// The price a text stores: a number (blanks around it, a sign, decimals rounded to the cent,
// an exponent) is its amount, any other text ("12元", an empty one) 0. `tooLarge` above 100000.
struct Price {
    Money value;
    bool tooLarge = false;
};
Price readPrice(const QString& text);

// The count of a mode's count field; nothing when it is empty or not a whole number.
std::optional<int> readCount(const QString& text);

// ---- The rows of a mode ---------------------------------------------------------------

struct Options {
    Mode mode = Mode::Plain;
    int count = 0;     // 复本, 卷/集
    QString unit;      // 卷/集, without blanks around it (may be empty)
    SshOption ssh = SshOption::Increment;
    Day today = Day::today();
};

// The numeric start of a book number: the number and its width when the whole text is a
// whole number from 0 to 2147483647.
struct NumericStart {
    qint64 n = 0;
    int width = 0;
};
std::optional<NumericStart> numericStart(const QString& number);

// What one row of a save gets besides the columns it copies from the first row.
struct RowPlan {
    std::optional<QString> number;  // nothing: the number the counter gives
    std::optional<QString> volume;  // 当前本数; nothing: copied
    enum class Ssh { Given, Copied, ClassNext };  // ClassNext: getSsh of the class
    Ssh ssh = Ssh::Given;
    QString sshText;                // Given: 种次号 (索书号 = class + "/" + it)
};
struct Plan {
    RowPlan first;  // the edited row (number as typed; Copied = as typed)
    QVector<RowPlan> further;
};
// The rows a save of `o` writes, from the typed number, 种次号 and class.
Plan plan(const Options& o, const QString& number, const QString& ssh);

// ---- Columns passed from book to book -------------------------------------------------

enum class Copy {
    StoredBook,    // 复制本书 and 复本: the stored first row's columns
    Volume,        // 卷/集: the same without 当前本数
    UpperLower,    // 上中下册, 上下册: the same without 拼音 and 当前本数
    ExistingBook,  // copy from a chosen book: StoredBook with 索书号 and 种次号
    SameIsbn,      // duplicate offer by ISBN
    SameTitle,     // duplicate offer by title: 标准ISBN in place of 书籍名称
};
// The columns of 书籍资料 that a copy of this kind takes. 书籍编号, 在馆状态 and 入库时间 are
// never among them; the duplicate offers never take 藏书总量, 馆内剩余 or 馆藏地 either.
const QStringList& columns(Copy which);
// Copies the columns of `which` from the current row of `from` into the edited row of `to`.
void copyRow(DataSet& to, const DataSet& from, Copy which);

// ---- The store ------------------------------------------------------------------------

class BookSaver {
public:
    // `ds`: a dataset on 书籍资料 (every column) whose current row is being added or changed.
    explicit BookSaver(DataSet& ds);

    struct Outcome {
        enum class Kind { Stored, Duplicate, Failed };
        Kind kind = Kind::Stored;
        QString number;        // Duplicate: the number that is taken
        bool editedRow = true; // Duplicate: the edited row's number (else a further row's)
        QString message;       // Failed: what the database said
        int rows = 0;          // rows stored
        bool ok() const { return kind == Kind::Stored; }
    };
    using Progress = std::function<void(int rowsStored)>;

    // Add mode: stores the edited row and the further rows of `o` with one counter step each,
    // in one transaction. On a refusal nothing is stored and the edited row is pending again
    // with the values it had. After success the dataset is on the edited row (browse).
    Outcome storeNew(const Options& o, const Progress& progress = {});
    // Edit mode: stores the changed row; on a refusal it stays in edit state.
    Outcome storeChange();
    // 复制本书: appends a new row (入库时间 `today`, 在馆状态 "在馆", no number) holding the
    // stored book `number`'s columns, 种次号 and 索书号 by `ssh`. Nothing appended when the
    // book is not found. Throws DbError.
    void appendCopyOf(const QString& number, SshOption ssh, const Day& today);

private:
    QString nextSsh(const RowPlan& r, const QString& cls, const QString& firstSsh);
    void restorePending(const QVector<QPair<QString, QVariant>>& typed);

    DataSet& ds_;
    const Connection& c_;
    QString classNext_;  // getSsh of the class, read once per save
};

}  // namespace booksave
