#pragma once
// The record grid: shows a MARC record one field per row (field name, tag, indicators,
// content with "$" before each subfield code) under the titles 字段名称, 字段, 指, 字段内容.
// Attach it with record.setAdvGrid(&grid); it then follows every write of the record's Marc
// and MarcType. Rows of control fields are read-only; what a user types into the other rows
// stays in the grid (the record is not changed).

#include <QTableWidget>

#include "exchange/rules/Marc.h"

class MarcGrid : public QTableWidget, public TMarcGridView {
    Q_OBJECT
public:
    explicit MarcGrid(QWidget* parent = nullptr);
    ~MarcGrid() override;

    void attached(TMarc* record) override;
    void recordGone(TMarc* record) override;
    void InitGrid() override;
    void ShowInGrid(TMarc& record) override;
    void LockControlRows(const TMarc& record);

private:
    TMarc* m_record = nullptr;
};
