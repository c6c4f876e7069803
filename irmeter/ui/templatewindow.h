#ifndef TEMPLATEWINDOW_H
#define TEMPLATEWINDOW_H

#include "appoptions.h"
#include "dmmdata.h"
#include "journal.h"
#include "plotvaluerange.h"
#include "showingpace.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>
#include <QWidget>

#include "qcustomplotinclude.h"

class BatchedRowsProxy;
class DataModel;
class ModelSet;
class QLabel;
class MyDMM;
class QAction;
class QMouseEvent;
class QTableView;
class QWheelEvent;
class TestReportPage;
class WindowPublishing;
class Ui_TemplateWindow;

// The main window: tool bar, measurement panel, Live and Stored tables and
// the trend plot. Its code is split by concern:
//   templatewindow.cpp         construction, form adjustments, table mode switches
//   templatewindowdisplay.cpp  the measurement panel
//   templatewindowplot.cpp     the trend plot, its mouse handling and image export
//   templatewindowactions.cpp  the tool-bar actions and page switching
//   templatewindowacquisition.cpp  the meter link: Start/Stop, recording, close
//   templatewindowsettings.cpp the settings file and the options dialog
//   templatewindowexport.cpp   Clear and Export of the visible table
//   templatewindowframe.cpp    the frame clock: paints at most once per frame
//   templatewindowjournal.cpp  the session journal: sessions, readings, events, restore
//   templatewindowreport.cpp   the Test report action and its page
//   templatewindowpublishing.cpp  readings published to an MQTT broker
//
// Everything runs on the GUI thread, except the CSV writing of Export, which
// runs on a worker thread over a snapshot of the table's records, and the
// journal's writer, which commits on its own thread what the window queues,
// and the MQTT client's network thread, which sends what the window queues.
//
// Readings can arrive much faster than a screen refreshes. The window
// therefore paints at most once per frame interval (FrameIntervalMs): the
// panel shows the newest live reading of the frame, the plot is replotted and
// the tables are scrolled once per frame, and the window's update requests
// are held back until the frame is due. Records reach the models and the
// plot's data at once; the table views see the models through a
// BatchedRowsProxy that tells them of the new rows once per frame, since a
// view's work for new rows grows with its row count. When that work grows
// long (a million rows), the views are told less often, so that it stays a
// small share of the GUI thread's time (TableWorkShare), while the panel
// keeps the frame rate. A stream of several rows a frame replaces the visible
// rows faster than anyone reads them; the tables show it at most every
// StreamTableIntervalMs and the plot follows it at most every
// StreamPlotIntervalMs, which more than halves their painting at the cable's
// ceiling, while a row or two a frame still show at the frame rate.
class TemplateWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TemplateWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TemplateWindow() override;

    // Number of newest points the key axis shows once there are more.
    static constexpr double ViewPoints = 100.0;
    // Shortest time between two paints of the window (about 60 per second).
    static constexpr int FrameIntervalMs = 16;
    // Share of the time the table views may spend taking in new rows, and
    // the longest wait for new rows to show.
    static constexpr double TableWorkShare = 0.05;
    static constexpr int MaxTableIntervalMs = 500;
    // More new rows than this in one showing count as a stream, shown at most
    // every StreamTableIntervalMs (20 a second).
    static constexpr int StreamRowsPerFrame = 2;
    static constexpr int StreamTableIntervalMs = 50;
    // Likewise, the plot follows more new points than StreamRowsPerFrame in
    // one showing at most every StreamPlotIntervalMs (25 a second): it shows
    // only the newest ViewPoints, which such a stream replaces in a few frames.
    static constexpr int StreamPlotIntervalMs = 40;

    // Measurement panel: shows one live record; records of no known mode
    // leave the panel unchanged.
    void updateDataToDisplay(QSharedPointer<DMMData> data);
    // Factor that converts a reading in `unit` to megohms.
    static double getUnitMul(const QString &unit);

    // Table mode switches: install the model of `mode` in the view and reload
    // the plot from it; nothing happens when the mode is already shown,
    // unless `force` is set.
    void changeLiveDataMode(DMMData::DataMode mode, bool force);
    void changeStoredDataMode(DMMData::DataMode mode, bool force);
    void updateLiveDataToTableView(QSharedPointer<DMMData> record);
    void updateStoredDataToTableView(QSharedPointer<DMMData> record);

    // Trend plot.
    void addDataToPlot(QSharedPointer<DMMData> record, QCPGraph *graph);
    void updateDataToPlot(QSharedPointer<DMMData> record);
    void updatePlot1();
    void resetPlot();
    // Before a new session: while a past session is shown, asks to clear the
    // tables and plot; false when the user keeps them (nothing starts).
    bool confirmNewSession();
    void getUsefulAxes(QFlags<Qt::Orientation> &orientations, QList<QCPAxis *> &axes);
    // The value a record contributes to the curve (megohm for the
    // resistance modes).
    static double plotValue(const DMMData &record);

    DataModel *currentLiveModel() const { return m_currentLiveModel; }
    DataModel *currentStoredModel() const { return m_currentStoredModel; }
    int currentLiveMode() const { return m_currentLiveMode; }
    int currentStoredMode() const { return m_currentStoredMode; }
    const QList<QCustomPlot *> &plots() const { return m_plots; }
    ModelSet *models() const { return m_models; }
    // The tests found in the readings and their PDF report.
    TestReportPage *testReportPage() const { return m_testReport; }
    void openTestReport();

    // Opens the link on the cable at `path`; shows "Failed to open device."
    // and returns false when that fails.
    bool openDevice(const QString &path);
    // The recording options in force and the running sample timer (0: none).
    QString language() const { return m_language; }
    int samplePoints() const { return m_samplePoints; }
    int sampleInterval() const { return m_sampleInterval; }
    bool recordAtTesttime() const { return m_recordAtTesttime; }
    int sampleTimerId() const { return m_sampleTimerId; }
    // Shortest wait before the tables show their next new rows.
    int tableIntervalMs() const { return m_tablePace.intervalMs(); }
    // Likewise for the plot following new points.
    int plotIntervalMs() const { return m_plotPace.intervalMs(); }
    // Wait for a lost cable to return instead of stopping ("Reconnect").
    bool reconnectOnLoss() const { return m_reconnect; }
    // The journal's limits in force ("JournalMaxDays", "JournalMaxMiB"; 0 no
    // limit), and journal options that carry them, for startJournal().
    int journalMaxDays() const { return m_journalMaxDays; }
    int journalMaxMiB() const { return m_journalMaxMiB; }
    Journal::Options journalOptions() const;

    // MQTT publishing of every decoded reading, live and stored, while the
    // option is on (see WindowPublishing).
    WindowPublishing *publishing() const { return m_publishing; }
    // The text the tool bar's link-state label shows.
    QString linkStateText() const;

    // Does at once what waits for the next frame (panel, replot, scrolling,
    // paint).
    void flushFrame();

    // Opens the session journal (Journal::defaultPath() for an empty path)
    // and offers to restore a session that a crash left open. From then on
    // every decoded reading, live and stored, goes to the journal, marked
    // with whether a table recorded it. False when the journal is off; the
    // window works on as before and has said why.
    bool startJournal(const Journal::Options &options);
    Journal *journal() const { return m_journal; }
    // Fills the tables and the plot with the readings of journal session
    // `id` as they were shown; false when it could not be read.
    [[nodiscard]] bool restoreSession(qint64 id);
    // Shows past session `id` for reading only (the sessions window). While
    // it is shown, Start first asks to clear the tables, so that no new
    // reading lands among the old ones; refused (and said) while recording.
    [[nodiscard]] bool openPastSession(qint64 id);
    bool pastSessionShown() const { return m_pastSessionShown; }
    // The link is open (Start is down), a lost cable being waited for included.
    bool recording() const;
    // The sessions of the journal (Ctrl+J once the journal is on).
    void showSessions();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    // Tool-bar and page slots, connected by name when the form is built.
    void on_actionStart_triggered();
    void on_actionPause_triggered(bool checked);
    void on_actionClose_triggered();
    void on_actionOptions_triggered();
    void on_actionClear_triggered();
    void on_actionExport_triggered();
    void on_actionSaveImage_triggered();
    void on_tabWgTV_currentChanged(int index);

    // Meter link.
    void dmmOpened();
    void dmmClosed();
    void communicationTimeout();
    void dmmLinkLost();
    void dmmReconnected(qint64 gapMs);
    void updateLiveData(QSharedPointer<DMMData> data);
    void updateStoreData(QSharedPointer<DMMData> data);
    void journalProblem(JournalStore::Problem kind, const QString &detail);
    void btnStoredModeClicked(bool checked);

    void plot1SelectionChangedByUser();
    void plot1MousePress(QMouseEvent *event);
    void plot1MouseWheel(QWheelEvent *event);
    void plot1MouseMove(QMouseEvent *event);
    void plot1MouseDoubleClick(QMouseEvent *event);

