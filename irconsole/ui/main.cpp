#include "consoledemo.h"
#include "consolelogging.h"
#include "journal.h"
#include "tfrmtest.h"

#include <QApplication>
#include <QCommandLineParser>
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
    parser.addOption(demo);
    parser.addOption(autoConnect);
    parser.process(app);

    ConsoleDemo demoRig;
    if (parser.isSet(demo))
        demoRig.start();

    TFrmTest form;
    form.show();
    // The journal of this user ($IRM_JOURNAL overrides where it lives).
    Journal journal;
    QObject::connect(&journal, &Journal::problem, &form,
                     [](JournalStore::Problem, const QString &detail) {
                         qCWarning(irmConsole).noquote()
                             << "journal:" << detail << "- readings are kept in memory only";
                     });
    if (journal.open(Journal::Options()))
        form.setJournal(&journal);
    if (parser.isSet(demo) || parser.isSet(autoConnect))
        QTimer::singleShot(300, &form, &TFrmTest::Panel2Click);
    return app.exec();
}
