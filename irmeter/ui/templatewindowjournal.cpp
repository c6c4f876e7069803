/*
 * Keeps the window's journal of sessions and readings and restores past sessions from it.
 * startJournal opens the journal and then offers to restore the newest session left unended;
 * journalEvent does nothing without a journal. openPastSession and restoreSession refill the live
 * and stored models from journalled readings. m_pastSessionShown makes the next Start ask before
 * those rows are cleared.
 */
#include "templatewindow.h"

#include "batchedrowsproxy.h"
#include "datamodel.h"
#include "dialoghooks.h"
#include "irmeterlogging.h"
#include "modelset.h"
#include "mydmm.h"
#include "readingfields.h"
#include "sessionsdialog.h"
#include "ui_templatewindow.h"
#include "utils.h"

#include <QAction>
#include <QDateTime>
#include <QPushButton>
#include <QSignalBlocker>

// Any previous journal is deleted first. The problem signal is connected before open, so problems
// reported while opening reach journalProblem. On failure false is returned and the unopened
// journal stays in m_journal.
bool TemplateWindow::startJournal(const Journal::Options &options)
{
    delete m_journal;
    m_journal = new Journal(this);
    connect(m_journal, &Journal::problem, this, &TemplateWindow::journalProblem);
    if (!m_journal->open(options))
        return false;
    // The Sessions action is looked up by object name, so a second startJournal does not add the
    // Ctrl+J shortcut twice.
    if (!findChild<QAction *>(QStringLiteral("actionSessions"))) {
        // A shortcut of the window, not a tool-bar button: the bar stays as it is.
        auto *sessions = new QAction(tr("Sessions"), this);
        sessions->setObjectName(QStringLiteral("actionSessions"));
        sessions->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
        connect(sessions, &QAction::triggered, this, &TemplateWindow::showSessions);
        addAction(sessions);
    }
    offerRestore();
    return true;
}

void TemplateWindow::showSessions()
{
    if (!m_journal)
        return;
    SessionsDialog dialog(m_journal->path(), this);
    dialog.exec();
}

void TemplateWindow::journalEvent(JournalEvent::Kind kind, const QString &detail)
{
    if (m_journal)
        m_journal->record(kind, detail);
}

// Builds one message per problem kind; None is ignored. Every other kind is logged with its detail
// and shown in a warning.
void TemplateWindow::journalProblem(JournalStore::Problem kind, const QString &detail)
{
    QString text;
    switch (kind) {
    case JournalStore::Problem::None:
        return;
    case JournalStore::Problem::Damaged:
        text = tr("The journal file was damaged. It has been moved to %1 and a new journal "
                  "was started.")
                   .arg(detail);
        break;
    case JournalStore::Problem::Locked:
        text = tr("The journal file was locked by another program. It has been moved to %1 "
                  "and a new journal was started.")
                   .arg(detail);
        break;
    case JournalStore::Problem::Newer:
    case JournalStore::Problem::Unusable:
        text = tr("The journal cannot be used (%1). Readings are kept in memory only.").arg(detail);
        break;
    case JournalStore::Problem::DiskFull:
        text = tr("The disk is full: readings are no longer saved to the journal. They are "
                  "kept in memory only.");
        break;
    case JournalStore::Problem::WriteFailed:
        text =
            tr("The journal cannot be written (%1). Readings are kept in memory only.").arg(detail);
        break;
    }
    qCWarning(irmUi).noquote() << "journal:" << detail;
    DialogHooks::message(QMessageBox::Warning, this, QString(), text, QMessageBox::Ok);
}

// Opens a second store on the journal's file to list sessions never ended. All of them are ended
// in one transaction, rolled back if any end or the commit fails. Only the last listed one is
// offered, and only when it holds readings.
void TemplateWindow::offerRestore()
{
    QList<JournalSession> orphans;
    {
        JournalStore store;
        JournalStore::OpenOptions options;
        options.check = false; // checked by the journal a moment ago
        if (store.open(m_journal->path(), options) != JournalStore::OpenResult::Opened)
            return;
        // Copied into orphans, which outlives the store's block.
        orphans = store.orphans();
        if (orphans.isEmpty())
            return;
        // Each is asked about once: from now on they count as ended.
        if (store.begin()) {
            bool ok = true;
            for (const JournalSession &s : qAsConst(orphans))
                ok = ok && store.endSession(s.id, QDateTime::currentMSecsSinceEpoch(), true);
            if (!ok || !store.commit())
                store.rollback();
        }
    }
    // The newest one is what the user was doing when the program ended.
    const JournalSession &last = orphans.last();
    if (last.readings == 0)
        return;
    const QString when = QDateTime::fromMSecsSinceEpoch(last.started)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QMessageBox::StandardButton answer = DialogHooks::message(
        QMessageBox::Question, this, QString(),
        tr("The session started %1 on %2 was not ended properly (%n reading(s) saved). "
           "Do you want to restore it?",
           nullptr, int(qMin<qint64>(last.readings, INT_MAX)))
            .arg(when, last.cablePath),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes && !restoreSession(last.id))
        DialogHooks::message(QMessageBox::Warning, this, QString(),
                             tr("The session could not be read from the journal."),
                             QMessageBox::Ok);
}

