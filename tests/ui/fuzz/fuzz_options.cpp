// libFuzzer target: arbitrary bytes as the settings file "options.ini",
// through the screening and the options load. The geometry that comes
// through is restored on a widget, as the main window does at start-up.

#include "appoptions.h"
#include "settingsscreen.h"

#include <QApplication>
#include <QByteArray>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void quietHandler(QtMsgType, const QMessageLogContext &, const QString &) {}

QWidget *g_window = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quietHandler);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Kept for the whole run and never destroyed: the offscreen platform
    // frees its screens only in part on the way out, which the leak check
    // at exit would report.
    static QApplication *app = new QApplication(*argc, *argv);
    Q_UNUSED(app)
    g_window = new QWidget;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(SettingsScreen::MaxFileSize))
        return 0;
    // An exact-size copy lets the sanitizer see any read past its end.
    const QByteArray file(reinterpret_cast<const char *>(data), int(size));
    const SettingsScreen::Result screened = SettingsScreen::screen(file, QStringLiteral("fuzz"));

    // Only the geometry may come through as bytes, and nothing is both
    // taken and refused.
    for (auto it = screened.bytes.cbegin(); it != screened.bytes.cend(); ++it) {
        if (it.key() != QLatin1String("geometry"))
            __builtin_trap();
    }
    for (const QString &key : screened.refused) {
        if (screened.text.contains(key) || screened.bytes.contains(key))
            __builtin_trap();
    }

    const AppOptions options = AppOptions::fromScreened(screened, QStringLiteral("fuzz"));
    // The options in force are those the dialog can show.
    if (options.samplePoints != -1 &&
        (options.samplePoints < 1 || options.samplePoints > AppOptions::MaxSamplePoints))
        __builtin_trap();
    if (options.sampleInterval < 0 || options.sampleInterval > AppOptions::MaxSampleInterval)
        __builtin_trap();
    if (!options.geometry.isEmpty())
        g_window->restoreGeometry(options.geometry);
    return 0;
}
