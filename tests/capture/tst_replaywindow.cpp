// irmeter --replay: a capture played into the window through a virtual
// cable reaches the link report by report, at the recorded pace, and fills
// the tables; captures of another tester or no capture at all are refused
// with a message that names the file.

#include "capturewriter.h"
#include "dialoghooks.h"
#include "meterframeencoder.h"
#include "modelset.h"
#include "mydmm.h"
#include "replaymode.h"
#include "templatewindow.h"
#include "virtualhidbus.h"
#include "virtualtester.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper bound in milliseconds for each polled wait; the replay itself is short, since eleven
// frames 20 ms apart end about 220 ms after the descriptor.
constexpr int WaitMs = 30000;

// Frames of the virtual tester, one per report, `stepUs` apart.
bool writeCapture(const QString &path, quint16 productId, const QList<QByteArray> &frames,
                  qint64 stepUs)
{
    // Builds a capture holding a device descriptor with vendor 0x1A86 and the given product id,
    // followed by one 64-byte input report per frame.
    CaptureWriter writer;
    if (!writer.open(path))
        return false;
    UsbAddress address;
    const qint64 start = 1700000000000000;
    writer.writeDeviceDescriptor(start, address, 0x1A86, productId);
    for (int i = 0; i < frames.size(); ++i) {
        // Byte 0 carries the frame length and the frame follows from byte 1, zero-padded: "abc"
        // becomes 03 61 62 63 and then 60 zero bytes.
        QByteArray report(64, '\0');
        report[0] = char(frames[i].size());
        report.replace(1, frames[i].size(), frames[i]);
        // Frame i is stamped (i+1)*stepUs after the descriptor, so the first report trails it by
        // one step; with 20000 us, frame 10 sits 220 ms in.
        writer.writeInputReport(start + (i + 1) * stepUs, address,
                                reinterpret_cast<const unsigned char *>(report.constData()), 64);
    }
    // A failed close is returned as failure, so a test never replays a half-written file.
    return writer.close();
}

} // namespace

class TestReplayWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void replayFillsTheWindow();
    void refusedCaptures_data();
    void refusedCaptures();

private:
    // Allocated per test so cleanup can delete it only after the working directory has moved back
    // out of it.
    QTemporaryDir *m_dir = nullptr;
    QString m_oldCwd;
    TemplateWindow *m_window = nullptr;
};

void TestReplayWindow::init()
{
    // The working directory moves into the temporary one, so files the window writes with relative
    // paths land there.
    m_oldCwd = QDir::currentPath();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // A silent cable after the replay may raise a message: answer it at once.
    DialogHooks::setMessageHook([](QMessageBox::Icon, QWidget *, const QString &, const QString &,
                                   QMessageBox::StandardButtons) { return QMessageBox::Ok; });
    m_window = new TemplateWindow(nullptr, Qt::WindowFlags());
    m_window->show();
}

void TestReplayWindow::cleanup()
{
    // The window goes first, taking the ReplayMode parented to it; the old directory is restored
    // before the temporary one, still current until then, is deleted.
    delete m_window;
    m_window = nullptr;
    VirtualHidBus::instance().detachAll();
    DialogHooks::resetAll();
    QDir::setCurrent(m_oldCwd);
    delete m_dir;
    m_dir = nullptr;
}

void TestReplayWindow::replayFillsTheWindow()
{
    // Eight live frames and the first three stored ones, eleven reports in all.
    QList<QByteArray> frames;
    for (int i = 0; i < 8; ++i)
        frames << MeterFrameEncoder::liveFrame(VirtualTester::liveFields(i));
    const QList<MeterFrameEncoder::Fields> stored = VirtualTester::storedFields();
    for (int i = 0; i < 3; ++i)
        frames << MeterFrameEncoder::storedFrame(stored.at(i));
    const QString path = m_dir->filePath(QStringLiteral("session.pcap"));
    QVERIFY(writeCapture(path, 0xE429, frames, 20000));

    auto *dmm = m_window->findChild<MyDMM *>();
    QVERIFY(dmm);
    QSignalSpy live(dmm, &MyDMM::updateLiveData);
    QSignalSpy storedSpy(dmm, &MyDMM::updateStoreData);
    auto *replay = new ReplayMode(m_window);
    QString error;
    QVERIFY2(replay->load(path, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    replay->start();
    // Every report must come out as exactly one live or stored signal before the split is checked.
    QTRY_COMPARE_WITH_TIMEOUT(live.count() + storedSpy.count(), frames.size(), WaitMs);
    QCOMPARE(live.count(), 8);
    QCOMPARE(storedSpy.count(), 3);
    // Each stored frame may land in the table of its own mode, so rows are summed over all modes.
    int storedRows = 0;
    for (int mode = 0; mode < ModelSet::ModeCount; ++mode)
        storedRows +=
            m_window->models()->storedModel(DMMData::DataMode(mode))->rowCount(QModelIndex());
    QCOMPARE(storedRows, 3);
}

void TestReplayWindow::refusedCaptures_data()
{
    QTest::addColumn<quint16>("productId");
    QTest::addColumn<bool>("isCapture");
    QTest::addColumn<QString>("message");
    QTest::newRow("console cable")
        << quint16(0xE008) << true << QStringLiteral("no readings of this tester");
    QTest::newRow("no capture") << quint16(0) << false
                                << QStringLiteral("not a pcap or pcapng capture");
}

void TestReplayWindow::refusedCaptures()
{
    QFETCH(quint16, productId);
    QFETCH(bool, isCapture);
    QFETCH(QString, message);
    const QString path = m_dir->filePath(QStringLiteral("other.pcap"));
    if (isCapture) {
        // A valid capture of the console cable whose single frame carries no readings of this
        // tester.
        QVERIFY(writeCapture(path, productId, {QByteArray("abc")}, 1000));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Plain text, so the file is neither pcap nor pcapng.
        f.write("time,mode\n");
    }
    ReplayMode replay(m_window);
    QString error;
    QVERIFY(!replay.load(path, &error));
    // The message must begin with the file's path.
    QVERIFY2(error.startsWith(path) && error.contains(message), qPrintable(error));
    // Nothing is left on the bus.
    QVERIFY(VirtualHidBus::instance().devices().isEmpty());
}

QTEST_MAIN(TestReplayWindow)
#include "tst_replaywindow.moc"
