#pragma once
// The layout and the look-up that the card windows (读者挂失, 读者注销, 读者退卡) share: the
// reader number with its picker, the name and type of the reader looked up, 关闭 and the
// action button. The action works on the reader that was looked up, whatever the number box
// holds by the time of the click.

#include <QString>
#include <optional>

#include "circulation/storage/ReaderStore.h"
#include "shell/DlgKit.h"

class QFormLayout;
class QLineEdit;
class QToolButton;

class ReaderCardDlg : public dlgkit::FormDialog {
    Q_OBJECT
public:
    void FormShow() override;
    // The look-up (Enter in Edit1, the hidden 查询, the picker).
    void SpeedButton1Click();
    // The picker under the number box.
    void SpeedButton5Click();
    // The action: refuses when no reader was looked up, asks, acts, reports and closes.
    void BitBtn1Click();

    // The reader the action works on, when one was looked up.
    const std::optional<readerstore::Reader>& lookedUp() const { return reader_; }

protected:
    ReaderCardDlg(const char* objectName, const QString& caption, const QString& action, QWidget* parent);

    // The rows above the buttons, for the windows' own boxes.
    QFormLayout* form() const { return form_; }
    // The window's own boxes after a look-up (nullopt: emptied).
    virtual void showReader(const std::optional<readerstore::Reader>&) {}
    // The confirmation of the action on `r`.
    virtual QString question(const readerstore::Reader& r) const = 0;
    // Runs the action on `r` and returns the success message. Throws DbError.
    virtual QString act(const readerstore::Reader& r) = 0;

private:
    void clearReader();

    QFormLayout* form_;
    std::optional<readerstore::Reader> reader_;
    QLineEdit* numberBox_;        // Edit1 读者编号
    QToolButton* picker_;         // SpeedButton5
    QToolButton* lookUpButton_;   // SpeedButton1 查询 (not shown)
    QLineEdit* nameBox_;          // Edit2 读者姓名
    QLineEdit* typeBox_;          // Edit3 读者类型
    QPushButton* actionButton_;   // BitBtn1
    QPushButton* closeButton_;    // BitBtn2 关闭(&C)
};
