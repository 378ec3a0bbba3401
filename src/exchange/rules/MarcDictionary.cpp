#include "exchange/rules/MarcDictionary.h"

#include <QFile>

#include "exchange/rules/GbkCodec.h"

namespace {

// A resource text cut to 255 bytes, at a character's end.
QString cut(QByteArrayView b) {
    constexpr qsizetype kMax = 255;
    if (b.size() > kMax) {
        qsizetype n = 0;
        while (n < b.size()) {
            const int len = gbk::charLength(b.sliced(n));
            if (n + len > kMax) break;
            n += len;
        }
        b = b.first(n);
    }
    return gbk::decode(b);
}

TVerifiers loadResource(const QString& name) {
    QFile f(QStringLiteral(":/marc/%1.txt").arg(name));
    if (!f.open(QIODevice::ReadOnly)) return {};  // a missing resource: an empty dictionary
    return BuildDictionary(f.readAll());
}

}  // namespace

TVerifier ParseDictionaryLine(QByteArrayView line) {
    TVerifier v;
    v.Tag = gbk::decode(line.first(qMin<qsizetype>(3, line.size())));
    // The text between the comma at `from` and the next one; `from` moves to that comma, or
    // to -1 when there is none (the rest of the line is then taken).
    qsizetype from = line.indexOf(',');
    auto nextItem = [&line, &from]() -> QByteArrayView {
        if (from < 0) return {};
        const qsizetype to = line.indexOf(',', from + 1);
        const QByteArrayView item = line.sliced(from + 1, (to < 0 ? line.size() : to) - from - 1);
        from = to;
        return item;
    };
    v.ShortName = cut(nextItem());
    v.FullName = cut(nextItem());
    const QByteArrayView flags = nextItem();
    v.Mandatory = flags.size() > 0 && flags[0] == '1';
    v.Repeatable = flags.size() > 1 && flags[1] == '1';
    v.Ind1Values = cut(nextItem());
    v.Ind2Values = cut(nextItem());
    // The subfield items: each followed by a comma; an empty item or none ends them.
    while (from >= 0) {
        const qsizetype to = line.indexOf(',', from + 1);
        if (to < 0) break;
        const QByteArrayView item = line.sliced(from + 1, to - from - 1);
        if (item.isEmpty()) break;
        TSubVerifier s;
        const int codeLength = gbk::charLength(item);
        s.Code = gbk::decode(item.first(codeLength));
        const QByteArrayView rest = item.sliced(codeLength);
        s.Mandatory = rest.size() > 0 && rest[0] == '1';
        s.Repeatable = rest.size() > 1 && rest[1] == '1';
        s.Name = cut(rest.sliced(qMin<qsizetype>(2, rest.size())));
        v.SubVerifiers.push_back(s);
        from = to;
    }
    return v;
}

TVerifiers BuildDictionary(QByteArrayView text) {
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0) text = text.first(nul);
    TVerifiers d;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype to = from;
        while (to < text.size() && text[to] != '\r' && text[to] != '\n') ++to;
        d.push_back(ParseDictionaryLine(text.sliced(from, to - from)));
        if (to < text.size() && text[to] == '\r' && to + 1 < text.size() && text[to + 1] == '\n') ++to;
        from = to + 1;
    }
    return d;
}

const TVerifiers& CNMarcDictionary() {
    static const TVerifiers d = loadResource(QStringLiteral("CNMarc"));
    return d;
}

const TVerifiers& USMarcDictionary() {
    static const TVerifiers d = loadResource(QStringLiteral("USMarc"));
    return d;
}

void LoadDictionaries() {
    CNMarcDictionary();
    USMarcDictionary();
}
