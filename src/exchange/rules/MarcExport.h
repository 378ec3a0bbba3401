#pragma once
// The MARC export: the book catalogue written as CNMARC records (ISO 2709, GBK), one record
// per line, each line ended by CR LF. One record per book, or one per title with its number
// of copies.
//
// Fields in tag order, all with blank indicators; an empty value still writes its subfield:
//   001 the record's own control number (the book number; per title the first copy's)
//   010 a 标准ISBN, b 印刷版面, d 书籍价格      200 a 书籍名称, d, e, f 作者信息, g, h 当前本数, i
//   205 a 书籍版次                               210 a 出版地点, c 出版社名, d 出版日期
//   215 a 书籍页码, c, d 书籍开本, e             225, 300, 303, 304, 305, 306, 314 a (empty)
//   330 a 内容简介                               510, 517 a (empty)
//   606 a 分类名称   690 a 中图分类               701, 702, 711, 712 a (empty)
//   905 b 书籍编号 (per title: every copy's, joined by ","), d 中图分类, e 种次号,
//       f (per title: the number of copies)
// A line break or other control character in a value becomes a blank, so it cannot break the
// record or its line. A field longer than a directory entry can say (9,999 bytes) has its
// longest value cut to fit; a record that still does not fit (99,999 bytes) is left out. A
// character GBK lacks ("Ü", "ñ") is written as "?". The closing message names the records of
// each kind by their 001.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>

#include "core/Db.h"

class QIODevice;
class TMarc;

namespace marcexport {

enum class Mode {
    PerCopy,   // 导出详细数据到MARC
    PerTitle,  // 导出汇总数据到MARC
};

// One record's values by column name (书籍编号, 标准ISBN, ..., 册数 for the per-title count).
using Values = QHash<QString, QString>;

// What the record of a book lost on the way: the tags of the fields cut to fit, the characters
// GBK lacks (each once).
struct Losses {
    QStringList cutFields;
    QString lacking;
};

// The record of `values` built with `m`: its bytes (GBK) without the line end, or empty when
// it cannot be built. `losses` tells what was cut or written as "?".
QByteArray record(TMarc& m, const Values& values, Losses* losses = nullptr);

// A value as the record holds it: line breaks and other control characters as blanks.
QString clean(const QString& text);

// Records of one kind named in the closing message: how many, and the first of them a line each.
struct Named {
    int count = 0;
    QStringList lines;
    void add(const QString& line);
};

struct Outcome {
    int records = 0;  // written
    Named cut;        // written with a value shortened: 001 and the fields
    Named lacking;    // written with characters GBK lacks as "?": 001 and the characters
    Named leftOut;    // too long for one record: 001
    QString error;    // why the run stopped (a database or file error); empty when it went through

    // Something was cut, written as "?" or left out.
    bool lost() const { return cut.count + lacking.count + leftOut.count > 0; }
};

// Called after each record: records done, records in all.
using Progress = std::function<void(int done, int total)>;

// Writes the catalogue's records to `out`.
Outcome exportBooks(const Connection& c, Mode mode, QIODevice& out, const Progress& progress = {});

// The message at the end: "导出完毕", and the records cut, written with "?" or left out.
QString outcomeText(const Outcome& o);

}  // namespace marcexport
