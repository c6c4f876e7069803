// The record area of the form: the record bar, the table of readings and the
// chart below it, placed in RecordBarArea, GridArea, ChartArea and
// ChartBarArea. INDataToTable is called for every frame that shows a main
// digit, with readingValue, readingUnit, functionText and remarkText set.

#include "tfrmtest.h"

#include "consoledialogs.h"
#include "consolemenus.h"
#include "consoleplotinclude.h"
#include "journal.h"
#include "readingchart.h"
#include "readingrecorder.h"
#include "readingtable.h"
#include "recordactions.h"
#include "recordarea.h"
#include "recordbar.h"

#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

// Hands the form's prepared places and both menus to a new RecordArea, then wires its buttons,
// menu items and sampling timer to the form's handlers; the pointers are read as they are at this
// call, so the places and menus must have been built before it.
void TFrmTest::createRecordArea()
{
    RecordArea::Places places;
    places.form = this;
    places.surface = ClientContent;
    places.recordBar = RecordBarArea;
    places.grid = GridArea;
    places.chart = ChartArea;
    places.chartBar = ChartBarArea;
    places.fileMenu = FileMenu;
    places.recordMenu = RecordMenu;
    Record = new RecordArea(places, this);

    // Information boxes are the form's own; errors keep their title and icon.
    ConsoleDialogs *dialogs = Record->dialogs();
    // The record area's own message function is kept in `box`, so the replacement can still fall
    // back to it.
    const auto box = dialogs->message;
    dialogs->message = [this, box](const QString &title, const QString &text,
                                   ConsoleDialogs::Icon icon) {
        // Only an untitled information box goes to message() and so to showInformation; for
        // example, an empty title with Icon::Information takes the form's box, while a title such
        // as "Save" or any other icon keeps the original box with its title and icon.
        if (icon == ConsoleDialogs::Icon::Information && title.isEmpty())
            message(text);
        else
            box(title, text, icon);
    };

    // Buttons and menu items share handlers: Save and "Save As..." both reach Save_asClick, and
    // Delete and "Clear All" both reach ClearRClick, so each operation has one entry point
    // whichever control starts it.
    RecordBar *bar = Record->recordBar();
    connect(bar->saveButton(), &QToolButton::clicked, this, &TFrmTest::Save_asClick);
    connect(bar->deleteButton(), &QToolButton::clicked, this, &TFrmTest::ClearRClick);
    connect(bar->openButton(), &QToolButton::clicked, this, &TFrmTest::OpenClick);
    connect(bar->printButton(), &QToolButton::clicked, this, &TFrmTest::MajPrintClick);
    connect(bar->recordSITime(), &QLineEdit::textChanged, this, &TFrmTest::RecordSITimeChange);

    ConsoleMenus *menus = Record->menus();
    connect(menus->newAction, &QAction::triggered, this, &TFrmTest::NewClick);
    connect(menus->openAction, &QAction::triggered, this, &TFrmTest::OpenClick);
    connect(menus->saveAsAction, &QAction::triggered, this, &TFrmTest::Save_asClick);
    connect(menus->exitAction, &QAction::triggered, this, &TFrmTest::miExitClick);
    connect(menus->clearAllAction, &QAction::triggered, this, &TFrmTest::ClearRClick);
    // toggled fires also when the check is changed in code; setReconnect only calls setChecked
    // when the check differs, so the round trip ends after one call.
    connect(menus->reconnectAction, &QAction::toggled, this, &TFrmTest::setReconnect);

    connect(Record->actions(), &RecordActions::repaintRequested, this, [this] { update(); });
    // The enlarged chart lies at the top of the scrolled content.
    connect(Record->chart(), &ReadingChart::enlargedChanged, this, [this](bool enlarged) {
        // Enlarging scrolls to the top, where the enlarged chart lies; shrinking scrolls until the
        // plot is in view again.
        if (enlarged)
            ClientArea->verticalScrollBar()->setValue(0);
        else
            ClientArea->ensureWidgetVisible(Record->chart()->plot());
    });

    // The timer is started here without an interval; each timeout only lets the recorder tick.
    connect(Record->sampInterTime(), &QTimer::timeout, this, &TFrmTest::SampInterTimeTimer);
    Record->sampInterTime()->start();
}

// The mode argument is ignored. The recorder is asked first, and its answer is kept for the
// journal entry.
void TFrmTest::INDataToTable(int)
{
    const bool recorded =
        Record->recorder()->record({readingValue, readingUnit, functionText, remarkText});
    if (!m_journal)
        return;
    // The journal keeps every reading shown, also those the recording rules
    // leave out of the table.
    JournalReading reading;
    // The time is stored as epoch milliseconds plus the UTC offset, so the local time of the
    // reading can be rebuilt.
    const QDateTime now = QDateTime::currentDateTime();
    reading.msecs = now.toMSecsSinceEpoch();
    reading.utcOffset = now.offsetFromUtc();
    reading.mode = JournalReading::ConsoleMode;
    reading.recorded = recorded;
    // A decimal comma is turned into a point before parsing, so " 12,5" becomes 12.5; a value that
    // is not a number is stored as a null QVariant, and the text as displayed is still kept.
    bool isNumber = false;
    const double number = QString(readingValue)
                              .replace(QLatin1Char(','), QLatin1Char('.'))
                              .trimmed()
                              .toDouble(&isNumber);
    reading.fields
        << ReadingField{QStringLiteral("value"), isNumber ? QVariant(number) : QVariant(), true,
                        readingUnit, readingValue}
        << ReadingField{QStringLiteral("function"), functionText, false, QString(), QString()}
        << ReadingField{QStringLiteral("remark"), remarkText, false, QString(), QString()};
    m_journal->append(std::move(reading));
}

void TFrmTest::SampInterTimeTimer()
{
    Record->recorder()->tick();
}

void TFrmTest::RecordSITimeChange()
{
    Record->recorder()->setIntervalText(Record->recordBar()->recordSITime()->text());
}

void TFrmTest::ClearRClick()
{
    Record->actions()->clearAll();
}

void TFrmTest::NewClick()
{
    Record->actions()->newSession();
}

void TFrmTest::Save_asClick()
{
    Record->actions()->saveAs();
}

void TFrmTest::OpenClick()
{
    Record->actions()->open();
}

void TFrmTest::MajPrintClick()
{
    Record->actions()->print();
}

void TFrmTest::miExitClick()
{
    // The table is emptied before quitApplication, which is virtual and may be replaced.
    Record->table()->clear();
    quitApplication();
}