bool TemplateWindow::recording() const
{
    return m_dmm->actived();
}

// Refused while the meter is active, so live rows are never replaced.
bool TemplateWindow::openPastSession(qint64 id)
{
    if (recording())
        return false;
    const bool ok = restoreSession(id);
    m_pastSessionShown = true; // even a part read is not the new session's
    return ok;
}

bool TemplateWindow::confirmNewSession()
{
    if (!m_pastSessionShown)
        return true;
    const QMessageBox::StandardButton answer = DialogHooks::message(
        QMessageBox::Question, this, QString(),
        tr("A past session is shown. Clear the tables and start a new session?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    // Every model of every mode is cleared, not only the visible ones.
    for (DataModel *model : qAsConst(m_liveModels))
        model->clear();
    for (DataModel *model : qAsConst(m_storedModels))
        model->clear();
    resetPlot();
    m_pastSessionShown = false;
    return true;
}

// Clears all models, then replays into the live or stored model of each reading's mode only the
// readings the table took. Returns false when there is no journal, the store does not open, or
// reading ends with an error; rows read before an error stay.
bool TemplateWindow::restoreSession(qint64 id)
{
    if (!m_journal)
        return false;
    // A session restored after a crash goes on with the next Start.
    m_pastSessionShown = false;
    JournalStore store;
    JournalStore::OpenOptions options;
    options.check = false;
    if (store.open(m_journal->path(), options) != JournalStore::OpenResult::Opened)
        return false;

    // The views let go of their models while the rows go in; the mode
    // switches below give them back with all their rows at once.
    m_liveRows->setSourceModel(nullptr);
    m_storedRows->setSourceModel(nullptr);
    for (DataModel *model : qAsConst(m_liveModels))
        model->clear();
    for (DataModel *model : qAsConst(m_storedModels))
        model->clear();
    // -1 means no reading of that kind; it falls back to dmIR below.
    int liveMode = -1;
    int storedMode = -1;
    bool lastStored = false;
    const bool ok = store.readings(id, [&](const JournalReading &reading) {
        // Only what a table took comes back; the rest stays in the journal.
        if (!reading.recorded)
            return;
        const QSharedPointer<DMMData> record = ReadingFields::record(reading);
        if (!record)
            return;
        DataModel *model = reading.stored ? m_models->storedModel(record->mode)
                                          : m_models->liveModel(record->mode);
        model->addData(record);
        (reading.stored ? storedMode : liveMode) = record->mode;
        lastStored = reading.stored;
    });
    if (!ok)
        qCWarning(irmUi).noquote() << "journal: restore:" << store.lastError();

    // The modes and the page in front as the last readings left them; the
    // mode switch of the page in front reloads the plot, so it goes last.
    const auto live = static_cast<DMMData::DataMode>(liveMode < 0 ? DMMData::dmIR : liveMode);
    const auto stored = static_cast<DMMData::DataMode>(storedMode < 0 ? DMMData::dmIR : storedMode);
    {
        const QSignalBlocker blocker(ui->tabWgTV);
        ui->tabWgTV->setCurrentIndex(lastStored ? 1 : 0);
    }
    m_plotShowsLive = !lastStored;
    // Every button for the stored mode is checked, with its signals blocked.
    if (lastStored) {
        changeLiveDataMode(live, true);
        changeStoredDataMode(stored, true);
        const QList<QObject *> buttons =
            Utils::getChildObject(ui->frame, {QStringLiteral("QPushButton")}, true);
        for (QObject *object : buttons) {
            auto *button = static_cast<QPushButton *>(object);
            if (button->property("StoredMode").toInt() == int(stored)) {
                const QSignalBlocker blocker(button);
                button->setChecked(true);
            }
        }
    } else {
        changeStoredDataMode(stored, true);
        changeLiveDataMode(live, true);
    }
    // Both tables scroll to their last row on the next frame.
    scheduleScroll(ui->tv1);
    scheduleScroll(ui->tvStored);
    return ok;
}
