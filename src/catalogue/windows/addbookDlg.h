#pragma once
// "添加修改书籍资料": the window in which a librarian types or completes one book. It edits a
// record of its own: a new book (startNew, with the presets of a new row) or a stored one
// (startEdit, by its ID), and stores it with its save (BitBtn1Click), which in add mode also
// writes the further rows of a copy, a set of volumes or duplicate copies (see BookSave.h).
// The stores announce the books they wrote (core/Changes.h); the lists of books refresh
// themselves, so the window never reaches into a list.
//
// The caption is the mode: addCaption() adds, anything else edits. An opener:
//
//     if (TfrmAddBook::showNew()) ...       // 添加新书, 新增书籍 (F7); true when it stored a book
//     if (w->startEdit(id)) windows::open<TfrmAddBook>();   // 修改资料: the book keyed `id`
//
// Closing the window by any path cancels a row still pending, so a new book that was never
// saved never reaches the table.

#include <QByteArray>
#include <QString>
#include <functional>

#include "catalogue/BookLookups.h"
#include "catalogue/PictureCamera.h"
#include "catalogue/rules/BookSave.h"
#include "shell/DlgKit.h"

class Connection;
class DataSet;
class FieldBinder;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;
class QFrame;
class QPoint;

class TfrmAddBook : public dlgkit::FormDialog, public PictureTarget {
    Q_OBJECT
public:
    explicit TfrmAddBook(QWidget* parent = nullptr);
    ~TfrmAddBook() override;

    // "添加新书籍资料" and "修改书籍资料".
    static QString addCaption();
    static QString editCaption();

    // The run's window on a new book (caption `caption`, addCaption() unless the opener names
    // another), shown modally; returns Saved.
    static bool showNew(const QString& caption = addCaption());

    // Before showing: a new book with the presets of a new row (入库时间 today, 在馆状态 "在馆",
    // 藏书总量 and 馆内剩余 1) and the caption addCaption(); or the stored book `id`, in edit
    // state, and the caption editCaption() (false, nothing opened, when the book is gone).
    // Throw DbError.
    void startNew();
    bool startEdit(qint64 id);

    // The book edited: every column of 书籍资料, the cover picture included.
    DataSet* dataSet() const { return book_; }
    bool isAddMode() const;

    // True when the window stored a row in add mode since it was shown; false after an edit.
    bool Saved = false;
    // The 存放位置, 馆藏地 and 密级 of the last save: the presets of the next new row.
    QString LastLocation, LastHolding, LastLevel;
    // Counters of the cover-picture look-up, 0 each time the window is shown.
    int CoverCount = 0;
    int CoverIndex = 0;

    void FormShow() override;

    // Buttons and keys of the window.
    void BitBtn1Click();       // 保存信息(&S), also SpeedButton5
    void BitBtn2Click();       // 取消退出(&C), also SpeedButton6 and Esc
    void SpeedButton3Click();  // 自动编号 (and a double-click on 书籍编号)
    void SpeedButton1Click();  // the category picker beside 分类号
    void SpeedButton4Click();  // the publisher picker beside 出版社名
    void SpeedButton2Click();  // 选择图片
    void SpeedButton7Click();  // 取消图片
    void SpeedButton14Click(); // 放大图片 (and a click on the cover)
    void SpeedButton19Click(); // 视频拍照
    void SpeedButton11Click(); // copy from an existing book
    void SpeedButton10Click(); // numbering rules

    // The look-ups of the exchange subsystem (BookLookups.h); without its handlers they say so.
    void SpeedButton8Click();   // ISBN look-up (also Enter in Edit2 with a text)
    void SpeedButton16Click();  // 点击搜书名 (also Enter in Edit12)
    void Button12Click();       // the outside API's book request (hidden)
    void Button13Click();       // (hidden)
    void Button14Click();       // the outside API's picture (hidden)
    void SpeedButton15Click();  // cover search
    void SpeedButton9Click();   // 换一幅图
    void SpeedButton12Click();  // 重搜图片
    void Button1Click();        // 搜索图片 (hidden)
    void Button2Click();        // 获取图片 (hidden)
    void Button4Click();        // 澜瀚版 (also SpeedButton13)
    void RadioButton3Click();   // 备服务器 chosen

