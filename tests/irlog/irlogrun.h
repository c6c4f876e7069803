#ifndef IRLOGRUN_H
#define IRLOGRUN_H

// Runs irlog as a program and reads what it wrote with Python, a reader that
// is not our own. Every wait is bounded: a program that hangs fails the test
// with a message instead of hanging it.

#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QtGlobal>

namespace IrlogRun {

constexpr int ProcessTimeoutMs = 60000;

// Reads a CSV file with Python's csv module: a JSON list of rows (lists).
inline const char *csvReader()
{
    return "import csv, json, sys\n"
           "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
           "    print(json.dumps(list(csv.reader(f, strict=True))))\n";
}

// Reads JSON Lines with Python's json module, refusing NaN and Infinity.
inline const char *jsonlReader()
{
    return "import json, sys\n"
           "def bad(c): raise ValueError('not JSON: ' + c)\n"
           "rows = [json.loads(l, parse_constant=bad) for l in open(sys.argv[1], "
           "encoding='utf-8')]\n"
           "print(json.dumps(rows))\n";
}

struct Run
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out;
    QByteArray err;
};

// Runs `program` with `args`; `environment` entries ("NAME=value") are added.
inline Run runProgram(const QString &program, const QStringList &args,
                      const QStringList &environment = {})
{
    QProcess process;
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : environment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(env);
    }
    process.start(program, args);
    Run run;
    if (!process.waitForFinished(ProcessTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = program.toUtf8() + " did not finish in time";
        return run;
    }
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline Run runIrlog(const QStringList &args, const QStringList &environment = {})
{
    return runProgram(QStringLiteral(IRLOG_BIN), args, environment);
}

// What a Python script printed as JSON for `args`; null with a warning when
// it failed.
inline QJsonDocument python(const char *script, const QStringList &args)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        qWarning("python3 not found (scripts/setup.sh installs it)");
        return {};
    }
    QProcess process;
    process.start(python, QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + args);
    if (!process.waitForFinished(ProcessTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        qWarning("python3 did not finish");
        return {};
    }
    if (process.exitCode() != 0) {
        qWarning("python3 failed on %s: %s", qPrintable(args.join(' ')),
                 process.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput());
}

// What Python read from `file`, as JSON.
inline QJsonDocument readWithPython(const char *script, const QString &file)
{
    return python(script, {file});
}

} // namespace IrlogRun

#endif // IRLOGRUN_H
