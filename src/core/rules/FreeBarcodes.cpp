/*
 * Checks the three number boxes of a free barcode run in order, stopping at the first that is
 * empty or outside its range, and copies the checked numbers and the four texts into the run;
 * FreeBarcodeRun::barcode then makes each label's code through Numbering::make.
 */
#include "core/rules/FreeBarcodes.h"

#include "core/rules/Numbering.h"

// Label i carries start + i: with start 5, i 2, prefix "A" and width 6 this gives "A00007".
QString FreeBarcodeRun::barcode(int i) const { return Numbering::make(prefix, start + i, suffix, width); }

FreeBarcodeCheck checkFreeBarcodes(const FreeBarcodeInput& in) {
    using Field = FreeBarcodeCheck::Field;
    FreeBarcodeCheck out;
    // A box's whole number within [low, high]; false for anything else.
    auto number = [](const QString& text, qint64 low, qint64 high, qint64& value) {
        bool ok = false;
        value = text.trimmed().toLongLong(&ok);
        return ok && value >= low && value <= high;
    };
    struct Box {
        const QString& text;
        Field field;
        const char* empty;
        const char* wrong;
        qint64 low, high;
    };
    constexpr qint64 kIntMax = 2147483647;
    const Box boxes[] = {
        {in.width, Field::Width, "请输入条码宽度！", "条码宽度输入错误！", 0, 100},
        {in.start, Field::Start, "请输入条码起始数值！", "起始数值输入错误！", 0, kIntMax},
        {in.count, Field::Count, "请输入条码产生数量！", "条码产生数量输入错误！", -kIntMax - 1, kIntMax},
    };
    qint64 values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Box& b = boxes[i];
        // Empty text is tested first so that a blank box gets its 请输入 message rather than the 输入错误
        // one.
        if (b.text.trimmed().isEmpty() || !number(b.text, b.low, b.high, values[i])) {
            out.field = b.field;
            out.message = QString::fromUtf8(b.text.trimmed().isEmpty() ? b.empty : b.wrong);
            return out;
        }
    }
    out.run.width = int(values[0]);
    out.run.start = values[1];
    out.run.count = int(values[2]);
    out.run.prefix = in.prefix;
    out.run.suffix = in.suffix;
    out.run.above = in.above;
    out.run.below = in.below;
    return out;
}
