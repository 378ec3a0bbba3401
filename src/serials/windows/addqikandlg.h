#pragma once
// "添加新期刊资料" / "修改期刊资料": one periodical issue of its own, a new one (with its
// presets) or one of the table. The caption is the window's mode: add while it reads
// "添加新期刊资料". Numbers come from the periodical counter (自动编号); a save in add mode
// stores the issue and raises the counter together, then offers the next issue, with the
// previous issue's data when "复制上本信息" is ticked. An issue can also take the data of a
// picked issue (复制其他书刊) or of the reference catalogue, a cover picture, a snapshot of the
// camera, a class and a publisher from their pickers. The top group's outside look-ups come
// from the registry (serials/PeriodicalLookups.h).

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

#include "catalogue/PictureCamera.h"
#include "shell/DlgKit.h"

class DataSet;
class FieldBinder;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
class QWidget;

class TfrmAddqikan : public dlgkit::FormDialog, public PictureTarget {
    Q_OBJECT
public:
    explicit TfrmAddqikan(QWidget* parent = nullptr);
    ~TfrmAddqikan() override;

    static QString addCaption();   // "添加新期刊资料"
    static QString editCaption();  // "修改期刊资料"
    // Opens the window modally on a new issue, or on the issue `id` (the caption follows).
    // Returns true when it stored at least one issue. A database error is shown and nothing
    // opens.
    static bool openNew(QWidget* parent = nullptr);
    static bool openEdit(const QVariant& id, QWidget* parent = nullptr);

    // Before showing: a new issue with its presets, or the issue `id` in edit state. Throws
    // DbError (also when the issue is gone).
    void startNew();
    void startEdit(const QVariant& id);
    // The issue edited (a dataset on 期刊资料, in insert or edit state while the window works).
    DataSet* record() const { return issue_; }
    bool isAddMode() const;
    // Issues stored since the window was opened.
    int storedCount() const { return stored_; }

    // The numbering routines of the window (the periodical counter of the session's database).
    QString getNum() const;
    int getNumLength() const;
    void incNum() const;

    void FormShow() override;
    void SpeedButton5Click();   // 自动编号 (also a double click in the number box)
    void DBEdit2Change();       // the title changed: 拼音
    void SpeedButton1Click();   // the category picker
    void SpeedButton4Click();   // the publisher picker
    void SpeedButton2Click();   // 选择图片
    void SpeedButton7Click();   // 取消图片
    void SpeedButton19Click();  // 视频照相
    void SpeedButton10Click();  // 编号规则设置
    void SpeedButton11Click();  // 复制其他书刊
    void SpeedButton13Click();  // the reference catalogue (澜瀚版)
    void SpeedButton3Click();   // 开始互联网检索
    void BitBtn1Click();        // 保存信息 (Alt+S)
    void BitBtn2Click();        // 取消退出 (Esc, Alt+C)

    // For the outside look-ups: the search boxes and choices, and where the focus goes.
    QString issnText() const;
    QString titleSearchText() const;
    void setIssnText(const QString& text);
    void setTitleSearchText(const QString& text);
    bool searchByIssn() const;  // "搜ISSN号" (else "搜期刊名")
    bool mainServer() const;    // "主服务器" (else "备服务器")
    void focusIssn();
    void focusTitleSearch();
    void focusNumber();
    // The picture box shows the issue's cover file (bookpic/ + 图片), or hides.
    void showCover();

    // PictureTarget: the camera window's snapshot of this issue.
    Kind pictureKind() const override { return Kind::Periodical; }
    QString pictureNumber() const override;
    void focusPictureNumber() override { focusNumber(); }
    void takePicture(const QString& jpegFile) override;

protected:
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QGroupBox* buildLookups();
    QGroupBox* buildRecord();
    QWidget* buildBottom();
    void setupKeys();
    // Continues adding after a save: a new issue with the presets, and the remembered data.
    void continueAdding(const QVector<QPair<QString, QString>>& remembered);
    // The issue's data shown in the boxes (after a copy into the record).
    void reload();
    bool guarded(const std::function<void()>& work) { return dlgkit::guarded(this, work); }

    DataSet* issue_;
    FieldBinder* binder_;
    int stored_ = 0;

    // Look-ups.
    QRadioButton* byIssn_;       // RadioButton1 搜ISSN号
    QRadioButton* byTitle_;      // RadioButton2 搜期刊名
    QLineEdit* issnSearch_;      // Edit2
    QLineEdit* titleSearch_;     // Edit1
    QRadioButton* mainServer_;   // RadioButton6 主服务器
    QRadioButton* backupServer_; // RadioButton3 备服务器
    QLabel* lookupStatus_;       // Label43

    // The record.
    QLineEdit* numberEdit_;      // DBEdit1 期刊编号
    QLineEdit* issnEdit_;        // DBEdit3 标准ISSN
    QLineEdit* titleEdit_;       // DBEdit2 期刊名称
    QLineEdit* editorEdit_;      // DBEdit4 主编信息
    QLineEdit* priceEdit_;       // DBEdit5 期刊价格
    QLineEdit* classEdit_;       // DBEdit6 中图分类
    QLineEdit* classNameEdit_;   // DBEdit7 分类名称
    QLineEdit* publisherEdit_;   // DBEdit8 出版社名
    QLineEdit* placeEdit_;       // DBEdit9 出版地点
    QLineEdit* issueEdit_;       // DBEdit10 期刊刊次
    QLineEdit* issuesEdit_;      // DBEdit11 总刊次数
    QLineEdit* copiesEdit_;      // DBEdit12 馆藏总量
    QLineEdit* remainingEdit_;   // DBEdit13 馆内剩余
    QComboBox* frequencyBox_;    // DBComboBox4 期刊刊期
    QComboBox* languageBox_;     // DBComboBox2 所属语种
    QComboBox* formatBox_;       // DBComboBox1 期刊开本
    QLineEdit* enclosureEdit_;   // DBEdit15 配送物品
    QLineEdit* pagesEdit_;       // DBEdit16 期刊页数
    QComboBox* placeBox_;        // DBEdit17 存放位置
    QLineEdit* unifiedEdit_;     // DBEdit19 统一刊号
    QLineEdit* orderEdit_;       // DBEdit20 订购号
    QDateEdit* receivedEdit_;    // DBDateTimeEditEh1 入库时间
    QPlainTextEdit* noteEdit_;   // DBMemo1 内容附注
    QLineEdit* pictureEdit_;     // DBEdit18 图片 (hidden)
    QLabel* cover_;              // Image1
    QCheckBox* copyPrevious_;    // CheckBox2 复制上本信息
    QToolButton* referenceButton_;  // SpeedButton13
    // The boxes Down and Up move along: 期刊编号 .. 期刊开本, and 配送物品 .. 存放位置.
    QList<QWidget*> chains_[2];
};
