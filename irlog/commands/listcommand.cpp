// irlog list: the tester cables plugged in and whether they can be opened.

#include "commands.h"
#include "hiddevice.h"
#include "hidlayer.h"
#include "hidrawprobe.h"
#include "virtualhidbus.h"
#include "virtualmetercable.h"

#include <QCommandLineParser>
#include <QTextStream>

int runList(QCoreApplication &, QCommandLineParser &parser, const QStringList &args)
{
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Plug in the virtual tester's cable first."));
    parser.addOption(demo);
    parser.process(args);
    if (parser.positionalArguments().size() > 1)
        return usageError(QStringLiteral("list takes no arguments"));

    std::shared_ptr<VirtualMeterCable> cable;
    if (parser.isSet(demo))
        cable = VirtualMeterCable::plugIn(QStringLiteral("DEMO"));
    const QList<HIDDevInfo> devices = HIDDevice::enumerate(CableVendorId, CableProductId);
    QTextStream out(stdout);
    for (const HIDDevInfo &info : devices) {
        QString access = QStringLiteral("yes");
        HidHandle *handle = HidLayer::openPath(info.path.toUtf8());
        if (handle)
            HidLayer::close(handle);
        else
            access = QStringLiteral("no: ") + HidLayer::error(nullptr);
        out << info.path << '\t' << info.product << '\t' << info.serialNumber << '\t'
            << QStringLiteral("meter") << '\t' << QStringLiteral("readable: ") << access << '\n';
    }
    out.flush();
    if (devices.isEmpty()) {
        QTextStream err(stderr);
        err << "irlog: no meter cable (USB 1a86:e429) found\n";
        for (const QString &line : HidrawProbe().explainMissing(CableVendorId, CableProductId))
            err << "irlog: " << line << '\n';
    }
    if (cable)
        VirtualHidBus::instance().detach(cable->path());
    return 0;
}
