#pragma once
// The loan and return queries a list opens for its current record (a book, a reader) by its
// number. They come with the counter, which registers them when it starts; a list shown
// without the counter has none.

#include <QString>

#include <functional>

struct QueryLinks {
    using Opener = std::function<void(const QString& number)>;
    Opener loans;    // the loans still out
    Opener returns;  // the loan history

    // Opens `which` for `number`; false when nothing is registered.
    static bool open(const Opener& which, const QString& number) {
        if (!which) return false;
        which(number);
        return true;
    }
};
