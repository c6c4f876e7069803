#ifndef TESTREPORTPAGE_H
#define TESTREPORTPAGE_H

#include "assetinfo.h"
#include "testrecogniser.h"

#include <QWidget>

#include <memory>

class AssetStore;
class QLabel;
class QPushButton;
class QTableView;
class TestListModel;

// The "Test report" window of irmeter: the tests found in the readings,
// newest first, the asset they are judged for, and the PDF report of the
// selected tests (all of them when none is selected). It sees every live
// and stored record the link decodes, whether or not the tables record it.
//
// GUI thread only. Dialogs go through DialogHooks. The asset store is
// opened on first use, so a window that never shows this page never reads
// the assets file.
class TestReportPage : public QWidget
{
    Q_OBJECT
public:
    explicit TestReportPage(QWidget *parent = nullptr);
    ~TestReportPage() override;

    void addLive(const DMMData &record);
    void addStored(const DMMData &record);
    // The readings stopped (link closed): a running test is closed as it is.
    void finishRunning();
    void setInstrument(const InstrumentInfo &instrument) { m_instrument = instrument; }
    void setCableSerial(const QString &serial) { m_instrument.cableSerial = serial; }

    // Asks for the asset (remembering it per asset ID) and relists.
    void editAsset();
    // Asks for a file name and writes the report; false when nothing was
    // written.
    bool writeReport();

    const TestRecogniser &recogniser() const { return m_recogniser; }
    const AssetInfo &asset() const { return m_asset; }
    TestListModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    // Where the asset fields are remembered; set before the first use.
    void setAssetFile(const QString &fileName) { m_assetFile = fileName; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    AssetStore &store();
    void relist();
    void showAsset();

    TestRecogniser m_recogniser;
    int m_listed = -1;
    AssetInfo m_asset;
    InstrumentInfo m_instrument;
    QString m_assetFile;
    std::unique_ptr<AssetStore> m_store;
    TestListModel *m_model;
    QTableView *m_view;
    QLabel *m_assetLabel;
};

#endif // TESTREPORTPAGE_H
