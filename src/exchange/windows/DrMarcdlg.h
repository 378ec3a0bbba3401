#pragma once
// "导入图书marc数据": opens a file of MARC records, previews one row per record through the
// field map [marc] and imports the rows as new books into 书籍资料 (numbers, 种次号, 索书号,
// prices) or as pre-catalogued books into 书籍预编. The window keeps its records and preview
// rows from one showing to the next. Opening, preview and import run on a worker behind the
// progress window (exchange/windows/WorkerProgress.h); each stops on a click on it or one
// press of Escape, once the question is answered 是.
//
// MarcImportWindow is the window over any map and target; the periodical import is the same
// window over [marcqk] and 期刊资料 (a Setup of its own).

#include <QString>

#include "exchange/rules/MarcImport.h"
#include "exchange/windows/FileChoice.h"
#include "shell/DlgKit.h"

class PreviewList;
class QCheckBox;
class QLabel;
class QPushButton;
class TfrmDaoChu;

class MarcImportWindow : public dlgkit::FormDialog {
    Q_OBJECT
public:
    struct Setup {
        const char* objectName;
        QString caption;
        QString mapTable;      // marc or marcqk
        QString priceCaption;  // CheckBox1
        QString sshCaption;    // CheckBox2; empty: no 种次号 check box
        QString numberCaption; // CheckBox3
        marcimport::Target target;
        bool preCatalogue = false;  // Button3 导入Marc数据到预编库
    };

    void FormShow() override;
    void Button1Click();  // 打开Marc数据
    void Button4Click();  // 预览Marc数据
    void Button5Click();  // 导入Marc数据到数据库
    void Button3Click();  // 导入Marc数据到预编库

protected:
    MarcImportWindow(const Setup& setup, QWidget* parent);

private:
    void runImport(const marcimport::Target& target, const QString& question, const QString& progressText,
                   const QString& stepText);
    marcimport::Options options() const;

    Setup setup_;
    filechoice::KeptToOpen chooser_{"OP1", {QStringLiteral("iso (*.iso)")}};
    marcimport::MarcFile file_;      // the record list
    marcimport::Preview preview_;    // the preview rows
    QPushButton* preCatalogueButton_;  // Button3
    QLabel* state_;           // Label16
    QLabel* records_;         // Label6
    QLabel* previewed_;       // Label7
    QCheckBox* price_;        // CheckBox1
    QCheckBox* callNumbers_;  // CheckBox2 (books)
    QCheckBox* autoNumbers_;  // CheckBox3
    PreviewList* list_;       // ListView3
};

class TfrmDrMarc : public MarcImportWindow {
    Q_OBJECT
public:
    explicit TfrmDrMarc(QWidget* parent = nullptr);
};
