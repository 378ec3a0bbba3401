#pragma once
// A picker with its own search: finds a row of a catalogue table (书籍资料, 期刊资料) by one
// column, a comparison and a value, and returns its number. Shown, it lists the first 1000 rows
// by number; a search lists every match. Return in the list, a double click or the choose
// button chooses the current row. The windows of each kind set up the grid and name the window.

#include <QString>
#include <QStringList>
#include <functional>

#include "core/rules/QueryCondition.h"
#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QComboBox;
class QFrame;
class QLineEdit;

class NumberPicker : public dlgkit::FormDialog {
    Q_OBJECT
public:
    struct Kind {
        QString table;          // 书籍资料, 期刊资料
        QString number;         // 书籍编号, 期刊编号: the column returned and searched first
        QStringList searchColumns;
        QString chooseCaption;  // the choose button's text
        // Opens the list on the rows of `where` (none: every row), at most `limit` rows when > 0.
        std::function<void(DataSet& ds, const query::SqlCondition& where, int limit)> openList;
    };

    NumberPicker(Kind kind, QWidget* parent);

    void FormShow() override;
    void SpeedButton3Click();  // search (Enter in the value box)
    void SpeedButton1Click();  // choose (a double click, Return in the list)
    void SpeedButton2Click();  // cancel

    bool Ok = false;
    // The number of the row chosen.
    const QString& chosenNumber() const { return chosen_; }

    // The rows listed (ADOQuery1).
    DataSet* dataSet() const { return rows_; }
    // The rows shown when the window opens.
    static constexpr int kFirstRows = 1000;

protected:
    ListGrid* grid() const { return grid_; }
    QFrame* panel() const { return panel_; }
    // Called after a choice, for the windows that hand the number on under their own name.
    virtual void chose(const QString& number) { (void)number; }

private:
    void list(const std::function<void()>& open);

    Kind kind_;
    DataSet* rows_;
    ListGrid* grid_;           // DBGridEh1
    QFrame* panel_;            // the search bar
    QComboBox* columnList_;    // ComboBox1
    QComboBox* operatorList_;  // ComboBox2
    QLineEdit* value_;         // Edit1
    QString chosen_;
};
