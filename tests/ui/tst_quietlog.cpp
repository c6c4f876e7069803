// The log of a short demo run of irmeter: by default no debug chatter (frame
// dumps, scheduler resets, reader state), with QT_LOGGING_RULES it is back.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs "irmeter --demo" in an empty folder until `until` appears on its
// standard error or `limitMs` passes, then stops it; returns what it wrote.
QString runDemo(const QString &rules, const QString &until, int limitMs)
{
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Killed at the end: its journal stays in the folder, not the user's.
    env.insert(QStringLiteral("IRM_JOURNAL"), dir.filePath(QStringLiteral("journal.sqlite")));
    if (rules.isEmpty())
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
    else
        env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(IRMETER_PROGRAM), {QStringLiteral("--demo")});
    if (!process.waitForStarted(30000))
        return QStringLiteral("<could not start>");
    QString err;
    QElapsedTimer watchdog;
    watchdog.start();
    while (watchdog.elapsed() < limitMs && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        err += QString::fromUtf8(process.readAllStandardError());
        if (!until.isEmpty() && err.contains(until))
            break;
    }
    process.kill();
    process.waitForFinished(30000);
    err += QString::fromUtf8(process.readAllStandardError());
    return err;
}

} // namespace

class TestQuietLog : public QObject
{
    Q_OBJECT
private slots:
    void defaultRunIsQuiet();
    void rulesBringTheChatterBack();
};

void TestQuietLog::defaultRunIsQuiet()
{
    // Long enough for the demo tester to send its stored readings.
    const QString err = runDemo(QString(), QString(), 3000);
    QVERIFY2(!err.contains(QLatin1String("<could not start>")), "irmeter did not start");
    for (const char *chatter : {"Stored Data:", "CommandPump::reset()", "doRead"})
        QVERIFY2(!err.contains(QLatin1String(chatter)), qPrintable(chatter + ("\n" + err)));
}

void TestQuietLog::rulesBringTheChatterBack()
{
    const QString err =
        runDemo(QStringLiteral("irm.*.debug=true"), QStringLiteral("Stored Data:"), 60000);
    QVERIFY2(err.contains(QLatin1String("CommandPump::reset() ====")), qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("Stored Data: ab cd")), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestQuietLog)
#include "tst_quietlog.moc"
