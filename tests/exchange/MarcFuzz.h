#pragma once
// Damaged MARC records for robustness runs (the test's few thousand cases, the benchmark's
// hundred thousand): records of the shared MARC test files with bytes changed, cut, dropped or
// repeated, read by the file reader and by the record model, with the properties every input
// must keep.

#include <QByteArray>
#include <QString>
#include <random>
#include <vector>

#include "exchange/MarcSamples.h"
#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/Marc.h"
#include "exchange/rules/MarcReader.h"

namespace marcfuzz {

using namespace marcsamples;

// Runs of one to three records cut from the ISO 2709 files at 0x1D: what a case starts from.
inline std::vector<QByteArray> seedRecords() {
    std::vector<QByteArray> seeds;
    for (const QString& path : fixturePaths()) {
        if (path.endsWith(QLatin1String(".md")) || path.endsWith(QLatin1String(".xml"))) continue;
        const QList<QByteArray> records = readAll(path).split(marc::kRecordEnd);
        for (qsizetype i = 0; i + 1 < records.size(); ++i) {
            QByteArray run;
            for (qsizetype k = i; k < qMin(i + 1 + i % 3, records.size() - 1); ++k) run += records[k] + marc::kRecordEnd;
            seeds.push_back(run);
        }
    }
    return seeds;
}

// One damaged copy.
inline QByteArray mutate(QByteArray b, std::mt19937& rng) {
    if (b.isEmpty()) return b;
    auto pick = [&rng](qsizetype n) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, n - 1)(rng)); };
    const char structural[] = {marc::kRecordEnd, marc::kFieldEnd, marc::kSubfieldMark, '0', '9', ' ', '\n', char(0xB0)};
    const int changes = 1 + int(pick(4));
    for (int c = 0; c < changes && !b.isEmpty(); ++c) {
        switch (pick(6)) {
        case 0:  // any byte anywhere
            b[pick(b.size())] = char(pick(256));
            break;
        case 1:  // a byte that frames or numbers something
            b[pick(b.size())] = structural[pick(sizeof structural)];
            break;
        case 2:  // a length or start in the leader or directory
            for (qsizetype i = pick(qMin<qsizetype>(b.size(), 300)), k = 0; k < 4 && i < b.size(); ++i, ++k)
                b[i] = char('0' + pick(10));
            break;
        case 3:  // cut
            b.truncate(pick(b.size()));
            break;
        case 4: {  // a piece dropped
            const qsizetype at = pick(b.size());
            b.remove(at, 1 + pick(qMin<qsizetype>(40, b.size() - at)));
            break;
        }
        default: {  // a piece repeated
            const qsizetype at = pick(b.size());
            b.insert(at, b.mid(at, 1 + pick(40)));
            break;
        }
        }
    }
    return b;
}

struct Outcome {
    int records = 0;  // records the reader gave
    int good = 0;     // of them well formed
    QString failure;  // a property that did not hold, or empty
};

// Reads `bytes` as a MARC file; each well-formed record is walked to its subfields, decoded,
// parsed by the model and rebuilt. Properties: a record the reader accepts the model accepts
// with the same fields; a rebuilt record is well formed and has the same fields again.
inline Outcome exercise(const QByteArray& bytes) {
    Outcome out;
    marc::Reader reader(bytes);
    qsizetype touched = 0;
    while (reader.next()) {
        ++out.records;
        if (!reader.ok()) {
            touched += reader.errorText().size();
            continue;
        }
        ++out.good;
        const marc::Record& rec = reader.record();
        for (int i = 0; i < rec.fieldCount(); ++i) {
            touched += marc::Record::head(rec.field(i)).size();
            for (const marc::Subfield s : marc::Record::subfields(rec.field(i)))
                touched += s.code.size() + gbk::decode(s.value).size();
        }
        TMarc model;
        model.setMarcBytes(rec.bytes().toByteArray());
        if (!model.ErrorText().isEmpty() || model.FieldCount() != rec.fieldCount()) {
            out.failure = QStringLiteral("record %1: the model refused what the reader took: %2").arg(reader.number()).arg(model.ErrorText());
            return out;
        }
        model.Rebuild(false, false);
        if (model.MarcBytes().isEmpty()) continue;  // too long once rebuilt (fields sharing bytes)
        marc::Record again;
        if (!again.parse(model.MarcBytes()) || again.fieldCount() != rec.fieldCount()) {
            out.failure = QStringLiteral("record %1: rebuilt badly: %2").arg(reader.number()).arg(again.errorText());
            return out;
        }
        for (int i = 0; i < rec.fieldCount(); ++i) {
            if (again.tag(i) != rec.tag(i) || again.field(i) != rec.field(i)) {
                out.failure = QStringLiteral("record %1: field %2 changed by the rebuild").arg(reader.number()).arg(i + 1);
                return out;
            }
        }
        model.Rebuild(true, true);
    }
    if (touched < 0) out.failure = QStringLiteral("unreachable");  // keeps the walk from being optimised away
    return out;
}

}  // namespace marcfuzz
