#pragma once
// The free barcode labels of 自定义条码打印: the boxes' texts checked in the window's order,
// and the barcodes of a run, prefix + number + suffix with the number padded with "0" to the
// width (as the automatic numbers are).

#include <QString>

struct FreeBarcodeRun {
    int width = 0;
    qint64 start = 0;
    int count = 0;  // 0 or less: nothing is made
    QString prefix, suffix, above, below;

    // The barcode of the run's i-th label (0-based).
    QString barcode(int i) const;
};

struct FreeBarcodeInput {
    QString width, start, prefix, suffix, above, below, count;
};

struct FreeBarcodeCheck {
    enum class Field { None, Width, Start, Count };
    Field field = Field::None;  // the box to focus after the message
    QString message;            // empty when the run can be made
    FreeBarcodeRun run;
    bool ok() const { return message.isEmpty(); }
};

// 条码宽度, 起始数值 and 产生数量, in this order: empty ("请输入条码宽度！", ...) or not a whole
// number ("条码宽度输入错误！", ...). A negative width or start is refused as not a number;
// so is a width beyond 100 characters, which no label holds. A count of 0 or less passes and
// makes nothing.
FreeBarcodeCheck checkFreeBarcodes(const FreeBarcodeInput& in);
