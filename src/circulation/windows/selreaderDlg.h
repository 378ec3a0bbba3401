#pragma once
// "选择读者": the reader picker of the counter and card windows. The librarian searches
// 读者资料 by one field and chooses a row; the picker hands back the reader's number.
//
//   if (TfrmSelReader::pick(readerNumberEdit)) lookUpReader();  // as if typed and Enter pressed

#include <QString>

#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QComboBox;
class QLineEdit;
class QToolButton;

class TfrmSelReader : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmSelReader(QWidget* parent = nullptr);

    bool Ok = false;
    QString ReaderNumber;  // the chosen reader's 读者编号, valid when Ok

    // The caller's side of the contract: places the picker just below `box` (its left edge and
    // bottom edge on the screen), shows it modally and, when a reader was chosen, puts the
    // number into `box`. Returns Ok.
    static bool pick(QLineEdit* box);

    void FormShow() override;
    void SpeedButton3Click();  // search
    void SpeedButton1Click();  // choose
    void SpeedButton2Click();  // cancel

private:
    QComboBox* field_;            // ComboBox1
    QComboBox* comparison_;       // ComboBox2: "=", "<>", "模糊匹配"
    QLineEdit* value_;            // Edit1
    QToolButton* searchButton_;   // SpeedButton3
    QToolButton* chooseButton_;   // SpeedButton1
    QToolButton* cancelButton_;   // SpeedButton2
    ListGrid* grid_;              // DBGridEh1
    DataSet* readers_;            // ADOQuery1
};
