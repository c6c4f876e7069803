#include "appstartup.h"
#include "demomode.h"
#include "irmeterlogging.h"
#include "replaymode.h"
#include "templatewindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // Developer chatter (frame dumps, scheduler resets) stays out of the
    // terminal unless QT_LOGGING_RULES asks for it.
    QLoggingCategory::setFilterRules(QLatin1String(irmDefaultLogRules()));
    QApplication app(argc, argv);
    initIdentity(app);

    const QString language = getLanguage();
    QTranslator appTranslator;
    QTranslator qtTranslator;
    applyLanguage(language, appTranslator, qtTranslator);

    // Ties the windows to the desktop entry com.brasko.irmeter.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brasko.irmeter"));

    // --help and --version print and exit here, in the chosen language.
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1 (%2)").arg(g_appVersion, g_modelCode));
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "TemplateWindow", "Live readings, tables and trend plot of a USB-connected "
                          "insulation-resistance tester."));
    parser.addHelpOption();
    parser.addVersionOption();
    // --demo: a virtual tester beside any real cable, opened at once.
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QCoreApplication::translate("TemplateWindow",
                                    "Attach a virtual tester and open it at start."));
    parser.addOption(demo);
    // --replay FILE: a USB capture of a session played into the window.
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QCoreApplication::translate("TemplateWindow",
                                    "Play a USB capture of a tester session into the window."),
        QCoreApplication::translate("TemplateWindow", "FILE"));
    parser.addOption(replay);
    parser.process(app);

    // Declared last so that it goes first, before the translators and the
    // application object.
    TemplateWindow window(nullptr, Qt::WindowFlags());
    window.show();
    // The journal of this user ($IRM_JOURNAL overrides where it lives), kept
    // within the limits of the options; the window offers here to restore a
    // session a crash left open.
    window.startJournal(window.journalOptions());

    if (parser.isSet(replay)) {
        auto *player = new ReplayMode(&window);
        QString error;
        if (!player->load(parser.value(replay), &error)) {
            QTextStream(stderr) << "irmeter: " << error << '\n';
            return 1;
        }
        player->start();
    }
    if (parser.isSet(demo))
        (new DemoMode(&window))->start();
    return app.exec();
}
