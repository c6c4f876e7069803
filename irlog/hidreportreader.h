#ifndef HIDREPORTREADER_H
#define HIDREPORTREADER_H

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>

class HidHandle;
class QThread;

// Reads the raw input reports of one HID cable, exactly as the node gives
// them, on a thread of its own and hands each to the thread that owns the
// reader (queued, in order). A cable whose reads keep failing is lost: after
// the reports read before it, lost() is emitted once and reading ends.
// open() and close() run on the owner's thread; run() on the reader thread.
class HidReportReader : public QObject
{
    Q_OBJECT
public:
    // Reads that fail in a row before the cable counts as gone.
    static constexpr int LostAfterErrors = 10;
    static constexpr int ReadTimeoutMs = 50;
    static constexpr int ReportBufferSize = 256;

    explicit HidReportReader(QObject *parent = nullptr);
    ~HidReportReader() override;

    // Opens the cable; false with errorString() when it cannot be opened.
    [[nodiscard]] bool open(const QByteArray &path);
    // Sends a feature report (data[0] is the report ID); false when refused.
    [[nodiscard]] bool sendFeature(const QByteArray &report);
    // Starts the reader thread.
    void start();
    // Stops the thread and closes the cable; reports still queued are dropped.
    void close();
    QString errorString() const { return m_error; }

signals:
    void report(const QByteArray &data);
    void lost(const QString &why);

private:
    void run();

    HidHandle *m_handle = nullptr;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_stop{false};
    QString m_error;
};

#endif // HIDREPORTREADER_H