    // What the look-ups use: the ISBN box (Edit2) and the title box (Edit12) as typed, the
    // source chosen, 预编库 (CheckBox8, hidden), whether the cover buttons are shown (setting
    // Hh), the status line Label43, the screen point under the ISBN box's bottom-left corner
    // (where the picker of pre-catalogued records stands), the cover shown from picture bytes
    // (JPEG or BMP; anything else clears it), and the end of a look-up (boxes and focus).
    QString lookupIsbn() const;
    QString lookupTitle() const;
    booklookup::Source lookupSource() const;
    bool lookupPrecatalogue() const;
    bool coversShown() const;
    void setLookupStatus(const QString& text);
    QPoint underIsbnBox() const;
    void showCover(const QByteArray& picture);
    void lookupEnded(booklookup::Ending e);
    bool offerSameIsbn(const QString& isbn);

    // Where 选择图片 gets its file (an open-picture dialog in bookpic/); tests replace it.
    std::function<QString()> pictureFileChooser;

    // PictureTarget: the camera window's snapshot of this book.
    Kind pictureKind() const override { return Kind::Book; }
    QString pictureNumber() const override;
    void focusPictureNumber() override;
    void takePicture(const QString& jpegFile) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;

private:
    void buildFields(QWidget* box);
    void buildModePanel(QWidget* panel);
    void buildButtonBar(QWidget* bar);
    void buildLookupGroup();
    void showLookupGroup();
    void bindFields();
    // The connection the window's record and look-ups use: the session's.
    const Connection& connection() const;
    // After the record was opened anew: the fields show it.
    void recordOpened();

    // Keys
    bool enterPressed(QWidget* w);
    QWidget* arrowTarget(QWidget* w, bool down) const;
    void comboChosen(QComboBox* c);
    void numberEnter();
    void isbnEnter();
    void titleEnter();
    void classEnter();
    void sshEnter();
    void publisherEnter();
    void lookupIsbnEnter();

    // Rules of the fields
    void fillPublisher(const QString& isbnText);
    bool offerDuplicates(bool byIsbn, const QString& text);
    bool choose(DataSet* candidates);
    void copyInto(const DataSet& from, booksave::Copy which);
    void applyClass(const QString& code, const QString& name);
    void setCallNumberFor(const QString& cls);
    void titleChanged(const QString& title);
    void modeBoxToggled(QCheckBox* box, bool on);
    booksave::Mode mode() const;
    QString countText() const;
    void setField(const QString& field, const QVariant& v);
    QString fieldText(const QString& field) const;
    bool editing() const;
    void clearCover();
    void showStoredCover();
    void runLookup(int action);

    // Save
    void saveEdit();
    void saveAdd(booksave::Mode m);
    void refuseStore(const booksave::BookSaver::Outcome& out);
    void closeAfterSet(const QString& question);
    void prepareNextRow();

    DataSet* book_;             // the book edited
    FieldBinder* binder_ = nullptr;
    DataSet* found_ = nullptr;  // books a new one may be copied from

