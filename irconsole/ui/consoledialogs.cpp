/*
 * Fills the function members message, confirm, fileName, progress and preview with Qt dialogs
 * parented to the given widget. Each member runs its dialog modally and hands the user's answer
 * back to its caller. The progress member keeps its box between calls and closes it once loading
 * reports completion.
 */
#include "consoledialogs.h"

#include "consolefilename.h"
#include "datareport.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>

#include <memory>

namespace {

// "Name(*.ext)" gives "ext".
QString suffixOfFilter(const QString &filter)
{
    // Takes the first "*.ext" in the filter, so "Packet(*.xml)" gives "xml". A filter with no such
    // pattern, such as "All(*)", gives an empty string.
    static const QRegularExpression re(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch m = re.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

ConsoleDialogs::ConsoleDialogs(QWidget *parent) : m_parent(parent)
{
    message = [this](const QString &title, const QString &text, Icon icon) {
        // Any icon other than Warning or Error shows as information.
        QMessageBox::Icon boxIcon = QMessageBox::Information;
        if (icon == Icon::Warning)
            boxIcon = QMessageBox::Warning;
        else if (icon == Icon::Error)
            boxIcon = QMessageBox::Critical;
        QMessageBox box(boxIcon, title, text, QMessageBox::Ok, m_parent);
        box.exec();
    };
    confirm = [this](const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                        m_parent);
        // Cancel is the default button, so pressing Enter does not confirm.
        box.setDefaultButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    };
    fileName = [this](const FileRequest &request) {
        QFileDialog dialog(m_parent);
        dialog.setNameFilter(request.filter);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (request.save) {
            // The suffix follows the chosen file type; before a choice it is
            // the request's default.
            dialog.setDefaultSuffix(request.defaultSuffix);
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                             [&dialog, request](const QString &filter) {
                                 const QString s = suffixOfFilter(filter);
                                 dialog.setDefaultSuffix(s.isEmpty() ? request.defaultSuffix : s);
                             });
        }
        // An empty string means the dialog was cancelled or nothing was selected.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        if (!request.save)
            return dialog.selectedFiles().constFirst();
        // A platform dialog may return the name without the type's suffix.
        return ConsoleFileName::forFilter(dialog.selectedFiles().constFirst(),
                                          dialog.selectedNameFilter(), request.defaultSuffix);
    };
    // The box appears only when a load takes longer than half a second;
    // while it is up, the form takes no input.
    progress = [this, box = std::shared_ptr<QProgressDialog>()](qint64 done, qint64 total) mutable {
        // Also reached when done and total are both 0. Resetting the box closes it, so the next
        // call opens a new one.
        if (done >= total) {
            box.reset();
            return true;
        }
        if (!box) {
            box = std::make_shared<QProgressDialog>(QStringLiteral("Loading file..."),
                                                    QStringLiteral("Cancel"), 0, 1000, m_parent);
            box->setWindowModality(Qt::WindowModal);
            box->setMinimumDuration(500);
            // Reaching the maximum neither hides nor resets the box; only the done >= total branch
            // removes it.
            box->setAutoClose(false);
            box->setAutoReset(false);
        }
        box->setValue(total > 0 ? int(done * 1000 / total) : 0);
        // Returns false from the moment the user presses Cancel.
        return !box->wasCanceled();
    };
    preview = [this](DataReport &report) {
        QPrinter printer(QPrinter::HighResolution);
        DataReport::setupPage(&printer);
        QPrintPreviewDialog dialog(&printer, m_parent);
        // The report is rendered again each time the preview asks to repaint.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&report](QPrinter *p) { report.render(p); });
        dialog.exec();
    };
}
