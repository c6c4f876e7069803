/*
 * Lists the journal's sessions, newest first, in a read-only table with one selectable row each.
 * refresh() opens the journal file with its own JournalStore each time, caches the sessions in
 * m_sessions and rebuilds every row, so a row index is also the index into m_sessions. Open hands
 * the chosen session to the window and closes the dialog only on success. Delete removes an ended
 * session in a transaction and then reads the list again.
 */
#include "sessionsdialog.h"

#include "datamodel.h"
#include "dialoghooks.h"
#include "journalevent.h"
#include "journalstore.h"
#include "templatewindow.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

SessionsDialog::SessionsDialog(const QString &journalPath, TemplateWindow *window)
    : QDialog(window), m_path(journalPath), m_window(window), m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("dlgSessions"));
    setWindowTitle(TemplateWindow::tr("Sessions"));
    m_table->setObjectName(QStringLiteral("twSessions"));
    m_table->setColumnCount(ColumnCount);
    m_table->setHorizontalHeaderLabels(
        {TemplateWindow::tr("Started"), TemplateWindow::tr("Program"), TemplateWindow::tr("Cable"),
         TemplateWindow::tr("Readings"), TemplateWindow::tr("Events")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);

    // The Close button emits rejected(), which closes the dialog without accepting.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_open = buttons->addButton(TemplateWindow::tr("Open"), QDialogButtonBox::ActionRole);
    m_delete = buttons->addButton(TemplateWindow::tr("Delete"), QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // accept() is called only after the window has shown the session; on a refusal or a read
    // failure the dialog stays open.
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (openRow(currentRow()))
            accept();
    });
    // Delete never closes the dialog; deleteRow() refreshes the list itself.
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteRow(currentRow()); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(760, 420);
    refresh();
}

// Returns -1 when nothing is selected; with whole-row selection, any selected item gives the row.
int SessionsDialog::currentRow() const
{
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

// If the journal cannot be opened, m_sessions stays empty and the table is cut to zero rows.
void SessionsDialog::refresh()
{
    JournalStore store;
    JournalStore::OpenOptions options;
    options.check = false;
    m_sessions.clear();
    QList<QStringList> readings;
    QList<QString> events;
    if (store.open(m_path, options) == JournalStore::OpenResult::Opened) {
        m_sessions = store.sessions();
        // Newest first.
        std::reverse(m_sessions.begin(), m_sessions.end());
        for (const JournalSession &s : qAsConst(m_sessions)) {
            QStringList counts;
            for (const auto &count : store.readingCounts(s.id)) {
                // The count key packs mode and storage together: key 5 is mode 2 (5 / 2) and, with
                // the odd bit set, its stored readings.
                const int mode = count.first / 2;
                // A mode without a name is shown by its number.
                const QString name = DataModel::modeName(mode).isEmpty()
                                         ? QString::number(mode)
                                         : DataModel::modeName(mode);
                counts << (count.first % 2 ? TemplateWindow::tr("stored %1: %2")
                                           : TemplateWindow::tr("%1: %2"))
                              .arg(name)
                              .arg(count.second);
            }
            // readings and events are filled once per session, in the reversed order, so they line
            // up with the table rows.
            readings << counts;
            QStringList kinds;
            for (const JournalEventRow &e : store.events(s.id))
                kinds << JournalEvent::name(e.kind);
            events << kinds.join(QStringLiteral(", "));
        }
    }
    m_table->setRowCount(m_sessions.size());
    for (int row = 0; row < m_sessions.size(); ++row) {
        const JournalSession &s = m_sessions.at(row);
        // started holds milliseconds since the epoch and is shown in local time.
        QString started = QDateTime::fromMSecsSinceEpoch(s.started).toString(
            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (s.crashed)
            started += TemplateWindow::tr(" (not ended)");
        const QStringList cells = {
            started, s.program,
            s.cableSerial.isEmpty() ? s.cablePath
                                    : QStringLiteral("%1 (%2)").arg(s.cablePath, s.cableSerial),
            readings.value(row).join(QStringLiteral(", ")), events.value(row)};
        for (int column = 0; column < ColumnCount; ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    m_table->resizeColumnsToContents();
}

// An out-of-range row, including -1 from an empty selection, is refused without a message.
bool SessionsDialog::openRow(int row)
{
    if (row < 0 || row >= m_sessions.size())
        return false;
    if (m_window->recording()) {
        DialogHooks::message(
            QMessageBox::Information, this, QString(),
            TemplateWindow::tr("Stop the recording before opening a past session."),
            QMessageBox::Ok);
        return false;
    }
    if (!m_window->openPastSession(m_sessions.at(row).id)) {
        DialogHooks::message(QMessageBox::Warning, this, QString(),
                             TemplateWindow::tr("The session could not be read from the journal."),
                             QMessageBox::Ok);
        return false;
    }
    return true;
}

bool SessionsDialog::deleteRow(int row)
{
    if (row < 0 || row >= m_sessions.size())
        return false;
    const JournalSession &s = m_sessions.at(row);
    // ended of 0 marks a session that has not ended.
    if (s.ended == 0) {
        // A program is still writing it, or a restore is still to be offered.
        DialogHooks::message(QMessageBox::Information, this, QString(),
                             TemplateWindow::tr("A session that has not ended cannot be deleted."),
                             QMessageBox::Ok);
        return false;
    }
    // No is the default button, so Enter does not delete; any answer but Yes cancels.
    if (DialogHooks::message(QMessageBox::Question, this, QString(),
                             TemplateWindow::tr("Delete this session and its readings?"),
                             QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No) != QMessageBox::Yes)
        return false;
    JournalStore store;
    JournalStore::OpenOptions options;
    options.check = false;
    // begin() runs only when the open succeeds, thanks to the short-circuit.
    bool ok = store.open(m_path, options) == JournalStore::OpenResult::Opened && store.begin();
    if (ok) {
        // commit() runs only if the delete succeeded; otherwise the transaction is rolled back.
        ok = store.deleteSession(s.id) && store.commit();
        if (!ok)
            store.rollback();
    }
    // The list is read again even after a failure, so the rows always show what the file now
    // holds.
    refresh();
    return ok;
}