private:
    // The recording rules for one live reading; true when the Live table
    // and the plot took it.
    bool recordLiveData(const QSharedPointer<DMMData> &data);
    // A stored reading into its table and the plot, the Stored page in front.
    void showStoredData(const QSharedPointer<DMMData> &data);
    void journalEvent(JournalEvent::Kind kind, const QString &detail = QString());
    void offerRestore();
    void initObject();
    void initWidget();
    void initPlot();
    void initConnection();
    void initTestReport();
    void loadSetting();
    void saveSetting();
    void startSampleTimer();
    void stopSampleTimer();
    // The model of the page of tabWgTV in view.
    DataModel *visibleModel() const;
    enum class ExportOutcome { Written, Failed, Cancelled };
    // Writes the visible table to `fileName` on a worker thread behind a
    // progress dialog with a Cancel button; the window stays responsive.
    [[nodiscard]] ExportOutcome exportVisibleTable(const QString &fileName);
    // Brings the view to its last row at the next frame.
    void scheduleScroll(QTableView *view);
    // Asks for a frame: at once when the last one is a frame interval ago,
    // else when the interval is over.
    void scheduleFrame();
    // Replots the trend plot at the next frame.
    void scheduleReplot();
    // The frame's part for the tables: shows the rows appended since the
    // last time and brings the views to their last row, unless the views
    // were told of new rows less than the table interval ago; then a frame
    // is planned for when the interval is over. True when rows were shown.
    bool flushTables();
    // Widens the "No." column so that row numbers of `rows` digits show whole.
    void fitNumberColumn(QTableView *view, int rows);
    // Clears the plot and refills it from `model`, named after `mode`.
    void changePlotMode(DMMData::DataMode mode, DataModel *model);
    void removeTracer();
    // Shows `text` as the state of the link in the tool bar and the title;
    // an empty text shows nothing.
    void showLinkState(const QString &text);
    // Shows the state of MQTT publishing beside the link's; empty: nothing.
    void showPublishState(const QString &text);
    void initPublishing();
    // The MQTT options in force, as the options file holds them.
    void applyPublishing();

    Ui_TemplateWindow *ui = nullptr;

    // Tables: one live and one stored model per mode, dmIR first.
    ModelSet *m_models = nullptr;
    QList<DataModel *> m_liveModels;
    QList<DataModel *> m_storedModels;
    // -1 is no mode, so the first switch to any mode installs its model.
    int m_currentLiveMode = -1;
    DataModel *m_currentLiveModel = nullptr;
    int m_currentStoredMode = -1;
    DataModel *m_currentStoredModel = nullptr;

    // Meter link and recording.
    MyDMM *m_dmm = nullptr;
    QSharedPointer<DMMData> m_lastLiveRecord;
    bool m_paused = false;
    bool m_sampleDue = false;
    // The plot was last loaded from the Live page.
    bool m_plotShowsLive = true;
    bool m_linkLossReported = false;
    bool m_pastSessionShown = false; // the tables hold a session opened from the journal
    QLabel *m_linkState = nullptr;   // the tool bar's spacer
    QString m_baseTitle;             // the window title without a link state
    QString m_linkText;              // the state of the meter link; empty: none
    QString m_publishText;           // the state of MQTT publishing; empty: none
    bool m_liveScrollPending = false;
    bool m_storedScrollPending = false;
    // What the table views show of the current models.
    BatchedRowsProxy *m_liveRows = nullptr;
    BatchedRowsProxy *m_storedRows = nullptr;
    // When the views may next be told of new rows: the wait keeps their
    // work within TableWorkShare.
    ShowingPace m_tablePace;
    // When the plot may next follow new points, and how many wait.
    ShowingPace m_plotPace;
    int m_plotPointsPending = 0;
    bool m_plotPutOff = false; // the last frame left the plot to this one

    // Frame clock.
    QTimer m_frameTimer;
    QElapsedTimer m_sinceFrame;
    QSharedPointer<DMMData> m_panelPending; // newest live reading not yet shown
    bool m_replotPending = false;
    bool m_plotViewPending = false; // axes to follow the points added
    bool m_paintPending = false;    // an update request held back

    // Session journal; null until startJournal().
    Journal *m_journal = nullptr;
    QString m_cablePath;
    QString m_cableSerial;

    // Settings.
    QString m_language = QStringLiteral("0");
    int m_samplePoints = -1;
    int m_sampleInterval = 0;
    bool m_recordAtTesttime = false;
    bool m_reconnect = false;
    int m_journalMaxDays = AppOptions::DefaultJournalDays;
    int m_journalMaxMiB = AppOptions::DefaultJournalMiB;
    int m_sampleTimerId = 0;
    bool m_mqttEnabled = false;
    QString m_mqttUrl;
    QString m_mqttName;
    QString m_mqttCredentials;
    QString m_mqttCaFile;
    WindowPublishing *m_publishing = nullptr;

    // Plot.
    QList<QCustomPlot *> m_plots;
    QPointer<QCPGraph> m_selectedGraph;
    QPointer<QCPItemTracer> m_tracer;
    QPointer<QCPItemText> m_tracerLabel;
    QPointer<QCPTextElement> m_plotTitle;
    // Value range of graph 0, kept as points arrive.
    PlotValueRange m_valueRange;

    // Test report.
    TestReportPage *m_testReport = nullptr;
    QAction *m_actionTestReport = nullptr;
};

#endif // TEMPLATEWINDOW_H
