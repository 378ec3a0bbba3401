#include "exchange/rules/Workbook.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "exchange/rules/WorkbookFormats.h"

namespace workbook {

QString damagedText(const QString& path) {
    return QStringLiteral("Excel文件【%1】已损坏，不能读取！").arg(QDir::toNativeSeparators(path));
}

QString notWorkbookText(const QString& path) {
    return QStringLiteral("文件【%1】不是Excel工作簿！").arg(QDir::toNativeSeparators(path));
}

std::unique_ptr<Reader> open(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("不能打开文件【%1】！").arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    const QByteArray head = f.read(8);
    f.close();
    // A zip container (.xlsx) or a compound document (.xls), whatever the file is called.
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04"))) return openXlsx(path, error);
    if (head == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return openXls(path, error);
    *error = notWorkbookText(path);
    return nullptr;
}

namespace {

class ReadAhead : public Reader {
public:
    explicit ReadAhead(std::unique_ptr<Reader> inner) : inner_(std::move(inner)) {
        worker_ = std::thread([this] { run(); });
    }
    ~ReadAhead() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }

    bool next(SheetRow& row) override {
        while (at_ >= current_.rows.size()) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || finished_; });
            if (queue_.empty()) return false;
            current_ = std::move(queue_.front());
            queue_.pop_front();
            at_ = 0;
            lock.unlock();
            changed_.notify_all();
        }
        row = std::move(current_.rows[at_++]);
        lastRow_ = current_.lastRow;
        return true;
    }

    QString error() const override {
        std::lock_guard lock(mutex_);
        return error_;
    }
    int lastRow() const override { return lastRow_; }

private:
    struct Batch {
        std::vector<SheetRow> rows;
        int lastRow = 0;
    };
    static constexpr size_t kBatchRows = 256;
    static constexpr size_t kBatches = 16;

    void run() {
        bool more = true;
        while (more) {
            Batch b;
            b.rows.reserve(kBatchRows);
            SheetRow row;
            while (b.rows.size() < kBatchRows && (more = inner_->next(row))) b.rows.push_back(std::move(row));
            b.lastRow = inner_->lastRow();
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return queue_.size() < kBatches || stop_; });
            if (stop_) return;
            if (!b.rows.empty()) queue_.push_back(std::move(b));
            if (!more) {
                finished_ = true;
                error_ = inner_->error();
            }
            lock.unlock();
            changed_.notify_all();
        }
    }

    std::unique_ptr<Reader> inner_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> queue_;
    bool finished_ = false;
    bool stop_ = false;
    QString error_;
    std::thread worker_;
    // The caller's side.
    Batch current_;
    size_t at_ = 0;
    int lastRow_ = 0;
};

}  // namespace

std::unique_ptr<Reader> readAhead(std::unique_ptr<Reader> reader) { return std::make_unique<ReadAhead>(std::move(reader)); }

QString numberText(double value) {
    if (!std::isfinite(value)) return {};
    if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString dateText(double serial, bool from1904) {
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return numberText(serial);
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
    if (days == 0) return time;
    QDate date;
    if (from1904) date = QDate(1904, 1, 1).addDays(days);
    // The 1900 system counts a 29 February 1900 that never was: serials before it are a day off.
    else date = days < 61 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    return seconds == 0 ? day : day + QLatin1Char(' ') + time;
}

}  // namespace workbook
