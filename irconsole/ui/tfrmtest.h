#ifndef TFRMTEST_H
#define TFRMTEST_H

// The main form of the console program. It lists the HID devices, connects
// the tester's serial cable, assembles the serial bytes into display frames,
// shows each frame on the emulated display (Panel4) and derives a reading
// from it.
//
// The form's code is split by concern:
//   tfrmtest.cpp         construction, HID link, watchdog; reports go to
//                        the frame assembler (ConsoleFrameAssembler)
//   tfrmtestdisplay.cpp  the frame hold, then the frame decoder
//                        (ConsoleFrameDecoder) into the display and reading
//   tfrmtestrecord.cpp   the record area: recording readings into the table
//   tfrmtestreconnect.cpp  waiting for a lost cable and reading it again

#include "consoleframeassembler.h"
#include "consoleframedecoder.h"
#include "hidlayer.h"
#include "lcdstate.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>

class ClickPanel;
class HidDevice;
class Journal;
class HidDeviceController;
class LcdPanel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;
class RecordArea;

class TFrmTest : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmTest(QWidget *parent = nullptr);
    ~TFrmTest() override;

    // --- components ---
    QMenu *FileMenu = nullptr;   // "File": filled by the record area
    QMenu *RecordMenu = nullptr; // "Record": filled by the record area
    QScrollArea *ClientArea = nullptr;
    QWidget *ClientContent = nullptr;      // the scrolled content, 619 wide
    ClickPanel *Panel2 = nullptr;          // "CONNECT" / "DISCONNECT"
    ClickPanel *Panel3 = nullptr;          // "EXIT"
    LcdPanel *Panel4 = nullptr;            // the emulated display
    QListWidget *DevListBox = nullptr;     // hidden
    QListWidget *HistoryListBox = nullptr; // hidden
    QPushButton *USBCon = nullptr;         // hidden; checked means "down": connected
    QTimer *ConTimer = nullptr;            // watchdog, 100 ms
    HidDeviceController *HidCtl = nullptr;
    // Places prepared for the record bar, the grid and the chart area.
    QWidget *RecordBarArea = nullptr;
    QWidget *GridArea = nullptr;
    QWidget *ChartArea = nullptr;
    QWidget *ChartBarArea = nullptr;
    // The record side built into those places: table cds1, grid DBGrid1,
    // record bar, chart Chtshow, the File and Record items, SampInterTime.
    RecordArea *Record = nullptr;

    // --- reading state, shared with the recorder ---
    QString readingValue;
    QString readingUnit;
    QString functionText;
    QString remarkText;
    QString decimalSeparator;

    // --- frame capture state ---
    ConsoleFrameAssembler Assembler; // the open burst and the silent-report count
    int watchdogPhase = 0;
    QString lastReportText; // the text of the last input report, for diagnosis

    // --- handlers and operations ---
    void Panel2Click();
    void Panel3Click();
    void USBConClick();
    void ReadBtnClick();
    void SetFeatureClick();
    void ReadPell(HidDevice *device, quint8 reportId, const QByteArray &data);
    void ConTimerTimer();
    void HidCtlDeviceChange();
    bool HidCtlEnumerate(HidDevice *device, int index);
    void HidCtlArrival(HidDevice *device);
    void HidCtlRemoval(HidDevice *device);
    void HidCtlDeviceDataError(HidDevice *device, int error, const QString &message);
    static QString DescribeDevice(const HidDevice *device);

    void ShowDataTrv(const QString &frame);
    void DispInit(int mode);

    // Records the current reading (the record area decides whether it may).
    void INDataToTable(int mode);
    void SampInterTimeTimer(); // every second
    void RecordSITimeChange(); // the interval text changed
    void ClearRClick();        // "Delete Data", Record > " Clear All"
    void NewClick();           // File > "  New"
    void Save_asClick();       // "Save Data", File > "  Save As..."
    void OpenClick();          // "Open Data", File > "  Open"
    void MajPrintClick();      // "Print Data"
    void miExitClick();        // File > "   Exit"

    HidDevice *currentDevice() const;
    HidDevice *selectedDevice() const;
    bool isConnected() const; // USBCon down
    bool isHoldingFrame() const { return m_holding; }

    // How long each decoded frame is held before the display changes, in ms.
    // While it is held the window stays responsive and the reader waits.
    void setFrameHoldMs(int milliseconds) { m_frameHoldMs = milliseconds; }
    int frameHoldMs() const { return m_frameHoldMs; }

    static QByteArray featureReport(); // the 10-byte serial set-up, 2400 bit/s

    // Reconnecting (Record > " Reconnect", off at start). Off, a change of
    // the device set stops reading and leaves the rest to the user. On, the
    // connected cable is read again after any change that leaves it listed;
    // a cable that is no longer listed is waited for (the title says so, the
    // table and the chart stay) and read again, with the serial set-up sent
    // anew, once the same cable is back. DISCONNECT ends the wait.
    void setReconnect(bool on);
    bool reconnect() const { return m_reconnect; }
    bool isWaitingForCable() const { return m_waitingForCable; }
    // Between two tries to open a returned cable that would not open yet.
    static constexpr int kReopenRetryMs = 500;
    // Every reading the display shows also goes to `journal` (not owned), in
    // one session per connection; null keeps nothing.
    void setJournal(Journal *journal);

    static constexpr int kSilentReportLimit = ConsoleFrameAssembler::kSilentReportLimit;
    static constexpr int kMaxFrameHexChars = ConsoleFrameAssembler::kMaxFrameHexChars;
    static constexpr int kMaxHistoryEntries = 2000;

signals:
    void frameDecoded(const QString &frame); // ShowDataTrv was entered
    void readingDecoded();                   // a frame with a main digit was shown
    void messageShown(const QString &text);
    // The connected cable left the device set; the form waits for it.
    void linkLost();
    // The lost cable is read again; gapMs is the time it was away.
    void reconnected(qint64 gapMs);

protected:
    // Every message of the form goes through here: an information box with OK.
    virtual void showInformation(const QString &text);
    // Ends the program.
    virtual void quitApplication();

private:
    void message(const QString &text);
    void createForm();
    void createRecordArea(); // tfrmtestrecord.cpp
    void addHistory(const QString &entry);
    void setUsbConDown(bool down);
    void attachReader(HidDevice *device);
    void detachReader(HidDevice *device);
    void holdFrame();
    void setReading(const ConsoleReading &reading);
    // tfrmtestreconnect.cpp: after the list was rebuilt, reads the cable
    // again or starts (or goes on) waiting for it.
    void resumeCable();
    void endWait();
    void showLinkState(const QString &text);

    QPointer<HidDevice> m_currentDevice;
    bool m_reconnect = false;
    bool m_waitingForCable = false;
    bool m_retryPending = false;
    HidDeviceRecord m_cable; // the cable connected last, valid with m_haveCable
    bool m_haveCable = false;
    QElapsedTimer m_lostFor;
    QString m_baseTitle;
    QPointer<Journal> m_journal;
    bool m_holding = false;
    int m_frameHoldMs = 500;
    int m_frameSeq = 0;
};

#endif // TFRMTEST_H
