// Queues one command on a CommandCtrl of the installed libcmdsched and waits
// until the pump hands it back through nextCommand(). Prints "delivered" and
// exits 0 on success; any other outcome exits non-zero with a message.
#include "command.h"
#include "commandctrl.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CommandCtrl ctrl;
    ctrl.setInterval(10);

    QByteArray received;
    QObject::connect(&ctrl, &CommandCtrl::nextCommand, &app, [&](QSharedPointer<Command> cmd) {
        received = cmd->content();
        app.quit();
    });
    // Watchdog: a pump that never delivers fails instead of hanging.
    QTimer::singleShot(20000, &app, [&] {
        std::fprintf(stderr, "no command delivered within 20 s\n");
        app.exit(2);
    });

    if (!ctrl.start()) {
        std::fprintf(stderr, "CommandCtrl::start failed\n");
        return 3;
    }
    ctrl.add(QSharedPointer<Command>::create(QByteArray("ping"), false, 100, QVariant()),
             Pump::Once);
    const int rc = app.exec();
    ctrl.stop();
    if (rc != 0)
        return rc;
    if (received != "ping") {
        std::fprintf(stderr, "delivered \"%s\" instead of \"ping\"\n", received.constData());
        return 4;
    }
    std::puts("delivered");
    return 0;
}
