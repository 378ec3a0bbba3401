/*
 * The MARC import window for periodicals, set up entirely through MarcImportWindow's settings.
 */
#include "exchange/windows/drmarcQkDlg.h"

TfrmDrMarcQk::TfrmDrMarcQk(QWidget* parent)
    : MarcImportWindow({"frmDrMarcQk", QStringLiteral("导入期刊Marc数据"), QStringLiteral("marcqk"), QStringLiteral("导入期刊价格"),
                        QString(), QStringLiteral("期刊自动编号"), marcimport::Target::periodicals(), false},
                       parent) {}
