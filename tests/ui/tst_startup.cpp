// Start-up: identity singleton, organisation identity, language choice and
// translators.
#include "appstartup.h"
#include "proglobal.h"
#include "templatewindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QtTest>

#include <memory>
#include <vector>

class TstStartup : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function: each one starts in a fresh temporary directory made the
    // current one, so the relative paths used below ("options.ini", "zh_CN.qm",
    // "translations/...") land there and nothing is left in the working directory of the run.
    void init();
    void cleanup();
    void identityFromBuild();
    void singletonUnderConcurrentFirstUse();
    void languageFromSettingsFile_data();
    void languageFromSettingsFile();
    void languageFromDamagedFile_data();
    void languageFromDamagedFile();
    void languageRules_data();
    void languageRules();
    void chineseTranslationsLoadedWhenPresent();

private:
    // Held by pointer so init() can replace it per test; resetting it in cleanup() removes the
    // directory and everything the test wrote into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Saved by init() so cleanup() can step out of the temporary directory before deleting it.
    QString m_oldCwd;
};

void TstStartup::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

// Restores the directory first, because the temporary directory is removed on reset and must not
// still be the current one.
void TstStartup::cleanup()
{
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

void TstStartup::identityFromBuild()
{
    // Must run before the checks, since the application name, organisation and object name
    // compared below are set through it.
    initIdentity(*QCoreApplication::instance());
    ProGlobal *g = ProGlobal::instance();
    QCOMPARE(g->appName(), QStringLiteral(IRMETER_MODEL_CODE));
    QCOMPARE(g->appTitle(), QStringLiteral(IRMETER_MODEL_CODE));
    QCOMPARE(g->appVersion(), QStringLiteral("1.00"));
    // Either model code passes, so the test holds for both builds.
    QVERIFY(g->appName() == QLatin1String("NORWEN2") || g->appName() == QLatin1String("NORWEN1"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Brasko"));
    QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    QCOMPARE(QCoreApplication::instance()->objectName(), g->appName());
}

void TstStartup::singletonUnderConcurrentFirstUse()
{
    // All threads wait on one gate and then race for the first call.
    QMutex gateMutex;
    QWaitCondition gate;
    bool open = false;
    // One slot per thread; each thread writes only its own index, so the slots need no lock.
    std::vector<ProGlobal *> seen(8, nullptr);
    std::vector<std::unique_ptr<QThread>> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // The lambda captures the gate, flag and vector by reference; they outlive the threads
        // because every thread is joined before the function returns.
        threads.emplace_back(QThread::create([&, i] {
            {
                QMutexLocker lock(&gateMutex);
                // Looping on the flag guards against spurious wakeups and against a thread
                // arriving after wakeAll(), which then finds the flag already set and does not
                // wait.
                while (!open)
                    gate.wait(&gateMutex);
            }
            seen[i] = ProGlobal::instance();
        }));
        threads.back()->start();
    }
    {
        QMutexLocker lock(&gateMutex);
        // Set under the mutex before waking, so no thread can test the flag and sleep after the
        // broadcast.
        open = true;
        gate.wakeAll();
    }
    for (auto &t : threads)
        QVERIFY(t->wait(10000));
    // Every thread must have seen the same pointer the main thread gets afterwards; a null slot or
    // a second instance fails here.
    for (ProGlobal *p : seen)
        QCOMPARE(p, ProGlobal::instance());
}

void TstStartup::languageFromSettingsFile_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("language");
    QTest::newRow("no file") << QByteArray() << QString();
    QTest::newRow("chinese") << QByteArray("[General]\nLanguage=zh_CN\nSamplePoints=10\n")
                             << QStringLiteral("zh_CN");
    QTest::newRow("english") << QByteArray("[General]\nLanguage=en\n") << QStringLiteral("en");
    QTest::newRow("key absent") << QByteArray("[General]\nSamplePoints=10\n") << QString();
}

void TstStartup::languageFromSettingsFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, language);
    // A null array means no file is written at all, unlike an empty one, so "no file" and "key
    // absent" both yield an empty language by different paths.
    if (!ini.isNull()) {
        QFile f(QStringLiteral("options.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    QCOMPARE(getLanguage(), language);
}

void TstStartup::languageFromDamagedFile_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<qint64>("sparseSize"); // file grown to this size when not 0
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("logged"); // start of the expected log line

    // The framework's variant loader reads this as a polygon of 2^28 points.
    const QByteArray poison = "@Variant(\\0\\0\\0G\\x10\\0\\0\\0)";
    // Deterministic non-text bytes, so the "binary" row is the same on every run.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 197 + 13) & 0xFF));

    QTest::newRow("39-byte variant") << "[General]\nx=" + poison << qint64(0) << QString()
                                     << "readSettings: refused the value of \"x\"";
    QTest::newRow("variant beside the language") << "[General]\nLanguage=zh_CN\nx=" + poison + "\n"
                                                 << qint64(0) << "zh_CN"
                                                 << "readSettings: refused the value of \"x\"";
    QTest::newRow("variant as the language")
        << "[General]\nLanguage=" + poison << qint64(0) << QString()
        << "readSettings: refused the value of \"Language\"";
    QTest::newRow("escaped variant")
        << "[General]\nLanguage=en\nx=\\x40" + poison.mid(1) << qint64(0) << "en"
        << "readSettings: refused the value of \"x\"";
    QTest::newRow("empty") << QByteArray("") << qint64(0) << QString() << QString();
    QTest::newRow("binary") << binary << qint64(0) << QString() << "readSettings: ";
    // The size is 100 × 1024 × 1024 = 104857600 bytes, which is the figure the expected log line
    // states.
    QTest::newRow("100 MB") << QByteArray("[General]\nLanguage=zh_CN\n")
                            << qint64(100) * 1024 * 1024 << QString()
                            << "readSettings: options.ini holds 104857600 bytes";
}

void TstStartup::languageFromDamagedFile()
{
    // A damaged settings file costs the language at most; start-up goes on.
    QFETCH(QByteArray, ini);
    QFETCH(qint64, sparseSize);
    QFETCH(QString, language);
    QFETCH(QString, logged);
    {
        QFile f(QStringLiteral("options.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(ini), qint64(ini.size()));
        // Growing the file by resize() leaves a sparse file on file systems that support it, so
        // the test costs neither time nor disk space.
        if (sparseSize)
            QVERIFY(f.resize(sparseSize)); // sparse: no time, no disk
    }
    if (!logged.isEmpty()) {
        // Anchored at the start and escaped, so quotes and other characters in the expected text
        // match literally; rows with an empty text expect no warning.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^" + QRegularExpression::escape(logged)));
    }
    QCOMPARE(getLanguage(), language);
}

void TstStartup::languageRules_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("zh_CN") << QStringLiteral("zh_CN") << true;
    // Only the exact spelling "zh_CN" selects Chinese; lower case or a leading space do not.
    QTest::newRow("lower case") << QStringLiteral("zh_cn") << false;
    QTest::newRow("en") << QStringLiteral("en") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("padded") << QStringLiteral(" zh_CN") << false;
}

void TstStartup::languageRules()
{
    QFETCH(QString, language);
    QFETCH(bool, chinese);
    // No translation files here: the locale still follows the language,
    // and the texts stay in English.
    QTranslator appTr, qtTr;
    QCOMPARE(applyLanguage(language, appTr, qtTr), chinese);
    if (chinese) {
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QLocale().country(), QLocale::China);
    } else {
        QCOMPARE(QLocale().language(), QLocale::English);
    }
    QVERIFY(appTr.isEmpty());
    // The framework's own Chinese catalogue may still come from its installed
    // place; for any other language nothing is loaded at all.
    if (!chinese)
        QVERIFY(qtTr.isEmpty());
    // With no application catalogue loaded, the text comes back untranslated.
    QCOMPARE(QCoreApplication::translate("TemplateWindow", "Start"), QStringLiteral("Start"));
    // Removing the translator leaves later tests untouched when the framework catalogue was
    // installed.
    QCoreApplication::removeTranslator(&qtTr);
}

void TstStartup::chineseTranslationsLoadedWhenPresent()
{
    // The same test catalogue is placed both as the application file and under translations/ as
    // the framework file, so both translators end up non-empty.
    QVERIFY(QFile::copy(QStringLiteral(IRM_TEST_QM), QStringLiteral("zh_CN.qm")));
    QVERIFY(QDir().mkpath(QStringLiteral("translations")));
    QVERIFY(QFile::copy(QStringLiteral(IRM_TEST_QM), QStringLiteral("translations/qt_zh_CN.qm")));

    QTranslator appTr, qtTr;
    QVERIFY(applyLanguage(QStringLiteral("zh_CN"), appTr, qtTr));
    QVERIFY(!appTr.isEmpty());
    QVERIFY(!qtTr.isEmpty());
    // The expected translation of "Start", given as UTF-8 bytes and compared exactly.
    const QString start = QString::fromUtf8("\xe5\xbc\x80\xe5\xa7\x8b");
    QCOMPARE(QCoreApplication::translate("TemplateWindow", "Start"), start);

    // The window built afterwards shows the translated texts.
    TemplateWindow w;
    // The window reads its texts when it is built, so it is created only after the translators are
    // installed.
    QCOMPARE(w.findChild<QAction *>(QStringLiteral("actionStart"))->text(), start);

    // Both translators are locals; they are removed before they are destroyed so the application
    // does not keep them.
    QCoreApplication::removeTranslator(&appTr);
    QCoreApplication::removeTranslator(&qtTr);
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
