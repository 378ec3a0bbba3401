#pragma once
// "生成借还流通记录": fills the return history with artificial finished loans of random
// readers, days and books, within a date range and optional reader and book filters.

#include <optional>

#include "core/rules/QueryCondition.h"
#include "shell/DlgKit.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class TfrmCreateJh : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmCreateJh(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click();           // 开始生成
    void readerModeChanged();      // 全部读者 / 筛选读者
    void ComboBox1Change();        // the reader column
    void ComboBox2Change();        // the reader value
    void Button3Click();           // reader 高级查询
    void bookModeChanged();        // 全部图书 / 分类筛选
    void Button4Click();           // 选择图书分类
    void Button5Click();           // book 高级查询

    // Seeds the random draws (tests); without it each run draws differently.
    void setSeed(unsigned seed) { seed_ = seed; }

    const query::SqlCondition& readerFilter() const { return readerFilter_; }  // Edit5
    const query::SqlCondition& bookFilter() const { return bookFilter_; }

private:
    void setReaderFilter(const QString& shown, const query::SqlCondition& c);
    void setBookFilter(const QString& shown, const query::SqlCondition& c);

    QSpinBox* perReaderBox_;         // Edit1 每人最多借出数量
    QLineEdit* countBox_;            // Edit2 要生成的借还数量
    QSpinBox* daysBox_;              // Edit3 每人借出天数
    QDateEdit* fromDate_;            // DateTimePicker1
    QDateEdit* toDate_;              // DateTimePicker2
    QCheckBox* noWeekends_;          // CheckBox1 周六日不借书
    QRadioButton* allReaders_;       // RadioButton1 全部读者
    QRadioButton* someReaders_;      // RadioButton2 筛选读者
    QComboBox* readerColumn_;        // ComboBox1
    QComboBox* readerValue_;         // ComboBox2
    QLineEdit* readerFilterBox_;     // Edit4 the reader filter as shown
    QPushButton* readerQueryButton_; // Button3 高级查询
    QRadioButton* allBooks_;         // RadioButton3 全部图书
    QRadioButton* someBooks_;        // RadioButton4 分类筛选
    QPushButton* classButton_;       // Button4 选择图书分类
    QPushButton* bookQueryButton_;   // Button5 高级查询
    QLineEdit* bookFilterBox_;       // Edit6 the book filter as shown
    QPushButton* startButton_;       // BitBtn1 开始生成

    query::SqlCondition readerFilter_;
    query::SqlCondition bookFilter_;
    std::optional<unsigned> seed_;
};
