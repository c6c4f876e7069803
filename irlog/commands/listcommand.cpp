// irlog list: the tester cables plugged in and whether they can be opened.

#include "commands.h"
#include "hidrawprobe.h"
#include "testercables.h"
#include "virtualconsolecable.h"
#include "virtualhidbus.h"
#include "virtualmetercable.h"

#include <QCommandLineParser>
#include <QTextStream>

// Lists every tester cable that TesterCables::find reports, one tab-separated line each on
// standard output. A cable that cannot be opened gets the reason and the fix from ruleFix. With
// --demo, a virtual meter and a virtual console cable are plugged in first so they appear in the
// list, and both are detached from the virtual bus before returning. When nothing is found,
// standard error gets what was looked for and the lines HidrawProbe gives for the meter's IDs; the
// exit status is still 0.
int runList(QCoreApplication &, QCommandLineParser &parser, const QStringList &args)
{
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Plug in the virtual testers' cables first."));
    parser.addOption(demo);
    parser.process(args);
    // The first positional argument is the command word itself, so more than one means the user
    // added arguments.
    if (parser.positionalArguments().size() > 1)
        return usageError(QStringLiteral("list takes no arguments"));

    // Held only for --demo, and kept alive until the detach below so both cables stay plugged in
    // while find runs.
    std::shared_ptr<VirtualMeterCable> meter;
    std::shared_ptr<VirtualConsoleCable> console;
    if (parser.isSet(demo)) {
        meter = VirtualMeterCable::plugIn(QStringLiteral("DEMO"));
        console = VirtualConsoleCable::plugIn();
    }
    // One line per cable: path, product, serial number, kind and whether it
    // can be opened; when not, why and how to fix it.
    const QList<TesterCables::Cable> cables = TesterCables::find();
    QTextStream out(stdout);
    for (const TesterCables::Cable &cable : cables) {
        QString why;
        QString access = QStringLiteral("yes");
        if (!TesterCables::canOpen(cable.path, &why))
            access = QStringLiteral("no: %1; fix: %2").arg(why, TesterCables::ruleFix(cable.kind));
        out << QString::fromUtf8(cable.path) << '\t' << cable.product << '\t' << cable.serialNumber
            << '\t' << TesterCables::info(cable.kind).name << '\t' << QStringLiteral("readable: ")
            << access << '\n';
    }
    // Standard output is flushed before anything goes to standard error, so the list is complete
    // before the explanation follows.
    out.flush();
    if (cables.isEmpty()) {
        QTextStream err(stderr);
        err << "irlog: no tester cable found (meter: USB 1a86:e429; console: USB product \""
            << TesterCables::consoleProduct() << "\")\n";
        for (const QString &line : HidrawProbe().explainMissing(TesterCables::MeterVendorId,
                                                                TesterCables::MeterProductId))
            err << "irlog: " << line << '\n';
    }
    // Each virtual cable is detached by its own path, only if --demo plugged it in.
    if (meter)
        VirtualHidBus::instance().detach(meter->path());
    if (console)
        VirtualHidBus::instance().detach(console->path());
    return 0;
}
