#ifndef SESSIONSDIALOG_H
#define SESSIONSDIALOG_H

#include "journalsession.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTableWidget;
class TemplateWindow;

// The sessions of the journal: one row per session with its start, program,
// cable, readings per mode and events. Open shows a session in the window's
// tables and plot (there the window's Export writes it as CSV); Delete
// removes sessions that have ended. Runs on the GUI thread with its own
// connection to the journal file.
class SessionsDialog : public QDialog
{
    Q_OBJECT
public:
    SessionsDialog(const QString &journalPath, TemplateWindow *window);

    // Columns of the list.
    enum Column { ColStarted, ColProgram, ColCable, ColReadings, ColEvents, ColumnCount };

    QTableWidget *table() const { return m_table; }
    const QList<JournalSession> &sessions() const { return m_sessions; }

    // Reads the list again from the file.
    void refresh();
    // Shows session `row` in the window; false when it cannot.
    bool openRow(int row);
    // Deletes session `row` after asking; false when it was not deleted.
    bool deleteRow(int row);

private:
    int currentRow() const;

    QString m_path;
    TemplateWindow *m_window;
    QTableWidget *m_table;
    QPushButton *m_open;
    QPushButton *m_delete;
    QList<JournalSession> m_sessions;
};

#endif // SESSIONSDIALOG_H
