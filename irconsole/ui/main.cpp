/*
 * Starts the console application. It parses --demo, --connect and --replay, optionally starts the
 * demo rig or plugs in a capture player, shows the TFrmTest form and opens the user's journal for
 * it. When any of the three options is given, the form's Panel2Click runs shortly after start. A
 * capture's device is detached again once the event loop ends.
 */
#include "captureplayer.h"
#include "consoledemo.h"
#include "consolelogging.h"
#include "journal.h"
#include "tfrmtest.h"
#include "virtualhidbus.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Debug lines stay out of the terminal unless QT_LOGGING_RULES asks.
    QLoggingCategory::setFilterRules(QStringLiteral("irm.*.debug=false"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("irconsole"));
    QApplication::setApplicationVersion(QStringLiteral("2.00"));
    // Ties the windows to the desktop entry com.brasko.irconsole.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brasko.irconsole"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Attach a virtual tester and its cable."));
    const QCommandLineOption autoConnect(QStringLiteral("connect"),
                                         QStringLiteral("Connect the cable at start."));
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QStringLiteral("Play a USB capture of a tester session, at its recorded pace."),
        QStringLiteral("FILE"));
    parser.addOption(demo);
    parser.addOption(autoConnect);
    parser.addOption(replay);
    parser.process(app);

    ConsoleDemo demoRig;
    if (parser.isSet(demo))
        demoRig.start();
    // The capture's cable is a virtual "USB to Serial" cable that the form
    // finds and connects like the demo's.
    std::shared_ptr<CapturePlayer> player;
    if (parser.isSet(replay)) {
        QString error;
        player = CapturePlayer::plugIn(parser.value(replay), &error);
        // A capture that plugged in but belongs to another tester kind is detached at once, so no
        // stray device stays on the bus.
        if (player && player->kind() != TesterKind::Console) {
            VirtualHidBus::instance().detach(player->path());
            player.reset();
            error = QStringLiteral("%1: the capture holds no readings of this tester")
                        .arg(parser.value(replay));
        }
        // Without a player the replay cannot run: the error goes to stderr and the program exits
        // with status 1 before any window opens.
        if (!player) {
            QTextStream(stderr) << "irconsole: " << error << '\n';
            return 1;
        }
        // A player can come back together with a non-fatal message; the message is printed and the
        // replay goes on.
        if (!error.isEmpty())
            QTextStream(stderr) << "irconsole: " << error << '\n';
    }

    TFrmTest form;
    form.show();
    // The journal of this user ($IRM_JOURNAL overrides where it lives).
    Journal journal;
    QObject::connect(&journal, &Journal::problem, &form,
                     [](JournalStore::Problem, const QString &detail) {
                         qCWarning(irmConsole).noquote()
                             << "journal:" << detail << "- readings are kept in memory only";
                     });
    // If the journal cannot open, the form is never given it and works without one.
    if (journal.open(Journal::Options()))
        form.setJournal(&journal);
    // Deferred through the event loop: Panel2Click runs 300 ms after app.exec starts, never before
    // the form is shown.
    if (parser.isSet(demo) || parser.isSet(autoConnect) || player)
        QTimer::singleShot(300, &form, &TFrmTest::Panel2Click);
    const int status = app.exec();
    if (player)
        VirtualHidBus::instance().detach(player->path());
    return status;
}
