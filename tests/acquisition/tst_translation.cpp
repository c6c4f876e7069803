// The Chinese translation: complete, found where the program looks, and
// applied to the window's and the options dialog's texts.
#include "appstartup.h"
#include "dlgoption.h"
#include "translationfiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

// Each slot runs in its own temporary working directory; the translators are members so cleanup
// can remove whatever a slot installed.
class TestTranslation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyTextTranslated();
    void everySourceTextInCatalogue();
    void lookupPrefersWorkingDirectory();
    void chineseStartUpTranslatesBothCatalogues();
    void dialogShowsChinese();

private:
    QTemporaryDir *m_dir = nullptr;
    QString m_oldCwd;
    QTranslator m_app;
    QTranslator m_qt;
};

void TestTranslation::init()
{
    // Saved before switching, so cleanup can return to it.
    m_oldCwd = QDir::currentPath();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // Relative names such as zh_CN.qm now resolve inside the empty temporary directory.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestTranslation::cleanup()
{
    // Translators are removed and the default locale set back to English, so the next slot starts
    // untranslated.
    QCoreApplication::removeTranslator(&m_app);
    QCoreApplication::removeTranslator(&m_qt);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::AnyCountry));
    QDir::setCurrent(m_oldCwd);
    // The directory is deleted only after the working directory has left it.
    delete m_dir;
    m_dir = nullptr;
}

// Walks the .ts XML: each name element sets the context and each source is kept for the failure
// message.
void TestTranslation::everyTextTranslated()
{
    QFile ts(QStringLiteral(IRM_ZH_CN_TS));
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QSet<QString> contexts;
    QString context;
    QString source;
    int messages = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
            contexts.insert(context);
        } else if (xml.name() == QLatin1String("source")) {
            // IncludeChildElements keeps nested elements in a source from stopping the read with
            // an error.
            source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("translation")) {
            // Any type attribute, such as unfinished, fails the check, as does an empty
            // translation.
            const QString type = xml.attributes().value("type").toString();
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            QVERIFY2(type.isEmpty() && !text.isEmpty(), qPrintable(context + ": " + source));
            ++messages;
        }
    }
    QVERIFY(!xml.hasError());
    // Exactly these six contexts: one added to the sources or dropped from them fails here.
    QCOMPARE(contexts, (QSet<QString>{"TemplateWindow", "DlgOption", "TestReport", "AssetDialog",
                                      "TestListModel", "TestReportPage"}));
    // Guards against a catalogue that parses but is cut short.
    QVERIFY(messages > 60);
}

// Texts added to the sources without a catalogue entry would show in English:
// the framework's own extractor, run over the sources into a copy of the
// catalogue, must find nothing new to translate.
void TestTranslation::everySourceTextInCatalogue()
{
    const QString lupdate = QStandardPaths::findExecutable(QStringLiteral("lupdate"));
    if (lupdate.isEmpty())
        QSKIP("lupdate is not installed (qttools5-dev-tools)");
    const QString copy = m_dir->filePath(QStringLiteral("zh_CN.ts"));
    QVERIFY(QFile::copy(QStringLiteral(IRM_ZH_CN_TS), copy));
    // The copy may keep a read-only mode from its source; lupdate must be able to rewrite it.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // lupdate adds texts it finds without an entry as unfinished; -no-obsolete drops entries no
    // longer in the sources, so only new texts can show up as unfinished.
    run.start(lupdate,
              {QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
               QStringLiteral(IRM_SOURCE_DIR "/irmeter"), QStringLiteral("-ts"), copy});
    QVERIFY2(run.waitForFinished(120000), "lupdate did not finish");
    // Output is merged, so both channels appear on failure.
    QVERIFY2(run.exitCode() == 0, run.readAll().constData());

    QFile ts(copy);
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QString context;
    QString source;
    QStringList missing;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == QLatin1String("translation") &&
                 xml.attributes().value("type") == QLatin1String("unfinished"))
            missing << context + QStringLiteral(": ") + source;
    }
    QVERIFY(!xml.hasError());
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
}

void TestTranslation::lookupPrefersWorkingDirectory()
{
    // The working directory's catalogue is tried first.
    QStringList app = appTranslationCandidates();
    QCOMPARE(app.first(), QString("zh_CN.qm"));
    QCOMPARE(qtTranslationCandidates().first(), QString("./translations/qt_zh_CN.qm"));
    // The last Qt candidate is the framework's installed translations directory.
    QCOMPARE(qtTranslationCandidates().last(),
             QDir(QLibraryInfo::location(QLibraryInfo::TranslationsPath)).filePath("qt_zh_CN.qm"));

    // Nothing here yet: no candidate loads.
    QTranslator t;
    // An empty string means no candidate loaded.
    QCOMPARE(loadFirstTranslation(t, {"zh_CN.qm", "missing/zh_CN.qm"}), QString());
    // A damaged file is passed over for the next candidate.
    QVERIFY(QDir().mkdir("good"));
    QFile bad("zh_CN.qm");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // These bytes are not a catalogue, so loading it fails and the next candidate, the one
    // returned, is tried.
    bad.write("not a catalogue");
    bad.close();
    QVERIFY(QFile::copy(QStringLiteral(IRM_ZH_CN_QM), "good/zh_CN.qm"));
    QCOMPARE(loadFirstTranslation(t, {"zh_CN.qm", "good/zh_CN.qm"}), QString("good/zh_CN.qm"));
}

void TestTranslation::chineseStartUpTranslatesBothCatalogues()
{
    QVERIFY(QFile::copy(QStringLiteral(IRM_ZH_CN_QM), "zh_CN.qm"));
    // applyLanguage sets the default locale as well, checked on the next line.
    QVERIFY(applyLanguage("zh_CN", m_app, m_qt));
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    QCOMPARE(QCoreApplication::translate("TemplateWindow", "Start"), QString::fromUtf8("开始"));
    QCOMPARE(QCoreApplication::translate("TemplateWindow", "No valid device found."),
             QString::fromUtf8("未找到有效的设备。"));
    QCOMPARE(QCoreApplication::translate("TemplateWindow", "ACDC"), QString::fromUtf8("交流/直流"));
    // The framework's texts come from its installed translations when the
    // working directory has none.
    if (m_qt.isEmpty())
        QSKIP("the framework's Chinese translations are not installed");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
}

void TestTranslation::dialogShowsChinese()
{
    // Installed before the dialog is built, so its texts are translated as it is constructed.
    QVERIFY(m_app.load(QStringLiteral(IRM_ZH_CN_QM)));
    QCoreApplication::installTranslator(&m_app);
    DlgOption dlg;
    QCOMPARE(dlg.findChild<QLabel *>("label_3")->text(), QString::fromUtf8("语言"));
    QCOMPARE(dlg.findChild<QLabel *>("label")->text(), QString::fromUtf8("采样点数"));
    QCOMPARE(dlg.windowTitle(), QString::fromUtf8("对话框"));
}

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
