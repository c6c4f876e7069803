/*
 * Routes every modal question and desktop hand-over through replaceable function hooks. Each hook
 * is stored in its own function-local static std::function, which starts empty. Every call checks
 * its hook first and falls back to the framework's dialog or QDesktopServices while the hook is
 * empty. The set functions and resetAll() only swap what these statics hold, so a hook stays in
 * force for every later call until it is replaced or cleared.
 */
#include "dialoghooks.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>

namespace {
// A function-local static is built on its first use, so a hook can be installed before any other
// static in the program is set up.
DialogHooks::MessageFn &messageHook()
{
    static DialogHooks::MessageFn fn;
    return fn;
}
DialogHooks::SaveFileNameFn &saveFileNameHook()
{
    static DialogHooks::SaveFileNameFn fn;
    return fn;
}
DialogHooks::ItemFn &itemHook()
{
    static DialogHooks::ItemFn fn;
    return fn;
}
DialogHooks::ProgressFn &progressHook()
{
    static DialogHooks::ProgressFn fn;
    return fn;
}

DialogHooks::DialogFn &dialogHook()
{
    static DialogHooks::DialogFn fn;
    return fn;
}

DialogHooks::OpenUrlFn &openUrlHook()
{
    static DialogHooks::OpenUrlFn fn;
    return fn;
}
} // namespace

QMessageBox::StandardButton DialogHooks::message(QMessageBox::Icon icon, QWidget *parent,
                                                 const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    // The hook's signature has no default button, so defaultButton only affects the framework's
    // box.
    if (messageHook())
        return messageHook()(icon, parent, title, text, buttons);
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec() returns the clicked standard button's value, which the cast turns back into the enum.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString DialogHooks::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                     const QString &filter)
{
    if (saveFileNameHook())
        return saveFileNameHook()(parent, caption, dir, filter);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString DialogHooks::getItem(QWidget *parent, const QString &title, const QString &label,
                             const QStringList &items, int current, bool editable, bool *ok)
{
    if (itemHook())
        return itemHook()(parent, title, label, items, current, editable, ok);
    return QInputDialog::getItem(parent, title, label, items, current, editable, ok);
}

bool DialogHooks::openUrl(const QUrl &url)
{
    if (openUrlHook())
        return openUrlHook()(url);
    return QDesktopServices::openUrl(url);
}

// Without a hook this does nothing; the progress dialog runs as the caller set it up.
void DialogHooks::progressStarted(QProgressDialog *dialog)
{
    if (progressHook())
        progressHook()(dialog);
}

int DialogHooks::exec(QDialog *dialog)
{
    if (dialogHook())
        return dialogHook()(dialog);
    // The dialog's own exec() result, such as QDialog::Accepted, is passed back unchanged.
    return dialog->exec();
}

void DialogHooks::setDialogHook(DialogFn fn)
{
    dialogHook() = std::move(fn);
}

void DialogHooks::setProgressHook(ProgressFn fn)
{
    progressHook() = std::move(fn);
}

void DialogHooks::setMessageHook(MessageFn fn)
{
    messageHook() = std::move(fn);
}
void DialogHooks::setSaveFileNameHook(SaveFileNameFn fn)
{
    saveFileNameHook() = std::move(fn);
}
void DialogHooks::setItemHook(ItemFn fn)
{
    itemHook() = std::move(fn);
}
void DialogHooks::setOpenUrlHook(OpenUrlFn fn)
{
    openUrlHook() = std::move(fn);
}

// Every one of the six hooks is emptied, so every call runs the framework's dialogs again.
void DialogHooks::resetAll()
{
    messageHook() = nullptr;
    saveFileNameHook() = nullptr;
    itemHook() = nullptr;
    openUrlHook() = nullptr;
    progressHook() = nullptr;
    dialogHook() = nullptr;
}
