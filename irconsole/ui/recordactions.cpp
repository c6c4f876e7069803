/*
 * Carries out the record side's file, clear and print commands against the shared reading table.
 * Each command first asks the user, or the file dialog, through the dialogs hook. It then hands
 * the work to the table, the recorder, the chart, or a reader or writer chosen by the file name's
 * suffix. Saving and opening are split into a dialog step (saveAs, open) and a file step (saveTo,
 * openFrom), so the file step can also run with a given name. The dialog steps ask the form to
 * repaint once the file step returns; failures are logged and shown to the user.
 */
#include "recordactions.h"

#include "consoledialogs.h"
#include "consolefilename.h"
#include "consolelogging.h"
#include "datareport.h"
#include "readingchart.h"
#include "readingload.h"
#include "readingrecorder.h"
#include "readingtable.h"
#include "readingtextfile.h"
#include "readingxmlpacket.h"

#include <QDebug>
#include <QDir>

// An .xml name selects the XML packet format. Both .xls and .txt names go to the text format in
// saveTo and openFrom.
const char RecordActions::SaveFilter[] = "Excel File(*.xls);;XML(*.xml);;Txt File(*.txt)";
const char RecordActions::OpenFilter[] = "Excel File(*.xls);;XML (*.xml);;Txt File(*.txt)";
const char RecordActions::ClearWarning[] = " Warning:all Records will be deleted! ";

RecordActions::RecordActions(ReadingTable *table, ReadingRecorder *recorder,
                             ConsoleDialogs *dialogs, QObject *parent)
    : QObject(parent), m_table(table), m_recorder(recorder), m_dialogs(dialogs)
{}

bool RecordActions::isXmlName(const QString &fileName)
{
    // Only the suffix counts: "DATA.XML" is XML, "data.xml.txt" is not.
    return fileName.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
}

bool RecordActions::clearAll()
{
    // The user may still keep the records.
    if (!m_dialogs->confirm(QString(), QString::fromLatin1(ClearWarning)))
        return false;
    // Emptying the table and resetting the counter together make numbering start afresh on an
    // empty table.
    m_table->clear();
    m_recorder->resetCounter();
    return true;
}

bool RecordActions::newSession()
{
    if (!m_dialogs->confirm(QString(), QString::fromLatin1(ClearWarning)))
        return false;
    // The chart is emptied only when one has been set; the table and counter are cleared either
    // way.
    if (m_chart)
        m_chart->reset();
    m_table->clear();
    m_recorder->resetCounter();
    return true;
}

bool RecordActions::saveAs()
{
    ConsoleDialogs::FileRequest request;
    request.filter = QString::fromLatin1(SaveFilter);
    request.defaultSuffix = QStringLiteral("xls");
    request.save = true;
    // withSuffix adds the default xls suffix to a name typed without one. An empty name returns
    // false with nothing written and no repaint.
    const QString fileName =
        ConsoleFileName::withSuffix(m_dialogs->fileName(request), request.defaultSuffix);
    if (fileName.isEmpty())
        return false;
    const bool ok = saveTo(fileName);
    // The repaint is requested whether or not the write succeeded.
    emit repaintRequested();
    return ok;
}

bool RecordActions::saveTo(const QString &fileName)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    QString error;
    if (isXmlName(fileName)) {
        // An XML failure shows the writer's error text under an Error title. A text-file failure
        // below shows only the path, with the information icon.
        if (!ReadingXmlPacket::write(*m_table, fileName, &error)) {
            qCWarning(irmConsole).noquote() << "Save_asClick:" << fileName << error;
            m_dialogs->message(QStringLiteral("Error"),
                               QStringLiteral("Could not save table to specified file: ") + shown +
                                   QStringLiteral("\n") + error,
                               ConsoleDialogs::Icon::Error);
            return false;
        }
    } else if (!ReadingTextFile::write(*m_table, fileName, &error)) {
        qCWarning(irmConsole).noquote() << "Save_asClick:" << fileName << error;
        m_dialogs->message(QString(),
                           QStringLiteral("Could not save table to specified file: ") + shown,
                           ConsoleDialogs::Icon::Information);
        return false;
    }
    // Success is also reported in a message box, after either writer.
    m_dialogs->message(QString(),
                       QStringLiteral("Save table to specified file: ") + shown +
                           QStringLiteral(" Scuss!"),
                       ConsoleDialogs::Icon::Information);
    return true;
}

bool RecordActions::open()
{
    ConsoleDialogs::FileRequest request;
    request.filter = QString::fromLatin1(OpenFilter);
    request.save = false;
    const QString fileName = m_dialogs->fileName(request);
    if (fileName.isEmpty())
        return false;
    const bool ok = openFrom(fileName);
    emit repaintRequested();
    return ok;
}

bool RecordActions::openFrom(const QString &fileName)
{
    // Both readers fill the shared table, get the dialogs' progress hook, and report loaded,
    // cancelled or failed through a ReadingLoad.
    const ReadingLoad result = isXmlName(fileName)
                                   ? ReadingXmlPacket::read(*m_table, fileName, m_dialogs->progress)
                                   : ReadingTextFile::read(*m_table, fileName, m_dialogs->progress);
    switch (result.status) {
    case ReadingLoad::Status::Loaded:
        return true;
    // A cancel is only logged; the user sees no message.
    case ReadingLoad::Status::Cancelled:
        qCInfo(irmConsole).noquote() << "OpenClick:" << fileName << "loading cancelled";
        return false;
    case ReadingLoad::Status::Failed:
        break;
    }
    const QString where =
        result.line > 0 ? QStringLiteral("Line %1: ").arg(result.line) : QString();
    qCWarning(irmConsole).noquote() << "OpenClick:" << fileName << where + result.cause << "-"
                                    << result.rows << "records loaded";
    m_dialogs->message(QStringLiteral("Error"),
                       QStringLiteral("Failed to Load File!\n") +
                           QDir::toNativeSeparators(fileName) + QStringLiteral("\n") + where +
                           result.cause + QStringLiteral("\nRecords loaded: %1").arg(result.rows),
                       ConsoleDialogs::Icon::Error);
    return false;
}

void RecordActions::print()
{
    // The report is a local, prepared before the preview opens, so it exists only for the length
    // of the preview call.
    DataReport report(m_table);
    report.prepare();
    m_dialogs->preview(report);
    emit repaintRequested();
}
