// libFuzzer target: input reports of the console's serial cable through frame
// assembly, frame decoding and recording into the table of readings.
//
// The input is a sequence of reports, each a length byte (low six bits, so
// 0 to 63 data bytes) followed by that many data bytes; a report cut short by
// the end of the input carries what is left. One empty report follows, which
// closes a burst still open. After every decoded frame the reading must be
// exactly what the display shows; a mismatch stops the run.
//
// Everything runs on the main thread, as the form's handlers do in the
// program; the frame hold is switched off and message boxes are answered.

#include "consoletestform.h"
#include "readingchart.h"
#include "readingrecorder.h"
#include "readingtable.h"
#include "recordarea.h"

#include <QApplication>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

void quietHandler(QtMsgType, const QMessageLogContext &, const QString &) {}

ConsoleTestForm *form = nullptr;

void checkReading()
{
    const ShownReading shown = shownReading(*form);
    if (form->readingValue != shown.value || form->readingUnit != shown.unit) {
        std::fprintf(stderr, "reading \"%s\" \"%s\" differs from the display \"%s\" \"%s\"\n",
                     qPrintable(form->readingValue), qPrintable(form->readingUnit),
                     qPrintable(shown.value), qPrintable(shown.unit));
        __builtin_trap();
    }
}

// Reading every field of a recorded row the way the grid and files do.
void touchRow(int, const QString &)
{
    const ReadingTable *table = form->Record->table();
    const int row = table->size() - 1;
    for (int field = 0; field < table->columnCount(); ++field)
        table->displayText(row, field);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietHandler);
    // Never destroyed: the offscreen platform frees its screen objects only
    // with the application, which would make them leaks at exit.
    new QApplication(*argc, *argv);
    form = new ConsoleTestForm;
    form->decimalSeparator = QStringLiteral(".");
    QObject::connect(form, &TFrmTest::readingDecoded, &checkReading);
    QObject::connect(form->Record->recorder(), &ReadingRecorder::recorded, &touchRow);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each input starts from a fresh link and display and an empty table.
    form->Assembler.reset();
    form->readingValue.clear();
    form->readingUnit.clear();
    form->functionText = ConsoleFrameDecoder::initialFunction();
    form->Panel4->setState(LcdState());
    form->Record->recorder()->resetCounter();
    if (!form->Record->table()->isEmpty()) {
        form->Record->table()->clear();
        form->Record->chart()->reset();
    }

    size_t off = 0;
    while (off < size) {
        const size_t length = std::min<size_t>(data[off] & 0x3F, size - off - 1);
        ++off;
        form->ReadPell(nullptr, 0,
                       QByteArray(reinterpret_cast<const char *>(data + off), int(length)));
        off += length;
    }
    form->ReadPell(nullptr, 0, QByteArray(1, char(0xF0)));
    // Repaints and other posted work, as the event loop would run them.
    QCoreApplication::processEvents();

    if (form->Assembler.isFrameOpen() || !form->Assembler.frameHex().isEmpty())
        __builtin_trap(); // the closing empty report must end every burst
    return 0;
}