    // Field group
    QLineEdit* numberEdit;      // DBEdit1 书籍编号
    QLineEdit* isbnEdit;        // DBEdit3 标准ISBN
    QLineEdit* titleEdit;       // DBEdit2 书籍名称
    QCheckBox* copyByIsbn;      // CheckBox3
    QCheckBox* checkTitle;      // CheckBox1
    QLineEdit* volumeEdit;      // DBEdit19 当前本数
    QLineEdit* publisherEdit;   // DBEdit8 出版社名
    QLineEdit* authorEdit;      // DBEdit4 作者信息
    QLineEdit* placeEdit;       // DBEdit9 出版地点
    QLineEdit* priceEdit;       // DBEdit5 书籍价格
    QLineEdit* pagesEdit;       // DBEdit11 书籍页码
    QLineEdit* dateEdit;        // DBEdit10 出版日期
    QComboBox* formatList;      // DBComboBox4 书籍开本
    QComboBox* languageList;    // DBComboBox2 所属语种
    QLineEdit* materialEdit;    // DBEdit15 配送物品
    QLineEdit* editionEdit;     // DBEdit16 书籍版次
    QComboBox* layoutList;      // DBComboBox3 印刷版面
    QLineEdit* seriesEdit;      // DBEdit17 所属丛书
    QLineEdit* totalEdit;       // DBEdit12 藏书总量
    QLineEdit* shelfEdit;       // DBEdit13 馆内剩余
    QComboBox* batchList;       // DBComboBox1 密级 (录入批次)
    QLineEdit* classEdit;       // DBEdit6 中图分类
    QLineEdit* classNameEdit;   // DBEdit7 分类名称
    QLineEdit* sshEdit;         // DBEdit23 种次号
    QLineEdit* callNumberEdit;  // DBEdit22 索书号
    QComboBox* locationList;    // DBComboBox5 存放位置
    QComboBox* holdingList;     // DBComboBox6 馆藏地
    QPlainTextEdit* abstractMemo;  // DBMemo2 内容简介
    QPlainTextEdit* notesMemo;     // DBMemo1 备注信息
    QComboBox* stateList;       // DBComboBox7 在馆状态
    QDateEdit* intakeDate;      // DBDateTimeEditEh1 入库时间
    QLineEdit* pinyinEdit;      // DBEdit14 拼音 (hidden)
    QLineEdit* pictureEdit;     // DBEdit18 图片 (hidden)
    QLabel* cover;              // Image1

    // Mode panel
    QFrame* modePanel;          // Panel3
    QCheckBox* copiesBox;       // CheckBox4 书籍为复本：
    QLineEdit* copiesCount;     // Edit1
    QCheckBox* copyBookBox;     // CheckBox2 复制本书
    QCheckBox* volumesBox;      // CheckBox7 书籍为卷或集：
    QLineEdit* volumesCount;    // Edit10
    QLineEdit* volumesUnit;     // Edit11
    QCheckBox* twoBox;          // CheckBox6 书籍为上、下册录入
    QCheckBox* threeBox;        // CheckBox5 书籍为上、中、下册录入

    // Look-up group
    QGroupBox* lookupGroup;      // GroupBox4
    QLineEdit* isbnBox;          // Edit2 ISBN号码：
    QLineEdit* titleBox;         // Edit12 按书名搜：
    QRadioButton* mainSource;    // RadioButton6 主服务器
    QRadioButton* backupSource;  // RadioButton3 备服务器
    QRadioButton* englishSource; // RadioButton4 英文图书
    QRadioButton* z3950Source;   // RadioButtonZ3950 Z39.50 (with a Z39.50 server only)
    QCheckBox* precatalogueBox;  // CheckBox8 预编库 (hidden)
    QLabel* lookupStatus;        // Label43
    QPlainTextEdit* marcMemo;    // Memo_marc: work memo of the look-ups, never shown
    QPlainTextEdit* scratchMemo; // Memo_notf: the same

    // Button bar
    QRadioButton* sshIncrement;  // RadioButton1 递增
    QRadioButton* sshKeep;       // RadioButton2 不变
    QToolButton* referenceBar;   // SpeedButton13
    QPushButton* referenceButton;  // Button4 澜瀚版
    QToolButton* coverSearch;    // SpeedButton15
    QToolButton* nextCover;      // SpeedButton9
    QToolButton* coverAgain;     // SpeedButton12
    QPushButton* saveButton;     // BitBtn1
    QPushButton* cancelButton;   // BitBtn2
};
